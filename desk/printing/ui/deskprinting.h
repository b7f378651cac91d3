// Printing as the desk's windows call it: a bill, list or check-in receipt
// goes to the receipt printer or through its designed report as the
// station's receipt settings choose, and the room menu's consumption list.
#pragma once

#include "desk/printing/billreceipt.h"
#include "desk/printing/checkinreceipt.h"

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

namespace printing {

// Bills by Dykg: 1 the receipt printer, 2 the bill report, else nothing.
void printBill(const Session& session, const BillToPrint& bill);
// The check-in receipt: the report for Dykg 2, else the receipt printer.
void printCheckIn(const QSqlDatabase& db, const QString& operatorCode, const CheckInToPrint& checkIn);
// The consumption list of `room`'s open stay, by Dykg.
void printRoomList(const Session& session, const QString& room);

} // namespace printing

// Offers the room menu's "打印清单".
void registerPrintingCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk
