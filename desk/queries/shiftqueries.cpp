// The shift queries.
#include "desk/queries/shiftqueries.h"

namespace lume::desk::queries {

QStringList shiftRecordKinds()
{
    // These texts are compared with kcjb_lx as stored, so changing one here would make
    // shiftRecords miss existing rows.
    return {QStringLiteral("交班"), QStringLiteral("上交营业款"), QStringLiteral("下放备用金")};
}

QStringList otherOperators(const QSqlDatabase& db, const QString& ownCode)
{
    const ResultRows rows = readRows(db, QStringLiteral("select czy_bh from Czy where Czy_bh<>:a1 order by Czy_bh"), {ownCode});
    QStringList out;
    for (const QVariantList& r : rows.rows) out << r.value(0).toString();
    return out;
}

ResultRows shiftRecords(const QSqlDatabase& db, const DayRange& range, const QString& kind, const QString& employee)
{
    // The upper bound is exclusive, so a record made exactly at the range's end belongs to the
    // next range.
    QString sql = QStringLiteral("select * from kfjb where kcjb_date>=:a1 and kcjb_date<:a2 and kcjb_lx=:a3");
    QStringList values = {range.fromText(), range.untilText(), kind};
    if (!employee.isEmpty()) {
        // The three values above are always bound, which makes the employee :a4.
        sql += QStringLiteral(" and kcjb_yg1=:a4");
        values << employee;
    }
    // The record number settles the order of records with the same time.
    return readRows(db, sql + QStringLiteral(" order by kcjb_date,kcjb_bh"), values);
}

ResultRows shiftRecordLines(const QSqlDatabase& db, const QString& record)
{
    return readRows(db, QStringLiteral("select * from jbmxkf where jbmx_bh=:a1 order by jbmx_fkfs,jbmx_lx"), {record});
}

} // namespace lume::desk::queries
