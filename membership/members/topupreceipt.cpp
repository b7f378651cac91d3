// The top-up receipt's bytes and its printing.
#include "membership/members/topupreceipt.h"

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/printercodes.h"
#include "foundation/platform/rawprinter.h"
#include "hotel/layouts/layouts.h"
#include "hotel/members/topupslip.h"

namespace lume::membership {

namespace {
// Prints the top-up receipt by mapping it onto the hotel program's top-up slip, which lays out the
// bytes. The printing path reads the printer, layout, header and footer from this one section of
// the business line's settings file, and stops with a message at the first thing that is lacking.
const QString kReceiptSection = QStringLiteral("Qtdysz");
} // namespace

// The slip is filled by position, so the order here must follow the members of TopUpSlip. The
// false between method and balance has no counterpart in TopUpReceipt.
QByteArray topUpReceiptBytes(const TopUpReceipt& r, int width, const QString& header, const QString& footer)
{
    // this program's slip ends with six line feeds before the cut
    hotel::members::TopUpSlip slip{r.member, r.name, r.level, r.method, false, r.balance, r.paid, r.credited,
                                   r.operatorCode, r.at};
    return hotel::members::topUpSlipBytes(slip, width, header, footer, 6);
}

bool topUpReceiptWanted() { return hotel::members::topUpSlipWanted(); }

// The choice is shared with the hotel slip: changing it here changes what topUpSlipWanted() tells
// there as well.
void setTopUpReceiptWanted(bool wanted) { hotel::members::setTopUpSlipWanted(wanted); }

QString printTopUpReceipt(const MemberSession& s, const TopUpReceipt& r, RawPrinter& printer)
{
    const IniFile ini(appPath(s.line.receiptIniFile));
    const QString printerName = ini.readString(kReceiptSection, QStringLiteral("Dyjmc"));
    // A name of blanks counts as none. Trimming serves this test only; the printer gets the name
    // as it was read.
    if (printerName.trimmed().isEmpty()) return receiptMsg::NoPrinter;
    const std::optional<int> width = layoutWidth(s.local, ini.readString(kReceiptSection, QStringLiteral("Dyys")));
    // The width must be known before any bytes are built, so an unknown layout sends nothing to
    // the printer.
    if (!width) return receiptMsg::NoLayout;
    const QByteArray bytes = topUpReceiptBytes(r, *width, receiptLine(ini.readString(kReceiptSection, QStringLiteral("et1"))),
                                               receiptLine(ini.readString(kReceiptSection, QStringLiteral("et2"))));
    return printer.print(printerName, bytes).ok ? QString() : receiptMsg::PrinterFailed;
}

} // namespace lume::membership
