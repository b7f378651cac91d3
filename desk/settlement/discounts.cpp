// Plan and free discounts of a settlement's work table.
#include "desk/settlement/discounts.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include "desk/domain/rightstable.h"
#include "desk/settlement/payments.h"
#include "foundation/db/datacontrol.h"
#include "hotel/catalogue/memberprices.h"

namespace lume::desk::settlement {

QList<DiscountableLine> discountableLines(const QSqlDatabase& db)
{
    QList<DiscountableLine> out;
    QSqlQuery q = newQuery(db);
    // The column order matters twice: value(0) to value(9) follow it, and so do the fields of
    // DiscountableLine. Xfxx_xh breaks ties between lines of the same time, and the coalesce makes
    // a null mark read as not a gift.
    mustOpen(q, QStringLiteral("select Xfxx_xh,Xfxx_xmmc,Xfxx_xfsl,Xfxx_dw,Xfxx_xmdj,Xfxx_dzbl,Xfxx_xfje,Xfxx_xmlxmc,"
                               "Xfxx_xmzt,coalesce(Xfxx_zcbs,'')='Y' from ")
                    + kWorkTable + QStringLiteral(" order by Xfxx_dctime,Xfxx_xh"));
    while (q.next())
        out << DiscountableLine{q.value(0).toString(),
                                q.value(1).toString(),
                                generalNumber(q.value(2).toString()),
                                q.value(3).toString(),
                                Money::fromVariant(q.value(4)).toString(),
                                generalNumber(q.value(5).toString()),
                                Money::fromVariant(q.value(6)).toString(),
                                q.value(7).toString(),
                                q.value(8).toString(),
                                q.value(9).toBool()};
    return out;
}

void applyMemberPrices(Session& session, SettlementDraft& d)
{
    QSqlQuery q = newQuery(session.db);
    // The sums are recomputed only when the price step answers true; otherwise the draft stays as
    // it was.
    if (!hotel::catalogue::applyMemberPrices(q, kWorkTable, d.room)) return;
    refreshSums(session.db, d);
}

QString freeDiscountMessage(FreeDiscountOutcome outcome)
{
    switch (outcome) {
    case FreeDiscountOutcome::Done: return discountMsg::Done;
    case FreeDiscountOutcome::EmptyRatio: return discountMsg::EmptyRatio;
    case FreeDiscountOutcome::BadRatio: return discountMsg::BadRatio;
    case FreeDiscountOutcome::OutOfRange: return discountMsg::RatioRange;
    case FreeDiscountOutcome::BelowOperatorRatio: return paymentMsg::RatioOverLimit;
    case FreeDiscountOutcome::OverLimit: return paymentMsg::OverLimit;
    case FreeDiscountOutcome::NothingChosen: return discountMsg::ChooseLines;
    case FreeDiscountOutcome::Failed: return discountMsg::Failed;
    case FreeDiscountOutcome::WithoutRight: return kRightRefused;
    }
    return QString();
}

QString applyChosenPlan(Session& session, SettlementDraft& d, const QString& plan, const QString& ratio)
{
    // The right is tested before the loop, so a refusal comes before the plan touches any stay.
    if (QString right = rightRefusal(session.account, GuardedAction::PlanDiscount); !right.isEmpty()) return right;
    for (const QString& stay : d.stays) applyPlan(session, d, plan, ratio, stay);
    return QString();
}

FreeDiscountOutcome applyFreeDiscount(Session& session, SettlementDraft& d, const QStringList& lineKeys,
                                      const QString& ratioText, Money waived)
{
    using O = FreeDiscountOutcome;
    if (!holdsRight(session.account, GuardedAction::FreeDiscount)) return O::WithoutRight;
    const QString text = ratioText.trimmed();
    if (text.isEmpty()) return O::EmptyRatio;
    // Digits with at most one point pass, such as "0.85", "1." or ".5"; a sign, an exponent or a
    // comma does not.
    static const QRegularExpression plain(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    // the ratio in ten-thousandths, exact
    int64_t ratio = 0;
    if (!plain.match(text).hasMatch() || !parseScaledDecimal(text, 4, &ratio)) return O::BadRatio;
    // 10000 stands for 1, the full price. The operator's limit is brought to the same scale: 0.80
    // is 80 fen, times 100 is 8000, so 0.75 (7500) is refused and 0.8 itself passes.
    if (ratio > 10000) return O::OutOfRange;
    // czy_dz is held in fen, two decimals of the ratio
    if (ratio < session.account.maxDiscount.fen() * 100) return O::BelowOperatorRatio;
    if (lineKeys.isEmpty()) return O::NothingChosen;
    // Both statements below get this one text, so the amounts checked and the prices written rest
    // on the same ratio.
    const QString r = formatScaledDecimal(ratio, 4);
    // The select and the update share this condition and so pick lines by the same rule. It binds
    // the keys as :a2 because :a1 is the ratio in both.
    const QString chosen = QStringLiteral(" where coalesce(Xfxx_zcbs,'')<>'Y' and Xfxx_xh") + anyOfKeys(QStringLiteral(":a2"));
    try {
        QSqlQuery q = newQuery(session.db);
        // Each product is rounded to the fen before subtracting. For 3 at 33.33 and ratio 0.85
        // that is 99.99 - 84.99 = 15.00. The base is Xfxx_xmdj, so discounting a line again
        // measures the whole reduction, not a further step.
        mustOpen(q,
                 QStringLiteral("select Xfxx_xh,round(Xfxx_xmdj*Xfxx_xfsl,2)-round(Xfxx_xmdj*Xfxx_xfsl*cast(:a1 as numeric),2) "
                                "from ")
                     + kWorkTable + chosen,
                 {r, lineKeys.join(u',')});
        QMap<QString, Money> given;
        while (q.next()) given.insert(q.value(0).toString(), Money::fromVariant(q.value(1)));
        if (given.isEmpty()) return O::NothingChosen;   // only gift lines were chosen
        Money total = waived;
        // A line chosen again counts with its new value only. If A gave 10 and B gave 5 earlier,
        // and A now gives 12 with 3 waived, the total is 3 + 5 + 12 = 20; a limit of exactly 20
        // still passes.
        for (auto it = d.freeDiscountGiven.cbegin(); it != d.freeDiscountGiven.cend(); ++it)
            if (!given.contains(it.key())) total += it.value();
        for (Money m : given) total += m;
        if (total > session.account.creditLimit) return O::OverLimit;
        // one statement: all chosen lines or none
        mustExec(q,
                 QStringLiteral("update ") + kWorkTable + QStringLiteral(" set ")
                     + pricedAt(QStringLiteral("cast(:a1 as numeric)")) + chosen,
                 {r, lineKeys.join(u',')});
        // The draft remembers these values only once the update has gone through, and insert
        // replaces a line's earlier value, which keeps the next limit check from counting it
        // twice.
        for (auto it = given.cbegin(); it != given.cend(); ++it) d.freeDiscountGiven.insert(it.key(), it.value());
        d.freeDiscountText = discountMsg::FreeDiscountMarker;
        refreshSums(session.db, d);
    } catch (const DbError&) {
        return O::Failed;
    }
    return O::Done;
}

} // namespace lume::desk::settlement
