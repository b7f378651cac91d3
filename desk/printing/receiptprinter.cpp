// Sending receipts to the receipt printer.
#include "desk/printing/receiptprinter.h"

#include "desk/domain/session.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/platform/launcher.h"
#include "foundation/platform/rawprinter.h"

namespace lume::desk::printing {

namespace {

// Builds a job; a database error becomes the job's refusal.
template <class Build>
ReceiptJob guarded(Build build)
{
    // The build must run inside this try, which is why callers pass a function and not a finished
    // job. Exceptions other than DbError pass through.
    try {
        return build();
    } catch (const DbError& e) {
        ReceiptJob job;
        job.refusal = failureMessage(e, kReadFailed);
        return job;
    }
}

} // namespace

Cashier cashierOf(const Session& session) { return Cashier{session.account.code, session.account.name}; }

bool sendReceipt(const ReceiptJob& job, const QString& drawerProgram)
{
    if (!job.ok()) {
        showInfo(job.refusal);
        return false;
    }
    // The refusal is checked first, so a refused job does not start the drawer program. The drawer
    // comes before the printing and so does not depend on the printer.
    if (job.startDrawerProgram) startCashDrawer(drawerProgram);
    RawPrinter printer;
    for (const QByteArray& doc : job.documents) {
        // The first failure ends the job: later documents are not tried, and those already sent
        // stay printed.
        if (!printer.print(job.printer, doc).ok) {
            showInfo(printMsg::PrinterFailed);
            return false;
        }
    }
    return true;
}

bool printBillReceipt(const Session& session, const BillToPrint& bill)
{
    const ReceiptSettings s = readReceiptSettings();
    // Settings are read afresh for each receipt, so a change takes effect without a restart.
    return sendReceipt(guarded([&] {
                           return billReceipt(session.db, s, bill, cashierOf(session), session.devices.QxOpenFs == 0);
                       }),
                       session.devices.QxqdPath);
}

bool printCommissionReceipt(const Session& session, const CommissionToPrint& commission)
{
    const ReceiptSettings s = readReceiptSettings();
    // No drawer program is passed here, so sendReceipt uses its empty default.
    return sendReceipt(guarded([&] { return commissionReceipt(session.db, s, commission, cashierOf(session)); }));
}

bool printCheckInReceipt(const QSqlDatabase& db, const QString& operatorCode, const CheckInToPrint& checkIn)
{
    const ReceiptSettings s = readReceiptSettings();
    return sendReceipt(guarded([&] { return checkInReceipt(db, s, checkIn, operatorCode); }));
}

} // namespace lume::desk::printing
