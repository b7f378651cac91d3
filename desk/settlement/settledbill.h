// The print of a bill a settlement just committed.
#pragma once

#include <QSqlDatabase>

#include "desk/printing/billreceipt.h"
#include "desk/settlement/checkout.h"

namespace lume::desk::settlement {

// The bill a settlement just committed, as its print shows it: the work
// table's lines, the totals, and the payments and members read back (a
// database error there leaves them out; the bill still prints).
printing::BillToPrint settledBill(const QSqlDatabase& db, const SettlementDraft& draft, const CheckoutRequest& request,
                                  const CheckoutResult& result);

} // namespace lume::desk::settlement
