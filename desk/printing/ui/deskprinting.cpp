// Printing as the desk's windows call it.
#include "desk/printing/ui/deskprinting.h"

#include "desk/printing/printingrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/printing/billreport.h"
#include "desk/printing/receiptprinter.h"
#include "desk/printing/roomlist.h"
#include "desk/printing/ui/reportoutput.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"

namespace lume::desk {

namespace printing {

namespace {

// The job is built completely before any output. A database failure is turned into the job's
// refusal, so it reaches the operator through the same check as a refusal from billReport.
void printBillReport(const Session& session, const ReceiptSettings& s, const BillToPrint& bill)
{
    ReportJob job;
    try {
        job = billReport(session.db, s, bill, cashierOf(session));
    } catch (const DbError& e) {
        job.refusal = failureMessage(e, kReadFailed);
    }
    if (!job.ok()) {
        showInfo(job.refusal);
        return;
    }
    // A job without rows ends silently. The refusal is tested first, so a refused job still gives
    // its reason even when it has no rows.
    if (job.rows.isEmpty()) return;
    outputReport(ReportTemplate::Bill, job);
}

} // namespace

void printBill(const Session& session, const BillToPrint& bill)
{
    const ReceiptSettings s = readReceiptSettings();
    switch (s.mode()) {
    case BillPrintMode::Receipt: printBillReceipt(session, bill); break;
    case BillPrintMode::Report: printBillReport(session, s, bill); break;
    case BillPrintMode::None:
        // Switched off where a printer is set prints nothing; with no printer
        // set at all the operator who asked for a bill hears why nothing
        // comes, as the check-in receipt says it.
        if (s.Dyjmc.trimmed().isEmpty()) showInfo(printMsg::NoPrinter);
        break;
    }
}

void printCheckIn(const QSqlDatabase& db, const QString& operatorCode, const CheckInToPrint& checkIn)
{
    const ReceiptSettings s = readReceiptSettings();
    // Only the Report mode goes on to the designed report. Unlike in printBill, None is not
    // stopped here but is handed to printCheckInReceipt together with Receipt.
    if (s.mode() != BillPrintMode::Report) {
        printCheckInReceipt(db, operatorCode, checkIn);
        return;
    }
    ReportJob job;
    job.preview = s.PjdyYl == u"Y";
    try {
        job.variables = checkInReportVariables(db, checkIn, operatorCode);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed));
        return;
    }
    outputReport(ReportTemplate::CheckIn, job);
}

void printRoomList(const Session& session, const QString& room)
{
    std::optional<BillToPrint> list;
    QString refusal;
    try {
        // openStayList gives its reason through `refusal`; a database error fills the same string
        // and leaves the list empty, so one branch below tells both.
        list = openStayList(session.db, room, &refusal);
    } catch (const DbError& e) {
        refusal = failureMessage(e, kReadFailed);
    }
    if (!list) {
        showError(refusal);
        return;
    }
    // Both member fields are overwritten before printBill chooses the way out, so the receipt and
    // the report are given the same "*".
    list->memberCard = QStringLiteral("*");
    list->memberName = QStringLiteral("*");
    printBill(session, *list);
}

} // namespace printing

void registerPrintingCommands(CommandRegistry& registry, Session& session, const DeskServices&)
{
    // The handler keeps a reference to the session, so the session must live as long as the
    // handler can be called. A request without a selected room does nothing.
    registry.provideWindow<PrintListRequest>([&session](const PrintListRequest& request) {
        if (!request.selected) return;
        printing::printRoomList(session, request.selected->room);
    });
}

} // namespace lume::desk
