// The housekeeping board's room-state commands.
#include "desk/housekeeping/roomcommands.h"

#include "foundation/db/onetransaction.h"
#include "hotel/rooms/roomstatements.h"
#include "foundation/db/datacontrol.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::housekeeping {

// Decides which state commands a board tile offers and carries a command out in one transaction.
// The change looks for an open stay first, then asks whether the command may start from the state
// shown, and last updates the room on condition that it still has that state. The outcome tells
// the caller which of these steps refused.
QString boardMsg::openStay(const QString& room)
{
    return QStringLiteral("房间 [") + room + QStringLiteral("] 已开房，不能改变状态！");
}

QString boardMsg::stateMoved(const QString& room)
{
    return QStringLiteral("房间 [") + room + QStringLiteral("] 的状态已被其他站点改变，请刷新后重试！");
}

RoomState targetState(BoardCommand command)
{
    switch (command) {
    case BoardCommand::MakeAvailable: return RoomState::Available;
    case BoardCommand::MakeDirty: return RoomState::ToClean;
    case BoardCommand::OwnUse: return RoomState::OwnUse;
    case BoardCommand::OutOfService: return RoomState::OutOfService;
    }
    return RoomState::Available;
}

bool commandAllowedFrom(BoardCommand command, RoomState state)
{
    Q_UNUSED(command);
    return state != RoomState::Occupied && state != RoomState::PreSettled;
}

std::optional<CommandEnabling> enablingFor(const QString& stateText)
{
    const std::optional<RoomState> state = roomStateFromText(stateText);
    // Nothing means "leave the items as they are", which differs from the all-false result of an
    // occupied or pre-settled room, where the four are switched off.
    if (!state || *state == RoomState::Reserved || *state == RoomState::OwnUse) return std::nullopt;
    CommandEnabling e;
    switch (*state) {
    case RoomState::Available: e.makeAvailable = false; break;
    case RoomState::ToClean: e.makeDirty = false; break;
    case RoomState::OutOfService: e.ownUse = false; break;
    case RoomState::PreSettled:
    case RoomState::Occupied: e = {false, false, false, false}; break;
    default: break;
    }
    return e;
}

std::optional<bool> roomHasOpenStay(const QSqlDatabase& db, const QString& room)
{
    QSqlQuery q = newQuery(db);
    const int n = hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh,Ktdjxx_jdrs"));
    // A negative count is a failed query and must not pass for "no open stay".
    if (n < 0) return std::nullopt;
    return n > 0;
}

StateChange changeRoomState(const QSqlDatabase& db, const QString& room, RoomState shown, BoardCommand command,
                            QString* error)
{
    StateChange outcome = StateChange::Failed;
    const TxEnd end = runTransaction(
        db, "a housekeeping room-state change",
        [&] {
            QSqlQuery q = newQuery(db);
            const int open = hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh"));
            if (open < 0) throw queryError(q);
            if (open > 0) {
                outcome = StateChange::OpenStay;
                return false;
            }
            // The short circuit skips the update for a forbidden start state. Otherwise one row
            // must change: a room shown as ToClean but stored as out of service matches no row and
            // ends as Moved.
            if (!commandAllowedFrom(command, shown)
                || changeRoomStateFrom(q, room, {shown}, targetState(command),
                                       command == BoardCommand::MakeAvailable) != 1) {
                outcome = StateChange::Moved;
                return false;
            }
            outcome = StateChange::Changed;
            return true;
        },
        {}, error);
    // The transaction can still fail after the lambda has set Changed, so its own result takes
    // precedence.
    return end == TxEnd::Failed ? StateChange::Failed : outcome;
}

} // namespace lume::desk::housekeeping
