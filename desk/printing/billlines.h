// The item lines a bill prints: the receipt's query in its eight detail
// modes and the bill report's data set.
#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include "desk/printing/billreceipt.h"

namespace lume::desk::printing {

// One row of the receipt's line query.
struct ReceiptLine {
    QString name;        // Xfxx_xmmc
    QString unit;        // Xfxx_dw
    bool gift = false;   // Xfxx_zcbs "Y"
    QString quantity;    // xfsl, decimal text
    QString ratio;       // Xfxx_dzbl, decimal text
    Money price;         // Xfxx_xmdj
    Money discountedPrice;   // Xfxx_dzdj
    Money amount;        // xfje: before the line discount
    Money afterDiscount; // hhje
    Money lineDiscount;  // yfje
    QString group;       // the subtotal's group name of the mode

    bool quantityIsZero() const;
    // The text of a column key of the layout's section 2.
    QString column(const QString& key) const;
};

// Modes 1, 2, 4, 5, 6 and 7 print subtotals.
bool groupedMode(int mode);

// The receipt's lines of `bill` in detail mode `mode`; `storedQuantities`:
// DyTc "Y". Throws DbError.
QList<ReceiptLine> receiptLines(const QSqlDatabase& db, const BillToPrint& bill, int mode, bool storedQuantities);

// The bill report's data set: one row per item (and serving state when
// `storedQuantities`), each a map of the query's column names in lower case
// to texts, amounts as "0.00". Throws DbError.
QList<QMap<QString, QString>> reportLines(const QSqlDatabase& db, const BillToPrint& bill, bool storedQuantities);

} // namespace lume::desk::printing
