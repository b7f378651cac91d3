// The benchmarks' bare SQL: one statement prepared, bound (:a1, :a2, …) and
// run, a failure told on standard error.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <cstdio>

inline bool run(QSqlQuery& q, const QString& sql, const QStringList& params = {})
{
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < params.size(); ++i) q.bindValue(QStringLiteral(":a%1").arg(i + 1), params[i]);
    ok = ok && q.exec();
    if (!ok) std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return ok;
}

// Ends the bare SQL's transaction: committed when every statement ran.
inline bool endTransaction(QSqlDatabase db, bool ok)
{
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

// Closes every open stay and frees every room again, outside the timing.
inline bool closeStaysAndFreeRooms(QSqlQuery& q)
{
    return run(q, "update kfdjxx set Ktdjxx_xfzt_e='false' where Ktdjxx_xfzt_e='true'") &&
           run(q, "update ctxxkf set Ctxx_zt='1'");
}
