// Serving states and holds of consumption lines.
#include "desk/orders/servingstates.h"

#include <QSqlQuery>

#include "desk/domain/recipes.h"
#include "desk/domain/rowlocks.h"
#include "foundation/db/onetransaction.h"
#include "desk/domain/session.h"
#include "desk/orders/kitchenjobs.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::orders {

namespace {

// Gives the lines of `keys` (bound as one array, :a1) what `set` says, from
// :a2 on `values`, in one transaction. The held ones among them are released
// by it unless they are held again: their "zc" job is queued at once, so a
// released line always reaches the kitchen, whoever ordered it and whenever.
bool changeStates(const OrderContext& ctx, const QString& set, const QString& extra, const QStringList& keys,
                  const QStringList& values, bool releases)
{
    if (keys.isEmpty()) return true;
    if (!ctx.session) return false;
    QSqlQuery q = newQuery(ctx.db());
    const QString array = textArrayLiteral(keys);
    const auto work = [&]() -> bool {
        KitchenJob job{jobKind::Added, ctx.room, ctx.guestCount, {}};
        lockLines(q, keys);
        mustOpen(q,
                 QStringLiteral("select Xfxx_xh from Xfxxkf where Xfxx_xh=any(cast(:a1 as text[])) and xfxx_xmzt=:a2 "
                                "order by Xfxx_xh for update"),
                 {array, serveState::Held});
        while (q.next()) job.lines << q.value(0).toString();
        mustExec(q,
                 QStringLiteral("update Xfxxkf set ") + set + QStringLiteral(" where Xfxx_xh=any(cast(:a1 as text[]))")
                     + extra,
                 QStringList{array} << values);
        if (releases) writeKitchenJob(q, *ctx.session, job, Clock::now());
        return true;
    };
    return runTransaction(ctx.db(), "serving states", work) == TxEnd::Committed;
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

bool setLinesState(const OrderContext& ctx, const QStringList& keys, const QString& state)
{
    return changeStates(ctx, QStringLiteral("xfxx_xmzt=:a2"), QString(), keys, {state}, state != serveState::Held);
}

bool releaseLines(const OrderContext& ctx, const QStringList& keys)
{
    return changeStates(ctx, releaseSet(), QStringLiteral(" and xfxx_xmzt=:a4"), keys,
                        {serveState::None, nowText(), serveState::Held}, true);
}

bool setLineState(const OrderContext& ctx, const OrderLine& line, const QString& state)
{
    if (line.settled) return false;
    return setLinesState(ctx, {line.key}, state);
}

bool holdLine(const OrderContext& ctx, const OrderLine& line)
{
    if (line.settled || !line.isNewSince(ctx.openedAt)) return false;
    return setLinesState(ctx, {line.key}, serveState::Held);
}

bool releaseLine(const OrderContext& ctx, const OrderLine& line)
{
    // releasing a line that is not held would send it to the kitchen twice
    if (line.settled || !line.held()) return false;
    return releaseLines(ctx, {line.key});
}

bool holdAllNew(const OrderContext& ctx)
{
    if (!ctx.hasStay()) return false;
    // return lines keep their state: a held return would drop out of the bill
    QStringList keys;
    for (const OrderLine& l : newLinesToHold(ctx)) keys << l.key;
    return setLinesState(ctx, keys, serveState::Held);
}

bool releaseAllHeld(const OrderContext& ctx)
{
    if (!ctx.hasStay()) return false;
    QStringList keys;
    for (const OrderLine& l : heldLines(ctx)) keys << l.key;
    return releaseLines(ctx, keys);
}

} // namespace lume::desk::orders
