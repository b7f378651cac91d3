// A registration being edited: its rooms and guests as plain values, and the
// per-operator work rows (kfzl_temp, cust_temp) that hold them until commit.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

#include "desk/checkin/checkincontext.h"
#include "desk/domain/rightstable.h"
#include "foundation/base/clock.h"
#include "foundation/base/money.h"
#include "foundation/base/typedtext.h"

namespace lume::desk::checkin {

// ChargeMode of a room row.
inline const QString kHourly = QStringLiteral("1");
inline const QString kWholeDay = QStringLiteral("2");

// One room of a registration (a kfzl / kfzl_temp row).
struct RoomRow {
    QString key;             // kfzl_bh
    QString registrationNo;  // kfzl_khbh
    QString room;            // kfzl_fjh
    QString roomName;        // kfzl_fjmc
    QString type;            // kfzl_fjlx
    QString typeName;        // kfzl_fjlxmc
    QString chargeMode = kWholeDay;              // kfzl_kffs
    QString chargeModeName = QStringLiteral("全天房");
    Money listPrice;         // kfzl_ysfj
    QString rateName = QStringLiteral("系统折扣");  // kfzl_dzblmc
    QString rate = QStringLiteral("1");           // kfzl_dzbl, exact decimal text
    Money price;             // kfzl_zkfj, charged per day
    QString planName;        // kfzl_jffs
    QString planCode;        // kfzl_jffsbh
    int days = 1;            // kfzl_ts
    Money deposit;           // kfzl_ygyj
    QDateTime departure;     // kfzl_ylsj
    bool extraBed = false;   // kfzl_mrf
    bool confidential = false;  // kfzl_bmf
    bool sharing = false;    // kfzl_pf
    bool breakfast = false;  // kfzl_hzc
    QString owner;           // kfzl_user
    QDateTime made;          // kfzl_now
    Money extraBedCharge;    // kfzl_jcf
};

// The identity of a guest as the entry fields hold it.
struct GuestEntry {
    QString name;
    QString sex = QStringLiteral("男");
    QString idType = QStringLiteral("身份证");
    QString idNumber;
    QString phone;
    QString company;
    QString address;
};

// One guest of a registration (a cust / cust_temp row).
struct GuestRow {
    QString registrationNo;  // cust_khbh
    QString key;             // cust_bh
    GuestEntry entry;
    QByteArray photo;        // cust_zp, empty = NULL
    QString owner;           // cust_user
    QDateTime registered;    // cust_djnow
    bool blacklisted = false;   // cust_hmd
    bool main = false;       // cust_main
    QString remark;          // cust_bz
};

// A room the reserved-guest arrival handed over, in reservation order.
struct ArrivalRoom {
    QString room;            // Ydjl_ctid
    QString roomName;        // Ydjl_ctmc
    QString type;            // Ydjl_ctlxid
    QString reservation;     // Ydjl_Bh
};

// The registration fields of the check-in window, as typed.
struct RegistrationFields {
    QString registrationNo;     // khxh
    QString billNumber;         // ebh: kept by a modify; a new check-in draws it at commit
    QString guestType = QStringLiteral("普通散客");   // elx
    QString payerCode = QStringLiteral("*");        // hybh: member or unit
    QString payerName = QStringLiteral("*");        // hyxm
    QString source;             // ely
    QString deposit;            // eyj, digits as typed
    QString paymentMethod;      // efkfs
    QString voucherNo;          // efkdh
    QString reservationNo;      // eydbh
    QString guestCount;         // ers
    QString staffCode;          // code behind exsyg, empty when none chosen
    QString staffName;          // exsyg text
    QString reminderText;       // etx
    QDate reminderDate;         // date1
    QTime reminderTime;         // time1
    QString remark;             // ebz
    bool agentBooked = false;   // check_ddf
    QString agentName;          // eddr
    QString agentPhone;         // eddrdh
    GuestEntry mainGuest;       // exm, exb, ezj, ezjbh, edh, edwmc, edz
    QList<ArrivalRoom> arrival; // rooms taken over from a reservation
};

// What the window is told after an action: ok, or the message to show
// (kind as ShowMessageKind takes it) and the control to focus.
struct Outcome {
    bool ok = true;
    QString kind;      // "err", "B" (information), "info"
    QString caption;   // empty: the message service's default
    QString message;
    QString focus;     // objectName of the control to focus, when any
    static Outcome refuse(const QString& kind, const QString& message, const QString& focus = QString(),
                          const QString& caption = QString())
    {
        return Outcome{false, kind, caption, message, focus};
    }
};

// Ok when the context's operator holds `action`, else its refusal
// ("操作权限受限！"): each change asks it before it writes anything.
Outcome rightOutcome(const CheckInContext& ctx, GuardedAction action);

// The deposit typed for a stay's rooms (control "eyj"), by the one amount
// parser: a plain amount of nothing or more, a blank being nothing; else
// nothing, and `refusal` says "请输入正确的预收押金！". Check-in and the
// add-rooms dialog read it alike.
std::optional<Money> typedDeposit(const QString& text, Outcome* refusal);

// "BJ" + operator code + NewId.
QString newRegistrationNumber(const CheckInContext& ctx);

// Empties the operator's work rows (shown and closed windows).
void clearWorkRows(const CheckInContext& ctx);

// The room selected on the board, as the opener hands it over.
struct BoardRoom {
    QString room;
    QString roomName;
    QString type;
};

// What a new registration starts with.
struct StartedRegistration {
    QString typeName;    // LblCtlxmc of the board room's type; empty when unknown
    Money deposit;       // eyj: the deposit of the (last) room's type
    QList<RoomRow> rooms;
};

// A new check-in: one work row for the board room, or one per arrival room,
// priced from its room type (ctlxkf with its plan). Unknown types write no row.
StartedRegistration startNewRegistration(const CheckInContext& ctx, const QString& registrationNo,
                                         const BoardRoom& board, const QList<ArrivalRoom>& arrival);

// The registration's rows in the order the window shows and the commit writes.
QList<RoomRow> loadRooms(const QSqlDatabase& db, const QString& registrationNo);
QList<GuestRow> loadGuests(const QSqlDatabase& db, const QString& registrationNo);
int guestCountOf(const QSqlDatabase& db, const QString& registrationNo);

// Sum of the rooms' expected deposits (the deposit field after a room edit).
Money depositTotal(const QSqlDatabase& db, const QString& registrationNo);

void deleteRoom(const QSqlDatabase& db, const QString& roomKey);

// Checks the three required fields in the window's order.
Outcome checkGuestEntry(const GuestEntry& entry);
// A guest's typed texts with the columns they are written to.
QList<TypedText> guestTexts(const GuestEntry& entry);

struct GuestAdded {
    Outcome outcome;
    QString key;
    bool becameMain = false;     // the first guest of the registration
    QStringList blacklistedAs;   // names of blacklisted guests with this ID number
};
GuestAdded addGuest(const CheckInContext& ctx, const QString& registrationNo, const GuestEntry& entry,
                    const QByteArray& photo = QByteArray());
// Changes a guest; the photo only when `photo` is not null.
Outcome updateGuest(const QSqlDatabase& db, const QString& guestKey, const GuestEntry& entry,
                    const QByteArray& photo = QByteArray());
void deleteGuest(const QSqlDatabase& db, const QString& guestKey);
// Makes one guest the registration's main guest and no other.
void setMainGuest(const QSqlDatabase& db, const QString& registrationNo, const QString& guestKey);

// The choices of the registration fields: guest sources and ID document
// types as the settings program lists them (default first), payment methods
// in their order, and the guest-room staff with their codes.
struct StaffMember {
    QString code, name;
};
struct RegistrationChoices {
    QStringList sources;
    QStringList idTypes;
    QStringList paymentMethods;
    QList<StaffMember> staff;
};
RegistrationChoices registrationChoices(const QSqlDatabase& db);

// Text helper shared by the readers and writers (date-times: dateTimeText of the clock).
QString flag(bool yes);

} // namespace lume::desk::checkin
