// Cancelling a check-in and making a room available.
#include "desk/checkin/cancelcheckin.h"

#include <QVariant>

#include "hotel/rooms/roomstatements.h"
#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/stays/openstays.h"
#include "desk/domain/rowlocks.h"

namespace lume::desk::checkin {

namespace {

QString roomText(const QString& room, const QString& what)
{
    return QStringLiteral("房间[") + room + u']' + what;
}

// The lines a check-in writes for its room: they are part of the check-in,
// not consumption, as long as no bill and no night audit has taken them.
const QString kOpeningLine = QStringLiteral(
    "xfxx_xflx='F' and Xfxx_xmmc in ('房间费','加床费') and Xfxx_xfsl>0 "
    "and coalesce(Xfxx_yijie,'N')<>'Y' and coalesce(Xfxx_ysbj,'N')<>'Y' and coalesce(Xfxx_tcsl,0)=0");

// Locks the room's row (so a check-in, a move or another cancel waits) and
// tells whether it is in `state`; false when there is no such room.
bool lockRoom(QSqlQuery& q, const QString& room, QString* state)
{
    mustOpen(q, QStringLiteral("select Ctxx_zt from ctxxkf where Ctxx_bh=:a1 for update"), {room});
    if (!q.next()) return false;
    *state = q.value(0).toString().trimmed();
    return true;
}

} // namespace

QString checkInCancelledMessage(const QString& room) { return roomText(room, QStringLiteral("取消开房成功")); }

Outcome cancelCheckIn(const CheckInContext& ctx, const QString& room, const BeforeCommit& beforeCommit,
                      QString* cancelledNumber)
{
    if (Outcome right = rightOutcome(ctx, GuardedAction::CancelCheckIn); !right.ok) return right;
    const QString info = QStringLiteral("info");
    Outcome outcome;
    QString number;
    QSqlQuery q = newQuery(ctx.db);
    const TxEnd end = runTransaction(ctx.db, "cancel check-in", [&] {
        QString state;
        if (!lockRoom(q, room, &state) || state != roomStateCode(RoomState::Occupied)) {
            outcome = Outcome::refuse(info, roomText(room, QStringLiteral("非占用状态")));
            return false;
        }
        if (hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh")) != 1) {
            outcome = Outcome::refuse(info, roomText(room, QStringLiteral("操作异常")));
            return false;
        }
        // The deposit and the lines are judged under the stay's lock: a
        // deposit or a line written meanwhile at another station is seen
        // here, not deleted with the stay.
        const QList<LockedStay> locked = lockStays(q, {fieldText(q, QStringLiteral("ktdjxx_xh"))});
        if (locked.size() != 1 || !locked.first().open) {
            outcome = Outcome::refuse(info, roomText(room, QStringLiteral("操作异常")));
            return false;
        }
        const QString stay = locked.first().key;
        const Money deposit = locked.first().deposit;
        // The lines are taken in key order before any is judged or deleted,
        // as the night audit and a settlement take them.
        lockStayLines(q, {stay});
        mustOpen(q, QStringLiteral("select 1 from UnionSplit where Us_Main=:a1 or Us_Cong=:a2"), {stay, stay});
        if (q.next()) {
            outcome = Outcome::refuse(info, roomText(room, QStringLiteral("已合并账单,不允许取消开房")));
            return false;
        }
        mustOpen(q, QStringLiteral("select 1 from Xfxxkf where Xfxx_ktlsh=:a1 and not (") + kOpeningLine + u')',
                 {stay});
        if (q.next()) {
            outcome = Outcome::refuse(info, roomText(room, QStringLiteral("已存在消费,不允许取消开房")));
            return false;
        }
        // A deposit held would be left without its stay: it is returned first.
        if (!deposit.isZero()) {
            outcome = Outcome::refuse(info, roomText(room, QStringLiteral("已收押金,请先退还押金再取消开房")));
            return false;
        }
        mustExec(q, QStringLiteral("delete from Xfxxkf where Xfxx_ktlsh=:a1 and ") + kOpeningLine, {stay});
        mustOpen(q, QStringLiteral("delete from kfdjxx where ktdjxx_xh=:a1 returning coalesce(Ktdjxx_bh,'')"), {stay});
        if (q.next()) number = q.value(0).toString().trimmed();
        resetRoom(q, room, RoomState::Available);
        WriteLog(q, ctx.operatorCode, QStringLiteral("取消开房"), ctx.siteCode, QStringLiteral("前台营业"),
                 QStringLiteral("房间[") + room + QStringLiteral("]取消开房"), QStringLiteral("N"));
        return true;
    }, beforeCommit);
    if (end == TxEnd::Failed)
        outcome = Outcome::refuse(QStringLiteral("err"), roomText(room, QStringLiteral("取消开房失败")));
    if (cancelledNumber) *cancelledNumber = end == TxEnd::Committed ? number : QString();
    return outcome;
}

namespace {
Outcome stayOpenRefusal(const QString& room)
{
    return Outcome::refuse(QStringLiteral("err"),
                           QStringLiteral("房间 [") + room + QStringLiteral("] 已开房，不能重复开房！"));
}
} // namespace

Outcome checkMakeAvailable(const QSqlDatabase& db, const QString& room)
{
    QSqlQuery q = newQuery(db);
    const int stays = hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh,Ktdjxx_jdrs"));
    if (stays < 0) throw queryError(q);
    return stays > 0 ? stayOpenRefusal(room) : Outcome{};
}

Outcome makeAvailable(const QSqlDatabase& db, const QString& room)
{
    Outcome outcome;
    QSqlQuery q = newQuery(db);
    const TxEnd end = runTransaction(db, "make available", [&] {
        QString state;
        lockRoom(q, room, &state);
        const int stays = hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh"));
        if (stays < 0) throw queryError(q);
        if (stays > 0) {
            outcome = stayOpenRefusal(room);
            return false;
        }
        resetRoom(q, room, RoomState::Available);
        return true;
    });
    if (end == TxEnd::Failed) throw DbError(QStringLiteral("操作异常终止,请重试"));
    return outcome;
}

} // namespace lume::desk::checkin
