// Moving consumption lines to another room's stay.
#include "desk/orders/movelines.h"

#include <QSqlQuery>

#include "desk/domain/recipes.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/rowlocks.h"
#include "desk/domain/session.h"
#include "desk/orders/servingstates.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::orders {

namespace {

// One bound value serves both marks, the return mark and the settled mark.
const QString kMoveYes = QStringLiteral("Y");

// The movable-line condition, binding the stay, the opening, the hold and "Y"
// as :a1 to :a4.
QString movableCondition()
{
    // movableLines and the update in moveLines share this text, so what is offered and what may
    // move follow one rule. In SQL a null never passes <>, so a line with a null state or mark is
    // not movable; lineRow fills all three columns.
    return QStringLiteral("Xfxx_ktlsh=:a1 and Xfxx_xfsl>0 and Xfxx_dctime<:a2 and xfxx_xmzt<>:a3 "
                          "and Xfxx_tcbs<>:a4 and Xfxx_yijie<>:a4");
}
QStringList movableParams(const OrderContext& ctx)
{
    // The position in the list is the binding number. moveLines appends its own two values as :a5
    // and :a6, so an entry added here would shift them.
    return {ctx.stayKey, dateTimeText(ctx.openedAt), serveState::Held, kMoveYes};
}

struct Target {
    QString room;
    QString stay;
};

// The target room as stored and its one open stay; refusals shown.
std::optional<Target> findTarget(const OrderContext& ctx, const QString& typed, MoveOutcome& refusal)
{
    QSqlQuery q = newQuery(ctx.db());
    // the room is compared as SQL Server did: without regard to case
    if (!OpenWithParams(q, QStringLiteral("select Ctxx_bh,Ctlx_cp from ctxxkf left join ctlxkf on Ctlx_bh=Ctxx_lx "
                                          "where upper(Ctxx_bh)=upper(:a1)"),
                        {typed})
        || q.size() != 1) {
        showError(moveMsg::NoOpenStay);
        refusal = MoveOutcome::NoOpenStay;
        return std::nullopt;
    }
    // The room and menu are copied out first because the stay lookup below reuses q and replaces
    // this result.
    q.first();
    Target t;
    t.room = q.value(0).toString();
    const QString menu = q.value(1).toString().trimmed();
    // Null when the room's type has no row in ctlxkf or names no menu; the left join still returns
    // the room in that case.
    const bool hasMenu = !q.isNull(1);
    // The stay is tested before the menu, so a room lacking both is refused with NoOpenStay, not
    // NoRoom.
    if (hotel::openRoomStays(q, t.room, QStringLiteral("ktdjxx_xh")) != 1) {
        showError(moveMsg::NoOpenStay);
        refusal = MoveOutcome::NoOpenStay;
        return std::nullopt;
    }
    t.stay = q.value(0).toString();
    if (!hasMenu) {
        showError(moveMsg::NoRoom);
        refusal = MoveOutcome::NoRoom;
        return std::nullopt;
    }
    // Both codes are trimmed, so padding blanks in a column do not make equal menus differ.
    if (menu != ctx.menuCode.trimmed()) {
        showInfo(moveMsg::OtherMenu);
        refusal = MoveOutcome::OtherMenu;
        return std::nullopt;
    }
    return t;
}

} // namespace

QList<OrderLine> movableLines(const OrderContext& ctx)
{
    if (!ctx.hasStay()) return {};
    return loadLinesWhere(ctx.db(), movableCondition(), movableParams(ctx));
}

