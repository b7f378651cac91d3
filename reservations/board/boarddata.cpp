// The reservation board's data.
#include "reservations/board/boarddata.h"

#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/db/datacontrol.h"
#include "reservations/bookings/bookingstates.h"

namespace lume::reservations {

namespace {
// Supplies the reservation board with its rooms, rows, tile positions and remembered view. A
// filter, built from a menu entry or read back from the ini file, goes through boardRows into
// pointRooms, which turns its kind into an SQL condition. boardRows joins the rooms found with the
// booked reservations of one date, and tileLines then picks from those rows what a single tile
// shows. The lookups of rooms, types and areas turn a database error into an empty list, while
// boardRows and dueWithinHour let it through to the caller.
const QString kMemory = QStringLiteral("memory");
}

BoardFilter rememberedFilter(const IniFile& ini)
{
    // The struct's own defaults serve as the fallbacks, so an ini file without these entries
    // yields the "all" filter with both "all" captions.
    BoardFilter f;
    f.areaCaption = ini.readString(kMemory, QStringLiteral("ZTXSctqy"), f.areaCaption);
    f.typeCaption = ini.readString(kMemory, QStringLiteral("ZTXSctlx"), f.typeCaption);
    f.kind = ini.readString(kMemory, QStringLiteral("ZTXSFS"), f.kind);
    f.value = ini.readString(kMemory, QStringLiteral("ZTXSBH"));
    return f;
}

void rememberFilter(IniFile& ini, const BoardFilter& f)
{
    ini.writeValues({{kMemory, QStringLiteral("ZTXSFS"), f.kind},
                     {kMemory, QStringLiteral("ZTXSBH"), f.value},
                     {kMemory, QStringLiteral("ZTXSctqy"), f.areaCaption},
                     {kMemory, QStringLiteral("ZTXSctlx"), f.typeCaption}});
}

// The stored flag runs opposite to the result: "0" means the list. A missing entry falls back to
// "1" and so gives false.
bool rememberedListView(const IniFile& ini) { return ini.readString(kMemory, QStringLiteral("ZtShowFs"), QStringLiteral("1")) == u"0"; }

void rememberListView(IniFile& ini, bool list)
{
    ini.writeString(kMemory, QStringLiteral("ZtShowFs"), list ? QStringLiteral("0") : QStringLiteral("1"));
}

BoardFilter typeFilter(const QString& code, const QString& caption)
{
    BoardFilter f;
    // An empty code stands for the menu's "all" entry and returns the default filter, whatever
    // caption came with it.
    if (code.isEmpty()) return f;
    f.kind = QStringLiteral("ctlxkf");
    f.value = code;
    f.typeCaption = QStringLiteral("【") + caption + QStringLiteral("】");
    return f;
}

BoardFilter areaFilter(const QString& code, const QString& caption)
{
    BoardFilter f;
    if (code.isEmpty()) return f;
    f.kind = QStringLiteral("qy");
    f.value = code;
    f.areaCaption = QStringLiteral("【") + caption + QStringLiteral("】");
    return f;
}

namespace {
// Columns are taken by position, so the SQL passed in must select the code first and the name
// second.
QList<CodeName> codeNames(const RunValues& run, const QString& sql)
{
    QList<CodeName> out;
    try {
        const ResultRows r = readRows(run.db, sql);
        for (int i = 0; i < r.size(); ++i) out << CodeName{r.rows[i].value(0).toString(), r.rows[i].value(1).toString()};
    } catch (const DbError&) {
    }
    return out;
}

// The rooms of the business point, with the filter's condition.
QString pointRooms(const BoardFilter& filter, QStringList* values)
{
    QString sql = QStringLiteral("select Ctxx_bh,Ctxx_mc,Ctxx_zt,Ctxx_lx,ctlx_mc from ctxxkf join ctlxkf on ctlx_bh=ctxx_lx "
                                 "where Ctxx_qy in (select yydqy_qybh from yydqykf where yydqy_yydbh=:a1) ");
    // Any other kind, "all" included, adds no condition and keeps every room of the business
    // point.
    if (filter.kind == u"ctzt") sql += QStringLiteral("and Ctxx_zt=:a2 ");
    else if (filter.kind == u"qy") sql += QStringLiteral("and Ctxx_qy=:a2 ");
    else if (filter.kind == u"ctlxkf") sql += QStringLiteral("and Ctxx_lx=:a2 ");
    // The value is bound only when the SQL has a place for it, so that the list keeps matching the
    // placeholders. Callers must put the business point in first, as :a1.
    if (sql.contains(QStringLiteral(":a2"))) *values << filter.value;
    return sql;
}
} // namespace

QList<CodeName> roomTypes(const RunValues& run)
{
    return codeNames(run, QStringLiteral("select Ctlx_bh,Ctlx_mc from ctlxkf order by Ctlx_bh"));
}

QList<CodeName> roomAreas(const RunValues& run)
{
    return codeNames(run, QStringLiteral("select Ctqy_bh,Ctqy_mc from ctqykf order by Ctqy_bh"));
}

QList<BoardRoom> boardRooms(const RunValues& run)
{
    QList<BoardRoom> out;
    QStringList values{run.businessPoint};
    try {
        const ResultRows r = readRows(run.db, pointRooms(BoardFilter{}, &values) + QStringLiteral("order by Ctxx_bh"), values);
        for (int i = 0; i < r.size(); ++i)
            out << BoardRoom{r.text(i, QStringLiteral("ctxx_bh")), r.text(i, QStringLiteral("ctxx_mc")),
                             r.text(i, QStringLiteral("ctxx_lx")), r.text(i, QStringLiteral("ctlx_mc")),
                             r.text(i, QStringLiteral("ctxx_zt"))};
    } catch (const DbError&) {
    }
    return out;
}

ResultRows boardRows(const RunValues& run, const QDate& date, const BoardFilter& filter)
{
    QStringList values{run.businessPoint};
    const QString rooms = pointRooms(filter, &values);
    // The date's placeholder follows whatever pointRooms bound: :a2 without a filter condition,
    // :a3 with one.
    const int d = int(values.size()) + 1;
    values << date.toString(QStringLiteral("yyyy-MM-dd"));
    // Date and state are tested inside the joined subquery. Tested after the outer join, they
    // would drop the rooms that have no reservation, because their reservation columns are null.
    return readRows(run.db,
                    QStringLiteral("select *, '0' as Ydjl_Sel from (") + rooms +
                        QStringLiteral(") CtxxTmp left outer join (select * from Ydjlkf where Ydjl_SdDate=cast(:a%1 as date) "
                                       "and Ydjl_ctzt=1) YdjlTmp on CtxxTmp.Ctxx_bh=YdjlTmp.Ydjl_ctid "
                                       "order by Ctxx_bh, Ydjl_Ydsj, Ydjl_Bh")
                            .arg(d),
                    values);
}

TileLines tileLines(const ResultRows& rows, const QString& room)
{
    TileLines t;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.text(i, QStringLiteral("ctxx_bh")) != room) continue;
        const QString key = rows.text(i, QStringLiteral("ydjl_bh"));
        // The outer join gives a room without reservations one row with an empty key, which must
        // not count as booked.
        if (key.isEmpty()) continue;
        t.booked = true;
        t.rowKey = key;
        t.bookingNo = rows.text(i, QStringLiteral("ydjl_pydbh"));
        t.customer = rows.text(i, QStringLiteral("ydjl_khmc"));
        t.phone = rows.text(i, QStringLiteral("ydjl_dh"));
        t.arrival = rows.text(i, QStringLiteral("ydjl_ydsj"));
        // The rows come ordered by arrival within a room, so the first keyed one is what the tile
        // shows.
        break;
    }
    return t;
}

