// The front desk's start: connection settings, discovery, login, main window
// and shutdown, run in-process with the fake message service; and the single
// instance, run as two real processes.
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "foundation/base/inifile.h"
#include "foundation/ui/picturebutton.h"
#include "desk/shell/deskstart.h"
#include "desk/domain/session.h"
#include "desk/shell/mainwindow.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

using lume::test::ModalDriver;

// The front desk's main window while one is open.
desk::MainWindow* openMainWindow()
{
    // The top-level list also holds hidden widgets, so a hit only proves that the object exists.
    // The timer handlers below therefore check isReady() as well before they use the window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<desk::MainWindow*>(w)) return m;
    return nullptr;
}

// Returns the first column of the first row, or -1 when the query fails or yields no row. A failed
// query thus can't pass for a count of 0 in the comparisons below.
int countRows(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q = newQuery(db);
    if (!OpenSQL(q, sql) || !q.next()) return -1;
    return q.value(0).toInt();
}

// True when the lock file at `path` names the process `pid` as its holder.
bool heldBy(const QString& path, qint64 pid)
{
    // Constructing a QLockFile takes no lock, and getLockInfo only reads what the holder wrote, so
    // asking doesn't disturb the holder. A missing or unreadable file gives false, which lets a
    // caller poll until the lock appears.
    QLockFile lock(path);
    qint64 holder = 0;
    QString host, app;
    return lock.getLockInfo(&holder, &host, &app) && holder == pid;
}

// The children of this process (the detached ones too, this process being
// their subreaper) running the program at `path`.
QList<qint64> childrenRunning(const QString& path)
{
    QList<qint64> found;
    // Symbolic links are resolved on both sides of the comparison, because /proc reports the real
    // executable even when the program was started through a link.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) continue;
        QFile stat("/proc/" + entry + "/stat");
        // A process may end between the directory listing and this open; it is then simply passed
        // over.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString line = QString::fromLatin1(stat.readAll());
        // The second field of stat is the program name in parentheses, which may itself hold
        // spaces or parentheses, so the split starts after the last one. "71 (a b) S 40 ..."
        // leaves "S" as field 0, the state, and "40" as field 1, the parent's pid.
        const QStringList fields = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
        // An ended child that nobody has waited for keeps its /proc entry in state Z, and must not
        // count as running.
        if (fields.value(1) != self || fields.value(0) == u"Z") continue;
        if (QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() == target) found << pid;
    }
    return found;
}

} // namespace

// The tests share no state through the members: init() and cleanup() run around each test function
// and each data row, giving every one its own home folder and TestDatabase.
class TestDeskStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void missingQueryIniOpensConnectionWindowAndEnds();
    void refusedConnectionEnds_data();
    void refusedConnectionEnds();
    void discoveryAnsweredNoEnds();
    void firstStartFromAFreshFolderFindsTheDataServer();
    void loginShowsMainWindowAndShutdownCleansUp();
    void secondInstanceEndsSilently();
    void companionProgramsStartBesideTheDesk();

private:
    void writeQueryIni(const QString& server, const QString& password);
    desk::DeskRunOptions options() const;

    QTemporaryDir* m_home = nullptr;
    test::TestDatabase* m_db = nullptr;
};

