// The room-state commands of the housekeeping board: which of them a tile's
// state allows, and the change itself, decided on the state the tile showed.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "hotel/rooms/roomstates.h"

namespace lume::desk::housekeeping {

enum class BoardCommand {
    MakeAvailable,   // 变为可供
    MakeDirty,       // 变为脏房: to be cleaned
    OwnUse,          // 变为自用: through the self-use registration
    OutOfService,    // 变为停用
};

namespace boardMsg {
inline const QString NoRoom = QStringLiteral("请选择要操作的房间!");
inline const QString AskAvailable = QStringLiteral("确定将此房间变为可供状态吗？");
inline const QString AskOutOfService = QStringLiteral("确定将此房间变为停用状态吗？");
inline const QString AskDirty = QStringLiteral("确定将此房间变为脏房状态吗？");
// "房间 [" + room + "] 已开房，不能改变状态！"
QString openStay(const QString& room);
// The room changed since the board showed it.
QString stateMoved(const QString& room);
} // namespace boardMsg

// Whether `command` may start from a room showing `state`: never from an
// occupied or pre-settled room.
bool commandAllowedFrom(BoardCommand command, RoomState state);

// The enabling of the four state items for a tile reading `stateText`; nothing
// where the items keep what they were (预订, 自用 and texts no state shows).
struct CommandEnabling {
    bool makeAvailable = true, makeDirty = true, ownUse = true, outOfService = true;
};
std::optional<CommandEnabling> enablingFor(const QString& stateText);

// The state a command gives a room (own use: what its registration gives).
RoomState targetState(BoardCommand command);

enum class StateChange { Changed, OpenStay, Moved, Failed };

// Whether the room has an open stay; nothing when the query failed.
std::optional<bool> roomHasOpenStay(const QSqlDatabase& db, const QString& room);

// Changes `room`, which the board showed as `shown`, by `command`: only while
// it still is in that state and has no open stay (MakeAvailable also empties
// the stay columns). Moved when the room is no longer as shown.
StateChange changeRoomState(const QSqlDatabase& db, const QString& room, RoomState shown, BoardCommand command,
                            QString* error = nullptr);

} // namespace lume::desk::housekeeping
