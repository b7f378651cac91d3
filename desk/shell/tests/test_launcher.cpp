// Starting the companion and outside programs: what a started program finds
// on its command line and in its environment, and what a missing one shows.
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "desk/domain/session.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testmain.h"
#include "foundation/platform/launcher.h"
#include "desk/shell/programlaunches.h"

using lume::test::FakeMessages;

namespace {

// A program that writes what it was started with next to itself.
const char kFakeProgram[] =
    "#!/bin/sh\n"
    "out=\"$0.out\"\n"
    "{\n"
    "  for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done\n"
    "  if [ \"${LUME_DB_PASSWORD+set}\" = set ]; then printf 'password:%s\\n' \"$LUME_DB_PASSWORD\"; fi\n"
    "} > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";

// What the fake program reported, read back from its output file. passwordSet keeps a variable
// that is set but empty apart from one that is not set at all.
struct Started {
    QStringList arguments;
    bool passwordSet = false;
    QString password;
};

enum Start { Reservations, Membership, PointOfSale, Calculator, Notepad, ConnectingWindow, CashDrawer };

const QMap<int, QString>& programFiles()
{
    // File names below the temporary folder. init() also walks the keys to clean up, so a program
    // missing here would leave its files to the next row. The cash drawer's name has a subfolder
    // and a blank on purpose, to show that such a path is not split.
    static const QMap<int, QString> files = {
        {Reservations, "Calllume"}, {Membership, "Cardlume"}, {PointOfSale, "pos.dll"},
        {Calculator, "calculator"}, {Notepad, "notepad"}, {ConnectingWindow, "ljdh.wjt"},
        {CashDrawer, "drawer/open drawer"}};
    return files;
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startedPrograms_data();
    void startedPrograms();
    void missingPrograms_data();
    void missingPrograms();
    void launchToken();
    void launchedPassword_data();
    void launchedPassword();

private:
    void start(int which);
    QString pathOf(int which) const { return m_dir.path() + "/" + programFiles().value(which); }
    void writeFake(int which);
    bool waitStarted(int which, Started* started);

    // One folder serves the whole run, because the environment variables set in initTestCase()
    // point into it; init() empties it of programs and reports for each row.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeMessages> m_messages;
    std::unique_ptr<lume::desk::Session> m_session;
};

void TestLauncher::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("drawer"));
    // The point of sale and the connecting window are started without a path from the test, so
    // they have to be found through this folder. The calculator and the notepad have variables of
    // their own.
    qputenv("LUME_HOME", m_dir.path().toLocal8Bit());
    qputenv("LUME_CALCULATOR", pathOf(Calculator).toLocal8Bit());
    qputenv("LUME_NOTEPAD", pathOf(Notepad).toLocal8Bit());
    // The expected arguments contain the default token, so one inherited from the caller's
    // environment would make those rows fail.
    qunsetenv("LUME_LAUNCH_TOKEN");
}

void TestLauncher::init()
{
    // launchedPassword() sets this variable and leaves it set, and the programs started here
    // inherit the test's environment. Clearing it for each row keeps the expected "not set" true.
    qunsetenv("LUME_DB_PASSWORD");
    m_session = std::make_unique<lume::desk::Session>();
    m_messages = std::make_unique<FakeMessages>();
    for (int which : programFiles().keys()) {
        QFile::remove(pathOf(which));
        // A report left from an earlier row would be taken by waitStarted() for that of the
        // program just started.
        QFile::remove(pathOf(which) + ".out");
    }
}

void TestLauncher::cleanup() { m_messages.reset(); }

void TestLauncher::writeFake(int which)
{
    QFile f(pathOf(which));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kFakeProgram);
    // Closed before anyone starts it: the text has to be on disk, and Linux refuses to run a file
    // that is still open for writing.
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

void TestLauncher::start(int which)
{
    switch (which) {
    // The suite's programs lie beside the running program (here the test
    // program's folder, where none is); the fake stands in for them there.
    case Reservations: {
        lume::LaunchCommand c = lume::desk::reservationsCommand(*m_session);
        QCOMPARE(c.program, QCoreApplication::applicationDirPath() + "/Calllume");
        // The path is checked first and then swapped for the fake's. The arguments and environment
        // stay as the command builder made them, and these are what the test is after.
        c.program = pathOf(which);
        lume::desk::startSuiteProgram(c);
        break;
    }
    case Membership: {
        lume::LaunchCommand c = lume::desk::membershipCommand(*m_session);
        QCOMPARE(c.program, QCoreApplication::applicationDirPath() + "/Cardlume");
        c.program = pathOf(which);
        lume::desk::startSuiteProgram(c);
        break;
    }
    case PointOfSale: lume::desk::startPointOfSale(*m_session); break;
    case Calculator: lume::startCalculator(); break;
    case Notepad: lume::startNotepad(); break;
    case ConnectingWindow: lume::startConnectingWindow(); break;
    case CashDrawer: lume::startCashDrawer(pathOf(CashDrawer)); break;
    }
}

