// The line queries of bill printing.
#include "desk/printing/billlines.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "desk/printing/receiptsettings.h"
#include "desk/domain/worktables.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::printing {

namespace {

// Builds and runs the queries that turn a bill's order lines into rows for printing. A mode number
// decides the joins, grouping and order of the receipt rows, and the stored flag decides whether
// figures are taken as saved or reduced by returned quantities. One path gives typed lines that
// are turned into text column by column, the other gives maps keyed by lower-case column names.
// Both get their table and filter from the same helpers, so they select a bill's lines alike.
bool byMajorCategory(int mode) { return mode == 2 || mode == 5 || mode == 7; }
// Modes 3 to 5 add up equal items; the query then needs a group by that fits the selected columns.
bool summedPerItem(int mode) { return mode >= 3 && mode <= 5; }

QString tableOf(BillLines lines)
{
    switch (lines) {
    case BillLines::OpenStay: return QStringLiteral("xfxxkf");
    case BillLines::SettledBill: return QStringLiteral("xfxxedkf");
    case BillLines::SettlementWork: return kSettlementWorkTable;
    }
    return QString();
}

// The selection of the bill's lines, with its one bound value (if any).
QString whereOf(const BillToPrint& bill, QStringList& values)
{
    // The work table is read whole and binds no value. Its "where 1=1" is still needed, because
    // further conditions are appended starting with "and".
    switch (bill.lines) {
    case BillLines::OpenStay: values << bill.stayKey; return QStringLiteral(" where Xfxx_ktlsh=:a1 ");
    case BillLines::SettledBill: values << bill.billNumber; return QStringLiteral(" where Xfxx_jzdh=:a1 ");
    case BillLines::SettlementWork: return QStringLiteral(" where 1=1 ");
    }
    return QString();
}

// Lines marked N pass, and lines marked Y pass only with a returned quantity above zero. It begins
// with "and", so it must follow the text from whereOf.
const QString kNotReturned = QStringLiteral(" and ((Xfxx_tcbs='N') or (xfxx_tcbs='Y' and Xfxx_tcsl>0)) ");

} // namespace

// Mode 3 sums without group headings and mode 0 does neither, so both are left out here.
bool groupedMode(int mode) { return mode == 1 || mode == 2 || (mode >= 4 && mode <= 7); }

bool ReceiptLine::quantityIsZero() const
{
    int64_t q = 0;
    // Text that cannot be read as a number counts as zero, the same as a real zero.
    return !parseScaledDecimal(quantity, 3, &q) || q == 0;
}

QString ReceiptLine::column(const QString& key) const
{
    if (key == u"xmmc") {
        QString t = name;
        if (gift) t += QStringLiteral("(赠)");
        // A return is recognised by the minus sign of the quantity text. A line that is both gets
        // the gift mark first, then the return mark.
        if (quantity.trimmed().startsWith(u'-')) t += QStringLiteral("(退)");
        return t;
    }
    if (key == u"dj") return price.toString();
    if (key == u"zhdj") return discountedPrice.toString();
    if (key == u"je") return amount.toString();
    if (key == u"hhje") return afterDiscount.toString();
    if (key == u"yh") return lineDiscount.toString();
    if (key == u"zk") return shortNumber(ratio);
    if (key == u"sl") return shortNumber(quantity);
    if (key == u"dw") return unit;
    // An unknown key gives an empty text, not an error.
    return QString();
}

