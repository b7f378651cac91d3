// A connection whose server stops while the program runs: each data routine
// fails with the one "cannot reach the server" error (not the driver's text,
// not a refused statement), the next use after the server is back opens the
// connection again, and a transaction cut off by the loss writes nothing and
// is never continued on a new connection. A session the program made ready is
// made ready again when its connection is opened again.
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <memory>

#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"
#include "testsupport/privateserver.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

const QString kConnection = QStringLiteral("lost_test");

// What one routine did: ran, or failed with a lost connection or otherwise.
enum class Outcome { Ran, Lost, Refused };

using Routine = std::function<Outcome(QSqlDatabase db, const QString& sql)>;

Outcome ofBool(bool ok, const QSqlDatabase& db)
{
    if (ok) return Outcome::Ran;
    return connectionLost(db) ? Outcome::Lost : Outcome::Refused;
}

Outcome ofThrowing(const std::function<void()>& work)
{
    try {
        work();
        return Outcome::Ran;
    } catch (const DbError& e) {
        if (!e.connectionLost()) return Outcome::Refused;
        // the one text a window shows, never the driver's
        return e.message() == kServerUnreachable ? Outcome::Lost : Outcome::Refused;
    }
}

} // namespace

Q_DECLARE_METATYPE(Routine)

class TestLostConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void routineFailsThenReconnects_data();
    void routineFailsThenReconnects();
    void refusedStatementIsNotALoss();
    void transactionCutOffWritesNothing();
    void neverOpenedIsNotLost();
    void preparedSessionIsPreparedAgainWhenReopened();

private:
    int rows();

    std::unique_ptr<test::PrivateServer> m_server;
    QSqlDatabase m_db;
};

void TestLostConnection::initTestCase()
{
    m_server = std::make_unique<test::PrivateServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
}

void TestLostConnection::cleanupTestCase()
{
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnection);
    m_server.reset();
}

// Every case starts on a running server with a fresh connection and an empty table.
void TestLostConnection::init()
{
    QVERIFY(m_server->start());
    if (!QSqlDatabase::contains(kConnection)) QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kConnection);
    m_db = QSqlDatabase::database(kConnection, false);
    const test::TestServer s = m_server->address();
    QVERIFY2(ConnectDatabase(m_db, QStringLiteral("postgres"), s.serverName(), s.password),
             qPrintable(m_db.lastError().text()));
    QSqlQuery q(m_db);
    QVERIFY(q.exec("drop table if exists marks"));
    QVERIFY(q.exec("create table marks (m varchar(10))"));
}

int TestLostConnection::rows()
{
    QSqlQuery q = newQuery(m_db);
    if (!OpenSQL(q, "select count(*) from marks") || !q.next()) return -1;
    return q.value(0).toInt();
}

void TestLostConnection::routineFailsThenReconnects_data()
{
    QTest::addColumn<Routine>("routine");
    QTest::newRow("OpenSQL") << Routine([](QSqlDatabase db, const QString& sql) {
        QSqlQuery q = newQuery(db);
        return ofBool(OpenSQL(q, sql), db);
    });
    QTest::newRow("OpenWithParams") << Routine([](QSqlDatabase db, const QString& sql) {
        QSqlQuery q = newQuery(db);
        return ofBool(OpenWithParams(q, sql + " where m <> :a1", {"x"}), db);
    });
    QTest::newRow("ExecSQLText") << Routine([](QSqlDatabase db, const QString&) {
        QSqlQuery q = newQuery(db);
        ExecSQLText(q, "insert into marks values ('t')");
        return connectionLost(db) ? Outcome::Lost : Outcome::Ran;
    });
    QTest::newRow("mustOpen") << Routine([](QSqlDatabase db, const QString& sql) {
        return ofThrowing([&] {
            QSqlQuery q = newQuery(db);
            mustOpen(q, sql + " where m <> :a1", {"x"});
        });
    });
    QTest::newRow("mustExec") << Routine([](QSqlDatabase db, const QString&) {
        return ofThrowing([&] {
            QSqlQuery q = newQuery(db);
            mustExec(q, "insert into marks values (:a1)", {"e"});
        });
    });
    QTest::newRow("Transaction") << Routine([](QSqlDatabase db, const QString&) {
        Transaction tx(db);
        if (!tx.isActive())
            return tx.connectionLost() && tx.lastError() == kServerUnreachable ? Outcome::Lost : Outcome::Refused;
        return tx.commit() ? Outcome::Ran : Outcome::Refused;
    });
    QTest::newRow("newQuery and its own exec") << Routine([](QSqlDatabase db, const QString& sql) {
        QSqlQuery q = newQuery(db);
        return ofBool(q.exec(sql), db);
    });
}

