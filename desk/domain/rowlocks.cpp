// Row locks in the desk's one order.
#include "desk/domain/rowlocks.h"

#include <QVariant>
#include <algorithm>

#include "desk/domain/recipes.h"
#include "foundation/db/datacontrol.h"
#include "hotel/rooms/roomstatements.h"

namespace lume::desk {

namespace {

// Turns lists of keys into row locks on rooms, stays, consumption lines and stock, each taken by
// one ordered statement. Caller lists pass through sortedUnique first, which drops empty and
// repeated keys, and an empty result returns before any SQL is run. Since the locks last only as
// long as the transaction, the caller needs one open around the locking call and the writes that
// rely on it. The SQL builders for held stays and stock are shared, so the combined statement
// locks the same rows in the same order as the separate calls.
QStringList sortedUnique(QStringList keys)
{
    keys.removeAll(QString());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Counts by stepping through the result, so the query stands past its last row afterwards and its
// values can no longer be read.
int rowCount(QSqlQuery& q)
{
    int n = 0;
    while (q.next()) ++n;
    return n;
}

// The stays (`stays` a text-array parameter) for share, in key order.
QString holdStaysSql(const char* stays)
{
    // A share lock lets other share holders in but makes an update of the stay wait until this
    // transaction ends.
    return QStringLiteral("select Ktdjxx_xfzt_e from kfdjxx where ktdjxx_xh=any(cast(%1 as text[])) "
                          "order by ktdjxx_xh for share")
        .arg(QLatin1String(stays));
}

// The stock rows of a warehouse and materials (text array) for update, in material order.
QString lockStockSql(const char* warehouse, const char* materials)
{
    return QStringLiteral("select Ckkc_wlbh from ckkc where Ckkc_ckbh=%1 and Ckkc_wlbh=any(cast(%2 as text[])) "
                          "order by Ckkc_wlbh for update")
        .arg(QLatin1String(warehouse), QLatin1String(materials));
}

} // namespace

int lockRooms(QSqlQuery& q, QStringList rooms)
{
    rooms = sortedUnique(rooms);
    if (rooms.isEmpty()) return 0;
    // The whole list travels as one array parameter, so a single statement locks the rows however
    // many keys there are.
    mustOpenKept(q, roomsInKeyOrder(QStringLiteral("Ctxx_bh=any(cast(:a1 as text[]))")), {textArrayLiteral(rooms)});
    return rowCount(q);
}

QList<LockedStay> lockStays(QSqlQuery& q, QStringList stays)
{
    stays = sortedUnique(stays);
    QList<LockedStay> out;
    if (stays.isEmpty()) return out;
    mustOpenKept(q,
             QStringLiteral("select ktdjxx_xh,ktdjxx_ctbh,coalesce(Ktdjxx_jzdh,''),coalesce(Ktdjxx_zdbj,''),"
                            "Ktdjxx_xfzt_e,coalesce(Ktdjxx_yfk,0) from kfdjxx where ktdjxx_xh=any(cast(:a1 as text[])) "
                            "order by ktdjxx_xh for update"),
             {textArrayLiteral(stays)});
    // Null bill, flag and deposit arrive as empty text or 0. A key without a row gives no entry,
    // so the result can be shorter than the list asked for.
    while (q.next())
        out << LockedStay{q.value(0).toString(), q.value(1).toString(), q.value(2).toString().trimmed(),
                          q.value(3).toString().trimmed(), q.value(4).toString() == u"true",
                          Money::fromVariant(q.value(5))};
    return out;
}

int holdOpenStays(QSqlQuery& q, QStringList stays)
{
    stays = sortedUnique(stays);
    if (stays.isEmpty()) return 0;
    mustOpenKept(q, holdStaysSql(":a1"), {textArrayLiteral(stays)});
    // Closed stays are held as well but not counted: three keys with one closed and one unknown
    // give 1.
    int open = 0;
    while (q.next())
        if (q.value(0).toString() == u"true") ++open;
    return open;
}

int holdOpenStaysLockingStock(QSqlQuery& q, QStringList stays, const QString& warehouse, QStringList materials)
{
    stays = sortedUnique(stays);
    materials = sortedUnique(materials);
    // With no stays the count is 0 and no stock is locked; with no materials lockStock returns at
    // once. Either way the joined statement would gain nothing.
    if (stays.isEmpty() || materials.isEmpty()) {
        const int open = holdOpenStays(q, stays);
        if (open > 0) lockStock(q, warehouse, materials);
        return open;
    }
    // The stock is locked only once the stays are held and one is open,
    // as two statements would.
    mustOpenKept(q,
                 QStringLiteral("select h.n,case when h.n>0 then (select count(*) from (") + lockStockSql(":a2", ":a3")
                     + QStringLiteral(") k) end from (select count(*) filter (where s.Ktdjxx_xfzt_e='true') as n "
                                      "from (")
                     + holdStaysSql(":a1") + QStringLiteral(") s) h"),
                 {textArrayLiteral(stays), warehouse, textArrayLiteral(materials)});
    // Only the count of open stays is read. The second column is there for its side effect:
    // evaluating it locks the stock rows.
    return q.next() ? q.value(0).toInt() : 0;
}

int lockLines(QSqlQuery& q, QStringList keys)
{
    keys = sortedUnique(keys);
    if (keys.isEmpty()) return 0;
    mustOpenKept(q,
             QStringLiteral("select Xfxx_xh from Xfxxkf where Xfxx_xh=any(cast(:a1 as text[])) "
                            "order by Xfxx_xh for update"),
             {textArrayLiteral(keys)});
    return rowCount(q);
}

void lockStayLines(QSqlQuery& q, const QStringList& stays)
{
    const QStringList keys = sortedUnique(stays);
    if (keys.isEmpty()) return;
    mustOpenKept(q,
             QStringLiteral("select Xfxx_xh from Xfxxkf where Xfxx_ktlsh=any(cast(:a1 as text[])) "
                            "order by Xfxx_xh for update"),
             {textArrayLiteral(keys)});
}

int removeLinesOfClosedStays(QSqlQuery& q)
{
    // The inner select locks the rows in key order before the delete touches them, and passes over
    // those already locked.
    mustExec(q, QStringLiteral("delete from xfxxkf where xfxx_xh in (select xfxx_xh from xfxxkf "
                               "where xfxx_ktlsh not in (select ktdjxx_xh from kfdjxx where ktdjxx_xfzt_e='true') "
                               "order by xfxx_xh for update skip locked)"));
    return q.numRowsAffected();
}

void lockStock(QSqlQuery& q, const QString& warehouse, QStringList materials)
{
    materials = sortedUnique(materials);
    if (materials.isEmpty()) return;
    mustOpenKept(q, lockStockSql(":a1", ":a2"), {warehouse, textArrayLiteral(materials)});
}

QString lineFactsSql(const QString& a)
{
    // Each %1 is replaced by the same alias. concat_ws leaves out null arguments, so the coalesce
    // keeps the last two marks in the text as empty fields.
    return QStringLiteral("concat_ws('|',%1.Xfxx_ktlsh,%1.Xfxx_xmbh,%1.Xfxx_xfsl,%1.Xfxx_tcsl,%1.Xfxx_tcbs,"
                          "%1.Xfxx_xmdj,%1.Xfxx_dzbl,%1.Xfxx_dzdj,%1.Xfxx_xfje,%1.Xfxx_yfje,%1.Xfxx_zcbs,"
                          "coalesce(%1.Xfxx_yijie,''),coalesce(%1.Xfxx_jzdh,''))")
        .arg(a);
}

} // namespace lume::desk