QList<ReceiptLine> receiptLines(const QSqlDatabase& db, const BillToPrint& bill, int mode, bool stored)
{
    const bool major = byMajorCategory(mode);
    const bool summed = summedPerItem(mode);
    QString sql = major ? QStringLiteral("select Xfxx_xmbh,Xfxx_xmmc,Cpdl_bh,Cpdl_mc,Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_dw,"
                                         "Xfxx_zcbs,Xfxx_xmdj,Xfxx_dzbl,Xfxx_dzdj,")
                        : QStringLiteral("select Xfxx_xmbh,Xfxx_xmmc,Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_dw,Xfxx_zcbs,"
                                         "Xfxx_xmdj,Xfxx_dzbl,Xfxx_dzdj,");
    // As saved, the discount is added back to get the amount before it: 45.00 with 5.00 off gives
    // 50.00 before and 45.00 after. Otherwise the amount after discount is worked out as price
    // times remaining quantity times ratio: 10.00 x (3 - 1) x 0.9 = 18.00.
    if (stored)
        sql += summed ? QStringLiteral("sum(Xfxx_xfje+Xfxx_yfje) as xfje,sum(Xfxx_xfje) as hhje,sum(Xfxx_yfje) as yfje,"
                                       "sum(Xfxx_xfsl) as xfsl ")
                      : QStringLiteral("(Xfxx_xfje+Xfxx_yfje) as xfje,Xfxx_xfje as hhje,Xfxx_yfje as yfje,"
                                       "Xfxx_xfsl as xfsl ");
    else
        sql += summed ? QStringLiteral("sum(Xfxx_xfje + Xfxx_yfje) as xfje,sum(Xfxx_xmdj * (Xfxx_xfsl-Xfxx_tcsl) "
                                       "*Xfxx_dzbl) as hhje,sum(Xfxx_yfje) as yfje,sum(Xfxx_xfsl - Xfxx_tcsl) as xfsl ")
                      : QStringLiteral("(Xfxx_xfje + Xfxx_yfje) as xfje,(Xfxx_xmdj * (Xfxx_xfsl-Xfxx_tcsl) "
                                       "*Xfxx_dzbl) as hhje,Xfxx_yfje as yfje,(Xfxx_xfsl - Xfxx_tcsl) as xfsl ");
    if (major) sql += QStringLiteral(",Cpdl_bh,Cpdl_mc ");
    sql += QStringLiteral("from ") + tableOf(bill.lines) + (major ? QStringLiteral(",cpxl,cpdl") : QString());
    QStringList values;
    sql += whereOf(bill, values);
    // Links a line's category to its major category; a line appears only if both are found.
    if (major) sql += QStringLiteral(" and Xfxx_xmlxbh=Cpxl_bh and Cpxl_dl=Cpdl_bh ");
    if (!stored) sql += kNotReturned;
    // Lines ordered at the same moment, and the groups of the summing modes,
    // come out in one fixed order, so a reprint matches the first print.
    const QString items = QStringLiteral("Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_xmbh,Xfxx_xmmc,Xfxx_dw,Xfxx_zcbs,Xfxx_xmdj,"
                                         "Xfxx_dzbl,Xfxx_dzdj");
    switch (mode) {
    case 0: sql += QStringLiteral(" order by Xfxx_dctime,Xfxx_xh"); break;
    case 1:
    case 6: sql += QStringLiteral(" order by Xfxx_xmlxbh,Xfxx_dctime,Xfxx_xh"); break;
    case 2:
    case 7: sql += QStringLiteral(" order by Cpdl_bh,Xfxx_xmlxbh,Xfxx_dctime,Xfxx_xh"); break;
    // The group by names every plain column selected, so items are merged only when all of them
    // agree: the same drink at 5.00 and at 4.00, or once as a gift, stays on separate lines.
    case 3:
    case 4: sql += QStringLiteral(" group by ") + items + QStringLiteral(" order by ") + items; break;
    case 5:
        sql += QStringLiteral(" group by Cpdl_bh,Cpdl_mc,") + items + QStringLiteral(" order by Cpdl_bh,") + items;
        break;
    default: break;
    }

    QSqlQuery q = newQuery(db);
    mustOpen(q, sql, values);
    QList<ReceiptLine> out;
    // The heading text comes from the major category in the modes that join it, else from the
    // item's own category.
    const QString groupColumn = major ? QStringLiteral("Cpdl_mc") : QStringLiteral("Xfxx_xmlxmc");
    while (q.next()) {
        auto text = [&](const char* c) { return fieldText(q, QLatin1String(c)); };
        // Fields are found by name, because the major modes have extra columns that shift the
        // positions.
        auto money = [&](const char* c) { return Money::fromVariant(q.value(q.record().indexOf(QLatin1String(c)))); };
        ReceiptLine l;
        l.name = text("Xfxx_xmmc");
        l.unit = text("Xfxx_dw");
        l.gift = text("Xfxx_zcbs") == u"Y";
        l.quantity = text("xfsl");
        l.ratio = text("Xfxx_dzbl");
        l.price = money("Xfxx_xmdj");
        l.discountedPrice = money("Xfxx_dzdj");
        l.amount = money("xfje");
        l.afterDiscount = money("hhje");
        l.lineDiscount = money("yfje");
        // Modes 0 and 3 leave the group empty.
        if (groupedMode(mode)) l.group = fieldText(q, groupColumn);
        out << l;
    }
    return out;
}

