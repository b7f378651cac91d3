// The settings program's start: the connection settings written only once
// they connect, and a login whose group does not open the program.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include "foundation/base/inifile.h"
#include "foundation/db/datacontrol.h"
#include "settings/shell/mainwindow.h"
#include "settings/shell/settingsstart.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using namespace lume::settings::testing;

namespace {

using lume::test::ModalDriver;

// A main window that exists but is hidden does not count; the tests ask whether the user was ever
// left with one after the run.
bool mainWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<MainWindow*>(w) && w->isVisible()) return true;
    return false;
}

} // namespace

// Runs the program's whole start, runTunelume(), against a temporary home folder and a test
// database. The call blocks while its dialogs are open, so a ModalDriver set up beforehand fills
// them in and presses their buttons. Whether query.ini exists decides the path: without it the
// connection settings appear, with it the login does. Both tests expect the exit code 0 and no
// main window afterwards.
class TestSettingsStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void connectionSettingsAreWrittenOnlyOnceTheyConnect_data();
    void connectionSettingsAreWrittenOnlyOnceTheyConnect();
    void groupWithoutTheProgramEndsAfterTheLogin();

private:
    SettingsRunOptions options() const;
    // Created in init() and deleted in cleanup(), so each data row starts with an empty folder and
    // no query.ini left over from the row before.
    QTemporaryDir* m_home = nullptr;
    test::TestDatabase* m_db = nullptr;
};

void TestSettingsStart::init()
{
    m_home = new QTemporaryDir;
    // Has to be set before runTunelume(), so that the query.ini the program reads and writes is
    // the one in the temporary folder.
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
    m_db = new test::TestDatabase(QStringLiteral("fixture"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestSettingsStart::cleanup()
{
    delete m_db;
    delete m_home;
    qunsetenv("LUME_HOME");
}

SettingsRunOptions TestSettingsStart::options() const
{
    SettingsRunOptions o;
    // The program is pointed at this test's own database; the server and password still come from
    // query.ini or from what the driver types.
    o.catalogue = m_db->name();
    o.installDialogs = false;
    o.loginWaitMs = 50;
    return o;
}

void TestSettingsStart::connectionSettingsAreWrittenOnlyOnceTheyConnect_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("wrong password") << false;
    QTest::newRow("right password") << true;
}

void TestSettingsStart::connectionSettingsAreWrittenOnlyOnceTheyConnect()
{
    QFETCH(bool, rightPassword);
    const test::TestServer s = test::testServer();
    test::FakeMessages messages;
    const QString ini = m_home->filePath("query.ini");
    // Starts as true so that the wrong-password row cannot pass on a value the driver never set:
    // that row expects false.
    bool existedAfterTry = true;
    ModalDriver driver([&](QWidget* w) {
        if (w->objectName() != u"Tfdlsz") return;
        w->findChild<QLineEdit*>("elink")->setText(s.serverName());
        // The wrong password is the right one with an x added, so it differs whatever the test
        // server's password is.
        w->findChild<QLineEdit*>("epass")->setText(rightPassword ? s.password : s.password + "x");
        w->findChild<QPushButton*>("BtnOK")->click();
        // Looked at right after the click, while the dialog's code is still running. A file
        // written before the connection was tried would show here, even if it were removed later.
        existedAfterTry = QFile::exists(ini);
        // After a failed try the dialog stays open and would keep runTunelume() from returning.
        // The rejection is queued so that this callback ends before the dialog closes.
        if (w->isVisible()) QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
    });
    // Without query.ini the program shows the connection settings, then ends.
    QCOMPARE(runTunelume(options()), 0);
    // The settings dialog is the only one seen, so even a successful save does not lead on to the
    // login in the same run.
    QCOMPARE(driver.seen, QStringList({"Tfdlsz"}));
    QCOMPARE(messages.texts(), QStringList({rightPassword ? "保存成功！" : "连接失败！"}));
    QCOMPARE(existedAfterTry, rightPassword);
    QCOMPARE(QFile::exists(ini), rightPassword);
    if (rightPassword) {
        // Masks out all but the two read bits and expects nothing left: neither the group nor
        // others may read the file.
        QCOMPARE(QFile::permissions(ini) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        IniFile written(ini);
        QCOMPARE(written.readString("query", "servername", ""), s.serverName());
    }
    QVERIFY(!mainWindowShown());
}

void TestSettingsStart::groupWithoutTheProgramEndsAfterTheLogin()
{
    const test::TestServer s = test::testServer();
    // The settings are written beforehand, so the program finds query.ini and goes on to the
    // login.
    IniFile ini(m_home->filePath("query.ini"), true);
    ini.writeString("query", "servername", s.serverName());
    ini.writeString("query", "serverpass", s.password);
    // The operator's password is valid but the group's rights do not include this program, so the
    // refusal has to come after the login and not from it.
    QVERIFY(insertGroup(m_db->db(), "g2", "餐饮", "12", {}));
    QVERIFY(insertOperator(m_db->db(), "0002", "g2", "pw"));
    test::FakeMessages messages;
    ModalDriver driver([](QWidget* w) {
        if (w->objectName() != u"Tfyhdl") return;
        w->findChild<QLineEdit*>("edit1")->setText("0002");
        w->findChild<QLineEdit*>("Edit2")->setText("pw");
        // Queued, because the click may open the refusal and close the dialog; the driver's
        // callback should have returned by then.
        QMetaObject::invokeMethod(w->findChild<QPushButton*>("BtnDl"), "click", Qt::QueuedConnection);
    });
    QCOMPARE(runTunelume(options()), 0);
    QCOMPARE(messages.texts(), QStringList({"您没有操作此模块的权限！"}));
    QVERIFY(!mainWindowShown());
    // The login itself was logged, at the default work station.
    QCOMPARE(value(m_db->db(), "select log_czy||'|'||log_czd||'|'||log_soft from log"),
             QStringLiteral("0002|1001|系统设置"));
}

LUME_TEST_MAIN(TestSettingsStart)
#include "test_settingsstart.moc"
