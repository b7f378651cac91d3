// The receipt-printer settings of this station (kfQtdysz.ini, section
// Qtdysz), the receipt layouts of table ZdStyle, and the small text helpers
// every receipt shares.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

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
    QString Qyqx = QStringLiteral("N");
    QString QxOpenFs = QStringLiteral("N");   // the check-in receipt's drawer switch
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

// A header or closing line as stored: a trimmed text that begins with "."
// loses the dot and the blanks before it (blanks behind the dot stay).
QString receiptLine(const QString& stored);

// One shown field of a receipt layout.
struct LayoutField {
    QString key;     // ZdStyle_nr
    int width = 0;   // ZdStyle_nrcd, bytes
    int row = 0;     // ZdStyle_hang
};

// The paper width of a layout (its first shown row); nothing when the layout
// has no shown row or the database fails.
std::optional<int> layoutWidth(const QSqlDatabase& db, const QString& layout);
// The shown fields of one section (1 header, 2 columns, 3 footer) in print
// order; empty on a database error.
QList<LayoutField> layoutFields(const QSqlDatabase& db, const QString& layout, int section);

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
