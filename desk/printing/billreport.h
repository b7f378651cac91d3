// The bill or consumption list for the designed bill report: its variables
// and its data set of item lines.
#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include "desk/printing/billreceipt.h"
#include "desk/printing/receiptsettings.h"

namespace lume::desk::printing {

// What a designed report is given; `refusal` the message when nothing is
// printed, and no rows means nothing to print.
struct ReportJob {
    QMap<QString, QString> variables;
    QList<QMap<QString, QString>> rows;
    bool preview = true;   // PjdyYl "Y"
    QString refusal;
    bool ok() const { return refusal.isEmpty(); }
};

// Throws DbError when the lines cannot be read.
ReportJob billReport(const QSqlDatabase& db, const ReceiptSettings& settings, const BillToPrint& bill,
                     const Cashier& cashier);

} // namespace lume::desk::printing
