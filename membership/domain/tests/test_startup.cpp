// The membership program's start from the front desk's command line: the
// positions it reads, the business line's tables, the launch token, the
// connection and the head-office settings.
#include <QSqlQuery>

#include "foundation/platform/launcher.h"
#include "membership/domain/membersession.h"
#include "testsupport/headoffice.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using lume::test::TestDatabase;

namespace {

// The desk's arguments for the test server and database `t`, the password
// in the environment as the launcher hands it over.
QStringList deskArguments(const TestDatabase& t, const QString& line)
{
    const lume::test::TestServer server = lume::test::testServer();
    qputenv(PasswordVariable, server.password.toUtf8());
    return {server.serverName(), QString::fromLatin1(PasswordPlaceholder), launchToken(), QStringLiteral("801"),
            QStringLiteral("2122"), t.name(), line};
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        qunsetenv(PasswordVariable);
        if (QSqlDatabase::contains(QStringLiteral("card_test"))) QSqlDatabase::removeDatabase(QStringLiteral("card_test"));
    }

    void businessLines_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("bills");
        QTest::addColumn<QString>("receiptIni");
        QTest::addColumn<QString>("chainKey");
        QTest::newRow("rooms") << "kf" << true << "zdfkmxkf" << "zdjlkf" << "kfQtdysz.ini" << "kf";
        QTest::newRow("catering cl reads the row cy") << "cl" << true << "zdfkmx" << "zdjl" << "Qtdysz.ini" << "cy";
        QTest::newRow("kft") << "kft" << true << "zdfkmx" << "zdjl" << "Qtdysz.ini" << "cy";
        QTest::newRow("zy uses recreation, row xy") << "zy" << true << "zdfkmxxy" << "zdjlxy" << "xyQtdysz.ini" << "xy";
        QTest::newRow("Qps") << "Qps" << true << "zdfkmx" << "zdjl" << "QpsQtdysz.ini" << "Qps";
        QTest::newRow("capitals are another code") << "KF" << false << "" << "" << "" << "KF";
        QTest::newRow("empty") << "" << false << "" << "" << "" << "";
    }
    void businessLines()
    {
        QFETCH(QString, code);
        const BusinessLine line = businessLineFor(code);
        QTEST(line.known, "known");
        QTEST(line.paymentTable, "payments");
        QTEST(line.billTable, "bills");
        QTEST(line.receiptIniFile, "receiptIni");
        QTEST(line.chainKey, "chainKey");
    }

    // Positions as the launcher writes them; absent ones are empty once
    // there is one argument; the placeholder password gives way to the
    // environment's, and means none without it.
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environmentPassword");
        QTest::addColumn<QString>("expected");   // server|password|token|operator|rights|catalogue|line
        QTest::newRow("none: defaults")
            << QStringList{} << QString() << "127.0.0.1|||admin|222222222222|OSErpdata|";
        QTest::newRow("seven, password from the environment")
            << QStringList{"db:5433", "******", "T", "801", "2022", "OSkfdata", "kf"} << "s3cret"
            << "db:5433|s3cret|T|801|2022|OSkfdata|kf";
        QTest::newRow("placeholder without environment is no password")
            << QStringList{"db", "******", "T", "801", "2", "OSkfdata", "kf"} << QString()
            << "db||T|801|2|OSkfdata|kf";
        QTest::newRow("six: no business line")
            << QStringList{"db", "******", "T", "801", "2", "OSkfdata"} << QString() << "db||T|801|2|OSkfdata|";
    }
    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environmentPassword);
        if (!environmentPassword.isNull()) qputenv(PasswordVariable, environmentPassword.toUtf8());
        const StartArguments a = parseStartArguments(arguments);
        QCOMPARE(a.none, arguments.isEmpty());
        const QString got = QStringList{a.server, a.password, a.token, a.operatorCode, a.rights, a.catalogue,
                                        a.businessLineCode}
                                .join(u'|');
        QTEST(got, "expected");
    }

    // The desk's start connects and takes the operator, rights and tables;
    // the rights grant only where a position holds "2".
    void deskStartConnects()
    {
        TestDatabase t;
        MemberSession s;
        const StartResult r = startMembership(deskArguments(t, "kf"), QStringLiteral("card_test"), s);
        QCOMPARE(int(r.verdict), int(StartVerdict::Run));
        QCOMPARE(r.message, QString());
        QVERIFY(s.db.isOpen());
        QCOMPARE(s.operatorCode, QStringLiteral("801"));
        QCOMPARE(s.line.paymentTable, QStringLiteral("zdfkmxkf"));
        QVERIFY(s.granted(1));
        QVERIFY(!s.granted(2));
        QVERIFY(s.granted(4));
        QVERIFY(!s.granted(5));   // beyond the end
        QVERIFY(!s.chain.on());
        QCOMPARE(s.local.connectionName(), s.db.connectionName());
        s.db.close();
    }

    // What ends the start: silently for a bare start or a wrong token, with
    // a message for an unknown business line or an unreachable server.
    void refusedStarts_data()
    {
        QTest::addColumn<int>("change");   // 0 bare, 1 token, 2 line, 3 server
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("message");
        QTest::newRow("no arguments") << 0 << int(StartVerdict::EndSilently) << "";
        QTest::newRow("wrong token") << 1 << int(StartVerdict::EndSilently) << "";
        QTest::newRow("unknown business line") << 2 << int(StartVerdict::EndWithMessage)
                                               << startMsg::UnknownBusinessLine.arg("KF");
        QTest::newRow("server unreachable") << 3 << int(StartVerdict::EndWithMessage) << startMsg::ConnectionFailed;
    }
    void refusedStarts()
    {
        QFETCH(int, change);
        TestDatabase t;
        QStringList args = deskArguments(t, "kf");
        if (change == 0) args.clear();
        if (change == 1) args[2] = launchToken().toLower() + u'x';
        if (change == 2) args[6] = QStringLiteral("KF");
        if (change == 3) args[0] = QStringLiteral("127.0.0.1:1");
        MemberSession s;
        const StartResult r = startMembership(args, QStringLiteral("card_test"), s);
        QTEST(int(r.verdict), "verdict");
        QTEST(r.message, "message");
        QVERIFY(!s.db.isOpen());
        QVERIFY(!s.local.isOpen());
    }

    // The head-office row: one row with the link on makes the head office's
    // member database the main connection, the branch's own staying beside
    // it; a head office out of reach ends the start with why. Two rows for
    // the key, or none, leave the link off and the branch's members main.
    void chainSettings_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << 0 << true << false << int(StartVerdict::Run) << "";
        QTest::newRow("one, on") << 1 << true << true << int(StartVerdict::Run) << "";
        QTest::newRow("one, on, head office out of reach")
            << 1 << false << true << int(StartVerdict::EndWithMessage) << startMsg::HeadOfficeUnreachable;
        QTest::newRow("two for the key") << 2 << true << false << int(StartVerdict::Run) << "";
    }
    void chainSettings()
    {
        QFETCH(int, rows);
        QFETCH(bool, reachable);
        QFETCH(bool, on);
        TestDatabase t;
        TestDatabase office(QStringLiteral("startup office"));
        QVERIFY(office.isValid());
        // LsSet's key is the business line; a second row needs the key gone.
        if (rows == 2) QVERIFY(lume::test::exec(t.db(), "alter table LsSet drop constraint pk_lsset"));
        const QString server = lume::test::officeServerSetting(office);
        for (int i = 0; i < rows; ++i)
            QVERIFY(lume::test::insertRow(t.db(), "LsSet",
                                          {{"LS_Softmc", "kf"}, {"LS_QyLs", "Y"},
                                           {"LS_SqlIp", reachable ? server : server + QStringLiteral("_gone")},
                                           {"Ls_SqlMm", lume::test::testServer().password}, {"LS_FdBs", "B001"}}));
        MemberSession s;
        const StartResult r = startMembership(deskArguments(t, "kf"), QStringLiteral("card_test"), s);
        QTEST(int(r.verdict), "verdict");
        QTEST(r.message, "message");
        QCOMPARE(s.chain.on(), on);
        if (r.verdict == StartVerdict::Run) {
            QVERIFY(s.db.isOpen() && s.local.isOpen());
            QCOMPARE(s.local.databaseName(), t.name());
            QCOMPARE(s.db.databaseName(), on ? office.name() : t.name());
            if (on) QCOMPARE(s.db.connectionName(), hotel::chain::headOfficeConnectionName(s.local));
        } else {
            QVERIFY(!s.local.isOpen());
        }
        s.local.close();
        const QString kept = hotel::chain::headOfficeConnectionName(s.local);
        s.db = s.local = QSqlDatabase();
        lume::test::dropConnection(kept);
    }
};

LUME_TEST_MAIN(StartupTest)
#include "test_startup.moc"
