// The money of a cashier's shift.
#include "desk/cashdesk/shiftmoney.h"

#include <QSqlQuery>
#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::cashdesk {

// Works out which span of time an operator's shift covers and how much he holds in it per payment
// method. dutyPeriod comes first: its result carries both the start time that bounds payment lines
// and the handover key that bounds hand-ins and petty cash, and moneyInHand needs both. The
// remaining money helpers work on the list moneyInHand returns, without touching the database.
QString DutyPeriod::text() const { return dateTimeText(start) + QStringLiteral(" 至 ") + dateTimeText(end); }

DutyPeriod dutyPeriod(const QSqlDatabase& db, const QString& operatorCode, const QDateTime& end)
{
    // Matches handovers the operator gave (kcjb_yg1), not those he received: if he handed over
    // Monday 14:00 and took the desk again Tuesday 08:00, his period still starts Monday 14:00.
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select kcjb_date,kcjb_bh from kfjb where kcjb_yg1=:a1 and kcjb_lx=:a2 and kcjb_date is "
                            "not null order by kcjb_date desc,kcjb_bh desc limit 1"),
             {operatorCode, kHandoverKind});
    DutyPeriod p;
    p.start = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    if (q.next()) {
        p.start = q.value(0).toDateTime();
        p.handoverKey = q.value(1).toString();
    }
    p.end = end;
    return p;
}

QList<MethodMoney> moneyInHand(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period)
{
    // Payment lines in [start, end): one written in the second of a handover
    // belongs to the next shift only, never to both. Hand-ins and petty cash
    // count when recorded after the handover that began the shift: their keys
    // order records even within one second. Records with nothing moved (the
    // handover's own lines) add no method.
    QSqlQuery q = newQuery(db);
    // The union must be "union all": a plain union would merge two equal cash payments of 100 into
    // one. An empty :a6, meaning no handover yet, lets every hand-in and petty cash record
    // through.
    mustOpen(q,
             QStringLiteral(
                 "select m,sum(paid),sum(handed),sum(petty) from ("
                 "select zdfkmx_fkfs as m,coalesce(zdfkmx_fkje,0) as paid,0 as handed,0 as petty from zdfkmxkf "
                 "where zdfkmx_czy=:a1 and zdfkmx_fksj>=cast(:a2 as timestamp) and zdfkmx_fksj<cast(:a3 as timestamp) "
                 "union all select jbmx_fkfs,0,case when jbmx_lx=:a4 then jbmx_jkje else 0 end,"
                 "case when jbmx_lx=:a5 then jbmx_jkje else 0 end from jbmxkf where jbmx_czy=:a1 and "
                 "(jbmx_lx=:a4 or jbmx_lx=:a5) and jbmx_jkje<>0 and "
                 "(cast(:a6 as varchar)='' or jbmx_bh>cast(:a6 as varchar))"
                 ") t group by m order by m"),
             {operatorCode, dateTimeText(period.start), dateTimeText(period.end), kTakingsKind, kPettyCashKind,
              period.handoverKey});
    QList<MethodMoney> out;
    while (q.next()) {
        const Money paid = Money::fromVariant(q.value(1));
        const Money handed = Money::fromVariant(q.value(2));
        const Money petty = Money::fromVariant(q.value(3));
        // Payments 800, handed in 500, petty cash 200 give 500 in hand. moved stays zero here; the
        // takings request carries its own amounts in it.
        out << MethodMoney{q.value(0).toString(), paid - handed + petty, Money()};
    }
    return out;
}

Money totalInHand(const QList<MethodMoney>& lines)
{
    Money sum;
    for (const MethodMoney& l : lines) sum += l.inHand;
    return sum;
}

Money totalMoved(const QList<MethodMoney>& lines)
{
    Money sum;
    for (const MethodMoney& l : lines) sum += l.moved;
    return sum;
}

bool sameInHand(const QList<MethodMoney>& a, const QList<MethodMoney>& b)
{
    // Compares by position, which works because moneyInHand sorts by method. moved is ignored,
    // since the window's list may already hold amounts to hand in.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].method != b[i].method || a[i].inHand != b[i].inHand) return false;
    return true;
}

QList<OperatorName> otherOperators(const QSqlDatabase& db, const QString& operatorCode)
{
    QSqlQuery q = newQuery(db);
    // Filters on the code alone, so a disabled operator may be listed; confirmOperator refuses him
    // when a record is written.
    mustOpen(q, QStringLiteral("select czy_bh,coalesce(czy_mc,'') from czy where czy_bh<>:a1 order by czy_bh"),
             {operatorCode});
    QList<OperatorName> out;
    while (q.next()) out << OperatorName{q.value(0).toString(), q.value(1).toString().trimmed()};
    return out;
}

} // namespace lume::desk::cashdesk
