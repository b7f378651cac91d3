// The front desk's timer work, free of widgets: the session's current time
// slot, the reserved state of booked rooms and the count of today's reminders.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "desk/domain/session.h"
#include "hotel/timeslots/timeslots.h"

namespace lume::desk {

// The slot finder of the main window: updates the session's current time
// slot and its date from the clock.
void updateCurrentSlot(Session& session);

// The statements of the reservation work, for callers that time them.
namespace reservationSql {
QString releaseReserved();   // :a1 "1", :a2 "3"
QStringList releaseParams();
QString markReserved();      // :a1 "3", :a2 "1", :a3 "1" booked, :a4 today, :a5 slot code
QStringList markParams(const QDate& today, const QString& slot);
}

// The reservation work: finds the slot, frees every reserved room, then
// reserves the available rooms booked for today in the current slot. Two
// statements without a transaction; failures are swallowed, as a refresh
// must go on with whatever states the database holds. False when a
// statement failed.
bool runReservationWork(Session& session);

// The reservation lines of a reserved tile, when exactly one booking of the
// room matches today and the slot.
struct ReservationLines {
    bool found = false;
    QString customer;    // Label1: ydjl_khmc
    QString phone;       // Label2: ydjl_dh
    QString arrival;     // Label7: ydjl_ydsj
};
ReservationLines reservationLines(const QSqlDatabase& db, const QString& room, const QDate& today, const QString& slot);

// The reminders due today, latest time of day first: the query behind the
// reminder grid.
QString remindersSql();
QStringList remindersParams(const QDate& today);   // :a1 today
bool openTodaysReminders(QSqlQuery& query, const QDate& today);

// The blink rule of the reminder icon: a changed count of today's reminders
// starts the blinking, the same count again hides the icon.
class ReminderWatch {
public:
    // True when the icon must blink (the count changed), false when it must
    // be hidden and the blinking stopped.
    bool check(int rowsFound);
    int ReminderCount = 0;
};

} // namespace lume::desk
