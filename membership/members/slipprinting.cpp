// The member slips on the receipt printer.
#include "membership/members/slipprinting.h"

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/printercodes.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/platform/rawprinter.h"
#include "hotel/layouts/layouts.h"
#include "membership/members/topupreceipt.h"

namespace lume::membership {

// Prints one slip in a fixed order: the printer name from the business line's ini file, the paper
// width through the local database, the slip's bytes, then the raw printer. A step that fails
// returns its own message at once, so nothing is sent until both name and width are known.
QString printMemberSlip(const MemberSession& s, const hotel::members::TopUpSlip& slip, int trailingFeeds,
                        RawPrinter& printer)
{
    const QString section = QStringLiteral("Qtdysz");
    const IniFile ini(appPath(s.line.receiptIniFile));
    const QString printerName = ini.readString(section, QStringLiteral("Dyjmc"));
    if (printerName.trimmed().isEmpty()) return receiptMsg::NoPrinter;
    std::optional<int> width;
    // The width lookup can throw; catching it here lets the caller handle plain text.
    try {
        width = layoutWidth(s.local, ini.readString(section, QStringLiteral("Dyys")));
    } catch (const DbError& e) {
        return failureMessage(e, kReadFailed);
    }
    // No width is a separate case from a failed read, with its own message.
    if (!width) return receiptMsg::NoLayout;
    const QByteArray bytes =
        hotel::members::topUpSlipBytes(slip, *width, receiptLine(ini.readString(section, QStringLiteral("et1"))),
                                       receiptLine(ini.readString(section, QStringLiteral("et2"))), trailingFeeds);
    return printer.print(printerName, bytes).ok ? QString() : receiptMsg::PrinterFailed;
}

} // namespace lume::membership
