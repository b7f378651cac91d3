// The desk's lists of stays and guests: stays due to leave or overdue, with
// breakfast, deposit balances of the guests in the house, check-in records
// with a registration's rooms and companions, the room-state summary, the
// night-audit report, and the door-card and phone-call logs.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/base/dateperiods.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

// The balance filter of the lists of guests due to leave or overdue.
enum class BalanceFilter { All, Negative, NotNegative };

struct DepartureFilter {
    DayRange range;
    BalanceFilter balance = BalanceFilter::All;
    QString salesManager;   // anywhere in Ktdjxx_xsyg; empty: any
    QString room;           // anywhere in the room number; empty: any
};

// Open stays whose planned departure lies in the range, earliest first.
ResultRows expectedDepartures(const QSqlDatabase& db, const DepartureFilter& filter);
// Open stays that arrived in the range and whose planned departure lies
// before `now`, earliest departure first.
ResultRows overdueStays(const QSqlDatabase& db, const DepartureFilter& filter, const QDateTime& now);

// The stay-state filter of the breakfast list and the check-in records:
// 0 all, 1 in the house, 2 and later departed.
struct RegistrationFilter {
    DayRange range;
    int stateItem = 0;
    QString salesManager;   // check-in records only
    QString text;           // guest name or room (breakfast); name, phone, ID or company (records)
};
// Stays with breakfast that arrived in the range, newest first.
ResultRows breakfastStays(const QSqlDatabase& db, const RegistrationFilter& filter);
// Stays that arrived in the range, newest first.
ResultRows checkInRecords(const QSqlDatabase& db, const RegistrationFilter& filter);

enum class BalanceCompare { Any, Above, Below };

struct InHouseFilter {
    DayRange range;
    QString roomOrArea;       // exact room; for the accounts also an area's name
    bool areas = false;       // the accounts list: the text may name an area
    BalanceCompare compare = BalanceCompare::Any;
    QString amount;           // digits, compared with ye
};
// Open stays that arrived in the range with their room's running amount
// Ctxx_xfje and the balance ye (deposit less that amount).
ResultRows inHouseBalances(const QSqlDatabase& db, const InHouseFilter& filter);

// The rooms of a registration as its stays stand now, in the columns of a
// room list (kfzl): built in memory, nothing written.
ResultRows registrationRooms(const QSqlDatabase& db, const QString& registration);
// The companions (cust rows) of a registration.
ResultRows registrationGuests(const QSqlDatabase& db, const QString& registration);

// Per room state and room type: the count sl and the room numbers value.
ResultRows roomStateSummary(const QSqlDatabase& db);
// The text of a room state ("0" 占用 … "6" 自用; another code as it is).
QString roomStateText(const QString& code);

// Per stay with audit records of `day`: its spend once (xftotal), the day's
// room charge fj, other consumption sp, telephone tel and their sum xfje.
ResultRows nightAuditReport(const QSqlDatabase& db, const QDate& day);

struct DoorCardFilter {
    DayRange range;
    QString kind;             // exact; empty: every kind
    QString issuer;           // exact operator; empty: any
    QString roomOrIssuer;     // anywhere in the room or the operator
};
ResultRows doorCards(const QSqlDatabase& db, const DoorCardFilter& filter);

struct PhoneCallFilter {
    DayRange range;
    QString kind;             // exact; empty: every kind
    QString phoneOrRoom;      // anywhere in the room's telephone or the room
};
ResultRows phoneCalls(const QSqlDatabase& db, const PhoneCallFilter& filter);

} // namespace lume::desk::queries