QList<QMap<QString, QString>> reportLines(const QSqlDatabase& db, const BillToPrint& bill, bool stored)
{
    QString sql = QStringLiteral("select Xfxx_xmbh,Xfxx_xmmc,Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_dw,Xfxx_xmdj,Xfxx_dzbl,"
                                 "Xfxx_dzdj,");
    // Here the discount is subtracted from the saved amount, unlike in receiptLines, which adds
    // it: 50.00 with 5.00 off gives 45.00. The two branches differ only in whether returned
    // quantities are taken off.
    sql += stored ? QStringLiteral("sum(Xfxx_xfje) as xfje,sum(Xfxx_xfje - Xfxx_yfje) as hhje,sum(Xfxx_yfje) as yfje,"
                                   "sum(Xfxx_xfsl) as xfsl ")
                  : QStringLiteral("sum(Xfxx_xfje) as xfje,sum(Xfxx_xfje - Xfxx_yfje) as hhje,sum(Xfxx_yfje) as yfje,"
                                   "sum(Xfxx_xfsl - Xfxx_tcsl) as xfsl ");
    sql += QStringLiteral(" from ") + tableOf(bill.lines);
    QStringList values;
    sql += whereOf(bill, values);
    if (!stored) sql += kNotReturned;
    QString groups = QStringLiteral("Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_xmbh,Xfxx_xmmc,Xfxx_dw,Xfxx_xmdj,Xfxx_dzbl,Xfxx_dzdj");
    // This column is grouped by but not selected, so two rows may look alike and differ only in
    // it.
    if (stored) groups += QStringLiteral(",xfxx_xmzt");
    sql += QStringLiteral(" group by ") + groups + QStringLiteral(" order by ") + groups;

    QSqlQuery q = newQuery(db);
    mustOpen(q, sql, values);
    QList<QMap<QString, QString>> out;
    const QStringList amounts = {"xfxx_xmdj", "xfxx_dzdj", "xfje", "hhje", "yfje"};
    while (q.next()) {
        QMap<QString, QString> row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            // Lower case makes the keys independent of how the database driver reports column
            // names, and the amounts list above must be in lower case to match.
            const QString name = r.fieldName(i).toLower();
            const QString v = q.value(i).toString();
            row[name] = amounts.contains(name) ? Money::fromVariant(q.value(i)).toString() : v;
        }
        // Quantity and ratio are not money, so the loop copied them as plain text; they are
        // replaced here by their short form.
        row[QStringLiteral("xfsl")] = shortNumber(row.value(QStringLiteral("xfsl")));
        row[QStringLiteral("xfxx_dzbl")] = shortNumber(row.value(QStringLiteral("xfxx_dzbl")));
        out << row;
    }
    return out;
}

} // namespace lume::desk::printing
