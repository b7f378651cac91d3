// The stored value's guarded debit and its credit back.
#include "hotel/members/storedvalue.h"

#include <QMap>
#include <algorithm>
#include <QVariant>

#include "foundation/db/datacontrol.h"
#include "hotel/members/memberlookup.h"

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

QString lockUsableCards(QSqlQuery& q, QStringList members, int* statements)
{
    return lockUsableCards(q, members, {}, statements);
}

QString lockUsableCards(QSqlQuery& q, QStringList members, const QStringList& alsoLocked, int* statements)
{
    const auto tidy = [](QStringList& l) {
        for (QString& m : l) m = m.trimmed();
        l.removeAll(QString());
        l.removeDuplicates();
        std::sort(l.begin(), l.end());
    };
    tidy(members);
    QStringList locked = members + alsoLocked;
    tidy(locked);
    if (locked.isEmpty()) return QString();
    QStringList marks;
    for (int i = 0; i < locked.size(); ++i) marks << QStringLiteral("(cast(:a%1 as varchar))").arg(i + 1);
    // kept: a settlement or a top-up locks one card or a few, each time
    mustOpenKept(q,
             QStringLiteral("select Hy_Bh,coalesce(hy_zt,'') from hy where Hy_Bh in (values ") + marks.join(u',')
                 + QStringLiteral(") order by Hy_Bh for update"),
             locked);
    if (statements) ++*statements;
    QMap<QString, QString> states;
    while (q.next()) states.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    for (const QString& m : members) {
        if (!states.contains(m)) return missingCardMessage(m);
        if (states.value(m) != kUsableState) return unusableCardMessage(m, states.value(m));
    }
    return QString();
}

void lockCardNumbers(QSqlQuery& q, QStringList cards, int* statements)
{
    for (QString& c : cards) c = c.trimmed();
    cards.removeAll(QString());
    cards.removeDuplicates();
    std::sort(cards.begin(), cards.end());
    for (const QString& card : cards) {
        mustOpenKept(q, QStringLiteral("select pg_advisory_xact_lock(hashtext('card:'||:a1))"), {card});
        if (statements) ++*statements;
    }
}

bool debitStoredValue(QSqlQuery& q, const QList<MemberAmount>& amounts, int* statements, QString* refusal,
                      const QStringList& alsoLocked)
{
    const QMap<QString, Money> sums = perMember(amounts);
    // under the member's lock: a loss reported meanwhile waits for the debit or is seen by it
    const QString unusable = lockUsableCards(q, sums.keys(), alsoLocked, statements);
    if (refusal) *refusal = unusable;
    if (!unusable.isEmpty()) return false;
    if (sums.isEmpty()) return true;
    // A balance falls only while it covers the payment: a station that
    // commits first leaves the other's update matching no row, never a
    // negative balance.
    QStringList params;
    const QString paid = amountsTable(sums, &params);
    mustOpenKept(q, QStringLiteral("update hy set hy_kye=hy_kye-c.paid from ") + paid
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
    mustOpenKept(q, select, params);
    if (statements) ++*statements;
    QList<MemberAmount> out;
    while (q.next()) out << MemberAmount{q.value(0).toString().trimmed(), Money::fromVariant(q.value(1))};
    return out;
}

} // namespace lume::hotel::members
