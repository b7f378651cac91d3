// Reading a query's rows into ResultRows.
#include "foundation/db/resultrows.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "foundation/db/datacontrol.h"

namespace lume {

int ResultRows::column(const QString& field) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant ResultRows::value(int row, const QString& field) const
{
    const int c = column(field);
    if (c < 0 || row < 0 || row >= rows.size()) return {};
    return rows[row].value(c);
}

Money ResultRows::total(const QString& field) const
{
    Money sum;
    const int c = column(field);
    if (c < 0) return sum;
    for (const QVariantList& r : rows) sum += Money::fromVariant(r.value(c));
    return sum;
}

ResultRows readRows(const QSqlDatabase& db, const QString& sql, const QStringList& values)
{
    QSqlQuery q = newQuery(db);
    q.setForwardOnly(true);
    mustOpen(q, sql, values);
    ResultRows out;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) out.fields << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        // a NULL stays empty, whatever type the driver gives it
        for (int i = 0; i < rec.count(); ++i) row << (q.isNull(i) ? QVariant() : q.value(i));
        out.rows << row;
    }
    return out;
}

} // namespace lume
