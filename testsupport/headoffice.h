// A chain's head office in tests: a database beside the branch's on the test
// server, taken out of reach as a stopped server is and brought back.
#pragma once

#include <QSqlDatabase>
#include <QString>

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
// holds; or reachable again.
inline bool setOfficeReachable(const TestDatabase& office, bool reachable)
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

// Closes and forgets a connection the code under test kept (a station's
// head-office connection) once the test is done with it.
inline void dropConnection(const QString& name)
{
    if (QSqlDatabase::contains(name)) QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

} // namespace lume::test
