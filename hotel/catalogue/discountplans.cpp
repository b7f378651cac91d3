// Discount plans and their rules.
#include "hotel/catalogue/discountplans.h"

#include <QSqlQuery>
#include <QVariant>

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"

namespace lume::hotel::catalogue {

// Reads the active discount plans and the rules of one plan into plain string records. Both
// readers run one query with bound values, return an empty list when nothing matches, and pass
// ratios through generalNumber, so padding zeros do not reach the caller.
QString generalNumber(const QString& text)
{
    QString t = text.trimmed();
    // Only a text with a point is stripped, so 100 stays 100, while 1.0000 loses its zeros and
    // then the point.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QList<DiscountPlan> activePlans(const QSqlDatabase& db)
{
    QList<DiscountPlan> out;
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select Dzfa_bh,Dzfa_mc,coalesce(Dzfa_dzbl,1) from dzfa where Dzfa_zt=:a1 order by Dzfa_bh"),
             {QStringLiteral("Y")});
    while (q.next())
        out << DiscountPlan{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                            generalNumber(q.value(2).toString())};
    return out;
}

QList<PlanRule> planRules(const QSqlDatabase& db, const QString& plan, const QString& kind)
{
    QList<PlanRule> out;
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select Dzfamx_dzxmmc,Dzfamx_dzbl,Dzfamx_xfje,cpzl_mc from Dzfamx left join cpzl on "
                            "Dzfamx_xfxm=cpzl_bm where Dzfamx_dzfa=:a1 and Dzfamx_dzlxbh=:a2 order by Dzfamx_bh"),
             {plan, kind});
    // The left join keeps rules without a matching item, and a null minimum spend stays an empty
    // text, distinct from 0.
    while (q.next())
        out << PlanRule{q.value(0).toString(), generalNumber(q.value(1).toString()),
                        q.value(2).isNull() ? QString() : Money::fromVariant(q.value(2)).toString(),
                        q.value(3).toString()};
    return out;
}

} // namespace lume::hotel::catalogue
