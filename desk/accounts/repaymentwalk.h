// The arithmetic of a debt repayment: what is still owed, the change, and how
// the amount received and the amount waived are spread over the debt bills.
#pragma once

#include <QList>
#include <QString>

#include "foundation/base/money.h"

namespace lume::desk::accounts {

// The amounts of the repayment window as they stand.
struct RepaymentTotals {
    Money owed;            // the ticked bills' debts
    Money waived;          // 免单金额
    Money otherPayments;   // the non-cash payment lines taken so far
    Money cash;            // cash tendered
    Money paid;            // other payments + cash
    Money stillDue;        // never below zero
    Money change;          // never below zero
    // What stays with the hotel: the change goes back out of the cash.
    Money received() const { return paid - change; }
};

RepaymentTotals repaymentTotals(Money owed, Money waived, Money otherPayments, Money cash);

// A debt bill as the walk meets it.
struct DebtBill {
    QString number;
    Money owed;
};

// One bill's part of a repayment.
struct DebtShare {
    QString number;
    Money owedBefore;
    Money paid;
    Money waived;
    Money cleared() const { return paid + waived; }
};

// Spreads `waived` and then `received` over `bills` in their order: the
// waiver clears each bill as far as it reaches before any payment does, then
// the payment takes what is left of each bill. Bills the amounts do not reach
// get no share.
QList<DebtShare> spreadRepayment(const QList<DebtBill>& bills, Money received, Money waived);

} // namespace lume::desk::accounts
