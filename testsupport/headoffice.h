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
