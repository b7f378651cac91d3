// SQL helpers for test fixtures.
#include "testsupport/sqlfixture.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "foundation/db/datacontrol.h"

namespace lume::test {

// Fixtures write and read through these helpers, whose statements go through ExecWithParams and
// OpenWithParams with values bound by position. The insert helpers build their SQL and end in
// exec, which turns a failure into a warning with the statement and a false result, so calls can
// be chained with &&. For whole-database checks, tableDigests is taken before and after the work
// and changedTables compares the two maps.
bool exec(const QSqlDatabase& db, const QString& sql, const QStringList& params)
{
    QSqlQuery q = newQuery(db);
    if (ExecWithParams(q, sql, params)) return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

bool insertRow(const QSqlDatabase& db, const QString& table, const Columns& columns)
{
    QStringList names, marks, values;
    for (const auto& [name, value] : columns) {
        names << name;
        // The number is taken before the value is appended, so the first column gets :a1 and the
        // second :a2, matching the order of values.
        marks << QStringLiteral(":a%1").arg(values.size() + 1);
        values << value;
    }
    // Table and column names become part of the statement text; only the values are bound.
    return exec(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), marks.join(u',')),
                values);
}

bool insertItem(const QSqlDatabase& db, const QString& code, const QString& name)
{
    return insertRow(db, QStringLiteral("cpzl"),
                     {{QStringLiteral("cpzl_bh"), code}, {QStringLiteral("cpzl_bm"), code},
                      {QStringLiteral("cpzl_mc"), name.isEmpty() ? code : name}});
}

QString scalar(const QSqlDatabase& db, const QString& sql, const QStringList& params)
{
    QSqlQuery q = newQuery(db);
    if (!OpenWithParams(q, sql, params) || !q.next()) return QStringLiteral("<none>");
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

void endSession(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));   // fails: the session is gone
}

QMap<QString, QString> tableDigests(const QSqlDatabase& db)
{
    // one statement: each table read by the server, its rows in their text order
    QSqlQuery q = newQuery(db);
    QMap<QString, QString> out;
    // query_to_xml runs one formatted count and md5 query per table, and xpath takes the text out
    // of its XML. The coalesce gives an empty table a digest too, starting with "0:", where
    // string_agg alone would yield NULL.
    if (!OpenWithParams(q,
                        QStringLiteral(
                            "select table_name,(xpath('/row/d/text()',query_to_xml(format('select count(*)||'':''||"
                            "md5(coalesce(string_agg(t::text,''|'' order by t::text),'''')) d from %I t',table_name),"
                            "false,true,'')))[1]::text from information_schema.tables where table_schema='public' and "
                            "table_type='BASE TABLE' order by table_name"),
                        {})) {
        qWarning() << "the tables' digests:" << q.lastError().text();
        return out;
    }
    while (q.next()) out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

QStringList changedTables(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList out;
    // A table missing from before yields a null string, which differs from its digest, so new
    // tables are listed here; the second loop adds those that disappeared.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value()) out << it.key();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key())) out << it.key();
    out.sort();
    return out;
}

} // namespace lume::test
