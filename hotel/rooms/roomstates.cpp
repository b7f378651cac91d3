// Room state codes and texts.
#include "hotel/rooms/roomstates.h"

namespace lume {

RoomState roomStateFromCode(const QString& code)
{
    bool isNumber = false;
    const int n = code.trimmed().toInt(&isNumber);
    if (!isNumber || n < 0 || n >= int(kRoomStates.size())) return RoomState::Available;
    return RoomState(n);
}

QString roomStateCode(RoomState state) { return QString::number(int(state)); }

QString roomStateText(RoomState state)
{
    switch (state) {
    case RoomState::Occupied: return QStringLiteral("占用");
    case RoomState::Available: return QStringLiteral("可供");
    case RoomState::ToClean: return QStringLiteral("清理");
    case RoomState::Reserved: return QStringLiteral("预订");
    case RoomState::OutOfService: return QStringLiteral("停用");
    case RoomState::PreSettled: return QStringLiteral("预结");
    case RoomState::OwnUse: return QStringLiteral("自用");
    }
    return QStringLiteral("可供");
}

std::optional<RoomState> roomStateFromText(const QString& text)
{
    for (RoomState s : kRoomStates)
        if (roomStateText(s) == text) return s;
    return std::nullopt;
}

} // namespace lume
