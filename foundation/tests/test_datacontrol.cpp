// Data access routines against the real server.
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/db/transaction.h"

using namespace lume;

// Runs the query, connection and transaction routines against a live PostgreSQL database and
// checks what they return, what they leave in the log table and whether the connection stays
// usable. One test database is created before the first case and shared through m_db, so every
// query here except a default-constructed one works on that same connection. Because of this
// sharing, init() ends any open transaction and empties log before each case and each data row,
// and the row counts expected below start from zero. Server failures are provoked on purpose, with
// missing tables, bad casts and unbound parameters.
class TestDataControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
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
    void failuresShowNothing_data();
    void failuresShowNothing();
    void openWithParamsLongValue();
    void execSqlTextFailureOutsideTransaction();
    void inTransactionOfQuery();
    void readOfUnkeptTextFindsNothing_data();
    void readOfUnkeptTextFindsNothing();
    void listJoinedByAControlCharacterFindsItsRows();
    void everyFailedStatementIsToldToTheWatcher();

private:
    // Owned here: created in initTestCase(), deleted in cleanupTestCase(). Everything between the
    // two dereferences it without a null check, init() included.
    test::TestDatabase* m_db = nullptr;
};

void TestDataControl::initTestCase()
{
    m_db = new test::TestDatabase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestDataControl::cleanupTestCase()
{
    delete m_db;
    m_db = nullptr;
}

// One database for the run; every case starts with an empty log and no
// transaction left open.
void TestDataControl::init()
{
    // The QSqlDatabase is a handle on the shared connection, not a second one. The rollback has to
    // come before the truncate: the server refuses every statement in a transaction that has
    // already failed, and a truncate inside a healthy one would be undone with it.
    QSqlDatabase db = m_db->db();
    if (inTransaction(db)) db.rollback();
    QSqlQuery q(db);
    QVERIFY(q.exec("truncate log"));
}

void TestDataControl::cleanup() {}

void TestDataControl::connectDatabase_data()
{
    QTest::addColumn<bool>("goodPassword");
    QTest::addColumn<bool>("goodPort");
    QTest::addColumn<bool>("expected");
    QTest::newRow("right") << true << true << true;
    QTest::newRow("wrong password") << false << true << false;
    QTest::newRow("unreachable server") << true << false << false;
    // goodPassword is false here just to fill the column; connectDatabase() recognises this row by
    // its tag, so renaming the row changes what is tested.
    QTest::newRow("empty password") << false << true << false;
}

// Opens a second connection beside the shared one for each row, with the password or the port
// spoiled as the row asks. An unreachable server is made by swapping the real port for 1, a wrong
// password by adding "x" to the right one.
void TestDataControl::connectDatabase()
{
    QFETCH(bool, goodPassword);
    QFETCH(bool, goodPort);
    QFETCH(bool, expected);
    const test::TestServer s = test::testServer();
    QSqlDatabase con = QSqlDatabase::addDatabase("QPSQL", "connect_test");
    // upper-case catalogue: the database is found under its lower-case name
    const QString server = s.host + ":" + QString::number(goodPort ? s.port : 1);
    // An empty password must not borrow one from libpq's environment.
    const QByteArray envPassword = qgetenv("PGPASSWORD");
    // libpq falls back on PGPASSWORD when it is given no password, so with the variable set the
    // empty row could connect after all.
    const bool empty = QByteArray(QTest::currentDataTag()) == "empty password";
    if (empty) qunsetenv("PGPASSWORD");
    const bool ok = ConnectDatabase(con, m_db->name().toUpper(), server,
                                    empty ? QString() : goodPassword ? s.password : s.password + "x");
    // Put back before the first QCOMPARE, because a failing QCOMPARE returns from the function at
    // once and later code would run without the variable.
    if (empty) qputenv("PGPASSWORD", envPassword);
    QCOMPARE(ok, expected);
    QCOMPARE(con.isOpen(), expected);
    // The order matters: Qt wants no live handle on a connection when it is removed, so con is
    // replaced by an empty handle first. The name must be free again because the next row
    // registers it anew.
    con.close();
    con = QSqlDatabase();
    QSqlDatabase::removeDatabase("connect_test");
}

void TestDataControl::openSqlReopensAndEmpty()
{
    QSqlQuery q = newQuery(m_db->db());
    // The same query object is reused while it still stands on the row of the first select. The
    // second OpenSQL must replace that result, and a select without rows counts as success:
    // active, but next() is false.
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

namespace {
// Kept at file level because the watcher is a free function with no test object to write to. The
// second argument is ignored; the SQL text is enough to tell the failures apart.
QStringList g_toldFailures;
void keepFailure(const QString& sql, const QString&) { g_toldFailures << sql; }
}

// A window that catches the failure and says nothing still leaves a trace a
// test can see; a failure the caller tolerates leaves none.
void TestDataControl::everyFailedStatementIsToldToTheWatcher()
{
    g_toldFailures.clear();
    // The call hands back the watcher that was installed before, which is needed further down to
    // restore it.
    const StatementFailureWatcher before = watchStatementFailures(keepFailure);
    QSqlQuery q = newQuery(m_db->db());
    QVERIFY(!OpenSQL(q, "select * from no_such_table_1"));
    QVERIFY(!OpenWithParams(q, "select * from no_such_table_2 where x=:a1", {QStringLiteral("1")}));
    QVERIFY_THROWS_EXCEPTION(DbError, mustOpen(q, "select * from no_such_table_3"));
    // Fails like the three before it but must not reach the watcher, so four failures give three
    // entries. The successful select after it must add none either.
    QVERIFY(!ExecTolerated(q, "select * from no_such_table_4"));
    QVERIFY(OpenSQL(q, "select 1"));
    // Restored before the comparison, so that a mismatch does not leave keepFailure installed for
    // the cases that follow.
    watchStatementFailures(before);
    // The entries are expected in the order of the calls, and with the placeholder :a1 as written,
    // not with its value filled in.
    QCOMPARE(g_toldFailures, (QStringList{QStringLiteral("select * from no_such_table_1"),
                                          QStringLiteral("select * from no_such_table_2 where x=:a1"),
                                          QStringLiteral("select * from no_such_table_3")}));
}

void TestDataControl::openWithParamsBindsInAnyOrder()
{
    QSqlQuery q = newQuery(m_db->db());
    // Values are matched by number, not by place in the text: :a1 is "kind", :a2 is "op'1", :a3 is
    // "x". The row becomes log_czy = op'1, log_lx = kind, log_nr = op'1x, which also shows that
    // one parameter can be used twice and that a quote in a value does no harm.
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
    // a parameter spelled ":A1" is bound too, not left NULL
    QVERIFY(ExecWithParams(q, "delete from log where log_czy=:A1 and log_lx=:a2", {"op'1", "kind"}));
    // Had :A1 been left NULL, the comparison would match no row and this count would be 0.
    QCOMPARE(q.numRowsAffected(), 1);
}

// A text no column keeps (NUL, which the server refuses in any statement)
// matches no row: a read naming it, however it is made, finds nothing and
// fails nothing, inside a transaction as well; a write still fails.
void TestDataControl::readOfUnkeptTextFindsNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("typed");
    // Joined from pieces because in a single literal the \0 and the following 1 would be read
    // together as the octal escape \01, a different character.
    const QString nul = QStringLiteral("op") + QChar(0) + QStringLiteral("1");
    QTest::newRow("equal") << "select log_nr from log where log_czy=:a1" << nul;
    QTest::newRow("contained, in a cast, ordered and limited")
        << "select log_nr, cast(:a1 as varchar) as t from log where log_nr ilike '%'||:a1||'%' order by log_nr limit 5;"
        << nul;
    // Unlike NUL, character 1 is accepted by the server in a text, so this read can simply run and
    // match nothing.
    QTest::newRow("another control character") << "select log_nr from log where log_czy=:a1" << "op\x01";
    QTest::newRow("locked") << "select log_nr from log where log_czy=:a1 for update" << nul;
    QTest::newRow("with") << "with l as (select * from log where log_lx=:a1) select log_nr from l" << nul;
}

void TestDataControl::readOfUnkeptTextFindsNothing()
{
    QFETCH(QString, sql);
    QFETCH(QString, typed);
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    // The stored text is the typed one without its control character. A routine that dropped the
    // character would find this row, and one that cut the text at NUL would search for "op" and
    // find it in the "contained" case.
    QVERIFY(ExecWithParams(q, "insert into log (log_czy, log_lx, log_nr) values ('op1', 'op1', 'op1')"));
    QVERIFY(OpenWithParams(q, sql, {typed}));
    // Even an empty answer must describe its columns, so that code reading the record of the
    // result still finds them.
    QCOMPARE(q.record().count() > 0, true);
    QVERIFY(!q.next());
    // The same read is repeated inside a transaction, where a statement refused by the server
    // would spoil everything after it. The count(*) below would then throw instead of returning a
    // row.
    QVERIFY(db.transaction());
    mustOpen(q, sql, {typed});
    QVERIFY(!q.next());
    mustOpenKept(q, sql, {typed});
    QVERIFY(!q.next());
    mustOpenKeptValues(q, sql, {QVariant(typed)});
    QVERIFY(!q.next());
    // the transaction is still good
    mustOpen(q, "select count(*) from log");
    QVERIFY(q.next());
    QVERIFY(db.rollback());
    // A write must not be quietly skipped the way the reads are: the caller has to learn that the
    // value was not stored.
    QVERIFY(!ExecWithParams(q, "insert into log (log_czy) values (:a1)", {QStringLiteral("a") + QChar(0) + QStringLiteral("b")}));
}

// The code's own lists travel as one text joined by chr(31): such a read is
// sent as it is and finds its rows.
void TestDataControl::listJoinedByAControlCharacterFindsItsRows()
{
    QSqlQuery q = newQuery(m_db->db());
    QVERIFY(ExecWithParams(q, "insert into log (log_czy, log_lx, log_nr) values ('L1', 'L', 'one'), ('L2', 'L', 'two')"));
    const QString list = QStringLiteral("L1") + QChar(31) + QStringLiteral("L2");
    // string_to_array splits the text at chr(31) into L1 and L2, so the count is 2. An unsplit
    // list would match nothing and count 0, while a read answered as empty, as for NUL, would
    // already fail at next(), since count(*) returns one row in any case.
    QVERIFY(OpenWithParams(q, "select count(*) from log where log_czy = any(string_to_array(cast(:a1 as text),chr(31)))",
                           {list}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

void TestDataControl::openWithParamsMissingParameterFails()
{
    QSqlQuery q = newQuery(m_db->db());
    // Four placeholders but three values: :a4 has nothing to bind, and the call must report this
    // as a failure instead of treating it as NULL.
    QVERIFY(!OpenWithParams(q, "select * from log where log_czy in (:a1, :a2, :a3, :a4)", {"1", "2", "3"}));
    QVERIFY(!q.isActive());
    QVERIFY(OpenWithParams(q, "select * from log", {}));
}

void TestDataControl::numericArrivesExact()
{
    QSqlQuery q = newQuery(m_db->db());
    // The sum must arrive as the server's decimal text with both places. Through a double, 0.1 +
    // 0.2 would give 0.30000000000000004 and the trailing zero would be lost.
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
    // PostgreSQL aborts the whole transaction on a failed statement unless the failure is
    // confined, for instance by a savepoint. The insert of "after", the commit and the count of 2
    // hold only if both failures leave the transaction usable.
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
        // The inner block makes the guard's destructor run before the checks. The first insert
        // succeeds and the second throws, so a count of 0 afterwards shows that leaving without
        // commit() also undid the good row.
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
        // A guard opened while another is active must undo just its own part. Two rows are
        // written, the inner one goes at the closing brace, and the outer transaction has to be
        // still open so that its commit keeps "outer".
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
    // The blanks at both ends must be gone before the text is split at the colon; otherwise host
    // and port would carry them.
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

void TestDataControl::failuresShowNothing_data()
{
    QTest::addColumn<QString>("routine");
    QTest::newRow("OpenSQL") << "OpenSQL";
    QTest::newRow("OpenWithParams, server error") << "OpenWithParams";
    QTest::newRow("OpenWithParams, missing parameter") << "OpenWithParams missing";
    QTest::newRow("ExecSQLText") << "ExecSQLText";
    QTest::newRow("ExecSQLText in a transaction") << "ExecSQLText tx";
}

void TestDataControl::failuresShowNothing()
{
    QFETCH(QString, routine);
    // Created before the routine under test runs, so that a message raised by it would be
    // collected here and make the later check fail.
    test::FakeMessages msgs;
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    if (routine == "OpenSQL") {
        QVERIFY(!OpenSQL(q, "select * from no_such_table"));
    } else if (routine == "OpenWithParams") {
        QVERIFY(!OpenWithParams(q, "select cast(:a1 as integer)", {"not a number"}));
    } else if (routine == "OpenWithParams missing") {
        QVERIFY(!OpenWithParams(q, "select :a1, :a2", {"x"}));
    } else if (routine == "ExecSQLText") {
        ExecSQLText(q, "drop table JzTemp8888");
    } else {
        Transaction tx(db);
        ExecSQLText(q, "drop table JzTemp8888");
        QVERIFY(tx.commit());
    }
    // The opening routines must leave the query inactive after a failure. Nothing is asserted
    // about the query's state after ExecSQLText.
    QVERIFY(!q.isActive() || routine.startsWith("ExecSQLText"));
    QVERIFY(msgs.texts().isEmpty());
    // the connection goes on working
    QVERIFY(OpenSQL(q, "select 1"));
    QVERIFY(q.next());
    QVERIFY(!inTransaction(db));
}

void TestDataControl::openWithParamsLongValue()
{
    // Longer than the 2000 characters the old parameters were sized for.
    const QString value = QString("房").repeated(3000);
    QSqlQuery q = newQuery(m_db->db());
    QVERIFY(ExecWithParams(q, "insert into log (log_nr) values (:a1)", {value}));
    QVERIFY(OpenWithParams(q, "select log_nr from log where log_nr = :a1", {value}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), value);
}

void TestDataControl::execSqlTextFailureOutsideTransaction()
{
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    // With no transaction around it, the failed insert must neither leave one open nor stop the
    // next statement; the single row 0001 shows both.
    ExecSQLText(q, "insert into log (log_czy) values ('" + QString(30, u'9') + "')");   // too long
    ExecSQLText(q, "insert into log (log_czy) values ('0001')");
    QVERIFY(!inTransaction(db));
    QVERIFY(OpenSQL(q, "select log_czy from log"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("0001"));
    QVERIFY(!q.next());
}

void TestDataControl::inTransactionOfQuery()
{
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    QVERIFY(!inTransaction(q));
    {
        Transaction tx(db);
        QVERIFY(inTransaction(q));
        QVERIFY(tx.commit());
    }
    QVERIFY(!inTransaction(q));
    // A query built without naming a connection must be answered with false as well, not just one
    // whose connection is idle.
    QSqlQuery unbound;
    QVERIFY(!inTransaction(unbound));
}

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file; without
// it the class's meta-object code would be missing at link time.
LUME_TEST_MAIN(TestDataControl)
#include "test_datacontrol.moc"