bool TestLauncher::waitStarted(int which, Started* started)
{
    QFile out(pathOf(which) + ".out");
    // The script writes to a temporary name and renames it when done, so once the file exists it
    // is complete. Waiting for existence is enough, and five seconds without it count as not
    // started.
    QDeadlineTimer deadline(5000);
    while (!out.exists() && !deadline.hasExpired()) QTest::qWait(20);
    if (!out.open(QIODevice::ReadOnly)) return false;
    // Each argument is one line with a prefix, so an empty argument still arrives as "arg:" and is
    // kept, while the empty piece after the last line break is dropped. An argument containing a
    // line break would be split in two.
    for (const QString& line : QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("arg:")) started->arguments << line.mid(4);
        if (line.startsWith("password:")) {
            started->passwordSet = true;
            // Cuts off the nine characters of "password:"; a blank in the password or a further
            // colon stays.
            started->password = line.mid(9);
        }
    }
    return true;
}

void TestLauncher::startedPrograms_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reservationRights");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("passwordInEnvironment");

    const QString token = lume::DefaultLaunchToken;
    // The suite's programs get the placeholder "******" as second argument and the password itself
    // through the environment.
    QTest::newRow("reservations")
        << int(Reservations) << "db1:5432" << "s3cret" << "2212"
        << QStringList{"db1:5432", "******", token, "888", "2212", "OSkfdata"} << true;
    // An empty password is still handed over as a variable that is set, so the started program can
    // tell it from a start by hand.
    QTest::newRow("reservations, empty password")
        << int(Reservations) << "db1" << "" << "2212"
        << QStringList{"db1", "******", token, "888", "2212", "OSkfdata"} << true;
    // The empty rights go along as an empty argument. Were they left out, the catalogue would move
    // from sixth to fifth place, and the receiver reads by position.
    QTest::newRow("reservations, empty rights keep the catalogue in place")
        << int(Reservations) << "db1" << "pw" << ""
        << QStringList{"db1", "******", token, "888", "", "OSkfdata"} << true;
    QTest::newRow("reservations, blanks stay inside their argument")
        << int(Reservations) << "my server" << "pass word" << "22"
        << QStringList{"my server", "******", token, "888", "22", "OSkfdata"} << true;
    // Membership takes its rights from kf_hygl, set to "2022" in the test, and not from the "2212"
    // of this row, which belongs to reservations. It also gets "kf" as a seventh argument.
    QTest::newRow("membership")
        << int(Membership) << "db1" << "s3cret" << "2212"
        << QStringList{"db1", "******", token, "888", "2022", "OSkfdata", "kf"} << true;
    QTest::newRow("point of sale gets its own command line")
        << int(PointOfSale) << "db1" << "s3cret" << ""
        << QStringList{"db1", "s3cret", token} << false;
    // The placeholder keeps the second place filled, so the token stays third.
    QTest::newRow("point of sale, empty password")
        << int(PointOfSale) << "db1" << "" << ""
        << QStringList{"db1", "******", token} << false;
    QTest::newRow("calculator") << int(Calculator) << "db1" << "s3cret" << "" << QStringList{} << false;
    QTest::newRow("notepad") << int(Notepad) << "db1" << "s3cret" << "" << QStringList{} << false;
    QTest::newRow("connecting window") << int(ConnectingWindow) << "db1" << "s3cret" << "" << QStringList{"mpwjt"} << false;
    QTest::newRow("cash drawer, path with a blank") << int(CashDrawer) << "db1" << "s3cret" << "" << QStringList{} << false;
}

