// The stored value's guarded debit and its credit back.
#include "hotel/members/storedvalue.h"

#include <QMap>
#include <QVariant>

#include "foundation/db/datacontrol.h"

namespace lume::hotel::members {

namespace {

// The amounts added up per member (trimmed), in member order.
QMap<QString, Money> perMember(const QList<MemberAmount>& amounts)
{
    QMap<QString, Money> out;
    for (const MemberAmount& a : amounts) out[a.member.trimmed()] += a.amount;
    return out;
}

// "(values (:a1,:a2),…) c(card,paid)" with the members and amounts bound.
QString amountsTable(const QMap<QString, Money>& sums, QStringList* params)
{
    QStringList rows;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const int n = params->size();
        rows << QStringLiteral("(cast(:a%1 as varchar),cast(:a%2 as numeric))").arg(n + 1).arg(n + 2);
        *params << it.key() << it.value().toString();
    }
    return QStringLiteral("(values ") + rows.join(u',') + QStringLiteral(") c(card,paid)");
}

} // namespace

bool debitStoredValue(QSqlQuery& q, const QList<MemberAmount>& amounts, int* statements)
{
    const QMap<QString, Money> sums = perMember(amounts);
    if (sums.isEmpty()) return true;
    // A balance falls only while it covers the payment: a station that
    // commits first leaves the other's update matching no row, never a
    // negative balance.
    QStringList params;
    const QString paid = amountsTable(sums, &params);
    mustExec(q, QStringLiteral("update hy set hy_kye=hy_kye-c.paid from ") + paid
                    + QStringLiteral(" where hy.Hy_Bh=c.card and hy.hy_kye>=c.paid"),
             params);
    if (statements) ++*statements;
    return q.numRowsAffected() == sums.size();
}

bool creditStoredValue(QSqlQuery& q, const QList<MemberAmount>& amounts, int* statements)
{
    const QMap<QString, Money> sums = perMember(amounts);
    if (sums.isEmpty()) return true;
    QStringList params;
    const QString paid = amountsTable(sums, &params);
    mustExec(q, QStringLiteral("update hy set hy_kye=coalesce(hy_kye,0)+c.paid from ") + paid
                    + QStringLiteral(" where hy.Hy_Bh=c.card"),
             params);
    if (statements) ++*statements;
    return q.numRowsAffected() == sums.size();
}

QList<MemberAmount> memberAmounts(QSqlQuery& q, const QString& select, const QStringList& params, int* statements)
{
    mustOpen(q, select, params);
    if (statements) ++*statements;
    QList<MemberAmount> out;
    while (q.next()) out << MemberAmount{q.value(0).toString().trimmed(), Money::fromVariant(q.value(1))};
    return out;
}

} // namespace lume::hotel::members