void TestDeskStart::init()
{
    m_home = new QTemporaryDir;
    // The desk runs inside this process, so the variable has to be set here, before a test calls
    // runDesklume. Processes started with the inherited environment see it too.
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
    m_db = new test::TestDatabase(QStringLiteral("fixture"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestDeskStart::cleanup()
{
    delete m_db;
    m_db = nullptr;
    delete m_home;
    m_home = nullptr;
    qunsetenv("LUME_HOME");
}

void TestDeskStart::writeQueryIni(const QString& server, const QString& password)
{
    IniFile ini(m_home->filePath("query.ini"), true);
    ini.writeString("query", "servername", server);
    ini.writeString("query", "serverpass", password);
}

desk::DeskRunOptions TestDeskStart::options() const
{
    // The catalogue is passed in here because writeQueryIni stores only the server name and the
    // password. The desk thereby works on the same database that the tests query through m_db.
    desk::DeskRunOptions o;
    o.catalogue = m_db->name();
    o.installDialogs = false;
    o.loginProbeWaitMs = 100;
    return o;
}

void TestDeskStart::missingQueryIniOpensConnectionWindowAndEnds()
{
    test::FakeMessages messages;
    // The queued call runs only when control is back in an event loop, so the window is not
    // rejected from inside the driver's own callback.
    ModalDriver driver([](QWidget* w) { QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); });
    QCOMPARE(desk::runDesklume(options()), 0);
    // The whole list is compared, so a login window following the rejected connection window would
    // fail the test too.
    QCOMPARE(driver.seen, QStringList({"Tfdlsz"}));
    QVERIFY(!openMainWindow());
}

void TestDeskStart::refusedConnectionEnds_data()
{
    QTest::addColumn<bool>("wrongPassword");
    QTest::newRow("wrong password") << true;
    QTest::newRow("unreachable server") << false;
}

void TestDeskStart::refusedConnectionEnds()
{
    QFETCH(bool, wrongPassword);
    const test::TestServer s = test::testServer();
    // Appending a character makes a password that surely differs from the right one. The other row
    // keeps the right password but names port 1 on the same host.
    if (wrongPassword)
        writeQueryIni(s.serverName(), s.password + "x");
    else
        writeQueryIni(s.host + ":1", s.password);
    test::FakeMessages messages;
    // The handler leaves windows alone; the driver is here for its record of what came up, checked
    // at the end.
    ModalDriver driver([](QWidget*) {});
    QCOMPARE(desk::runDesklume(options()), 0);
    QCOMPARE(messages.texts(), QStringList({QStringLiteral("数据库连接失败！")}));
    QVERIFY(driver.seen.isEmpty());   // neither login nor main window
}

void TestDeskStart::discoveryAnsweredNoEnds()
{
    const test::TestServer s = test::testServer();
    writeQueryIni(s.serverName(), s.password);
    test::FakeMessages messages;
    // No data server is started in this test, so the discovery comes to its question, and this
    // answer makes the desk end there.
    messages.defaultAnswer = MsgNo;
    ModalDriver driver([](QWidget*) {});
    QCOMPARE(desk::runDesklume(options()), 0);
    QVERIFY(messages.saw(QStringLiteral("运行此系统前请确认先运行【数据服务器程序】！")));
    QVERIFY(driver.seen.isEmpty());   // the login never came up
}

// A new station: nothing but query.ini in its folder, a data server running.
// Its first start asks the server and goes on to the login without the
// question; so does the next start from the same folder.
void TestDeskStart::firstStartFromAFreshFolderFindsTheDataServer()
{
    const test::TestServer s = test::testServer();
    writeQueryIni(s.serverName(), s.password);
    // Guards the premise of the test: any other file already in the folder would mean this is not
    // a first start.
    QCOMPARE(QDir(m_home->path()).entryList(QDir::Files), QStringList({"query.ini"}));
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    const QString program =
        qEnvironmentVariable("LUME_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin") + "/dataserver";
    server.start(program, {"--catalogue", m_db->name()});
    QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
    // Declared after the process object, so it runs before that object is destroyed, and also when
    // a failed check returns early.
    const auto stop = qScopeGuard([&server] {
        server.kill();
        server.waitForFinished();
    });
    QByteArray out;
    // The output is collected across polls because the word may arrive in pieces: "liste" in one
    // read and "ning" in the next match only once joined.
    QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("listening"), 5000);

    // Both rounds run within one test function, so no init() comes between them and the second
    // start finds whatever the first left in the folder.
    for (const char* start : {"first start", "second start"}) {
        test::FakeMessages messages;
        messages.defaultAnswer = MsgNo;   // the question would end the start
        ModalDriver driver([](QWidget* w) { QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); });
        QCOMPARE(desk::runDesklume(options()), 0);
        QVERIFY2(!messages.saw(QStringLiteral("运行此系统前请确认先运行【数据服务器程序】！")), start);
        QVERIFY2(driver.seen.contains(QStringLiteral("Tfyhdl")), start);
    }
}