void TestLostConnection::routineFailsThenReconnects()
{
    QFETCH(Routine, routine);
    const QString sql = QStringLiteral("select * from marks");
    QCOMPARE(routine(m_db, sql), Outcome::Ran);

    QVERIFY(m_server->stop());
    QCOMPARE(routine(m_db, sql), Outcome::Lost);
    QVERIFY(connectionLost(m_db));

    QVERIFY(m_server->start());
    // The next use opens the connection again by itself.
    QCOMPARE(routine(m_db, sql), Outcome::Ran);
    QVERIFY(!connectionLost(m_db));
    QVERIFY(m_db.isOpen());
}

void TestLostConnection::refusedStatementIsNotALoss()
{
    QSqlQuery q = newQuery(m_db);
    QVERIFY(!OpenSQL(q, "select * from no_such_table"));
    QVERIFY(!connectionLost(m_db));
    try {
        mustOpen(q, "select * from no_such_table where m = :a1", {"x"});
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY(!e.connectionLost());
        QVERIFY(e.message().contains("no_such_table"));
    }
}

void TestLostConnection::transactionCutOffWritesNothing()
{
    {
        Transaction tx(m_db);
        QVERIFY(tx.isActive());
        QSqlQuery q = newQuery(m_db);
        mustExec(q, "insert into marks values (:a1)", {"before"});

        // The server goes and comes back while the transaction is open.
        QVERIFY(m_server->stop());
        QVERIFY(m_server->start());

        // The rest of the transaction must not run on a new connection,
        // where it would commit without the part before.
        bool lost = false;
        try {
            mustExec(q, "insert into marks values (:a1)", {"after"});
        } catch (const DbError& e) {
            lost = e.connectionLost();
        }
        QVERIFY(lost);
        QVERIFY(!reconnect(m_db));
        QSqlQuery other = newQuery(m_db);
        QVERIFY(!OpenSQL(other, "insert into marks values ('other')"));
        QVERIFY(!tx.commit());
        QVERIFY(tx.connectionLost());
        QCOMPARE(tx.lastError(), kServerUnreachable);
    }
    // Once the guard is gone the connection opens again; nothing was written.
    QCOMPARE(rows(), 0);
}

void TestLostConnection::neverOpenedIsNotLost()
{
    QSqlDatabase idle = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("never_opened"));
    QVERIFY(!connectionLost(idle));
    QVERIFY(!reconnect(idle));
    QVERIFY(!idle.isOpen());
    idle = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("never_opened"));
}

namespace {

bool hasWorkTable(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    return OpenSQL(q, "select to_regclass('pg_temp.made_ready') is not null") && q.next() && q.value(0).toBool();
}

} // namespace

void TestLostConnection::preparedSessionIsPreparedAgainWhenReopened()
{
    int steps = 0;
    addSessionPreparation(QStringLiteral("work table"), [&steps](QSqlQuery& q) {
        ++steps;
        mustExecOncePerSession(q, "create temporary table made_ready (x int)");
    });
    // a failing step is left to the action that needs it: no throw, no broken session
    addSessionPreparation(QStringLiteral("failing"), [](QSqlQuery& q) { mustExec(q, "select * from no_such_table"); });
    prepareSession(m_db);
    QCOMPARE(steps, 1);
    QVERIFY(hasWorkTable(m_db));
    QVERIFY(!inTransaction(m_db));

    // a second connection of the same program that was never made ready stays as it is
    const QString other = QStringLiteral("lost_test_unprepared");
    {
        QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), other);
        const test::TestServer s = m_server->address();
        QVERIFY(ConnectDatabase(plain, QStringLiteral("postgres"), s.serverName(), s.password));

        QVERIFY(m_server->stop());
        QVERIFY(m_server->start());
        // the action that meets the loss fails; the next use reopens the
        // connection, and the new session is made ready before it goes on
        QVERIFY(!hasWorkTable(m_db));
        QVERIFY(!hasWorkTable(plain));
        QCOMPARE(steps, 1);
        QVERIFY(hasWorkTable(m_db));
        QCOMPARE(steps, 2);
        QVERIFY(!hasWorkTable(plain));
        QCOMPARE(steps, 2);
        plain.close();
    }
    QSqlDatabase::removeDatabase(other);
    addSessionPreparation(QStringLiteral("failing"), [](QSqlQuery&) {});
    addSessionPreparation(QStringLiteral("work table"), [](QSqlQuery&) {});
}

LUME_TEST_MAIN(TestLostConnection)
#include "test_lostconnection.moc"
