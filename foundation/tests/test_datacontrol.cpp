// Data access routines against the real server.
#include <QSqlError>
#include <QSqlQuery>

#include "db/datacontrol.h"
#include "db/testsupport/testdatabase.h"
#include "db/testsupport/testmain.h"
#include "db/transaction.h"

using namespace lume;

class TestDataControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void connectDatabase_data();
    void connectDatabase();
    void openSqlReopensAndEmpty();
    void openSqlFailureIsFalse();
    void openWithParamsBindsInAnyOrder();
    void openWithParamsMissingParameterFails();
    void numericArrivesExact();
    void execSqlTextSwallowsErrorsInsideTransaction();
    void transactionGuardRollsBackUnlessCommitted();
    void nestedGuardIsSavepoint();
    void serverNameParsing_data();
    void serverNameParsing();

private:
    test::TestDatabase* m_db = nullptr;
};

void TestDataControl::init()
{
    m_db = new test::TestDatabase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestDataControl::cleanup()
{
    delete m_db;
    m_db = nullptr;
}

void TestDataControl::connectDatabase_data()
{
    QTest::addColumn<bool>("goodPassword");
    QTest::addColumn<bool>("goodPort");
    QTest::addColumn<bool>("expected");
    QTest::newRow("right") << true << true << true;
    QTest::newRow("wrong password") << false << true << false;
    QTest::newRow("unreachable server") << true << false << false;
}

void TestDataControl::connectDatabase()
{
    QFETCH(bool, goodPassword);
    QFETCH(bool, goodPort);
    QFETCH(bool, expected);
    const test::TestServer s = test::testServer();
    QSqlDatabase con = QSqlDatabase::addDatabase("QPSQL", "connect_test");
    // upper-case catalogue: the database is found under its lower-case name
    const QString server = s.host + ":" + QString::number(goodPort ? s.port : 1);
    const bool ok = ConnectDatabase(con, m_db->name().toUpper(), server, goodPassword ? s.password : s.password + "x");
    QCOMPARE(ok, expected);
    QCOMPARE(con.isOpen(), expected);
    con.close();
    con = QSqlDatabase();
    QSqlDatabase::removeDatabase("connect_test");
}

void TestDataControl::openSqlReopensAndEmpty()
{
    QSqlQuery q = newQuery(m_db->db());
    QVERIFY(OpenSQL(q, "select 1 as a"));
    QVERIFY(q.next());
    QVERIFY(OpenSQL(q, "select *\nfrom log"));
    QVERIFY(q.isActive());
    QVERIFY(!q.next());
}

void TestDataControl::openSqlFailureIsFalse()
{
    QSqlQuery q = newQuery(m_db->db());
    QVERIFY(!OpenSQL(q, "select * from no_such_table"));
    QVERIFY(!q.isActive());
}

void TestDataControl::openWithParamsBindsInAnyOrder()
{
    QSqlQuery q = newQuery(m_db->db());
    QVERIFY(ExecWithParams(q, "insert into log (log_czy, log_lx, log_nr) values (:a2, :a1, :a2 || :a3)",
                           {"kind", "op'1", "x"}));
    QVERIFY(OpenWithParams(q, "select log_lx, log_nr from log where log_czy = :a1", {"op'1"}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("kind"));
    QCOMPARE(q.value(1).toString(), QString("op'1x"));
    // a colon inside a literal is not a parameter, nor is a cast
    QVERIFY(OpenWithParams(q, "select '08:30'::varchar as t, :a1::varchar as p", {"v"}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("08:30"));
}

void TestDataControl::openWithParamsMissingParameterFails()
{
    QSqlQuery q = newQuery(m_db->db());
    QVERIFY(!OpenWithParams(q, "select * from log where log_czy in (:a1, :a2, :a3, :a4)", {"1", "2", "3"}));
    QVERIFY(!q.isActive());
    QVERIFY(OpenWithParams(q, "select * from log", {}));
}

void TestDataControl::numericArrivesExact()
{
    QSqlQuery q = newQuery(m_db->db());
    QVERIFY(OpenSQL(q, "select cast(0.1 as numeric(18,2)) + cast(0.2 as numeric(18,2)) as s"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("0.30"));
}

void TestDataControl::execSqlTextSwallowsErrorsInsideTransaction()
{
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    Transaction tx(db);
    QVERIFY(ExecWithParams(q, "insert into log (log_czy) values (:a1)", {"before"}));
    ExecSQLText(q, "drop table JzTemp8888");   // does not exist
    ExecSQLText(q, "delete from no_such_table");
    QVERIFY(ExecWithParams(q, "insert into log (log_czy) values (:a1)", {"after"}));
    QVERIFY(tx.commit());
    QVERIFY(OpenSQL(q, "select count(*) from log"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    // outside a transaction it simply runs
    ExecSQLText(q, "delete from log where log_czy = 'before'");
    QVERIFY(OpenSQL(q, "select count(*) from log"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestDataControl::transactionGuardRollsBackUnlessCommitted()
{
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    {
        Transaction tx(db);
        QVERIFY(tx.isActive());
        mustExec(q, "insert into log (log_czy) values (:a1)", {"x"});
        QVERIFY_THROWS_EXCEPTION(DbError, mustExec(q, "insert into nowhere values (1)"));
    }
    QVERIFY(!inTransaction(db));
    QVERIFY(OpenSQL(q, "select count(*) from log"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestDataControl::nestedGuardIsSavepoint()
{
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    Transaction outer(db);
    mustExec(q, "insert into log (log_czy) values ('outer')");
    {
        Transaction inner(db);
        mustExec(q, "insert into log (log_czy) values ('inner')");
        // not committed: only the inner row goes
    }
    QVERIFY(inTransaction(db));
    QVERIFY(outer.commit());
    QVERIFY(OpenSQL(q, "select log_czy from log"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("outer"));
    QVERIFY(!q.next());
}

void TestDataControl::serverNameParsing_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("dot") << "." << "127.0.0.1" << 5432;
    QTest::newRow("local") << "(local)" << "127.0.0.1" << 5432;
    QTest::newRow("host") << "db1" << "db1" << 5432;
    QTest::newRow("host:port") << " 127.0.0.1:6543 " << "127.0.0.1" << 6543;
    QTest::newRow("bad port kept as host") << "db1:x" << "db1:x" << 5432;
}

void TestDataControl::serverNameParsing()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(int, port);
    const ServerAddress a = parseServerName(server);
    QCOMPARE(a.host, host);
    QCOMPARE(a.port, port);
}

LUME_TEST_MAIN(TestDataControl)
#include "test_datacontrol.moc"