void TestDeskStart::loginShowsMainWindowAndShutdownCleansUp()
{
    const test::TestServer s = test::testServer();
    writeQueryIni(s.serverName(), s.password);
    test::FakeMessages messages;   // Yes to the discovery's question and to the exit question
    int clintlinkWhileRunning = -1;
    int workTablesWhileRunning = -1;
    QString operatorLabel;
    ModalDriver driver([](QWidget* w) {
        // The driver also reports other modal windows; only the login has the fields used below.
        if (w->objectName() != u"Tfyhdl") return;
        w->findChild<QLineEdit*>("edit1")->setText("888");
        w->findChild<QLineEdit*>("Edit2")->clear();
        QMetaObject::invokeMethod(w->findChild<QPushButton*>("BtnDl"), "click", Qt::QueuedConnection);
    });
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        desk::MainWindow* w = openMainWindow();
        // runDesklume blocks until the desk ends, so the checks on the running desk are made from
        // this timer, inside its event loop. Ticks are skipped until the window is ready and no
        // modal window is in front.
        if (!w || !w->isReady() || QApplication::activeModalWidget()) return;
        // Stopped before the readings, or a later tick could repeat them and queue a second close.
        closer.stop();
        clintlinkWhileRunning = countRows(m_db->db(), "select count(*) from Clintlink where Clintlink_czy='888'");
        // the desk's session was made ready at the login: the settlement's
        // work table is there before any settlement (another session's
        // temporary table shows in the catalogue)
        workTablesWhileRunning =
            countRows(m_db->db(), "select count(*) from pg_class where relname='jztemp' and relpersistence='t'");
        operatorLabel = w->findChild<QLabel*>("labuse")->text();
        QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
    });
    closer.start(50);
    QCOMPARE(desk::runDesklume(options()), 0);
    QCOMPARE(driver.seen.first(), QStringLiteral("Tfyhdl"));
    QCOMPARE(operatorLabel, QStringLiteral("当前操作员[888]"));
    // The -1 set at the start would still stand here if the timer never got to its readings. The
    // same query must give 1 while the desk runs and 0 after it has ended, while the login's entry
    // in log stays.
    QCOMPARE(clintlinkWhileRunning, 1);
    QCOMPARE(workTablesWhileRunning, 1);
    QVERIFY(messages.saw(QStringLiteral("确定要退出本软件吗？")));
    QCOMPARE(countRows(m_db->db(), "select count(*) from Clintlink where Clintlink_czy='888'"), 0);
    QCOMPARE(countRows(m_db->db(), "select count(*) from log where log_lx='登录' and log_czy='888'"), 1);
}

