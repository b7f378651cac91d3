// The check-in's pickers and the reserved-guest arrival: the guest history,
// the member and agreement-unit searches, and the rooms a booking hands over.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "desk/checkin/registration.h"
#include "foundation/base/money.h"

namespace lume::desk::checkin {

// Guests registered before, newest first. The period runs from `from`
// 00:00:00 to `to` 23:59:59; `sex` empty or "所有宾客" means both; the keyword
// (trimmed) matches name, ID number, company, phone or address.
QList<GuestRow> searchGuestHistory(const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& sex,
                                   const QString& keyword);

struct MemberListRow {
    QString code, name, sex, type, level, state, idType, idNumber, mobile, address;
    int visits = 0;
    QString adviser;   // hy_gw
};
// Members with their level; an exact card number when not blank.
QList<MemberListRow> searchMembers(const QSqlDatabase& db, const QString& number);

struct UnitListRow {
    QString code, typeName, name, state, contact, phone;
    QDate begin, end;
};
// Agreement units whose code, name, contact, phone or mobile contains the
// text as it now stands (the window calls it after each change of the text).
QList<UnitListRow> searchUnits(const QSqlDatabase& db, const QString& text);

// The stays a member or unit paid for (the pick dialog's lower grid), newest first.
struct PayerStay {
    QDateTime checkedIn;
    QString room;
    Money price;
    QString rate;
    QDateTime departed;
    QString noDisturb;      // Ktdjxx_mrf
    QString confidential;   // Ktdjxx_bmf
};
QList<PayerStay> staysOfPayer(const QSqlDatabase& db, const QString& payerCode);

// One reservation row of a booking.
struct BookingRow {
    QString reservation;   // Ydjl_Bh
    QString room, roomName, type, typeName;
    QString customer, phone, sex, staff, remark;
    Money deposit;
};

// The rooms of booking `bookingNo` booked for the slot (`slotDate`, `slot`)
// and still booked, each room once, in room order.
QList<BookingRow> bookingOfSlot(const QSqlDatabase& db, const QString& bookingNo, const QString& slotDate,
                                const QString& slot);

// The arrival dialog's "继续": with `notBookingGuest` the check-in goes on with
// what `previous` holds; otherwise every booked room must still read reserved,
// the first that does not stops with "【room】非预订状态" and keeps `previous`.
struct ArrivalDecision {
    bool proceed = false;
    QList<ArrivalRoom> rooms;
    Outcome outcome;
};
ArrivalDecision decideArrival(const QSqlDatabase& db, const QList<BookingRow>& booking, bool notBookingGuest,
                              const QList<ArrivalRoom>& previous);

// The registration a booked guest's arrival starts from: the booking's guest
// as main guest, its number as the reservation number and its rooms.
RegistrationFields fieldsFromBooking(const QList<BookingRow>& booking, const QList<ArrivalRoom>& rooms);

} // namespace lume::desk::checkin
