// Calllume's start from the desk's command line: the arguments by position,
// the password handed over in the environment, and a wrong launch token that
// ends the program quietly before it touches the server or opens a window.
#include <QProcess>

#include "foundation/platform/launcher.h"
#include "reservations/domain/startup.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::reservations;

class StartTest : public QObject {
    Q_OBJECT
private slots:
    void init() { qunsetenv(PasswordVariable); }
    void cleanup() { qunsetenv(PasswordVariable); }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environmentPassword");
        QTest::addColumn<QString>("expected");   // server|password|operator|rights|catalogue
        QTest::addColumn<int>("decision");
        const QString token = launchToken();
        QTest::newRow("no argument: the defaults, ended after start") << QStringList{} << "" << "127.0.0.1||||OSErpdata"
                                                                        << int(StartDecision::EndAfterStart);
        QTest::newRow("the desk's six, password from the environment")
            << QStringList{"db:5433", "******", token, "801", "2212", "OSkfdata"} << "s3cret" << "db:5433|s3cret|801|2212|OSkfdata"
            << int(StartDecision::Run);
        QTest::newRow("the placeholder without the environment is no password")
            << QStringList{"db", "******", token, "801", "2", "OSkfdata"} << "" << "db||801|2|OSkfdata" << int(StartDecision::Run);
        QTest::newRow("three positions: the rest empty")
            << QStringList{"db", "pw", token} << "" << "db|pw|||" << int(StartDecision::Run);
        QTest::newRow("a wrong token") << QStringList{"db", "******", "nottok", "801", "2", "OSkfdata"} << ""
                                       << "db||801|2|OSkfdata" << int(StartDecision::EndQuietly);
    }
    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environmentPassword);
        if (!environmentPassword.isEmpty()) qputenv(PasswordVariable, environmentPassword.toUtf8());
        const StartArguments a = readStartArguments(arguments);
        QTEST(QStringList({a.server, a.password, a.operatorCode, a.rights, a.catalogue}).join(u'|'), "expected");
        QTEST(int(decideStart(a)), "decision");
    }

    // The program itself: with a wrong token it ends at once with exit code 0.
    // Its server cannot be reached, so a program that tried to connect would
    // stop at the connection-failure box instead.
    void wrongTokenEndsQuietly()
    {
        QProcess p;
        p.setProgram(qEnvironmentVariable("LUME_BIN_DIR") + QStringLiteral("/Calllume"));
        p.setArguments({"127.0.0.1:1", "******", "nottok", "801", "2222222222222", "OSkfdata"});
        p.start();
        QVERIFY(p.waitForStarted(10000));
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!p.readAllStandardOutput().contains("加载预订模块失败"));
    }
};

LUME_TEST_MAIN(StartTest)
#include "test_start.moc"
