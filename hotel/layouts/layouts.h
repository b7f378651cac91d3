// The receipt and ticket layouts that stations print in: the rows of ZdStyle
// (bill and check-in receipts) and of HcCcDyys (kitchen and dish-check
// tickets), read into layout values, and the layouts every database starts
// with.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace lume {

// The names of the layouts a new database holds, narrowest paper first.
const QStringList& layoutNames();
// The layout a station prints in until its settings name another.
inline const QString kDefaultLayoutName = QStringLiteral("58  mm小票样式");

// A receipt's header or closing line as the receipt settings store it: a
// trimmed text that begins with "." loses the dot and the blanks before it
// (blanks behind the dot stay).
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

// One row of HcCcDyys, the columns tickets print by; flags show when "Y",
// widths are bytes.
struct TicketStyle {
    bool loaded = false;   // no row was ever found: tickets of the kind are abandoned
    int HZFS = 0;          // line width
    QString DJLX, ZTH, RS, SJ, CZY, MXBT, KHYQ;
    QString XMMC, DJ, ZHDJ, XFSL, DW, JE, HHJE;
    int XMKD = 0, DJKD = 0, ZHDJKD = 0, XFSLKD = 0, DWKD = 0, JEKD = 0, HHJEKD = 0;
};

// The layout row named `name`; true when exactly one row was found, else
// `style` stays as it was.
bool loadTicketStyle(const QSqlDatabase& db, const QString& name, TicketStyle& style);

} // namespace lume