MoveOutcome moveLines(const OrderContext& ctx, const QStringList& keys, const QString& target,
                      const BeforeCommit& beforeCommit)
{
    if (!ctx.session || !ctx.hasStay()) return MoveOutcome::Failed;
    if (keys.isEmpty()) {
        showInfo(moveMsg::NoneMarked);
        return MoveOutcome::NoneMarked;
    }
    const QString typed = target.trimmed();
    if (typed.isEmpty()) {
        showInfo(moveMsg::NoTarget);
        return MoveOutcome::NoTarget;
    }
    MoveOutcome refusal = MoveOutcome::Failed;
    // This lookup runs before any lock is held, so its answer may be out of date by the time the
    // transaction starts; the stays are tested again there.
    const std::optional<Target> to = findTarget(ctx, typed, refusal);
    if (!to) return refusal;

    const Session& s = *ctx.session;
    QSqlQuery q = newQuery(ctx.db());
    // Set inside the transaction to tell a refusal over changed data from a database failure,
    // since both end without Committed.
    bool changed = false;
    const TxEnd end = runTransaction(ctx.db(), "moving lines", [&] {
        // Locks in the desk's order: both rooms, both stays (still open),
        // then the lines, which must all still be movable: a line another
        // station settled, changed or moved meanwhile cancels the move.
        lockRooms(q, {ctx.room, to->room});
        // Two different stays must both still be open. When the target is the order's own stay the
        // list names it twice, and the expected count is 1.
        if (holdOpenStays(q, {ctx.stayKey, to->stay}) != (ctx.stayKey == to->stay ? 1 : 2)) {
            changed = true;
            return false;
        }
        lockLines(q, keys);
        // The condition is tested again in the update itself. With 3 keys of which one was settled
        // meanwhile, 2 rows change, 2 differs from 3 and the move is cancelled. Keys must be
        // distinct: a repeated key raises keys.size() but not the row count.
        mustExec(q,
                 QStringLiteral("update Xfxxkf set Xfxx_ktlsh=:a5 where ") + movableCondition()
                     + QStringLiteral(" and Xfxx_xh=any(cast(:a6 as text[]))"),
                 movableParams(ctx) << to->stay << textArrayLiteral(keys));
        if (q.numRowsAffected() != keys.size()) {
            changed = true;
            return false;
        }
        // Recipe rows carry their own copy of the stay key and must follow their line. No row
        // count is compared here, so lines without recipe rows pass.
        mustExec(q,
                 QStringLiteral("update XfxxCfkf set XfxxCf_ktlsh=:a1 where XfxxCf_xfxx_xh=any(cast(:a2 as text[]))"),
                 {to->stay, textArrayLiteral(keys)});
        // Both amounts are written after the lines have changed stay, and within the same
        // transaction, so they are computed from the new assignment.
        writeRoomAmount(q, ctx.room, ctx.stayKey);
        writeRoomAmount(q, to->room, to->stay);
        WriteLog(q, s.account.code, QStringLiteral("消费转单"), s.siteCode(), QStringLiteral("前台营业"),
                 QStringLiteral("房间:") + ctx.room + QStringLiteral(" 转到 房间:") + to->room
                     + QStringLiteral(" 项目数:") + QString::number(keys.size()),
                 QStringLiteral("N"));
        return true;
    }, beforeCommit);
    if (end == TxEnd::Committed) return MoveOutcome::Moved;
    if (changed) {
        showInfo(moveMsg::Changed);
        return MoveOutcome::Changed;
    }
    showError(moveMsg::Failed);
    return MoveOutcome::Failed;
}

QList<PickerRoom> occupiedRooms(const QSqlDatabase& db, const QString& siteCode)
{
    QList<PickerRoom> out;
    QSqlQuery q = newQuery(db);
    // The inner select narrows the areas to this site before they are joined to the rooms, so a
    // room whose area is not listed for the site drops out.
    if (!OpenWithParams(q,
                        QStringLiteral("select Ctxx_bh,Ctxx_mc,Ctxx_zt,Ctxx_lx,Ctxx_xfje,Ctxx_lbrs from ctxxkf,"
                                       "(select * from yydqykf where yydqy_yydbh=:a1) SA "
                                       "where yydqy_qybh=Ctxx_qy and Ctxx_zt=:a2 order by Ctxx_bh"),
                        {siteCode, QStringLiteral("0")}))
        return out;
    while (q.next()) {
        PickerRoom r;
        r.room = q.value(0).toString();
        r.name = q.value(1).toString();
        r.state = q.value(2).toString();
        r.type = q.value(3).toString();
        r.amount = Money::fromVariant(q.value(4));
        r.guests = q.value(5).toInt();
        out << r;
    }
    return out;
}

} // namespace lume::desk::orders
