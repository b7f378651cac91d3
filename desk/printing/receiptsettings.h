// The receipt-printer settings of this station (kfQtdysz.ini, section
// Qtdysz) and the small text helpers every receipt shares; the layouts of
// table ZdStyle are read by hotel/layouts.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "hotel/layouts/layouts.h"

namespace lume::desk::printing {

// How bills are printed (Dykg).
enum class BillPrintMode { None = 0, Receipt = 1, Report = 2 };

struct ReceiptSettings {
    int Dykg = 0;
    QString Dyjmc;                       // printer name
    QString Dyys;                        // layout name
    QString et1, et2, et3, et4;          // with the leading-dot rule applied
    QString DyTc = QStringLiteral("N");
    QString Qyqz = QStringLiteral("N");
    QString Qyqx = QStringLiteral("N");       // the cash-drawer switch of every receipt
    QString BtDzt = QStringLiteral("普通");
    QString DyjXh;
    int Mxdyfs = 0;
    int Jskh = 5;
    int Dysl = 1;
    QString PjdyYl = QStringLiteral("Y");
    QString PjDyTc = QStringLiteral("N");

    BillPrintMode mode() const { return BillPrintMode(Dykg == 1 || Dykg == 2 ? Dykg : 0); }
};

// Reads kfQtdysz.ini of the program folder, at every print.
ReceiptSettings readReceiptSettings();

// The header and closing lines' rule lives with the layouts.
using lume::receiptLine;

// The text in GBK and a line feed: one receipt line.
QByteArray receiptTextLine(const QString& text);

// Right-aligned in exactly `width` bytes; a longer text is cut on a whole
// GBK character (a blank takes the place of a half character).
QByteArray fitRight(const QString& text, int width);

// A decimal as the shortest general number ("120.00" -> "120", "35.50" -> "35.5").
QString shortNumber(const QString& decimal);

// The amount in capital words as receipts print it; zero or less is "零元整".
QString depositInWords(const QString& amountText);

// The stay that carries a bill: waiter, arrival and departure, guest count.
struct BillStayFacts {
    QString waiter;
    QString arrival;
    QString departure;
    QString guests;
};
// Nothing when no stay carries the bill number or the database fails.
std::optional<BillStayFacts> billStayFacts(const QSqlDatabase& db, const QString& billNumber);

} // namespace lume::desk::printing
