// Writing a booking: one customer's reservation of one or more rooms for one
// arrival, one Ydjlkf row per room sharing the booking number. The customer
// and the rows are written in one transaction, under the rooms' row locks,
// after the rooms were found free in the booking's slot.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/db/onetransaction.h"
#include "reservations/domain/runvalues.h"

namespace lume::reservations {

struct BookingRoom {
    QString room;       // Ctxx_bh
    QString name;       // Ctxx_mc
    QString typeCode;   // Ctxx_lx
    bool operator==(const BookingRoom&) const = default;
};

// What the reservation window holds when it saves.
struct BookingDraft {
    bool modify = false;
    QString bookingNo;    // Ydjl_PydBh; a new booking gets one when it is empty
    QString customerNo;   // cust_bh; empty when none is known yet
    QString phone;
    QString name;
    QString sex = QStringLiteral("男");
    QDate date;           // arrival date
    QString time;         // arrival time "hh:mm"
    QString hold;         // minutes; empty is 0
    QString days;         // planned days; empty is 1
    QString deposit;      // empty is 0
    QString salesStaff;
    QString remark;
    QList<BookingRoom> rooms;
};

// Where the window puts the focus after a refusal.
enum class DraftField { None, Name, Phone, Date, Time, Rooms, SalesStaff, Remark };

struct SaveOutcome {
    enum Result { Saved, Refused, Failed };
    Result result = Failed;
    QString message;          // shown to the user when not saved
    DraftField focus = DraftField::None;
    QString bookingNo;        // of the saved booking
    QString customerNo;       // of the saved booking's customer
    bool ok() const { return result == Saved; }
};

inline const QString kSaveFailed = QStringLiteral("保存预订信息失败！");
inline const QString kNotBookable = QStringLiteral("以下房间不能被预订，请选订其它房间:");

// The rooms of `rooms` already booked (state 1) in the slot by a booking other
// than `ownBooking`, in room order, each as "(room name)  ".
QString unavailableRoomsText(const QList<BookingRoom>& taken);
QList<BookingRoom> takenRooms(const RunValues& run, const QList<BookingRoom>& rooms, const QDate& slotDate,
                              const QString& slotCode, const QString& ownBooking);

// Checks the draft, then writes customer and rows in one transaction; shows
// nothing (the caller shows the outcome's message).
SaveOutcome saveBooking(const RunValues& run, const BookingDraft& draft, const BeforeCommit& beforeCommit = {});

// The customer with this phone, when exactly one has it.
struct CustomerMatch {
    QString number, name, sex;
};
std::optional<CustomerMatch> customerByPhone(const RunValues& run, const QString& phone);

// A booking as the window loads it to modify: the first row's fields and
// every room of the booking.
std::optional<BookingDraft> loadBooking(const RunValues& run, const QString& bookingNo);

} // namespace lume::reservations
