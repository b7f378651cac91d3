// Room states: the codes the room table stores in Ctxx_zt and the texts the
// desk shows for them, with conversions both ways.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace lume {

// The value is the stored code.
enum class RoomState {
    Occupied = 0,      // 占用
    Available = 1,     // 可供
    ToClean = 2,       // 清理
    Reserved = 3,      // 预订
    OutOfService = 4,  // 停用
    PreSettled = 5,    // 预结
    OwnUse = 6,        // 自用
};

inline constexpr std::array<RoomState, 7> kRoomStates{
    RoomState::Occupied,     RoomState::Available,  RoomState::ToClean, RoomState::Reserved,
    RoomState::OutOfService, RoomState::PreSettled, RoomState::OwnUse,
};

// The state a stored code stands for: a whole number 0 … 6, blanks around it
// allowed. An empty code, one that is not a number or an unknown number
// reads as available, the state of a room nobody has touched.
RoomState roomStateFromCode(const QString& code);
// "0" … "6", as stored.
QString roomStateCode(RoomState state);

// The text the board shows: 占用, 可供, 清理, 预订, 停用, 预结, 自用.
QString roomStateText(RoomState state);
// The state a shown text stands for; nothing for a text no state shows.
std::optional<RoomState> roomStateFromText(const QString& text);

} // namespace lume
