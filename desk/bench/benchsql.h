// The benchmarks' bare SQL: one statement prepared, bound (:a1, :a2, …) and
// run, a failure told on standard error.
#pragma once

#include <QCoreApplication>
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
    if (db.commit()) return true;
    std::fprintf(stderr, "commit: %s\n", qPrintable(db.lastError().text()));
    return false;
}

// Closes every open stay and frees every room again, outside the timing.
inline bool closeStaysAndFreeRooms(QSqlQuery& q)
{
    return run(q, "update kfdjxx set Ktdjxx_xfzt_e='false' where Ktdjxx_xfzt_e='true'") &&
           run(q, "update ctxxkf set Ctxx_zt='1'");
}

// The run's --iterations (30 when not given).
inline int benchIterations(const QCoreApplication& app)
{
    int iterations = 30;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == u"--iterations") iterations = qMax(1, args[i + 1].toInt());
    return iterations;
}
