// The connection window, driven offscreen through its named controls, and the
// message service's dialogs.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include "foundation/base/inifile.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/datamodule.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fulldisk.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/connectionwindow.h"

using namespace lume;

namespace {

// Finds a control by its object name at any depth, so these names are part of what the window must
// keep. A miss returns null, and since callers use the pointer straight away, the warning is what
// names the lost control.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qWarning("no control %s", name);
    return c;
}

// Texts come in the order shown, so comparing this list checks the sorting as well as the content.
QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

} // namespace

class TestConnectionWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase once before everything, but init and cleanup around each test and
    // each data row. The database is therefore shared, while home, messages and data module are
    // new every time.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void controls();
    void withoutConnectionKeepsInitialTexts();
    void withConnectionFillsListsAndEdits_data();
    void withConnectionFillsListsAndEdits();
    void okDecisions_data();
    void okDecisions();
    void cancelAfterFailedTryKeepsTheFile();
    void cancelWritesNothing();
    void unwritableQueryIniSaysSoAndChangesNothing();
    void fullDiskSaysSoAndKeepsQueryIni();
    void firstStartWithoutQueryIni();

    void dialogBoxes_data();
    void dialogBoxes();
    void dialogAnswers_data();
    void dialogAnswers();

private:
    bool connectProgram();
    // Records the site codes it is called with in m_loaded.
    ConnectionWindow::SiteLoader loader();
    // Holds only while LUME_HOME points at m_home, as init sets it. The full-disk test points it
    // elsewhere and builds its own path.
    QString iniPath() const { return m_home->filePath("query.ini"); }

    // Lives for the whole run, and its rows are set up once in initTestCase. The next three
    // pointers are made in init and deleted in cleanup.
    test::TestDatabase* m_db = nullptr;
    QTemporaryDir* m_home = nullptr;
    test::FakeMessages* m_msgs = nullptr;
    DataModule* m_dm = nullptr;
    // Site codes in the order the loader received them; an empty list means that no site was
    // loaded.
    QStringList m_loaded;
};

