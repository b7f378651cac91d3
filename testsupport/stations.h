// Several stations at once for the race tests: each station a thread with its
// own connection to the test's database, and a message service that records
// what every station was told (questions answered Yes).
#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <barrier>
#include <functional>
#include <thread>

#include "foundation/base/messageservice.h"
#include "testsupport/testdatabase.h"

namespace lume::test {

class StationMessages final : public MessageService {
public:
    StationMessages() { setMessageService(this); }
    ~StationMessages() override { setMessageService(nullptr); }
    int show(const MessageRequest& request) override
    {
        QMutexLocker lock(&m_mutex);
        m_texts << request.text;
        return MsgYes;
    }
    QStringList texts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_texts;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_texts.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_texts;
};

// Runs `station(0, db)` … `station(count - 1, db)` at once, each on a thread
// of its own with its own connection; false when one did not end in time.
inline bool runStations(const TestDatabase& t, int count, const std::function<void(int, QSqlDatabase)>& station,
                        unsigned long timeoutMs = 30000)
{
    QList<QThread*> threads;
    for (int i = 0; i < count; ++i)
        threads << QThread::create([&t, &station, i] {
            const QString name = QStringLiteral("station_%1").arg(i);
            {
                QSqlDatabase db = t.openSecondConnection(name);
                station(i, db);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    for (QThread* th : threads) th->start();
    bool ended = true;
    for (QThread* th : threads) ended = th->wait(timeoutMs) && ended;
    qDeleteAll(threads);
    return ended;
}

// The first station's hold before its commit: until another connection
// waits on a lock (at most ten seconds); true when one did.
inline bool holdUntilAnotherWaits(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (q.exec(QStringLiteral("select count(*) from pg_locks where not granted")) && q.next() && q.value(0).toInt() > 0)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// The first station's hold before its commit while the second does its
// part: until the second waits on a lock or `ended` says it is done (at most
// ten seconds); true when it waited on a lock. Decides a race in one round:
// the second either waits for this commit or finished before it.
inline bool holdUntilAnotherWaitsOrEnds(const QSqlDatabase& db, const std::atomic_bool& ended)
{
    QSqlQuery q(db);
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !ended) {
        if (q.exec(QStringLiteral("select pg_stat_clear_snapshot()"))
            && q.exec(QStringLiteral("select count(*) from pg_stat_activity where datname=current_database() and "
                                  "wait_event_type='Lock'"))
            && q.next() && q.value(0).toInt() > 0)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// A third station's hold of rows the racing stations need: true once
// `count` other connections to this database wait on a lock (at most ten
// seconds). Releasing them together then lets each take what it can first.
inline bool holdUntilOthersWait(const QSqlDatabase& db, int count)
{
    QSqlQuery q(db);
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // the holder sits in its transaction, which would keep seeing the activity as first read
        if (q.exec(QStringLiteral("select pg_stat_clear_snapshot()"))
            && q.exec(QStringLiteral("select count(*) from pg_stat_activity where datname=current_database() and "
                                  "wait_event_type='Lock'"))
            && q.next() && q.value(0).toInt() >= count)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// The holding station of such a race: takes the rows `lockSql` locks, lets
// the racing stations go at `held`, and commits once `count` of them wait;
// true when they did.
inline bool holdRowsUntilOthersWait(QSqlDatabase db, const QString& lockSql, std::barrier<>& held, int count)
{
    QSqlQuery q(db);
    const bool locked = db.transaction() && q.exec(lockSql);
    held.arrive_and_wait();
    const bool waited = locked && holdUntilOthersWait(db, count);
    db.commit();
    return waited;
}

// The race every writer of several rows of one table must survive: a
// station holds the first of `keys` (rows of `table` by `keyColumn`) as the
// night audit, a settlement or a move holds it, locking in key order, while
// `writer` runs on a connection of its own; once the writer waits, the
// station takes the other rows too. A writer that keeps to key order waits
// holding none of them, so the station gets them all and the writer goes on
// after the commit. In any other order the two deadlock, and the server
// fails the station, which waits for that only 100 ms. The first row is
// rewritten beforehand, and the writer plans without indexes or nested
// loops, so that its statements meet that row last, as a scan of a table
// grown large does.
// Empty when the writer waited and the station took every row, else what
// went wrong.
inline QString holdFirstThenTakeTheRest(const TestDatabase& t, const QString& table, const QString& keyColumn,
                                        QStringList keys, const std::function<void(QSqlDatabase)>& writer)
{
    keys.sort();
    if (keys.size() < 2) return QStringLiteral("fewer than two rows: ") + keys.join(u',');
    const QString holderName = QStringLiteral("key_order_holder");
    const QString writerName = QStringLiteral("key_order_writer");
    QString wrong;
    {
        QSqlDatabase holder = t.openSecondConnection(holderName);
        // the race itself; every way out leaves the holder's connection to be closed below
        wrong = [&]() -> QString {
            QSqlQuery h(holder);
            const QString where = QStringLiteral(" where ") + keyColumn + QStringLiteral("=:k");
            h.prepare(QStringLiteral("update ") + table + QStringLiteral(" set ") + keyColumn + u'=' + keyColumn + where);
            h.bindValue(QStringLiteral(":k"), keys.first());
            if (!h.exec() || h.numRowsAffected() != 1) return QStringLiteral("no row ") + keys.first();
            if (!h.exec(QStringLiteral("set deadlock_timeout='100ms'"))
                || !h.exec(QStringLiteral("set lock_timeout='10s'")) || !holder.transaction())
                return h.lastError().text();
            const QString lock = QStringLiteral("select 1 from ") + table + where + QStringLiteral(" for update");
            const auto take = [&](const QString& key) {
                h.prepare(lock);
                h.bindValue(QStringLiteral(":k"), key);
                return h.exec();
            };
            if (!take(keys.first())) return h.lastError().text();
            std::thread writing([&] {
                {
                    QSqlDatabase other = t.openSecondConnection(writerName);
                    QSqlQuery plan(other);
                    plan.exec(QStringLiteral("set enable_indexscan=off"));
                    plan.exec(QStringLiteral("set enable_bitmapscan=off"));
                    plan.exec(QStringLiteral("set enable_nestloop=off"));
                    writer(other);
                    other.close();
                }
                QSqlDatabase::removeDatabase(writerName);
            });
            QString failed;
            if (!holdUntilOthersWait(holder, 1)) failed = QStringLiteral("the writer did not wait for ") + keys.first();
            for (qsizetype i = 1; i < keys.size() && failed.isEmpty(); ++i)
                if (!take(keys.at(i))) failed = keys.at(i) + QStringLiteral(": ") + h.lastError().text();
            if (failed.isEmpty()) holder.commit();
            else holder.rollback();
            writing.join();
            return failed;
        }();
        holder.close();
    }
    QSqlDatabase::removeDatabase(holderName);
    return wrong;
}

} // namespace lume::test
