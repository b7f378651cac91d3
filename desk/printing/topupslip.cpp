// The member top-up slip on the receipt printer.
#include "desk/printing/topupslip.h"

#include "desk/domain/session.h"
#include "desk/printing/receiptprinter.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"

namespace lume::desk::printing {

ReceiptJob topUpSlipJob(const QSqlDatabase& db, const ReceiptSettings& s, const hotel::members::TopUpSlip& slip)
{
    ReceiptJob job;
    job.printer = s.Dyjmc;
    if (s.Dyjmc.trimmed().isEmpty()) {
        job.refusal = printMsg::NoPrinter;
        return job;
    }
    const std::optional<int> width = layoutWidth(db, s.Dyys);
    if (!width) {
        job.refusal = printMsg::NoLayout;
        return job;
    }
    QByteArray doc;
    // money was taken: the one drawer switch of every receipt
    if (s.Qyqx == u"Y") doc += QByteArray("\x1b\x70\x00\x3c\xff", 5);
    // the desk's slip ends with three line feeds before the cut
    doc += hotel::members::topUpSlipBytes(slip, *width, s.et1, s.et2, 3);
    job.documents << doc;
    return job;
}

bool printTopUpSlip(const Session& session, const hotel::members::TopUpSlip& slip)
{
    const ReceiptSettings s = readReceiptSettings();
    ReceiptJob job;
    try {
        job = topUpSlipJob(session.db, s, slip);
    } catch (const DbError& e) {
        job.refusal = failureMessage(e, kReadFailed);
    }
    return sendReceipt(job);
}

} // namespace lume::desk::printing