void TestConnectionWindow::initTestCase()
{
    m_db = new test::TestDatabase(QStringLiteral("tfdlsz_fixture"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QSqlQuery q(m_db->db());
    // Emptying both tables first lets the tests compare the window's lists exactly, with no rows
    // of the fixture's own in between.
    QVERIFY(q.exec("delete from yydkf"));
    QVERIFY(q.exec("delete from account"));
    // Inserted as 1003, 1001, 1002, so that a list shown in insertion order would fail the check
    // for sorted codes.
    QVERIFY(q.exec("insert into yydkf (yyd_bh, yyd_mc) values ('1003','前台三'), ('1001','前台一'), ('1002','前台二')"));
    // The test database is itself one of the accounts, placed between Older and Newest by date.
    // 'Closed' has the latest date but the state 'N', so it would head the list if closed accounts
    // were not left out.
    QVERIFY(ExecWithParams(q,
                           "insert into account (account_mc, account_zt, account_date) values "
                           "('Older','Y','2009-01-01'), (:a1,'Y','2010-01-01'), ('Newest','Y','2012-01-01'), "
                           "('Closed','N','2015-01-01')",
                           {m_db->name()}));
}

void TestConnectionWindow::cleanupTestCase()
{
    delete m_db;
    m_db = nullptr;
}

void TestConnectionWindow::init()
{
    m_home = new QTemporaryDir();
    QVERIFY(m_home->isValid());
    // Each row gets an empty home of its own, so a query.ini written by one test can never be
    // found by the next.
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
    m_msgs = new test::FakeMessages();
    m_dm = new DataModule();
    m_loaded.clear();
}

ConnectionWindow::SiteLoader TestConnectionWindow::loader()
{
    // The lambda holds a pointer to the test object, which outlives every window made in a test.
    return [this](const QString& site) { m_loaded << site; };
}

void TestConnectionWindow::cleanup()
{
    // Runs after a failed test too. The data module goes before the message service and the home
    // directory that were made ahead of it.
    delete m_dm;
    m_dm = nullptr;
    delete m_msgs;
    m_msgs = nullptr;
    // This also clears the path the full-disk test sets, should that test fail before it puts the
    // old one back.
    qunsetenv("LUME_HOME");
    delete m_home;
    m_home = nullptr;
}

// The program connected as after a good start (catalogue spelt in capitals,
// as the settings name it).
bool TestConnectionWindow::connectProgram()
{
    const test::TestServer s = test::testServer();
    ConnectionValues& v = m_dm->connection();
    v.server = s.serverName();
    v.password = s.password;
    // The listed account has the database's own spelling, so the window can select it only by
    // comparing without regard to case.
    v.catalogue = m_db->name().toUpper();
    return m_dm->connectWithValues();
}

void TestConnectionWindow::controls()
{
    // The window is never shown here, so these titles, texts and modes must be in place as soon as
    // it is constructed.
    ConnectionWindow w(m_dm->adocon(), m_dm->connection());
    w.siteLoader = loader();
    QCOMPARE(w.windowTitle(), QString("登录设置"));
    QCOMPARE(child<QGroupBox>(&w, "GroupBox1")->title(), QString("设置信息"));
    QVERIFY(!child<QComboBox>(&w, "esit")->isEditable());
    QVERIFY(!child<QComboBox>(&w, "ebill")->isEditable());
    QCOMPARE(child<QLineEdit>(&w, "elink")->text(), QString("127.0.0.1"));
    QCOMPARE(child<QLineEdit>(&w, "epass")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QPushButton>(&w, "BtnOK")->text(), QString("确定"));
    QCOMPARE(child<QPushButton>(&w, "BtnCancel")->text(), QString("取消"));
}

void TestConnectionWindow::withoutConnectionKeepsInitialTexts()
{
    // Values are set but nothing connects. The window must go by the open connection and not by
    // these values, so "db9" and "pw" must not appear in it.
    m_dm->connection().server = "db9";
    m_dm->connection().password = "pw";
    m_dm->connection().siteCode = "1002";
    ConnectionWindow w(m_dm->adocon(), m_dm->connection());
    w.siteLoader = loader();
    w.show();
    // Waiting until the window is exposed makes sure that whatever it does on being shown has
    // happened before the checks.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(child<QComboBox>(&w, "esit")->count(), 0);
    QCOMPARE(child<QComboBox>(&w, "ebill")->count(), 0);
    QCOMPARE(child<QLineEdit>(&w, "elink")->text(), QString("127.0.0.1"));
    QCOMPARE(child<QLineEdit>(&w, "epass")->text(), QString());
    // A missing connection is no error at this point: the window opens without a message.
    QVERIFY(m_msgs->texts().isEmpty());
}

void TestConnectionWindow::withConnectionFillsListsAndEdits_data()
{
    QTest::addColumn<QString>("siteCode");
    QTest::addColumn<bool>("ownCatalogue");
    QTest::addColumn<QString>("siteShown");
    QTest::addColumn<bool>("catalogueSelected");
    QTest::newRow("station and catalogue selected") << "1002" << true << "1002" << true;
    // Neither the site nor the catalogue is in the lists, so both boxes must stay without a
    // selection and not fall back to their first entry.
    QTest::newRow("unknown station, other catalogue: no selection") << "9999" << false << "" << false;
}

void TestConnectionWindow::withConnectionFillsListsAndEdits()
{
    QFETCH(QString, siteCode);
    QFETCH(bool, ownCatalogue);
    QFETCH(QString, siteShown);
    QFETCH(bool, catalogueSelected);
    QVERIFY(connectProgram());
    m_dm->connection().siteCode = siteCode;
    // Changed only after connecting: the connection stays open on the test database while the
    // settings name a catalogue that is not listed.
    if (!ownCatalogue) m_dm->connection().catalogue = "Elsewhere";
    ConnectionWindow w(m_dm->adocon(), m_dm->connection());
    w.siteLoader = loader();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* esit = child<QComboBox>(&w, "esit");
    auto* ebill = child<QComboBox>(&w, "ebill");
    QCOMPARE(items(esit), (QStringList{"1001", "1002", "1003"}));
    QCOMPARE(items(ebill), (QStringList{"Newest", m_db->name(), "Older"}));   // open ones, newest first
    QCOMPARE(esit->currentText(), siteShown);
    // The setting is in capitals, but the text shown is the list's own spelling.
    QCOMPARE(ebill->currentText(), catalogueSelected ? m_db->name() : QString());
    QCOMPARE(child<QLineEdit>(&w, "elink")->text(), test::testServer().serverName());
    QCOMPARE(child<QLineEdit>(&w, "epass")->text(), test::testServer().password);
}

void TestConnectionWindow::okDecisions_data()
{
    QTest::addColumn<QString>("server");      // "good" or "unreachable"
    QTest::addColumn<bool>("goodPassword");
    QTest::addColumn<QString>("site");        // empty: none chosen
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("siteCodeAfter");
    QTest::newRow("saved and connected") << "good" << true << "1003" << "保存成功！" << "1003";
    // The two notions of the site part here: the file stores the empty choice, while the program
    // works with 1001.
    QTest::newRow("no station chosen works as 1001") << "good" << true << "" << "保存成功！" << "1001";
    // After a failed connection the site code is still the one chosen, because the typed values
    // are taken over before the outcome is known.
    QTest::newRow("wrong password") << "good" << false << "1003" << "连接失败！" << "1003";
    QTest::newRow("unreachable server") << "unreachable" << true << "1002" << "连接失败！" << "1002";
}

void TestConnectionWindow::okDecisions()
{
    QFETCH(QString, server);
    QFETCH(bool, goodPassword);
    QFETCH(QString, site);
    QFETCH(QString, message);
    QFETCH(QString, siteCodeAfter);
    // The expected message decides which outcome the row describes, and the checks below branch on
    // it.
    const bool success = message == u"保存成功！";

    QVERIFY(connectProgram());
    m_dm->connection().siteCode = "9999";   // not in the list: nothing selected at first
    ConnectionWindow w(m_dm->adocon(), m_dm->connection());
    w.siteLoader = loader();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const test::TestServer s = test::testServer();
    // The unreachable case keeps the same host and changes only the port to 1, so the server
    // address is all that differs from a good row.
    const QString typedServer = s.host + ":" + QString::number(server == u"good" ? s.port : 1);
    const QString typedPassword = goodPassword ? s.password : s.password + "x";
    auto* esit = child<QComboBox>(&w, "esit");
    // The blanks around both texts must be gone in the file and in the connection values, which
    // are compared with the plain texts below.
    child<QLineEdit>(&w, "elink")->setText("  " + typedServer + " ");
    child<QLineEdit>(&w, "epass")->setText(" " + typedPassword + "  ");
    // Without a site the box is left alone. It has no selection, as 9999 is not in the list.
    if (!site.isEmpty()) esit->setCurrentIndex(esit->findText(site));
    child<QComboBox>(&w, "ebill")->setCurrentIndex(0);   // "Newest": a choice that is not stored
    QTest::mouseClick(child<QPushButton>(&w, "BtnOK"), Qt::LeftButton);

    QCOMPARE(m_msgs->texts(), QStringList{message});
    QCOMPARE(m_msgs->shown().first().caption, QString("提示信息"));
    // Success closes the window; after a failure it stays open for another try.
    QCOMPARE(w.isVisible(), !success);
    if (success) QCOMPARE(w.result(), int(QDialog::Accepted));
    // The program was connected before the click, so a failed try also ends the connection it had.
    QCOMPARE(m_dm->adocon().isOpen(), success);
    // The loader runs once after a success, with 1001 standing in for an empty choice, and not at
    // all after a failure.
    QCOMPARE(m_loaded, success ? QStringList{siteCodeAfter} : QStringList());

    // query.ini holds the trimmed values whatever the connection said
    const IniFile ini(iniPath());
    QCOMPARE(ini.readString("query", "servername"), typedServer);
    QCOMPARE(ini.readString("query", "serverpass"), typedPassword);
    // The file holds the choice as made: empty when no station was picked, not the 1001 the
    // program uses.
    QCOMPARE(ini.readString("aGzzbh", "sitcode"), site);
    // Comparing the complete lists of sections and keys shows that nothing else is stored, the
    // catalogue included.
    QCOMPARE(ini.readSections(), (QStringList{"query", "aGzzbh"}));
    QCOMPARE(ini.readSection("query"), (QStringList{"servername", "serverpass"}));
    QCOMPARE(QFile::permissions(iniPath()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    const ConnectionValues& v = m_dm->connection();
    QCOMPARE(v.server, typedServer);
    QCOMPARE(v.password, typedPassword);
    QCOMPARE(v.siteCode, siteCodeAfter);
    // The account picked in the window was "Newest", yet the catalogue in use stays as it was
    // before.
    QCOMPARE(v.catalogue, m_db->name().toUpper());
}

void TestConnectionWindow::cancelAfterFailedTryKeepsTheFile()
{
    QVERIFY(connectProgram());
    ConnectionWindow w(m_dm->adocon(), m_dm->connection());
    w.siteLoader = loader();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QLineEdit>(&w, "epass")->setText("wrong");
    // The failed try has already written the file and changed the values in use. Cancel closes the
    // window but takes neither back.
    QTest::mouseClick(child<QPushButton>(&w, "BtnOK"), Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList{"连接失败！"});
    QTest::mouseClick(child<QPushButton>(&w, "BtnCancel"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(IniFile(iniPath()).readString("query", "serverpass"), QString("wrong"));
    QCOMPARE(m_dm->connection().password, QString("wrong"));
}

void TestConnectionWindow::cancelWritesNothing()
{
    QVERIFY(connectProgram());
    ConnectionWindow w(m_dm->adocon(), m_dm->connection());
    w.siteLoader = loader();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QLineEdit>(&w, "elink")->setText("elsewhere");
    QTest::mouseClick(child<QPushButton>(&w, "BtnCancel"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    // connectProgram sets the values in memory only, so there was no file before. If one exists
    // now, Cancel wrote it.
    QVERIFY(!QFileInfo::exists(iniPath()));
    QCOMPARE(m_dm->connection().server, test::testServer().serverName());
    // Cancel leaves the running connection and its server value alone, although the text in the
    // field was changed.
    QVERIFY(m_dm->adocon().isOpen());
    QVERIFY(m_msgs->texts().isEmpty());
}

void TestConnectionWindow::unwritableQueryIniSaysSoAndChangesNothing()
{
    QVERIFY(connectProgram());
    // A directory in the file's place makes the write fail for every user, whereas permission bits
    // would not stop root.
    QVERIFY(QDir(m_home->path()).mkdir("query.ini"));
    ConnectionWindow w(m_dm->adocon(), m_dm->connection());
    w.siteLoader = loader();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QLineEdit>(&w, "elink")->setText("elsewhere:1");
    QTest::mouseClick(child<QPushButton>(&w, "BtnOK"), Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList{"保存失败！"});
    QVERIFY(w.isVisible());
    // Saving comes before connecting. When it fails, the typed server is neither taken over nor
    // tried, so the old connection stays open, unlike after a failed connection in okDecisions.
    QCOMPARE(m_dm->connection().server, test::testServer().serverName());
    QVERIFY(m_dm->adocon().isOpen());
    QVERIFY(m_loaded.isEmpty());
}

void TestConnectionWindow::fullDiskSaysSoAndKeepsQueryIni()
{
    QVERIFY(connectProgram());
    test::FullDisk disk;
    QVERIFY2(disk.isValid(), qPrintable(disk.error()));
    // The window opens while the program is already connected; from here on query.ini is looked
    // for on the small disk.
    qputenv("LUME_HOME", disk.path().toLocal8Bit());
    const test::TestServer s = test::testServer();
    const QByteArray before = "[query]\nservername=" + s.serverName().toUtf8() + "\nserverpass=" + s.password.toUtf8()
                              + "\n\n[aGzzbh]\nsitcode=1002\n\n";
    {
        // The block closes the file, so its content is complete before the disk is filled.
        QFile f(disk.filePath("query.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(before), before.size());
    }
    ConnectionWindow w(m_dm->adocon(), m_dm->connection());
    w.siteLoader = loader();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QLineEdit>(&w, "elink")->setText("elsewhere:1");
    child<QLineEdit>(&w, "epass")->setText("other");
    // Filled only after the window is up and the fields are typed in, so that saving is the one
    // step that meets the full disk.
    QVERIFY2(disk.fill(), qPrintable(disk.error()));
    QTest::mouseClick(child<QPushButton>(&w, "BtnOK"), Qt::LeftButton);
    // Released right after the click, before any check can fail and end the test early.
    disk.release();

    QCOMPARE(m_msgs->texts(), QStringList{"保存失败！"});
    QVERIFY(w.isVisible());
    QFile f(disk.filePath("query.ini"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    ConnectionValues read;
    // Read through the program's own function as well as byte by byte: the next start would find
    // the old server, password and site.
    QCOMPARE(readQueryIni(queryIniPath(), &read), QueryIniState::Read);
    QCOMPARE(read.server, s.serverName());
    QCOMPARE(read.password, s.password);
    QCOMPARE(read.siteCode, QString("1002"));
    // the program goes on with what it had
    QCOMPARE(m_dm->connection().server, s.serverName());
    QCOMPARE(m_dm->connection().password, s.password);
    QVERIFY(m_dm->adocon().isOpen());
    QVERIFY(m_loaded.isEmpty());
    w.close();
    // The home goes back to the directory that init made, before the small disk goes away at the
    // end of the function.
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
}

void TestConnectionWindow::firstStartWithoutQueryIni()
{
    // No query.ini: the start-up shows the window (no connection: empty lists,
    // the initial server text); the user types the server and password.
    const test::TestServer s = test::testServer();
    QStringList seen;
    // exec blocks in an event loop of its own. The timer is queued beforehand and fires inside
    // that loop, when the window is already the active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto* w = qobject_cast<ConnectionWindow*>(QApplication::activeModalWidget());
        if (!w) {
            // A failed check in here would leave only the lambda, so the finding goes into seen
            // and is compared after create returns.
            seen << "no modal window";
            return;
        }
        seen << QString::number(child<QComboBox>(w, "esit")->count()) << child<QLineEdit>(w, "elink")->text();
        child<QLineEdit>(w, "elink")->setText(s.serverName());
        child<QLineEdit>(w, "epass")->setText(s.password);
        QTest::mouseClick(child<QPushButton>(w, "BtnOK"), Qt::LeftButton);
        // If connecting failed, the window is still open. Rejecting it ends exec, so the test
        // fails on its checks and does not hang.
        if (w->isVisible()) w->reject();
    });
    const auto openWindow = [this] {
        ConnectionWindow w(m_dm->adocon(), m_dm->connection());
        w.siteLoader = loader();
        w.exec();
    };
    // Even though saving and connecting worked, a start that had to show the settings reports that
    // the program must end.
    QCOMPARE(m_dm->create(openWindow, m_db->name()), StartOutcome::SettingsShownMustEnd);
    QCOMPARE(seen, (QStringList{"0", "127.0.0.1"}));
    QCOMPARE(m_msgs->texts(), QStringList{"保存成功！"});
    // The default "absent" would come back for a missing key, so the empty result shows that the
    // key was written with an empty value.
    QCOMPARE(IniFile(iniPath()).readString("aGzzbh", "sitcode", "absent"), QString());
    QCOMPARE(m_loaded, QStringList{"1001"});

    // The next start reads the file and connects.
    delete m_dm;
    m_dm = nullptr;
    // A new module stands for a new start: what it knows of the server and password can come only
    // from the file.
    m_dm = new DataModule();
    int shown = 0;
    // This time the callback only counts its calls; zero means that the file alone was enough to
    // connect.
    QCOMPARE(m_dm->create([&] { ++shown; }, m_db->name()), StartOutcome::Connected);
    QCOMPARE(shown, 0);
    QCOMPARE(m_dm->connection().server, s.serverName());
    // The file's empty site code is read as it stands. The 1001 was handed to the loader in the
    // first start and not stored.
    QCOMPARE(m_dm->connection().siteCode, QString());
}

void TestConnectionWindow::dialogBoxes_data()
{
    // The first four columns go into DialogMessages::build; the four with the box prefix are what
    // the finished QMessageBox must show.
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boxIcon");
    QTest::addColumn<int>("boxButtons");
    QTest::addColumn<int>("boxDefault");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("information") << int(MsgIcon::Information) << int(MsgOk) << int(MsgOk) << "保存成功！"
                                 << int(QMessageBox::Information) << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                                 << "保存成功！";
    QTest::newRow("question, No by default")
        << int(MsgIcon::Question) << int(MsgYes | MsgNo) << int(MsgNo) << "确定要退出本软件吗？"
        << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
        << "确定要退出本软件吗？";
    // The message breaks its line with a bare carriage return, which the box must turn into a line
    // feed.
    QTest::newRow("error, carriage return breaks the line")
        << int(MsgIcon::Error) << int(MsgOk) << int(MsgOk) << "您上次记账的时间为：2024-03-06\r大于当前系统时间!)"
        << int(QMessageBox::Critical) << int(QMessageBox::Ok) << int(QMessageBox::Ok)
        << "您上次记账的时间为：2024-03-06\n大于当前系统时间!)";
    // With automatic format detection QMessageBox would show this text in bold. It has to appear
    // with its tags, which is why the test also asks for Qt::PlainText.
    QTest::newRow("three buttons, markup shown as written")
        << int(MsgIcon::Warning) << int(MsgYes | MsgNo | MsgCancel) << int(MsgYes) << "<b>A101</b>"
        << int(QMessageBox::Warning) << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        << int(QMessageBox::Yes) << "<b>A101</b>";
}

void TestConnectionWindow::dialogBoxes()
{
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QString, text);
    // The test owns the box that build returns and never shows it; the scoped pointer also deletes
    // it when a check fails and returns early.
    QScopedPointer<QMessageBox> box(
        DialogMessages::build({MsgIcon(icon), QStringLiteral("提示"), text, buttons, defaultButton}));
    QCOMPARE(box->windowTitle(), QString("提示"));
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(int(box->icon()), "boxIcon");
    QTEST(int(box->standardButtons()), "boxButtons");
    // QMessageBox gives its default as a button pointer; standardButton turns it back into the
    // enum value the table holds.
    QTEST(int(box->standardButton(box->defaultButton())), "boxDefault");
    QTEST(box->text(), "boxText");
    QCOMPARE(box->textFormat(), Qt::PlainText);
}

void TestConnectionWindow::dialogAnswers_data()
{
    // press is the Qt button that gets clicked, answer the program's own constant that show must
    // return for it.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << int(MsgOk) << int(QMessageBox::Ok) << int(MsgOk);
    QTest::newRow("yes") << int(MsgYes | MsgNo) << int(QMessageBox::Yes) << int(MsgYes);
    QTest::newRow("no") << int(MsgYes | MsgNo) << int(QMessageBox::No) << int(MsgNo);
    QTest::newRow("cancel") << int(MsgYes | MsgNo | MsgCancel) << int(QMessageBox::Cancel) << int(MsgCancel);
}

void TestConnectionWindow::dialogAnswers()
{
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, answer);
    // From here messages() shows real dialogs in place of the fake that the other tests rely on.
    installDialogMessages();
    QString caption;
    // show blocks until the box is answered, so the click has to be queued first and happens
    // inside the box's event loop.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        caption = box->windowTitle();
        box->button(QMessageBox::StandardButton(press))->click();
    });
    QTimer::singleShot(5000, this, [] {   // never hang on a box nobody found
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    // MsgYes is passed as the default in every row, even in "ok", where the box has no such
    // button. The answer must follow the click and not the default.
    const int got = messages().show({MsgIcon::Question, QStringLiteral("系统提示"), QStringLiteral("继续吗？"),
                                     buttons, MsgYes});
    // The fake goes back before the comparisons, since a failing one returns at once and would
    // leave real dialogs to block the later tests.
    setMessageService(m_msgs);
    // The caption stays empty if no message box was found, so this check tells that case from a
    // wrong answer.
    QCOMPARE(caption, QString("系统提示"));
    QCOMPARE(got, answer);
}

LUME_TEST_MAIN(TestConnectionWindow)
#include "test_connectionwindow.moc"
