// Serving states and holds of consumption lines.
#include "desk/orders/servingstates.h"

#include <QSqlQuery>

#include "desk/domain/recipes.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::orders {

namespace {

// Keys are bound as one array (:a1), never spliced into the statement; `set`
// and `extra` bind `values` from :a2 on.
bool updateLines(const QSqlDatabase& db, const QString& set, const QString& extra, const QStringList& keys,
                 const QStringList& values)
{
    if (keys.isEmpty()) return true;
    QSqlQuery q = newQuery(db);
    return ExecWithParams(q,
                          QStringLiteral("update Xfxxkf set ") + set
                              + QStringLiteral(" where Xfxx_xh=any(cast(:a1 as text[]))") + extra,
                          QStringList{textArrayLiteral(keys)} << values);
}

// A released line has no state and counts as ordered now.
QString releaseSet() { return QStringLiteral("xfxx_xmzt=:a2,Xfxx_dctime=:a3"); }

} // namespace

QList<OrderLine> newLinesToHold(const OrderContext& ctx)
{
    if (!ctx.hasStay()) return {};
    return loadLinesWhere(ctx.db(), QStringLiteral("Xfxx_xfsl>=0 and ") + newLinesCondition(), newLinesParams(ctx));
}

QList<OrderLine> heldLines(const OrderContext& ctx)
{
    if (!ctx.hasStay()) return {};
    return loadLinesWhere(ctx.db(), QStringLiteral("Xfxx_ktlsh=:a1 and xfxx_xmzt=:a2"), {ctx.stayKey, serveState::Held});
}

QList<OrderLine> orderedLines(const OrderContext& ctx)
{
    if (!ctx.hasStay()) return {};
    return loadLinesWhere(ctx.db(), QStringLiteral("Xfxx_ktlsh=:a1 and Xfxx_xfsl>=0 and Xfxx_dctime<:a2"),
                          {ctx.stayKey, dateTimeText(ctx.openedAt)});
}

bool setLinesState(const QSqlDatabase& db, const QStringList& keys, const QString& state)
{
    return updateLines(db, QStringLiteral("xfxx_xmzt=:a2"), QString(), keys, {state});
}

bool releaseLines(const QSqlDatabase& db, const QStringList& keys)
{
    return updateLines(db, releaseSet(), QStringLiteral(" and xfxx_xmzt=:a4"), keys,
                       {serveState::None, nowText(), serveState::Held});
}

bool setLineState(const OrderContext& ctx, const OrderLine& line, const QString& state)
{
    if (line.settled) return false;
    return setLinesState(ctx.db(), {line.key}, state);
}

bool holdLine(const OrderContext& ctx, const OrderLine& line)
{
    if (line.settled || !line.isNewSince(ctx.openedAt)) return false;
    return setLinesState(ctx.db(), {line.key}, serveState::Held);
}

bool releaseLine(const OrderContext& ctx, const OrderLine& line)
{
    // releasing a line that is not held would send it to the kitchen twice
    if (line.settled || !line.held()) return false;
    return releaseLines(ctx.db(), {line.key});
}

bool holdAllNew(const OrderContext& ctx)
{
    if (!ctx.hasStay()) return false;
    QSqlQuery q = newQuery(ctx.db());
    // return lines keep their state: a held return would drop out of the bill
    return ExecWithParams(q,
                          QStringLiteral("update Xfxxkf set xfxx_xmzt=:a4 where Xfxx_xfsl>=0 and ")
                              + newLinesCondition(),
                          newLinesParams(ctx) << serveState::Held);
}

bool releaseAllHeld(const OrderContext& ctx)
{
    if (!ctx.hasStay()) return false;
    QSqlQuery q = newQuery(ctx.db());
    return ExecWithParams(q,
                          QStringLiteral("update Xfxxkf set ") + releaseSet()
                              + QStringLiteral(" where Xfxx_ktlsh=:a1 and xfxx_xmzt=:a4"),
                          {ctx.stayKey, serveState::None, nowText(), serveState::Held});
}

} // namespace lume::desk::orders
