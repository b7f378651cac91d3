// The print of a bill a settlement just committed.
#include "desk/settlement/settledbill.h"

#include "desk/printing/billfacts.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::settlement {

// The figures come from the draft, the request and the result in memory; only addSettledFacts at
// the end goes to the database.
printing::BillToPrint settledBill(const QSqlDatabase& db, const SettlementDraft& draft, const CheckoutRequest& request,
                                  const CheckoutResult& result)
{
    printing::BillToPrint bill;
    bill.lines = printing::BillLines::SettlementWork;
    bill.stayKey = draft.mainStay;
    bill.billNumber = result.billNumber;
    bill.room = draft.room;
    bill.remark = request.remark.trimmed();
    // A missing card or name prints as "*", but addSettledFacts is given the request's own card,
    // which stays empty then.
    bill.memberCard = request.memberCard.isEmpty() ? QStringLiteral("*") : request.memberCard;
    bill.memberName = request.memberName.isEmpty() ? QStringLiteral("*") : request.memberName;
    bill.consumption = draft.consumption;
    bill.discount = result.totals.totalDiscount;
    bill.onAccount = request.onAccount;
    bill.deposit = draft.deposit;
    bill.cash = result.totals.cash;
    bill.change = result.totals.change;
    // The settlement is already committed, so a failed reading here must not reach the caller as
    // an error.
    try {
        printing::addSettledFacts(db, bill, request.memberCard);
    } catch (const DbError&) {
    }
    return bill;
}

} // namespace lume::desk::settlement
