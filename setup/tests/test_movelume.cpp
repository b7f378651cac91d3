// The database setup wizard driven through its controls, headless, against
// the test server, with its program folder in a temporary directory.
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "foundation/base/inifile.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "setup/movelume/setupwizard.h"

using lume::setup::SetupWizard;

namespace {

// Looks the name up in pg_database through an admin connection. The comparison is case-sensitive,
// so callers pass the lower-cased name: Lume_Wz4711_1 is stored by the server as lume_wz4711_1. A
// query that fails also gives false.
bool catalogueExists(const QString& name)
{
    const QString conn = QStringLiteral("wizard_admin");
    bool exists = false;
    {
        // The handle and the query sit in inner scopes because removeDatabase must run after both
        // are destroyed; Qt otherwise warns that the connection is still in use.
        QSqlDatabase db = lume::test::openAdminConnection(conn);
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
            q.bindValue(0, name);
            exists = q.exec() && q.next();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return exists;
}

// Called after each case, whether or not it made a database, hence "if exists". An identifier
// cannot be bound, so the name is joined into the statement; "with (force)" ends sessions still
// connected, which would otherwise block the drop.
void dropDatabase(const QString& name)
{
    const QString conn = QStringLiteral("wizard_drop");
    {
        QSqlDatabase db = lume::test::openAdminConnection(conn);
        QSqlQuery(db).exec(QStringLiteral("drop database if exists ") + name + QStringLiteral(" with (force)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

} // namespace

// init and cleanup give each case, and each data row, its own program folder, message recorder and
// database name, so no case sees the files or the database of another.
class TestMovelume : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startsOnServerPage();
    void enterInServerMovesToPassword();
    void walksThroughAndRecords();
    void serverRefused_data();
    void serverRefused();
    void existingDatabaseRefused();
    void missingScript();
    void cancelAfterCreationWritesNothing_data();
    void cancelAfterCreationWritesNothing();
    void testConnectionRefusedWritesNothing();

private:
    // A wizard shown and ready on the server page, its edits filled for the test server.
    std::unique_ptr<SetupWizard> openWizard(const QString& password);
    // Server page → creation page, checked.
    void connectServer(SetupWizard& w);

    // Holds the copied script and is where query.ini is expected. Its directory is removed when
    // the object is reset.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<lume::test::FakeMessages> m_messages;
    // Mixed case on purpose: status texts show it as given, while checks on the server use the
    // lower-cased form.
    QString m_catalogue;
    // Raised by each init, so names differ within one process.
    int m_serial = 0;
};

void TestMovelume::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // Set before a wizard is made, since the wizard has to find its script and write query.ini in
    // this folder.
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
    // The wizard reads its schema script under the name data.dll; missingScript deletes this copy
    // to provoke the error.
    QVERIFY(QFile::copy(lume::test::schemaScriptPath(), m_home->filePath(QStringLiteral("data.dll"))));
    m_messages = std::make_unique<lume::test::FakeMessages>();
    // In process 4711 the first case gets Lume_Wz4711_1 and the second Lume_Wz4711_2. The process
    // id keeps runs at the same time apart.
    m_catalogue = QStringLiteral("Lume_Wz%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
}

// The wizards are locals of the cases, so they are already destroyed when the database is dropped
// here.
void TestMovelume::cleanup()
{
    m_messages.reset();
    dropDatabase(m_catalogue.toLower());
    qunsetenv("LUME_HOME");
    m_home.reset();
}

// The caller owns the wizard. The server edit gets the working test server; cases that need
// another address overwrite it afterwards.
std::unique_ptr<SetupWizard> TestMovelume::openWizard(const QString& password)
{
    auto w = std::make_unique<SetupWizard>(m_catalogue);
    w->show();
    w->activateWindow();
    // Only a warning, because clicks work in an inactive window. The focus check in
    // enterInServerMovesToPassword does need an active one.
    if (!QTest::qWaitForWindowActive(w.get())) qWarning("wizard not active");
    w->serverEdit->setText(lume::test::testServer().serverName());
    w->passwordEdit->setText(password);
    return w;
}

// Expects an empty message list on entry. A failed check returns from this helper only, so the
// calling case goes on, though it is already marked as failed.
void TestMovelume::connectServer(SetupWizard& w)
{
    click(w.connectNextButton);
    // Checked before the page, so that a refused connection prints the wizard's own message rather
    // than a page mismatch.
    QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
    QCOMPARE(w.pages->currentWidget()->objectName(), QStringLiteral("name0"));
    QCOMPARE(w.statusLabel->text(), QStringLiteral("连接PostgreSQL成功！"));
}

void TestMovelume::startsOnServerPage()
{
    SetupWizard w(m_catalogue);
    w.show();
    // The stack order is not the walking order: the wizard starts at index 2, goes on to creation
    // at 0 and ends at the connection test at 1.
    QCOMPARE(w.pages->currentIndex(), 2);
    QCOMPARE(w.pages->currentWidget()->objectName(), QStringLiteral("name2"));
    QCOMPARE(w.pages->widget(0)->objectName(), QStringLiteral("name0"));
    QCOMPARE(w.pages->widget(1)->objectName(), QStringLiteral("name1"));
    QCOMPARE(w.serverEdit->text(), QStringLiteral("(local)"));
    QCOMPARE(w.passwordEdit->echoMode(), QLineEdit::Password);
    QVERIFY(!w.createNextButton->isEnabled());
    QVERIFY(!w.finishButton->isEnabled());
    QVERIFY(w.createButton->isEnabled());
    QVERIFY(w.testButton->isEnabled());
    QVERIFY(w.statusLabel->text().isEmpty());
    QVERIFY(w.windowTitle().isEmpty());
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    const QStringList captions = {w.connectNextButton->text(), w.connectCancelButton->text(), w.createButton->text(),
                                  w.createNextButton->text(), w.testButton->text(), w.finishButton->text()};
    QCOMPARE(captions, (QStringList{"下一步", "取消", "创建数据库", "下一步", "测试连接", "完成"}));
    // the wizard names the database server the suite uses
    QStringList notes;
    for (const QLabel* l : w.findChildren<QLabel*>()) notes << l->text();
    QVERIFY(notes.contains(QStringLiteral("注：请输入PostgreSQL所在的服务器IP地址和SA密码后点击下一步！")));
    QVERIFY2(!notes.join(u'|').contains(QStringLiteral("SqlServer"), Qt::CaseInsensitive), qPrintable(notes.join(u'|')));
}

// Return must only move the focus. The unchanged page, empty status and empty message list show
// that it did not also press the connect button.
void TestMovelume::enterInServerMovesToPassword()
{
    auto w = openWizard(lume::test::testServer().password);
    w->serverEdit->setFocus();
    QTest::keyClick(w->serverEdit, Qt::Key_Return);
    QVERIFY(w->passwordEdit->hasFocus());
    QCOMPARE(w->pages->currentIndex(), 2);
    QVERIFY(w->statusLabel->text().isEmpty());
    QVERIFY(m_messages->texts().isEmpty());
}

// Follows the pages 2, 0, 1 to the end and checks after each step which buttons have opened, then
// what query.ini holds.
void TestMovelume::walksThroughAndRecords()
{
    const auto server = lume::test::testServer();
    const QString ini = m_home->filePath(QStringLiteral("query.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The old server name must be replaced, while sitcode, in a section the wizard does not
        // own, must survive both writes.
        f.write("[aGzzbh]\nsitcode=1003\n[query]\nservername=old\n");
    }
    // The blanks around password and server must be trimmed: query.ini is later compared with the
    // plain values.
    auto w = openWizard(QStringLiteral("  ") + server.password + QStringLiteral("  "));
    w->serverEdit->setText(QStringLiteral(" ") + server.serverName() + QStringLiteral(" "));
    connectServer(*w);

    // "下一步" stays shut until the database is made.
    click(w->createNextButton);
    // A click on a disabled button has no effect, so the creation page stays.
    QCOMPARE(w->pages->currentIndex(), 0);

    click(w->createButton);
    QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
    QCOMPARE(w->statusLabel->text(), QStringLiteral("创建并初始化%1数据库成功！").arg(m_catalogue));
    QVERIFY(!w->createButton->isEnabled());
    QVERIFY(w->createNextButton->isEnabled());
    QVERIFY(catalogueExists(m_catalogue.toLower()));

    click(w->createNextButton);
    QCOMPARE(w->pages->currentWidget()->objectName(), QStringLiteral("name1"));
    QVERIFY(!w->finishButton->isEnabled());

    click(w->testButton);
    QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
    QCOMPARE(w->statusLabel->text(), QStringLiteral("连接数据库%1成功！").arg(m_catalogue));
    QVERIFY(w->finishButton->isEnabled());
    {
        // Scoped, so that the check after the finish button opens the file anew and sees the
        // second write.
        lume::IniFile file(ini);
        QCOMPARE(file.readString(QStringLiteral("query"), QStringLiteral("servername")), server.serverName());
        QCOMPARE(file.readString(QStringLiteral("query"), QStringLiteral("serverpass")), server.password);
        QCOMPARE(file.readString(QStringLiteral("aGzzbh"), QStringLiteral("sitcode")), QStringLiteral("1003"));
    }
    // The file holds the password, so group and others must have no rights, even though the file
    // existed before the wizard wrote to it.
    QCOMPARE(QFile::permissions(ini) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFileDevice::Permissions());

    // "完成" writes the edits again and closes.
    w->serverEdit->setText(QStringLiteral("localhost:%1 ").arg(server.port));
    click(w->finishButton);
    QVERIFY(!w->isVisible());
    lume::IniFile file(ini);
    QCOMPARE(file.readString(QStringLiteral("query"), QStringLiteral("servername")),
             QStringLiteral("localhost:%1").arg(server.port));
    QCOMPARE(file.readString(QStringLiteral("aGzzbh"), QStringLiteral("sitcode")), QStringLiteral("1003"));
}

// Two ways to fail: the server answers but rejects the password, or nothing answers at port 1 of
// the local machine.
void TestMovelume::serverRefused_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    const auto s = lume::test::testServer();
    QTest::newRow("wrong password") << s.serverName() << s.password + QStringLiteral("x");
    QTest::newRow("nothing listening") << QStringLiteral("127.0.0.1:1") << s.password;
}

void TestMovelume::serverRefused()
{
    QFETCH(QString, server);
    QFETCH(QString, password);
    auto w = openWizard(password);
    w->serverEdit->setText(server);
    click(w->connectNextButton);
    QCOMPARE(m_messages->texts(), QStringList{"连接PostgreSQL失败！"});
    QCOMPARE(m_messages->shown().last().caption, QStringLiteral("提示信息"));
    QCOMPARE(w->pages->currentIndex(), 2);
    QVERIFY2(w->statusLabel->text().isEmpty(), qPrintable(w->statusLabel->text()));

    // The entries can be corrected and tried again.
    w->serverEdit->setText(lume::test::testServer().serverName());
    w->passwordEdit->setText(lume::test::testServer().password);
    // connectServer fails on any recorded message, so the refusal has to be forgotten first.
    m_messages->clear();
    connectServer(*w);
}

// The first wizard makes the database and is destroyed; the second, given the same name, must be
// refused and leave the creation button usable.
void TestMovelume::existingDatabaseRefused()
{
    {
        auto first = openWizard(lume::test::testServer().password);
        connectServer(*first);
        click(first->createButton);
        QVERIFY(first->createNextButton->isEnabled());
    }
    auto w = openWizard(lume::test::testServer().password);
    connectServer(*w);
    click(w->createButton);
    QCOMPARE(m_messages->texts(), QStringList{"当前SQLSERVER中已存在此数据库，不能重复创建！"});
    QCOMPARE(m_messages->shown().last().caption, QStringLiteral("提示信息"));
    QVERIFY(!w->createNextButton->isEnabled());
    QVERIFY(w->createButton->isEnabled());
    QCOMPARE(w->pages->currentIndex(), 0);
    // no creation is under way
    QVERIFY2(w->statusLabel->text().isEmpty(), qPrintable(w->statusLabel->text()));
}

// Without the script no database may remain, or a second attempt would be refused as a duplicate.
void TestMovelume::missingScript()
{
    QVERIFY(QFile::remove(m_home->filePath(QStringLiteral("data.dll"))));
    auto w = openWizard(lume::test::testServer().password);
    connectServer(*w);
    click(w->createButton);
    // Guards the call of first() below, which needs a non-empty list.
    QCOMPARE(m_messages->shown().size(), 1);
    const lume::MessageRequest& box = m_messages->shown().first();
    QCOMPARE(box.icon, lume::MsgIcon::Error);
    QCOMPARE(box.caption, QStringLiteral("Movelume"));
    QVERIFY2(box.text.contains(m_home->filePath(QStringLiteral("data.dll"))), qPrintable(box.text));
    QVERIFY(!w->createNextButton->isEnabled());
    QVERIFY(w->createButton->isEnabled());
    QVERIFY(!catalogueExists(m_catalogue.toLower()));
}

void TestMovelume::cancelAfterCreationWritesNothing_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::newRow("on the creation page") << "c2";
    QTest::newRow("on the test page") << "c3";
}

// Cancelling keeps the new database but records no settings; cleanup drops the database.
void TestMovelume::cancelAfterCreationWritesNothing()
{
    QFETCH(QString, cancel);
    auto w = openWizard(lume::test::testServer().password);
    connectServer(*w);
    click(w->createButton);
    QVERIFY(w->createNextButton->isEnabled());
    // The button c3 belongs to the test page, so the wizard has to be moved there first.
    if (cancel == u"c3") click(w->createNextButton);
    auto* button = w->findChild<QPushButton*>(cancel);
    QVERIFY(button);
    click(button);
    QVERIFY(!w->isVisible());
    QVERIFY(catalogueExists(m_catalogue.toLower()));
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("query.ini"))));
}

// The password is changed after creation, so the refusal shows that the test button reads the
// edits again instead of reusing the earlier login.
void TestMovelume::testConnectionRefusedWritesNothing()
{
    const auto server = lume::test::testServer();
    auto w = openWizard(server.password);
    connectServer(*w);
    click(w->createButton);
    click(w->createNextButton);
    w->passwordEdit->setText(server.password + QStringLiteral("x"));
    click(w->testButton);
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("连接！%1数据库失败！").arg(m_catalogue)});
    QCOMPARE(m_messages->shown().last().caption, QStringLiteral("提示信息"));
    QVERIFY(!w->finishButton->isEnabled());
    // Settings are written only once a connection test has succeeded.
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("query.ini"))));
    QVERIFY2(w->statusLabel->text().isEmpty(), qPrintable(w->statusLabel->text()));
}

LUME_TEST_MAIN(TestMovelume)
#include "test_movelume.moc"
