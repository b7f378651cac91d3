// Payments and members of a settled bill, for its print.
#include "desk/printing/billfacts.h"

#include <QSqlQuery>

#include "foundation/db/datacontrol.h"

namespace lume::desk::printing {

// Totals the bill's payment lines by method, copies the sums of three methods into the bill, then
// gathers card numbers and looks each one up. A method without payments leaves its field as the
// caller set it. The first query is reused for both payment reads, while the second may run on
// another database, so the two cannot be merged into a join.
void addSettledFacts(const QSqlDatabase& db, BillToPrint& bill, const QString& chosenCard,
                     const std::optional<QSqlDatabase>& members)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select zdfkmx_fkfs, coalesce(sum(zdfkmx_fkje),0) from zdfkmxkf where zdfkmx_zdh=:a1 "
                            "group by zdfkmx_fkfs"),
             {bill.billNumber});
    while (q.next()) {
        const QString method = q.value(0).toString().trimmed();
        const Money sum = Money::fromVariant(q.value(1));
        if (method == u"储值卡") bill.storedValue = sum;
        else if (method == u"代金券") bill.voucher = sum;
        else if (method == u"银行卡") bill.bankCard = sum;
    }

    QStringList cards;
    // Blank and "*" both mean no card. Going in first keeps this card at the top, and the contains
    // check below prevents a repeat: chosen B with lines A and B gives B, A.
    if (!chosenCard.trimmed().isEmpty() && chosenCard.trimmed() != u"*") cards << chosenCard.trimmed();
    mustOpen(q,
             QStringLiteral("select distinct trim(zdfkmx_hybh) from zdfkmxkf where zdfkmx_zdh=:a1 "
                            "and trim(coalesce(zdfkmx_hybh,'')) not in ('','*') order by 1"),
             {bill.billNumber});
    while (q.next())
        if (!cards.contains(q.value(0).toString())) cards << q.value(0).toString();
    QSqlQuery m = newQuery(members.value_or(db));
    for (const QString& card : cards) {
        mustOpen(m, QStringLiteral("select hy_bh, hy_mc, hy_lxbh, hy_kye, hy_jf from hy where Hy_Bh=:a1"), {card});
        if (m.next())
            bill.members << BillMember{m.value(0).toString(), m.value(1).toString(), m.value(2).toString(),
                                       m.value(3).toString(), m.value(4).toString()};
    }
}

} // namespace lume::desk::printing
