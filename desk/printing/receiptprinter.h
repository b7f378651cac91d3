// Sending receipts to the station's receipt printer: refusals and printer
// failures become messages, never exceptions, so a committed bill or check-in
// stands whatever the printer does.
#pragma once

#include "desk/printing/billreceipt.h"
#include "desk/printing/checkinreceipt.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::printing {

// Shows the job's refusal, or starts the drawer program and sends each
// document as one raw print job. True when everything went to the printer.
// `drawerProgram`: the cash-drawer program a bill may start.
bool sendReceipt(const ReceiptJob& job, const QString& drawerProgram = QString());

// The cashier of the session's operator.
Cashier cashierOf(const Session& session);

// The bill or list on the receipt printer, with the settings read now.
bool printBillReceipt(const Session& session, const BillToPrint& bill);
// The booking-commission receipt.
bool printCommissionReceipt(const Session& session, const CommissionToPrint& commission);
// The check-in receipt on the receipt printer.
bool printCheckInReceipt(const QSqlDatabase& db, const QString& operatorCode, const CheckInToPrint& checkIn);

} // namespace lume::desk::printing
