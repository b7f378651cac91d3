// The repayment's arithmetic, in exact fen.
#include "desk/accounts/repaymentwalk.h"

#include <algorithm>

namespace lume::desk::accounts {

// Computes a repayment's totals, then splits the amounts over the bills in one pass. Both
// functions work on copies and keep no state, so the caller's amounts stay as they were.
RepaymentTotals repaymentTotals(Money owed, Money waived, Money otherPayments, Money cash)
{
    RepaymentTotals t;
    t.owed = owed;
    t.waived = waived;
    t.otherPayments = otherPayments;
    t.cash = cash;
    t.paid = otherPayments + cash;
    t.stillDue = std::max(Money(), owed - waived - t.paid);
    t.change = std::max(Money(), t.paid + waived - owed);
    return t;
}

QList<DebtShare> spreadRepayment(const QList<DebtBill>& bills, Money received, Money waived)
{
    QList<DebtShare> shares;
    for (const DebtBill& b : bills) {
        if (waived <= Money() && received <= Money()) break;
        DebtShare s{b.number, b.owed, Money(), Money()};
        if (waived >= b.owed) {
            s.waived = b.owed;
            waived -= b.owed;
        } else {
            // The waiver ends in this bill and the payment takes the rest: 140 received and 10
            // waived over 100 and 50 give 90+10, then 50+0.
            s.waived = std::max(Money(), waived);
            waived = Money();
            const Money rest = b.owed - s.waived;
            s.paid = std::max(Money(), std::min(rest, received));
            received -= s.paid;
        }
        shares << s;
    }
    return shares;
}

} // namespace lume::desk::accounts
