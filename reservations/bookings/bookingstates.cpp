// The reservation list and the state changes of bookings.
#include "reservations/bookings/bookingstates.h"

#include <QSqlQuery>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "reservations/bookings/bookingwrite.h"

namespace lume::reservations {

// Lists reservations by arrival and moves them between booked (1) and cancelled (4). Each state
// change checks the operator's right first, then runs one transaction whose update also tests the
// old state, so a row that has moved on meanwhile is left alone. The transaction's outcome passes
// through fromOutcome, which picks the message to show. Restoring has more to check than
// cancelling, since another booking may have taken the rooms in between; it uses takenRooms, the
// same test a save uses.
QString bookingStateText(const QString& code)
{
    // Text that is not a number converts to 0, matches no case and is returned unchanged.
    switch (code.trimmed().toInt()) {
    case 1: return QStringLiteral("预订");
    case 2: return QStringLiteral("到达");
    case 3: return QStringLiteral("过期");
    case 4: return QStringLiteral("退订");
    default: return code;
    }
}

QString arrivalMomentSql()
{
    // The pattern guards the cast: an empty or null time takes the else branch and counts as
    // midnight, where casting empty text would make the whole query fail. Date plus time gives a
    // timestamp, so "9:30" and "09:30" compare alike.
    return QStringLiteral("(Ydjl_Ydrq + case when Ydjl_Ydsj ~ '^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$' "
                          "then cast(Ydjl_Ydsj as time) else time '00:00' end)");
}

ResultRows searchBookings(const RunValues& run, const DayRange& range, StateFilter filter, const QString& text)
{
    // The arrival as a moment: the date plus the "hh:mm" text.
    QString sql = QStringLiteral("select * from Ydjlkf where ") + arrivalMomentSql() +
                  QStringLiteral(" < cast(:a1 as timestamp) and ") + arrivalMomentSql() +
                  QStringLiteral(" >= cast(:a2 as timestamp) ");
    // The end of the range is bound first, as :a1, and is exclusive; the start is :a2 and
    // inclusive. An arrival exactly at the end therefore belongs to the next range.
    QStringList values = {range.untilText(), range.fromText()};
    if (filter != StateFilter::All) {
        sql += QStringLiteral("and Ydjl_ctzt = cast(:a3 as integer) ");
        values << (filter == StateFilter::Booked ? QStringLiteral("1") : QStringLiteral("4"));
    }
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        // The numbers continue after what is already bound: :a3 to :a5 without a state filter, :a4
        // to :a6 with one. The pattern is bound three times, once for each placeholder.
        const int n = int(values.size());
        sql += QStringLiteral("and (Ydjl_khmc like :a%1 or Ydjl_dh like :a%2 or Ydjl_ctid like :a%3) ").arg(n + 1).arg(n + 2).arg(n + 3);
        const QString like = u'%' + t + u'%';
        values << like << like << like;
    }
    sql += QStringLiteral("order by Ydjl_djrq desc, Ydjl_Bh");
    return readRows(run.db, sql, values);
}

namespace {

// The refusal text is for a change the transaction's own checks turned down, the failure text for
// a database error. A change that went through leaves the message empty.
StateChange fromOutcome(const WriteOutcome& w, const QString& refusal, const QString& failure)
{
    StateChange c;
    c.done = w.ok();
    if (w.result == WriteOutcome::Refused) c.message = refusal;
    if (w.result == WriteOutcome::Failed) c.message = shownFailure(w.error, failure);
    return c;
}

} // namespace

