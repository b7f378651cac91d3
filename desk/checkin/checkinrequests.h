// What other areas may ask of the check-in area: the check-in window (new or
// modify), the booked guest's window, and the deposit, room change, stay
// move, door card, cancel and make-available commands of a room.
#pragma once

#include <QString>
#include <QStringList>

#include "desk/domain/roomhandover.h"

namespace lume::desk {

enum class CheckInMode {
    New,     // a new check-in of the board's room (or of the booked guest's rooms)
    Modify,  // the open stay of an occupied room
};

struct CheckInRequest {       // Tfskrz
    using Result = void;
    CheckInMode mode = CheckInMode::New;
    QString caption;          // "开房操作" / "修改开房操作"
    QString room;             // LblCtbh
    QString shownName;        // LblCtmc: the room type's name (new) or the room number (modify)
    QString typeCode;         // LblCtlxbh
};

// Empties the booked-room lists that the booked guest's window hands to the
// check-in window.
struct EmptyBookedRoomLists {
    using Result = void;
};

struct BookedGuestRequest {   // TFydbkdj; true when it reported "continue"
    using Result = bool;
    QString bookingNo;        // Ydjl_PydBh of the first booking found
    QString guestName;        // LblKhxm
    QString phone;            // LblLxdh
    QString sex;              // LblXb
    QString salesStaff;       // LblYxyg
    QString remark;           // LblBz
    QString deposit;          // LblYdyj, "0.00"
    QStringList bookingRooms; // every room of the booking, by room number
};

struct DepositRequest {       // Tfxzsf
    using Result = void;
    QString room;
    QString stayKey;
};

struct RoomChangeRequest {    // Tfthfj
    using Result = void;
    QString room;
    QString stayKey;
};

// An occupied room's stay moved onto an available room by dragging its tile
// (TFbkht run without showing); the operator has confirmed the move.
struct MoveStayRequest {
    using Result = void;
    QString from;
    QString to;
};

// The tile menu's 门锁发卡, 取消开房 and 变为可供 for the selected room.
using DoorCardRequest = RoomHandOver<struct DoorCardTag>;
using CancelCheckInRequest = RoomHandOver<struct CancelCheckInTag>;
using MakeAvailableRequest = RoomHandOver<struct MakeAvailableTag>;

} // namespace lume::desk
