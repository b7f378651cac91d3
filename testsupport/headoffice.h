// A chain's head office in tests: a database beside the branch's on the test
// server, taken out of reach as a stopped server is and brought back.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <atomic>
#include <thread>

#include "hotel/chain/chainlink.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"

namespace lume::test {

// The server setting (LS_SqlIp) that names `office` on the test server.
inline QString officeServerSetting(const TestDatabase& office)
{
    return testServer().serverName() + u'/' + office.name();
}

// The branch's chain settings row (LsSet of the guest rooms) naming
// `office` as its head office, under branch id `branchId`.
inline bool pointAtHeadOffice(const QSqlDatabase& branch, const TestDatabase& office, const QString& branchId)
{
    return insertRow(branch, QStringLiteral("LsSet"),
                     {{"LS_Softmc", "kf"}, {"LS_QyLs", "Y"}, {"LS_SqlIp", officeServerSetting(office)},
                      {"Ls_SqlMm", testServer().password}, {"LS_FdBs", branchId}});
}

// A database of the test server copied whole, as a backup is taken or
// restored in place: `to` made anew from `from`, every connection to
// either cut (the caller closes its own first).
inline bool copyServerDatabase(const QString& from, const QString& to)
{
    const QString adminName = QStringLiteral("database-copy-admin");
    bool ok = false;
    {
        QSqlDatabase admin = openAdminConnection(adminName);
        ok = exec(admin, QStringLiteral("drop database if exists ") + to + QStringLiteral(" with (force)"))
             && exec(admin, QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname=:a1"),
                     {from})
             && exec(admin, QStringLiteral("create database ") + to + QStringLiteral(" template ") + from);
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
    return ok;
}

// Drops a database a test made beside its own (a backup), when there.
inline bool dropServerDatabase(const QString& name)
{
    const QString adminName = QStringLiteral("database-copy-admin");
    bool ok = false;
    {
        QSqlDatabase admin = openAdminConnection(adminName);
        ok = exec(admin, QStringLiteral("drop database if exists ") + name + QStringLiteral(" with (force)"));
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
    return ok;
}

// Out of reach: new connections refused and the open ones dropped, but the
// test's own connection to it (office.db()), which still reads what it
// holds; or reachable again, as far as the server goes (the program finds
// it so within a moment: see setOfficeReachable).
inline bool allowOfficeConnections(const TestDatabase& office, bool reachable)
{
    const QString reader = scalar(office.db(), QStringLiteral("select pg_backend_pid()"));
    const QString adminName = QStringLiteral("head-office-admin");
    bool ok = false;
    {
        QSqlDatabase admin = openAdminConnection(adminName);
        ok = exec(admin, QStringLiteral("alter database ") + office.name()
                             + (reachable ? QStringLiteral(" allow_connections true")
                                          : QStringLiteral(" allow_connections false")));
        if (ok && !reachable)
            ok = exec(admin,
                      QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname=:a1 "
                                     "and pid<>cast(:a2 as integer)"),
                      {office.name(), reader});
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
    return ok;
}

// The same, and brought back, once this program found it in reach again
// (its probe answered and its idle event loop made its connection ready),
// as a station has between one receptionist's command and the next.
inline bool setOfficeReachable(const TestDatabase& office, bool reachable)
{
    if (!allowOfficeConnections(office, reachable)) return false;
    if (!reachable) return true;
    const hotel::chain::ChainSettings settings{QStringLiteral("Y"), officeServerSetting(office), testServer().password, {}};
    for (QDeadlineTimer limit(20000); hotel::chain::foundOutOfReach(settings);) {
        if (limit.hasExpired()) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// The link cut in the middle of a command: watched from a thread of its
// own, once a connection to `office` other than the test's own waits on a
// lock there (the command has begun its work at the head office), the head
// office refuses new connections and drops the open ones, as
// setOfficeReachable(office, false) does. stop() ends the watch and says
// whether it cut; setOfficeReachable(office, true) brings it back.
class OfficeCut {
public:
    explicit OfficeCut(const TestDatabase& office)
        : m_name(office.name()), m_reader(scalar(office.db(), QStringLiteral("select pg_backend_pid()")))
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~OfficeCut() { stop(); }
    OfficeCut(const OfficeCut&) = delete;
    OfficeCut& operator=(const OfficeCut&) = delete;
    bool stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        return m_cut;
    }

private:
    void watch()
    {
        const QString connection = QStringLiteral("head-office-cut");
        {
            QSqlDatabase admin = openAdminConnection(connection);
            while (!m_stop) {
                const QString waiting = scalar(admin,
                                               QStringLiteral("select pid from pg_stat_activity where datname=:a1 and "
                                                              "wait_event_type='Lock' and pid<>cast(:a2 as integer) "
                                                              "order by pid limit 1"),
                                               {m_name, m_reader});
                if (waiting != u"<none>") {
                    m_cut = exec(admin, QStringLiteral("alter database ") + m_name
                                            + QStringLiteral(" allow_connections false"))
                            && exec(admin,
                                    QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                                   "where datname=:a1 and pid<>cast(:a2 as integer)"),
                                    {m_name, m_reader});
                    break;
                }
                QThread::msleep(5);
            }
            admin.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    QString m_name;
    QString m_reader;
    std::thread m_thread;
    std::atomic_bool m_stop{false};
    std::atomic_bool m_cut{false};
};

// Closes and forgets a connection the code under test kept (a station's
// head-office connection) once the test is done with it.
inline void dropConnection(const QString& name)
{
    if (QSqlDatabase::contains(name)) QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

} // namespace lume::test
