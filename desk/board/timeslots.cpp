// The session's time slot, reserved rooms and today's reminders.
#include "desk/board/timeslots.h"

#include "desk/domain/reminderschedule.h"

#include "foundation/base/clock.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/session.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

namespace {

// The reminder query casts its date parameter from text, and this ISO form is read the same
// whatever the database's date style.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

void updateCurrentSlot(Session& session)
{
    // The finder also gets the previous slot code. The date it returns can be the day before: at
    // 00:00:40 a slot begun yesterday is still current.
    const CurrentSlot slot = findCurrentSlot(session.db, session.currentTimeSlot, Clock::now());
    session.currentTimeSlot = slot.code;
    session.currentTimeSlotDate = slot.date;
}

namespace reservationSql {

// Both change many rooms at once, so they take them in key order first, as
// a check-in of reserved rooms does.
QString releaseReserved()
{
    return roomsHeldInKeyOrder(QStringLiteral("Ctxx_zt=:a2"))
           + QStringLiteral("update ctxxkf c set Ctxx_zt=:a1 from held where c.Ctxx_bh=held.Ctxx_bh and c.Ctxx_zt=:a2");
}

// The new state comes first, the old one second; swapped, the statement would reserve every
// available room.
QStringList releaseParams() { return {roomStateCode(RoomState::Available), roomStateCode(RoomState::Reserved)}; }

QString markReserved()
{
    // The slot condition numbers its parameters from :a3, because :a1 and :a2 hold the states.
    // markParams() must append its values in that same order.
    return roomsHeldInKeyOrder(QStringLiteral("Ctxx_zt=:a2 and Ctxx_bh in (select Ydjl_ctid from ydjlkf where ")
                               + bookedInSlotCondition(3) + u')')
           + QStringLiteral("update ctxxkf c set Ctxx_zt=:a1 from held where c.Ctxx_bh=held.Ctxx_bh and c.Ctxx_zt=:a2");
}

QStringList markParams(const QDate& today, const QString& slot)
{
    return QStringList{roomStateCode(RoomState::Reserved), roomStateCode(RoomState::Available)}
           + bookedInSlotParams(today, slot);
}

} // namespace reservationSql

bool runReservationWork(Session& session)
{
    // Must come first, as the marking below binds the slot code set here.
    updateCurrentSlot(session);
    QSqlQuery q = newQuery(session.db);
    // Freeing comes before marking; the other way round it would undo the reservations just made.
    bool ok = ExecWithParams(q, reservationSql::releaseReserved(), reservationSql::releaseParams());
    // The call stands left of "&& ok" so that marking runs even after a failed release, while the
    // result still reports either failure.
    ok = ExecWithParams(q, reservationSql::markReserved(),
                        reservationSql::markParams(Clock::today(), session.currentTimeSlot)) && ok;
    return ok;
}

ReservationLines reservationLines(const QSqlDatabase& db, const QString& room, const QDate& today, const QString& slot)
{
    ReservationLines lines;
    QSqlQuery q = newQuery(db);
    if (!OpenWithParams(q,
                        QStringLiteral("select * from ydjlkf where Ydjl_ctid=:a1 and ") + bookedInSlotCondition(2),
                        QStringList{room} + bookedInSlotParams(today, slot)))
        return lines;
    // Two bookings for the same slot leave no single customer to show, so they give the same empty
    // result as none or a failed query.
    if (q.size() != 1 || !q.next()) return lines;
    lines.found = true;
    lines.customer = fieldText(q, QStringLiteral("ydjl_khmc"));
    lines.phone = fieldText(q, QStringLiteral("ydjl_dh"));
    lines.arrival = fieldText(q, QStringLiteral("ydjl_ydsj"));
    return lines;
}

// The day is bound once, as the one-row table "today", and the due condition refers to it as
// today.d. Reminders with the same time of day are ordered by later date, then by khtx_bh.
QString remindersSql()
{
    // a repeating reminder shows on each day it falls due, latest time first
    return QStringLiteral("select khtx.* from khtx,(select cast(:a1 as date) as d) today where ")
           + reminderDueOnSql(QStringLiteral("today.d"))
           + QStringLiteral(" order by cast(khtx_txdatetime as time) desc,khtx_txdatetime desc,khtx_bh");
}

QStringList remindersParams(const QDate& today)
{
    return {today.toString(kDateFormat)};
}

bool openTodaysReminders(QSqlQuery& query, const QDate& today)
{
    return OpenWithParams(query, remindersSql(), remindersParams(today));
}

bool ReminderWatch::check(int rowsFound)
{
    // The stored count starts at 0, so an empty first result returns false, while going from 3 to
    // 4 or from 1 to 0 returns true.
    if (rowsFound == ReminderCount) return false;
    ReminderCount = rowsFound;
    return true;
}

} // namespace lume::desk