void TestLauncher::startedPrograms()
{
    QFETCH(int, which);
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(QString, reservationRights);
    QFETCH(QStringList, arguments);
    QFETCH(bool, passwordInEnvironment);

    m_session->connection.server = server;
    m_session->connection.password = password;
    m_session->account.code = "888";
    m_session->account.rightFlags.insert("kf_ydgl", reservationRights);
    m_session->account.rightFlags.insert("kf_hygl", "2022");
    // The fake has to exist before start(), since init() has just removed the one from the row
    // before.
    writeFake(which);

    start(which);
    Started started;
    QVERIFY2(waitStarted(which, &started), "the program did not start");
    QCOMPARE(started.arguments, arguments);
    QCOMPARE(started.passwordSet, passwordInEnvironment);
    // Compared only when a password is expected; otherwise the check of passwordSet above has
    // already settled that there is none.
    if (passwordInEnvironment) QCOMPARE(started.password, password);
    QVERIFY(m_messages->shown().isEmpty());
}

void TestLauncher::missingPrograms_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("presentButNotExecutable");
    QTest::addColumn<QString>("message");
    const QString noCalculator = QString::fromUtf8("WINDOWS没有安装计算器");
    // The suite's own programs say when they cannot start; outside ones do not.
    QTest::newRow("reservations") << int(Reservations) << false << lume::desk::failedStartText(pathOf(Reservations));
    // The file is there but lacks the right to execute, and it has to give the same message as a
    // missing one.
    QTest::newRow("reservations not executable")
        << int(Reservations) << true << lume::desk::failedStartText(pathOf(Reservations));
    QTest::newRow("membership") << int(Membership) << false << lume::desk::failedStartText(pathOf(Membership));
    // An empty text stands for silence: the test then expects no message at all.
    QTest::newRow("point of sale") << int(PointOfSale) << false << "";
    QTest::newRow("notepad") << int(Notepad) << false << "";
    QTest::newRow("connecting window") << int(ConnectingWindow) << false << "";
    QTest::newRow("cash drawer") << int(CashDrawer) << false << "";
    QTest::newRow("calculator") << int(Calculator) << false << noCalculator;
    QTest::newRow("calculator not executable") << int(Calculator) << true << noCalculator;
}

void TestLauncher::missingPrograms()
{
    QFETCH(int, which);
    QFETCH(bool, presentButNotExecutable);
    QFETCH(QString, message);
    if (presentButNotExecutable) {
        writeFake(which);
        QVERIFY(QFile::setPermissions(pathOf(which), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    start(which);
    // The messages are read straight after start(), so a failed start has to be reported before
    // that call returns.
    if (message.isEmpty()) {
        QVERIFY(m_messages->shown().isEmpty());
    } else {
        // Comparing the whole list also catches a second message.
        QCOMPARE(m_messages->texts(), QStringList{message});
    }
}

void TestLauncher::launchToken()
{
    QCOMPARE(QString(lume::DefaultLaunchToken).size(), 6);
    QCOMPARE(lume::launchToken(), QString(lume::DefaultLaunchToken));
    qputenv("LUME_LAUNCH_TOKEN", "Zx81Qp");
    // Runs on a failed check too, so the changed token does not reach the tests that follow.
    const auto restore = qScopeGuard([] { qunsetenv("LUME_LAUNCH_TOKEN"); });
    QCOMPARE(lume::launchToken(), QString("Zx81Qp"));
    // Index 2 is the third argument, the token's place in both command lines although they differ
    // otherwise. value() gives an empty string for a list that is too short, so the check fails
    // instead of crashing.
    QCOMPARE(lume::desk::reservationsCommand(*m_session).arguments.value(2), QString("Zx81Qp"));
    QCOMPARE(lume::desk::pointOfSaleCommand(*m_session).arguments.value(2), QString("Zx81Qp"));
}

void TestLauncher::launchedPassword_data()
{
    QTest::addColumn<bool>("environmentSet");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("password");
    QTest::newRow("from the environment") << true << "s3cret" << "******" << "s3cret";
    // A variable that is set decides even when it is empty: the result is no password, and the
    // placeholder is not taken for one.
    QTest::newRow("environment says none") << true << "" << "******" << "";
    QTest::newRow("placeholder without environment") << false << "" << "******" << "";
    // Without the variable, an argument other than the placeholder is the password itself;
    // "******" alone means there is none.
    QTest::newRow("started by hand with a password") << false << "" << "pw" << "pw";
}

void TestLauncher::launchedPassword()
{
    QFETCH(bool, environmentSet);
    QFETCH(QString, environment);
    QFETCH(QString, argument);
    QFETCH(QString, password);
    // Left alone when the row wants it missing, which init() has already seen to.
    if (environmentSet) qputenv("LUME_DB_PASSWORD", environment.toUtf8());
    QCOMPARE(lume::launchedPassword(argument), password);
}

LUME_TEST_MAIN(TestLauncher)
#include "test_launcher.moc"