StateChange cancelBooking(const RunValues& run, const QString& bookingNo, const BeforeCommit& beforeCommit)
{
    if (!run.granted(BookingRight::Cancel)) return {false, kNoRight};
    const WriteOutcome w = runInOneTransaction(
        run.db, "cancelling a booking",
        [&](QSqlQuery& q) {
            // Rows the desk has meanwhile taken over stay arrived.
            mustExec(q, QStringLiteral("update Ydjlkf set Ydjl_ctzt=4, Ydjl_updrq=:a1 where Ydjl_PydBh=:a2 and Ydjl_ctzt=1"),
                     {dateTimeText(Clock::now()), bookingNo});
            // No row changed means nothing of the booking was still in state 1, which the caller
            // sees as a refusal.
            return q.numRowsAffected() > 0;
        },
        beforeCommit);
    return fromOutcome(w, kNotBookedState, kCancelFailed);
}

StateChange restoreBooking(const RunValues& run, const QString& bookingNo, const BeforeCommit& beforeCommit)
{
    if (!run.granted(BookingRight::Restore)) return {false, kNoRight};
    // Holds the reason for a false return. It starts with the wrong-state message and is replaced
    // only when rooms turn out to be taken, so the lambda must capture it by reference.
    QString refusal = kNotCancelledState;
    const WriteOutcome w = runInOneTransaction(
        run.db, "restoring a booking",
        [&](QSqlQuery& q) {
            // Rooms first, then the booking's rows, as a save locks them.
            mustExec(q, QStringLiteral("select Ctxx_bh from ctxxkf where Ctxx_bh in (select Ydjl_ctid from Ydjlkf "
                                       "where Ydjl_PydBh=:a1) order by Ctxx_bh for update"),
                     {bookingNo});
            const ResultRows rows = readRows(run.db,
                                             QStringLiteral("select Ydjl_Bh,Ydjl_ctid,Ydjl_ctmc,Ydjl_ctlxid,Ydjl_SdDate,Ydjl_sd "
                                                            "from Ydjlkf where Ydjl_PydBh=:a1 and Ydjl_ctzt=4 "
                                                            "order by Ydjl_ctid,Ydjl_Bh for update"),
                                             {bookingNo});
            if (rows.isEmpty()) return false;
            QList<BookingRoom> taken;
            for (int i = 0; i < rows.size(); ++i) {
                const BookingRoom room{rows.text(i, QStringLiteral("ydjl_ctid")), rows.text(i, QStringLiteral("ydjl_ctmc")),
                                       rows.text(i, QStringLiteral("ydjl_ctlxid"))};
                // Each row is checked against its own date and slot. The booking's own number is
                // passed so that its rows do not count as rivals.
                taken += takenRooms(run, {room}, rows.value(i, QStringLiteral("ydjl_sddate")).toDate(),
                                    rows.text(i, QStringLiteral("ydjl_sd")), bookingNo);
            }
            // One taken room stops the whole restore; all rows are checked first so that the
            // message can name every such room.
            if (!taken.isEmpty()) {
                refusal = unavailableRoomsText(taken);
                return false;
            }
            mustExec(q, QStringLiteral("update Ydjlkf set Ydjl_ctzt=1, Ydjl_updrq=:a1 where Ydjl_PydBh=:a2 and Ydjl_ctzt=4"),
                     {dateTimeText(Clock::now()), bookingNo});
            return true;
        },
        beforeCommit);
    return fromOutcome(w, refusal, kRestoreFailed);
}

StateChange cancelReservationRow(const RunValues& run, const QString& rowKey)
{
    if (!run.granted(BookingRight::Cancel)) return {false, kNoRight};
    const WriteOutcome w = runInOneTransaction(run.db, "cancelling a room's reservation", [&](QSqlQuery& q) {
        mustExec(q, QStringLiteral("update Ydjlkf set Ydjl_ctzt=4, Ydjl_updrq=:a1 where Ydjl_Bh=:a2 and Ydjl_ctzt=1"),
                 {dateTimeText(Clock::now()), rowKey});
        // The update goes by row key, so the booking's other rooms keep their state.
        return q.numRowsAffected() == 1;
    });
    return fromOutcome(w, QStringLiteral("此房间的预订已被更改，请刷新后再操作"), kCancelFailed);
}

} // namespace lume::reservations
