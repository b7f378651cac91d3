// An idle connection whose server ends its session is found from the event
// loop, once, with no command run on it: after a notification it read and
// kept, after a command that was running let it wait, and by the watch that
// replaced another of its name only; and, without the event loop, from what
// the server sent, asking nothing.
#include <QSqlQuery>

#include <memory>

#include <poll.h>

#include "foundation/db/datacontrol.h"
#include "foundation/db/pghandle.h"
#include "foundation/db/serverdropwatch.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

const QString kWatched = QStringLiteral("drop_watched");

int socketOf(const QSqlDatabase& db) { return PQsocket(pgConnection(db.driver())); }

// Data waits on the connection's socket, unread.
bool unread(const QSqlDatabase& db)
{
    pollfd p{socketOf(db), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Waits for `ready` without running the event loop, where the watch looks.
template <class F>
bool waitUnwatched(F ready)
{
    for (QDeadlineTimer limit(10000); !ready();) {
        if (limit.hasExpired()) return false;
        QThread::msleep(2);
    }
    return true;
}

QString one(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

} // namespace

class TestServerDropWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanup() { QSqlDatabase::removeDatabase(kWatched); }
    void cleanupTestCase() { m_db.reset(); }

    void endedSessionIsFoundAtIdle_data()
    {
        QTest::addColumn<bool>("notifiedFirst");
        QTest::addColumn<bool>("busyFirst");
        QTest::addColumn<bool>("watchedAgain");
        QTest::newRow("idle") << false << false << false;
        QTest::newRow("after a notification") << true << false << false;
        QTest::newRow("while a command runs") << false << true << false;
        QTest::newRow("watched again") << false << false << true;
    }
    void endedSessionIsFoundAtIdle()
    {
        QFETCH(bool, notifiedFirst);
        QFETCH(bool, busyFirst);
        QFETCH(bool, watchedAgain);
        {
            QSqlDatabase db = m_db->openSecondConnection(kWatched);
            QVERIFY(db.isOpen());
            const QString pid = one(db, QStringLiteral("select pg_backend_pid()"));
            int first = 0, second = 0;
            bool busy = false;
            QVERIFY(!watchedForServerDrop(db));
            watchForServerDrop(db, [&first] { ++first; }, [&busy] { return busy; });
            QVERIFY(watchedForServerDrop(db));
            if (notifiedFirst) {
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("listen drop_watch")));
                QVERIFY(QSqlQuery(m_db->db()).exec(QStringLiteral("notify drop_watch")));
                QVERIFY(waitUnwatched([&] { return unread(db); }));
                // read by the watch and kept: the session goes on
                QVERIFY(QTest::qWaitFor([&] { return !unread(db); }));
                QCOMPARE(first, 0);
                QCOMPARE(one(db, QStringLiteral("select 7")), QStringLiteral("7"));
            }
            if (watchedAgain) watchForServerDrop(db, [&second] { ++second; });
            busy = busyFirst;
            QVERIFY(QSqlQuery(m_db->db()).exec(QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid)));
            if (busyFirst) {
                // the ended session waits on the socket, left to the command,
                // which is told the watch looks at it
                QVERIFY(unread(db));
                QVERIFY(watchedForServerDrop(db));
                QTest::qWait(150);
                QCOMPARE(first, 0);
                busy = false;
            }
            QVERIFY(QTest::qWaitFor([&] { return first + second > 0; }));
            QCOMPARE(first, watchedAgain ? 0 : 1);
            QCOMPARE(second, watchedAgain ? 1 : 0);
            // told once: not watched any more; left to its owner to close
            QVERIFY(!watchedForServerDrop(db));
            QVERIFY(connectionLost(db));
            QTest::qWait(100);
            QCOMPARE(first + second, 1);
            db.close();
        }
    }

    // Without the event loop: a session the server ended is found from what
    // it sent, asking nothing; a live one with a notification waiting is not,
    // and keeps it.
    void endedSessionIsFoundWithoutAsking()
    {
        QSqlDatabase db = m_db->openSecondConnection(kWatched);
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("listen drop_watch")));
        QVERIFY(QSqlQuery(m_db->db()).exec(QStringLiteral("notify drop_watch")));
        QVERIFY(waitUnwatched([&] { return unread(db); }));
        QVERIFY(!sessionEndedByServer(db));
        QVERIFY(!unread(db));
        QCOMPARE(one(db, QStringLiteral("select 7")), QStringLiteral("7"));
        const QString pid = one(db, QStringLiteral("select pg_backend_pid()"));
        QVERIFY(QSqlQuery(m_db->db()).exec(QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid)));
        QVERIFY(sessionEndedByServer(db));
        QVERIFY(!watchedForServerDrop(db));
        QVERIFY(connectionLost(db));
        db.close();
        QVERIFY(!sessionEndedByServer(db));
    }

private:
    std::unique_ptr<test::TestDatabase> m_db;
};

LUME_TEST_MAIN(TestServerDropWatch)
#include "test_serverdropwatch.moc"
