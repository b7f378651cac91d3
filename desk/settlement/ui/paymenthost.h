// What the payment dialogs (member card, payment amount, on-account and
// waiver) need from the window that opens them: the settlement window and
// the debt-repayment window each implement it.
#pragma once

#include <QString>

#include "desk/settlement/payments.h"
#include "hotel/members/memberlookup.h"
#include "foundation/base/money.h"

namespace lume::desk {

class Session;

class PaymentHost {
public:
    virtual ~PaymentHost() = default;

    // The desk's session: connection, operator (code, limits, rights) and options.
    virtual Session& paymentSession() = 0;
    // Where the dialogs' work rows go and what they record of the caller.
    virtual settlement::PaymentTarget paymentTarget() const = 0;
    // The amount the stored-value page offers (the settlement's amount to
    // collect, the repayment's amount still due).
    virtual Money amountDue() const = 0;
    // What is still to collect: no payment may go above it.
    virtual Money stillDue() const = 0;
    // Whether a member is attached already (the guest text is not "普通宾客").
    virtual bool hasMember() const = 0;
    // The attached member's number, empty when none.
    virtual QString memberNumber() const = 0;
    // A member the member dialog identified while none was attached: the
    // caller shows it and applies what comes with it (the level's plan).
    virtual void attachMember(const hotel::members::Member& member) = 0;
    // A dialog added `line` to the work rows: the caller adds it to the
    // method's total, lists the rows again and recalculates.
    virtual void paymentAdded(const settlement::PaymentLine& line) = 0;
    // The waiver dialog's amount (免单), already checked against the limit.
    virtual void setWaived(Money amount) = 0;
    // The on-account dialog's amount (挂账); only the settlement takes one.
    virtual void setOnAccount(Money amount) { Q_UNUSED(amount); }
    // What the operator's limit has already given away on this bill outside
    // the waiver (free discounts); the waiver may use only the rest.
    virtual Money limitUsedElsewhere() const { return Money(); }
};

} // namespace lume::desk
