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

// One row of a booking as the window loaded it to modify: what a save
// compares under the locks (the desk's check-in sets the state, every save
// the time of the last change).
struct LoadedBookingRow {
    QString key;       // Ydjl_Bh
    QString room;      // Ydjl_ctid
    QString state;     // Ydjl_ctzt
    QString changed;   // Ydjl_updrq
    bool operator==(const LoadedBookingRow&) const = default;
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
    QList<LoadedBookingRow> loaded;   // modify: the booking's rows when it was loaded
};

// Where the window puts the focus after a refusal.
enum class DraftField { None, Name, Phone, Date, Time, Rooms, Hold, Days, SalesStaff, Deposit, Remark };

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
inline const QString kBookingChanged = QStringLiteral("此预订已被其他站点修改或已到店，请刷新后重新操作");
// The booking's slot deleted in the settings program meanwhile.
inline const QString kSlotGone = QStringLiteral("预订时段已被删除，请重新选择");
inline const QString kBadHold = QStringLiteral("保留时长不能为负数");
inline const QString kBadDays = QStringLiteral("预住天数不能为负数");

// The rooms of `rooms` already booked (state 1) in the slot by a booking other
// than `ownBooking`, in room order, each as "(room name)  ".
QString unavailableRoomsText(const QList<BookingRoom>& taken);
QList<BookingRoom> takenRooms(const RunValues& run, const QList<BookingRoom>& rooms, const QDate& slotDate,
                              const QString& slotCode, const QString& ownBooking);

// Checks the draft, then writes customer and rows in one transaction; shows
// nothing (the caller shows the outcome's message). A modified booking's rows
// must still be as `draft.loaded` holds them. The customer is the one whose
// phone the draft holds: the draft's customer while the phone is still his,
// else the customer with that phone, else (a new booking) a new customer.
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
