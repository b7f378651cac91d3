// The member top-up slip on this station's receipt printer, after the
// top-up or renewal has been committed.
#pragma once

#include <QSqlDatabase>

#include "desk/printing/billreceipt.h"
#include "desk/printing/receiptsettings.h"
#include "hotel/members/topupslip.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::printing {

// The slip as a receipt job: refused without a printer or a known layout.
// Throws DbError when the layout cannot be read.
ReceiptJob topUpSlipJob(const QSqlDatabase& db, const ReceiptSettings& settings, const hotel::members::TopUpSlip& slip);

// Prints the slip with the settings read now; refusals and printer failures
// are told. True when it went to the printer.
bool printTopUpSlip(const Session& session, const hotel::members::TopUpSlip& slip);

} // namespace lume::desk::printing
