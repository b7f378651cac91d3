// The thirty-day overview.
#include "reservations/overview/overviewdata.h"

#include "foundation/db/datacontrol.h"

namespace lume::reservations {

// Builds one statement that pairs each room of the business point with each time slot and adds
// thirty day columns, then turns days and counts into captions and cell texts. The placeholders
// are numbered by their place in the value list, so a value must be appended before its number is
// used.
ResultRows overviewRows(const RunValues& run, const QDate& start, const QString& typeCode, OverviewRooms rooms)
{
    QStringList values{run.businessPoint};
    QString days;
    for (int i = 1; i <= kOverviewDays; ++i) {
        if (rooms == OverviewRooms::Free) {
            // Free rooms have no reservations to count, so the columns are constant zeros and bind
            // no dates.
            days += QStringLiteral(", 0 as Yd%1").arg(i);
            continue;
        }
        // The business point is :a1, so day 1 binds :a2 as Yd1 and day 30 binds :a31 as Yd30. A
        // type code then becomes :a32, or :a2 for free rooms.
        values << start.addDays(i - 1).toString(QStringLiteral("yyyy-MM-dd"));
        days += QStringLiteral(",sum(case when Ydjl_SdDate=cast(:a%1 as date) then 1 else 0 end) as Yd%2")
                    .arg(values.size())
                    .arg(i);
    }
    QString sql = QStringLiteral("select Ctxx_bh,Ctxx_mc,ctlx_bh,ctlx_mc,Cdxx_bh,Cdxx_mc") + days +
                  QStringLiteral(" from (select Ctxx_bh,Ctxx_mc,ctlx_bh,ctlx_mc,Cdxx_bh,Cdxx_mc,Cdxx_begin from ctxxkf "
                                 "join ctlxkf on ctxx_lx=ctlx_bh cross join bcxxkf "
                                 "where Ctxx_qy in (select yydqy_qybh from yydqykf where yydqy_yydbh=:a1) ");
    if (!typeCode.isEmpty()) {
        values << typeCode;
        sql += QStringLiteral("and Ctxx_lx=:a%1 ").arg(values.size());
    }
    switch (rooms) {
    case OverviewRooms::All:
        // The state is filtered inside the subselect; a condition after the outer join would drop
        // the rooms without bookings.
        sql += QStringLiteral(") CtxxTmp left outer join (select * from Ydjlkf where Ydjl_ctzt=1) YdjlTmp "
                              "on CtxxTmp.Ctxx_bh=YdjlTmp.Ydjl_ctid and CtxxTmp.Cdxx_bh=YdjlTmp.Ydjl_sd ");
        break;
    case OverviewRooms::Booked:
        sql += QStringLiteral(") CtxxTmp join (select * from Ydjlkf where Ydjl_ctzt=1) YdjlTmp "
                              "on CtxxTmp.Ctxx_bh=YdjlTmp.Ydjl_ctid and CtxxTmp.Cdxx_bh=YdjlTmp.Ydjl_sd ");
        break;
    case OverviewRooms::Free:
        // A single null in the list would make "not in" true for no room, so nulls are excluded.
        sql += QStringLiteral(") CtxxTmp where CtxxTmp.Ctxx_bh not in (select Ydjl_ctid from Ydjlkf where Ydjl_ctid is not null) ");
        break;
    }
    sql += QStringLiteral("group by ctlx_bh,ctlx_mc,Ctxx_bh,Ctxx_mc,Cdxx_bh,Cdxx_mc,Cdxx_begin "
                          "order by ctlx_bh,Ctxx_bh,Cdxx_begin,Cdxx_bh");
    return readRows(run.db, sql, values);
}

QString dayCaption(const QDate& day) { return day.toString(QStringLiteral("dd")); }

QString weekdayCaption(const QDate& day)
{
    static const QStringList names = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                                      QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday; an invalid date gives 0 and so an empty
    // caption.
    return names.value(day.dayOfWeek() - 1);
}

QString overviewCell(int count)
{
    if (count <= 0) return QString();
    // A count of 1 gives "订", 3 gives "订3".
    return count == 1 ? QStringLiteral("订") : QStringLiteral("订") + QString::number(count);
}

} // namespace lume::reservations
