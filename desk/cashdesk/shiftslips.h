// The slips of the shift money records on the receipt printer: the handover
// slip and the takings slip, as ESC/POS text under the station's receipt
// settings, printed after the record was committed.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "desk/cashdesk/shiftmoney.h"
#include "desk/printing/billreceipt.h"
#include "desk/printing/receiptsettings.h"

namespace lume::desk::cashdesk {

// What a slip tells of one record.
struct ShiftSlip {
    QString operatorCode;          // who handed over or handed in
    QString period;                // DutyPeriod::text()
    QString counterpart;           // the next operator, or the finance operator
    QDateTime at;                  // when the record was written
    QList<MethodMoney> lines;
};

// The handover slip; a refusal when no printer or layout is set. Throws DbError.
printing::ReceiptJob handoverSlip(const QSqlDatabase& db, const printing::ReceiptSettings& settings,
                                  const ShiftSlip& slip);
// The takings slip; a refusal when no printer or layout is set. Throws DbError.
printing::ReceiptJob takingsSlip(const QSqlDatabase& db, const printing::ReceiptSettings& settings,
                                 const ShiftSlip& slip);

// Reads the settings now and sends the slip; a refusal or a printer failure
// is shown. True when it went to the printer.
bool printHandoverSlip(const QSqlDatabase& db, const ShiftSlip& slip);
bool printTakingsSlip(const QSqlDatabase& db, const ShiftSlip& slip);

} // namespace lume::desk::cashdesk
