// The benchmarks' bare SQL: one statement prepared, bound :a1… and run, its
// error printed; what the code under test is measured against.
#pragma once

#include <QSqlError>
#include <QSqlQuery>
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
