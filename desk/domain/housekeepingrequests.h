// What other areas may ask of the housekeeping area: its centre, the cleaning
// window of a room and the reminders window.
#pragma once

#include <QDate>
#include <QString>

namespace lume::desk {

struct HousekeepingRequest {  // Tffwzx
    using Result = void;
};

struct CleaningRequest {      // Tffjql
    using Result = void;
    QString room;             // lfjh
    // the room's only open stay, else empty
    QString guestName;        // lxm
    QString guestNo;          // lkhbh
    QString idNumber;         // lzjbh
    QString idType;           // lzjlx
    QString phone;            // ldh
    bool departureCleaning = false;   // elx "离店清理", for a room reading "清理"
};

struct RemindersRequest {     // the reminders window with both dates
    using Result = void;
    QDate begin;
    QDate end;
};

} // namespace lume::desk
