// The time slots as the reservations program uses them, computed at each use
// from bcxxkf with the suite's one slot rule (hotel/timeslots).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace lume::reservations {

struct SlotOfDay {
    QString code;   // Cdxx_bh; "-" when no slot applies
    QString name;   // Cdxx_mc; "默认时段" when no slot applies
    QDate date;     // the business date the slot began on
};

// The slot the moment lies in: the board's date and the current slot.
SlotOfDay slotAt(const QSqlDatabase& db, const QDateTime& moment);

// The slot a reservation for `time` ("hh:mm") on `date` falls in; none when
// the time is not a time of day or the slots cannot be read.
std::optional<SlotOfDay> bookingSlot(const QSqlDatabase& db, const QDate& date, const QString& time);

// The begin of slot `code` as "hh:mm"; `fallback` when it cannot be read.
QString slotBeginTime(const QSqlDatabase& db, const QString& code, const QString& fallback);

// "hh:mm" read strictly: two digits, a colon, two digits, a time of day.
std::optional<QTime> timeOfDay(const QString& text);

} // namespace lume::reservations
