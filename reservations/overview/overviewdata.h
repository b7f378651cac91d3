// The thirty-day overview: for each room of the business point and each time
// slot, how many booked reservations fall on each of thirty business dates.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "foundation/db/resultrows.h"
#include "reservations/domain/runvalues.h"

namespace lume::reservations {

inline constexpr int kOverviewDays = 30;

enum class OverviewRooms { All, Booked, Free };

// Rows ctlx_bh, ctlx_mc, Ctxx_bh, Ctxx_mc, Cdxx_bh, Cdxx_mc and Yd1 … Yd30
// (the count of booked reservations on start + i − 1), by type, room and
// slot. Booked keeps the room-and-slot rows with a booked reservation at any
// date; Free the rooms that never had a reservation row. `typeCode` empty:
// every type. Throws DbError.
ResultRows overviewRows(const RunValues& run, const QDate& start, const QString& typeCode, OverviewRooms rooms);

// The band captions: day of the month as two digits, and the weekday ("日" … "六").
QString dayCaption(const QDate& day);
QString weekdayCaption(const QDate& day);

// A day cell: "订" for exactly one booking, the count for more, blank for none.
QString overviewCell(int count);

} // namespace lume::reservations