void TestDeskStart::secondInstanceEndsSilently()
{
    // No query.ini: the first instance waits in its connection window.
    const QString program = qEnvironmentVariable("LUME_BIN_DIR") + "/Desklume";
    QVERIFY(QFile::exists(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both instances get the same home folder, and so meet at the same lock file.
    env.insert("LUME_HOME", m_home->path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    // the first instance holds the program's lock
    QTRY_VERIFY_WITH_TIMEOUT(heldBy(m_home->path() + "/desklume.lock", first.processId()), 10000);
    QCOMPARE(first.state(), QProcess::Running);
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    // The second instance must end by itself within the limit; one that opened a window and waited
    // would fail here.
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// As scripts/run starts the desk: LUME_HOME holds the station's files, the
// programs lie beside the desk. 房间预订 starts Calllume and 会员管理
// Cardlume, each connecting to the desk's database.
void TestDeskStart::companionProgramsStartBesideTheDesk()
{
    // Links beside this test program stand for the programs of the build
    // folder; the started programs themselves run from there.
    const QString bin = qEnvironmentVariable("LUME_BIN_DIR");
    const QDir here(QCoreApplication::applicationDirPath());
    const QStringList programs{"Calllume", "Cardlume"};
    for (const QString& name : programs) {
        QVERIFY2(QFile::exists(bin + "/" + name), qPrintable(name));
        // A link left by an interrupted run has to go first, since QFile::link does not replace an
        // existing file.
        QFile::remove(here.filePath(name));
        QVERIFY(QFile::link(bin + "/" + name, here.filePath(name)));
    }
    QList<qint64> started;
    // Runs on every way out of the function, before cleanup() deletes the database the programs
    // are connected to. The search goes by the path in the build folder, so it still works after
    // the links are removed; waitpid then collects each killed child.
    const auto tidy = qScopeGuard([&] {
        for (const QString& name : programs) QFile::remove(here.filePath(name));
        for (const QString& name : programs) started << childrenRunning(bin + "/" + name);
        for (qint64 pid : started) {
            ::kill(pid_t(pid), SIGKILL);
            ::waitpid(pid_t(pid), nullptr, 0);
        }
    });
    // A detached program loses its immediate parent and would otherwise be handed to another
    // process. As subreaper this process becomes its parent, which the parent check in
    // childrenRunning and the waitpid above depend on.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);   // detached starts stay our children

    const test::TestServer s = test::testServer();
    writeQueryIni(s.serverName(), s.password);
    test::FakeMessages messages;
    ModalDriver driver([](QWidget* w) {
        if (w->objectName() != u"Tfyhdl") return;
        w->findChild<QLineEdit*>("edit1")->setText("888");
        w->findChild<QLineEdit*>("Edit2")->clear();
        QMetaObject::invokeMethod(w->findChild<QPushButton*>("BtnDl"), "click", Qt::QueuedConnection);
    });
    // The count includes connections of the test and the desk themselves, so only the growth
    // between two readings says anything about the started programs.
    const QString connections = "select count(*) from pg_stat_activity where datname='" + m_db->name() + "'";
    int before = -1, after = -1;
    bool clicked = false;
    QDeadlineTimer deadline;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        desk::MainWindow* w = openMainWindow();
        if (!w || !w->isReady() || QApplication::activeModalWidget()) return;
        // The first usable tick takes the reading and clicks; later ticks only poll. The reading
        // must come before the clicks, or a quick connection would already be in it.
        if (!clicked) {
            clicked = true;
            before = countRows(m_db->db(), connections);
            w->findChild<PictureButton*>("butfjyd")->Click();
            w->findChild<PictureButton*>("buthy")->Click();
            deadline = QDeadlineTimer(20000);
            return;
        }
        after = countRows(m_db->db(), connections);
        const bool bothRunning = !childrenRunning(bin + "/Calllume").isEmpty() && !childrenRunning(bin + "/Cardlume").isEmpty();
        // With 3 connections before, the wait ends once both programs run and at least 5 are
        // counted. After 20 seconds it ends regardless, so the desk closes and the checks below
        // report the failure instead of the test hanging.
        if (!(bothRunning && after >= before + 2) && !deadline.hasExpired()) return;
        closer.stop();
        QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
    });
    closer.start(100);
    QCOMPARE(desk::runDesklume(options()), 0);
    QVERIFY(clicked);
    // Checked after runDesklume has returned, so the programs must also outlive the desk that
    // started them.
    QVERIFY2(!childrenRunning(bin + "/Calllume").isEmpty(), "Calllume is not running");
    QVERIFY2(!childrenRunning(bin + "/Cardlume").isEmpty(), "Cardlume is not running");
    QVERIFY2(after >= before + 2, qPrintable(QString("connections %1 -> %2").arg(before).arg(after)));
    for (const auto& m : messages.texts()) QVERIFY2(!m.startsWith(QStringLiteral("无法启动")), qPrintable(m));
}

LUME_TEST_MAIN(TestDeskStart)
#include "test_deskstart.moc"
