// The reservation list and the state changes of bookings: the list of a
// period of arrivals, cancelling and restoring a whole booking, and the
// board's cancel of one room's current reservation.
#pragma once

#include <QDate>
#include <QString>

#include "foundation/base/dateperiods.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"
#include "reservations/domain/runvalues.h"

namespace lume::reservations {

// Ydjl_ctzt
enum class BookingState { Booked = 1, Arrived = 2, Expired = 3, Cancelled = 4 };
// "预订", "到达", "过期", "退订"; any other code as it stands.
QString bookingStateText(const QString& code);

// The arrival of a reservation row as a timestamp in SQL: Ydjl_Ydrq plus the
// "hh:mm" of Ydjl_Ydsj (midnight when the text is not a time).
QString arrivalMomentSql();

enum class StateFilter { All, Booked, Cancelled };

// Reservation rows whose arrival (date and time) lies in the range, newest
// registration first; `text` (trimmed) matches name, phone or room. Throws DbError.
ResultRows searchBookings(const RunValues& run, const DayRange& range, StateFilter filter, const QString& text);

struct StateChange {
    bool done = false;
    QString message;   // why not, when not done
};

// Cancels the booked rows of booking `bookingNo` (state 1 to 4).
StateChange cancelBooking(const RunValues& run, const QString& bookingNo, const BeforeCommit& beforeCommit = {});
// Restores the cancelled rows (4 to 1), when every room is still free in its
// slot; otherwise nothing changes and the message names the rooms.
StateChange restoreBooking(const RunValues& run, const QString& bookingNo, const BeforeCommit& beforeCommit = {});
// Cancels the one reservation row `rowKey` (Ydjl_Bh) that the board shows,
// while it is still booked.
StateChange cancelReservationRow(const RunValues& run, const QString& rowKey);

inline const QString kNotBookedState = QStringLiteral("当前选中预订记录非【预订】状态");
inline const QString kNotCancelledState = QStringLiteral("当前选中预订记录非【退订】状态");
inline const QString kCancelFailed = QStringLiteral("【取消预订】操作失败！");
inline const QString kRestoreFailed = QStringLiteral("【恢复预订】操作失败！");

} // namespace lume::reservations
