// Key cards for a room's door lock: the door-lock program writes the card and
// only a card it made is recorded in zzmkrecord.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/platform/doorlock.h"

namespace lume::desk {

struct DeviceSettings;

DoorLockSettings doorLockSettings(const DeviceSettings& devices);

// The command word and day count the door-lock program gets.
struct DoorCardOrder {
    QString word;
    int days = 1;
};
// From the check-in window: "Exec" and the room's planned nights.
DoorCardOrder checkInDoorCard(int nights);
// From the room tile's menu: "lumesoft" and one day.
DoorCardOrder roomMenuDoorCard();

// How long the door-lock program may take to write a card.
inline constexpr int DoorLockTimeoutMs = 120000;

// Reads the room's lock code, runs the door-lock program of the station's
// lock kind in `programFolder` to its end and, when it succeeded, records the
// card for `operatorCode`. Without a lock kind, or when the program cannot
// start or fails, says so and records nothing. True when recorded. A
// database error throws DbError.
bool makeDoorCard(const QSqlDatabase& db, const DoorLockSettings& lock, const QString& programFolder,
                  const QString& room, const DoorCardOrder& order, const QString& operatorCode);

} // namespace lume::desk