// Gives 2 or 3 for an available room and 6 or 7 for a booked one, the higher number when selected.
int tilePicture(bool booked, bool selected) { return (booked ? 6 : 2) + (selected ? 1 : 0); }

QList<QPoint> tilePlaces(int count, int boxWidth)
{
    QList<QPoint> out;
    int column = 0, row = 0;
    for (int i = 0; i < count; ++i) {
        // With a box width of 330, columns 0 to 2 pass (3 * 106 = 318) and the fourth wraps (424),
        // giving x of 18, 124 and 230. The test on column keeps one tile per row in a box narrower
        // than 106, instead of starting with an empty row.
        if (column > 0 && 106 * (column + 1) > boxWidth) {
            column = 0;
            ++row;
        }
        out << QPoint(18 + 106 * column, 18 + 106 * row);
        ++column;
    }
    return out;
}

ResultRows dueWithinHour(const RunValues& run, const QDateTime& now)
{
    // Both ends are inclusive: at 18:00, arrivals of 18:00 and of 19:00 are both returned.
    // Comparing whole moments rather than times lets the hour run past midnight.
    return readRows(run.db,
                    QStringLiteral("select * from Ydjlkf where ") + arrivalMomentSql() +
                        QStringLiteral(" <= cast(:a1 as timestamp) and ") + arrivalMomentSql() +
                        QStringLiteral(" >= cast(:a2 as timestamp) and Ydjl_ctzt=1 order by Ydjl_Ydrq, Ydjl_Ydsj, Ydjl_Bh"),
                    {dateTimeText(now.addSecs(3600)), dateTimeText(now)});
}

} // namespace lume::reservations
