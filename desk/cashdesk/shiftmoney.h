// The money of a cashier's shift: the duty period since his last handover and
// what he holds per payment method (payment lines less takings handed to
// finance plus petty cash received), read the same way by the handover, the
// takings hand-in and their re-checks at commit.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/base/money.h"
#include "hotel/numbering/paymentmoment.h"

namespace lume::desk::cashdesk {

// The kinds of shift record (kcjb_lx, jbmx_lx).
inline const QString kHandoverKind = hotel::kShiftHandoverKind;
inline const QString kTakingsKind = QStringLiteral("上交营业款");
inline const QString kPettyCashKind = QStringLiteral("下放备用金");
// The method petty cash is issued in.
inline const QString kPettyCashMethod = QStringLiteral("现金");

// From the operator's latest handover (or 2000-01-01) up to, not including, `end`.
struct DutyPeriod {
    QDateTime start;
    QDateTime end;
    // kcjb_bh of that handover (empty before the first): the records after
    // it, by their time-and-sequence keys, are this shift's.
    QString handoverKey;
    // "start 至 end" as the windows and slips show it.
    QString text() const;
};

// The period of `operatorCode` ending at `end`. Throws DbError.
DutyPeriod dutyPeriod(const QSqlDatabase& db, const QString& operatorCode, const QDateTime& end);

// One payment method of a shift.
struct MethodMoney {
    QString method;     // jbmx_fkfs
    Money inHand;       // jbmx_fkje
    Money moved;        // jbmx_jkje: handed in (takings) or issued (petty cash)
    bool operator==(const MethodMoney&) const = default;
};

// What the operator holds per method in the period, by method name: every
// method with a payment line in the period, or a hand-in or petty cash
// recorded since the handover that began it. Throws DbError.
QList<MethodMoney> moneyInHand(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period);

// The sum of the amounts in hand.
Money totalInHand(const QList<MethodMoney>& lines);
Money totalMoved(const QList<MethodMoney>& lines);

// Whether two readings hold the same methods and amounts in hand.
bool sameInHand(const QList<MethodMoney>& a, const QList<MethodMoney>& b);

// An operator as a colleague box lists him.
struct OperatorName {
    QString code;   // czy_bh
    QString name;   // czy_mc
};
// Every operator but `operatorCode`, in code order. Throws DbError.
QList<OperatorName> otherOperators(const QSqlDatabase& db, const QString& operatorCode);

} // namespace lume::desk::cashdesk
