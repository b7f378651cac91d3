// Layout tables, automatic items and the tests of what still names a unit.
#include "hotel/venue/layout.h"

#include "foundation/db/datacontrol.h"

namespace lume {

// Maps a department to its own set of table names and builds the layout queries from them, so one
// SQL text serves all three departments. Table names go in through arg() because a placeholder can
// bind values but not identifiers; types, areas and item fields are bound. The functions run on
// the caller's query object, so a call discards whatever result that object still held.
const LayoutTables& layoutTables(Department department)
{
    // Filled by position in the field order of LayoutTables. Every field is a QString, so two
    // swapped names would still compile and send queries to the wrong table.
    static const LayoutTables rooms{QStringLiteral("ctqykf"), QStringLiteral("ctlxkf"), QStringLiteral("ctxxkf"),
                                    QStringLiteral("yydqykf"), QStringLiteral("zdjdspkf"), QStringLiteral("zdjdkf"),
                                    QStringLiteral("kfdjxx"), QStringLiteral("zdjlkf"), QStringLiteral("Xfxxkf")};
    static const LayoutTables dining{QStringLiteral("ctqy"), QStringLiteral("ctlx"), QStringLiteral("ctxx"),
                                     QStringLiteral("yydqy"), QStringLiteral("zdjdsp"), QStringLiteral("zdjd"),
                                     QStringLiteral("ktdjxx"), QStringLiteral("zdjl"), QStringLiteral("xfxx")};
    static const LayoutTables recreation{QStringLiteral("ctqyxy"), QStringLiteral("ctlxxy"), QStringLiteral("ctxxxy"),
                                         QStringLiteral("yydqyxy"), QStringLiteral("zdjdspxy"), QStringLiteral("zdjdxy"),
                                         QStringLiteral("xydjxx"), QStringLiteral("zdjlxy"), QStringLiteral("xfxxxy")};
    switch (department) {
    case Department::Rooms: return rooms;
    case Department::Dining: return dining;
    case Department::Recreation: return recreation;
    }
    // Reached only by a value outside the enum, which is then treated as rooms.
    return rooms;
}

QList<TypeAutoItem> typeAutoItems(QSqlQuery& query, Department department, const QString& type)
{
    mustOpen(query,
             QStringLiteral("select Zdjdsp_bh,Zdjdsp_mc,Zdjdsp_sl,Zdjdsp_dw,zdjdsp_cplx,Zdjdsp_mrjd from %1 "
                            "where Zdjdsp_ctlx=:a1 order by Zdjdsp_bh")
                 .arg(layoutTables(department).autoItems),
             {type});
    QList<TypeAutoItem> out;
    while (query.next()) {
        TypeAutoItem i;
        i.code = query.value(0).toString();
        i.name = query.value(1).toString();
        i.quantity = query.value(2).toString();
        i.unit = query.value(3).toString();
        i.category = query.value(4).toString();
        // Anything but "0" counts as added by default: a null or empty column reads as "" and
        // gives true, while " 0 " is trimmed and gives false.
        i.byDefault = query.value(5).toString().trimmed() != u"0";
        out << i;
    }
    return out;
}

void replaceTypeAutoItems(QSqlQuery& query, Department department, const QString& type,
                          const QList<TypeAutoItem>& items)
{
    const QString& table = layoutTables(department).autoItems;
    // The delete comes first so that dropped items disappear and kept codes can be inserted again.
    // An empty list therefore leaves the type without items. If a later insert throws, the
    // caller's rollback is what brings the old rows back.
    mustExec(query, QStringLiteral("delete from %1 where Zdjdsp_ctlx=:a1").arg(table), {type});
    // The type is bound sixth, between category and the default flag, matching the column list.
    for (const TypeAutoItem& i : items)
        mustExec(query,
                 QStringLiteral("insert into %1 (Zdjdsp_bh,Zdjdsp_mc,Zdjdsp_sl,Zdjdsp_dw,zdjdsp_cplx,Zdjdsp_ctlx,"
                                "Zdjdsp_mrjd)values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)")
                     .arg(table),
                 {i.code, i.name, i.quantity, i.unit, i.category, type,
                  i.byDefault ? QStringLiteral("1") : QStringLiteral("0")});
}

namespace {

bool anyRow(QSqlQuery& query, const QString& sql, const QString& value)
{
    // The row's content is never read; one row is enough to answer yes.
    mustOpen(query, sql, {value});
    return query.next();
}

} // namespace

LayoutUse areaInUse(QSqlQuery& query, Department department, const QString& area)
{
    if (anyRow(query, QStringLiteral("select 1 from %1 where Ctxx_qy=:a1 limit 1").arg(layoutTables(department).units),
               area))
        return LayoutUse::Units;
    return LayoutUse::None;
}

} // namespace lume
