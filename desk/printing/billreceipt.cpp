// Bill, consumption-list and commission receipts as ESC/POS bytes.
#include "desk/printing/billreceipt.h"

#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <functional>

#include "desk/printing/billlines.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/base/printercodes.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::printing {

namespace {

// Turns a bill, a consumption list or a booking commission into byte documents for the receipt
// printer. The bill path checks printer and layout, reads the stay facts and the item lines, and
// then builds body, totals and end once, so that copies differ only in the drawer pulse. Helpers
// return byte pieces that are joined in print order, and size codes stay in force on the printer
// until the next one, so each enlarged part has to switch back. A failed check leaves a refusal in
// the job instead of documents.
const QByteArray kDrawerPulse("\x1b\x70\x00\x3c\xff", 5);
const QByteArray kCut("\x1d\x56\x31", 3);
// This code ends in a zero byte and the drawer pulse has one inside, so the lengths are given
// explicitly; a plain C string would stop at the zero.
const QByteArray kNormalSize("\x1b\x21\x00", 3);
const QByteArray kDoubleHeight("\x1b\x21\x10", 3);

// A zero or negative width gives just the line break.
QByteArray dashes(int width) { return QByteArray(qMax(width, 0), '-') + '\n'; }

// The rows of a header or footer section: the fields of one row number side
// by side, each fitted to its width; a blank row is left out.
QByteArray sectionRows(const QList<LayoutField>& fields, const std::function<QString(const QString&)>& text,
                       bool* lastWritten = nullptr)
{
    QByteArray out, row;
    bool written = false;
    for (int i = 0; i < fields.size(); ++i) {
        row += FitTextLeft(text(fields[i].key), fields[i].width);
        // A row ends at the last field or where the next field has another row number, so fields
        // of one row must stand next to each other in the list. The size test comes first and
        // keeps the index in range.
        if (i + 1 == fields.size() || fields[i + 1].row != fields[i].row) {
            // Overwritten for each row, so the caller learns whether the last row was printed, not
            // whether any was. With no fields it stays false.
            written = !row.trimmed().isEmpty();
            if (written) out += row + '\n';
            row.clear();
        }
    }
    if (lastWritten) *lastWritten = written;
    return out;
}

// Column keys printed right-aligned (numbers); the others are left-aligned.
bool rightAligned(const QString& key)
{
    static const QStringList keys = {"dj", "zhdj", "zk", "sl", "je", "hhje", "yh"};
    return keys.contains(key);
}

QByteArray columnRow(const QList<LayoutField>& fields, const std::function<QString(const QString&)>& text)
{
    // Captions and item lines both go through here, which keeps them in the same columns. The
    // caller adds the line break, after testing for a blank row.
    QByteArray row;
    for (const LayoutField& f : fields)
        row += rightAligned(f.key) ? fitRight(text(f.key), f.width) : FitTextLeft(text(f.key), f.width);
    return row;
}

QString captionOf(const QString& key)
{
    static const QMap<QString, QString> captions = {
        {"xmmc", "项目名称"}, {"dw", "单位"}, {"dj", "单价"}, {"zhdj", "折后价"}, {"zk", "折扣"},
        {"sl", "数量"},       {"je", "金额"}, {"hhje", "惠后"}, {"yh", "优惠"},
    };
    // A key without a caption gives an empty text.
    return captions.value(key);
}

QByteArray subtotal(const QString& group, Money total, int width)
{
    const QString text = group + QStringLiteral("合计: ") + total.toString() + u'\n';
    // Dashes fill the left side so that subtotals end at the right edge. Width is counted in GBK
    // bytes because a Chinese character takes two: a text measuring 17 on width 32 gets 15 dashes,
    // one of 32 or more gets none.
    const int pad = width - gbk::byteWidth(text);
    return (pad > 0 ? QByteArray(pad, '-') : QByteArray()) + gbk::encode(text);
}

QByteArray titleBytes(const ReceiptSettings& s, const ReceiptPrinterCodes& codes)
{
    if (s.et1.trimmed().isEmpty()) return QByteArray();
    QByteArray size, hanzi;
    if (s.BtDzt == u"倍高") {
        size = codes.DoubleHeightCode;
        hanzi = codes.HanziDoubleHeightCode;
    } else if (s.BtDzt == u"倍宽") {
        size = codes.DoubleWidthCode;
        hanzi = codes.HanziDoubleWidthCode;
    } else if (s.BtDzt == u"倍高宽") {
        size = codes.DoubleSizeCode;
        hanzi = codes.HanziDoubleSizeCode;
    }
    // Any other BtDzt value, or an empty code for the printer, leaves the title at normal size,
    // and then no reset is sent either.
    const bool large = !size.isEmpty();
    // Only printers of kind 2 are sent separate size codes for Chinese characters, and they need
    // the matching reset as well.
    const bool kind2 = codes.PrinterKind == 2;
    QByteArray out;
    if (large) out += size + (kind2 ? hanzi : QByteArray());
    out += receiptTextLine(s.et1);
    if (large) out += codes.NormalSizeCode + (kind2 ? codes.HanziNormalSizeCode : QByteArray());
    return out;
}

QByteArray closingLines(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) out += receiptTextLine(l);
    return out;
}

// The printer and layout checks every bill receipt starts with.
std::optional<int> checkPrinterAndLayout(const QSqlDatabase& db, const ReceiptSettings& s, ReceiptJob& job)
{
    // No value returned means the refusal is already set, and the caller must return the job as it
    // is.
    job.printer = s.Dyjmc;
    if (s.Dyjmc.isEmpty()) {
        job.refusal = printMsg::NoPrinter;
        return std::nullopt;
    }
    const std::optional<int> width = layoutWidth(db, s.Dyys);
    if (!width) job.refusal = printMsg::NoLayout;
    return width;
}

} // namespace

// The deposit is not subtracted here. Consumption 300, discount 20 and 80 on account give 200 due.
Money amountDue(const BillToPrint& bill) { return bill.consumption - bill.discount - bill.onAccount; }

bool stayFactsOf(const QSqlDatabase& db, const BillToPrint& bill, BillStayFacts& facts)
{
    // A list has no bill number to look up, so it succeeds with `facts` untouched.
    if (bill.isList()) return true;
    const auto read = billStayFacts(db, bill.billNumber);
    if (read) facts = *read;
    return read.has_value();
}

// Does not test for an empty card; callers leave such members out first.
QString memberText(const BillMember& m)
{
    QString t = m.card + u'\\' + m.name + QStringLiteral(",总积分") + shortNumber(m.points);
    if (m.typeCode == u"cz") t += QStringLiteral(",卡余额") + shortNumber(m.balance) + QStringLiteral("元");
    return t;
}

ReceiptJob billReceipt(const QSqlDatabase& db, const ReceiptSettings& s, const BillToPrint& bill,
                       const Cashier& cashier, bool drawerByPrinter)
{
    ReceiptJob job;
    const std::optional<int> layout = checkPrinterAndLayout(db, s, job);
    if (!layout) return job;
    const int W = *layout;
    ReceiptPrinterCodes codes;
    PrinterSizeCodes(codes, s.DyjXh);

    BillStayFacts facts;
    if (!stayFactsOf(db, bill, facts)) {
        job.refusal = printMsg::NoStayFacts;
        return job;
    }

    const int mode = s.Mxdyfs;
    const QList<ReceiptLine> rows = receiptLines(db, bill, mode, s.DyTc == u"Y");
    // No lines is not a refusal: ok() stays true while `documents` is empty, so callers must look
    // at both.
    if (rows.isEmpty()) return job;

    // Taken once, so that every copy shows the same print time.
    const QString now = dateTimeText(Clock::now());
    const auto headerText = [&](const QString& key) -> QString {
        if (key == u"zdbs") return bill.isList() ? QStringLiteral("标识:消费清单") : QStringLiteral("标识:结账单");
        if (key == u"zdh") return bill.isList() ? QString() : QStringLiteral("单号:") + bill.billNumber;
        if (key == u"ztmc") return QStringLiteral("房间:") + bill.room;
        if (key == u"fwy") return QStringLiteral("服务:") + facts.waiter;
        if (key == u"rs") return QStringLiteral("人数:") + facts.guests;
        if (key == u"begintime") return QStringLiteral("进店:") + facts.arrival;
        if (key == u"endtime") return QStringLiteral("离店:") + facts.departure;
        if (key == u"printtime") return QStringLiteral("打印:") + now;
        if (key == u"syy") return QStringLiteral("收银:") + cashier.name;
        // An unknown key prints as an empty field of its row.
        return QString();
    };
    const QList<LayoutField> header = layoutFields(db, s.Dyys, 1);
    const QList<LayoutField> columns = layoutFields(db, s.Dyys, 2);
    const QList<LayoutField> footer = layoutFields(db, s.Dyys, 3);

    // Everything between the header and the totals is the same for every copy.
    QByteArray body;
    const QByteArray captions = columnRow(columns, captionOf);
    // A layout whose captions are all blank loses the dashes under them too.
    if (!captions.trimmed().isEmpty()) body += captions + '\n' + dashes(W);
    const bool grouped = groupedMode(mode);
    // first() is valid because empty rows returned above.
    QString group = grouped ? rows.first().group.trimmed() : QString();
    Money groupTotal;
    for (const ReceiptLine& r : rows) {
        // Relies on rows arriving ordered by group; a group that came back later would get a
        // second subtotal. Amounts A 10, A 5, B 8 print 15 for A when B starts, and 8 for B after
        // the loop.
        if (grouped && r.group.trimmed() != group) {
            body += subtotal(group, groupTotal, W);
            group = r.group.trimmed();
            groupTotal = Money();
        }
        // Added before the skip below, so lines that are not printed still count in their
        // subtotal. The amount is the one before the line discount.
        groupTotal += r.amount;
        // Modes 6 and 7 print subtotals without item lines.
        if (mode == 6 || mode == 7 || r.quantityIsZero()) continue;
        const QByteArray line = columnRow(columns, [&](const QString& key) { return r.column(key); });
        if (!line.trimmed().isEmpty()) body += line + '\n';
    }
    // The loop closes a group only when the next one starts, so the last is closed here, unless
    // its name is blank.
    if (grouped && !rows.last().group.trimmed().isEmpty()) body += subtotal(group, groupTotal, W);
    body += dashes(W);

    QByteArray totals;
    const QString total = bill.consumption.toString();
    // With a discount the total is shown before and after it; without one, two lines are enough.
    if (!bill.discount.isZero()) {
        totals += receiptTextLine(QStringLiteral("优惠前消费总额:") + total);
        totals += receiptTextLine(QStringLiteral("优惠后应收金额:") + amountDue(bill).toString());
        totals += receiptTextLine(QStringLiteral("优惠金额:") + bill.discount.toString());
    } else {
        totals += receiptTextLine(QStringLiteral("当前消费总额:") + total);
        totals += receiptTextLine(QStringLiteral("应收金额:") + amountDue(bill).toString());
    }
    if (!bill.onAccount.isZero()) totals += receiptTextLine(QStringLiteral("挂账金额:") + bill.onAccount.toString());
    if (!bill.deposit.isZero()) totals += receiptTextLine(QStringLiteral("押金金额:") + bill.deposit.toString());
    // A consumption list is not a payment, so it shows no cash or change.
    if (!bill.isList())
        totals += receiptTextLine(QStringLiteral("现金支付:") + bill.cash.toString() + QStringLiteral("   找零:")
                           + bill.change.toString());
    // These three print only when positive, while the account and deposit lines above print for
    // any amount other than zero.
    if (bill.storedValue.fen() > 0) totals += receiptTextLine(QStringLiteral("储值卡付款:") + bill.storedValue.toString());
    if (bill.voucher.fen() > 0) totals += receiptTextLine(QStringLiteral("代金券付款:") + bill.voucher.toString());
    if (bill.bankCard.fen() > 0) totals += receiptTextLine(QStringLiteral("银行卡付款:") + bill.bankCard.toString());
    for (const BillMember& m : bill.members)
        if (!m.card.isEmpty()) totals += receiptTextLine(QStringLiteral("会员:") + memberText(m));
    totals += dashes(W);

    bool footerWritten = false;
    QByteArray end = sectionRows(
        footer, [](const QString& key) { return key == u"qianzi" ? QStringLiteral("单位联系人/签名:") : QString(); },
        &footerWritten);
    // One more blank line, only when the footer's last row was printed.
    if (footerWritten) end += '\n';
    if (bill.withGuide) end += receiptTextLine(QStringLiteral("导游：") + bill.guide.trimmed());
    end += closingLines({s.et2, s.et3, s.et4});
    // The feed comes before the cut so that the last text is past the knife; a negative setting
    // counts as zero.
    end += QByteArray(qMax(s.Jskh, 0), '\n');
    if (s.Qyqz == u"Y") end += kCut;

    // Printing a list never opens the drawer.
    const bool openDrawer = s.Qyqx == u"Y" && !bill.isList();
    for (int copy = 0; copy < s.Dysl; ++copy) {
        QByteArray doc;
        // The drawer opens once, with the first copy, either by the printer or by its program.
        // With Dysl at zero or below there are no documents and no drawer request.
        if (copy == 0 && openDrawer) {
            if (drawerByPrinter)
                doc += kDrawerPulse;
            else
                job.startDrawerProgram = true;
        }
        doc += titleBytes(s, codes);
        doc += sectionRows(header, headerText);
        doc += dashes(W);
        doc += body + totals + end;
        job.documents << doc;
    }
    return job;
}

// Has a fixed form: from the layout it takes only the width, and the drawer, feed, cut and copy
// settings are not consulted.
ReceiptJob commissionReceipt(const QSqlDatabase& db, const ReceiptSettings& s, const CommissionToPrint& c,
                             const Cashier& cashier)
{
    ReceiptJob job;
    const std::optional<int> layout = checkPrinterAndLayout(db, s, job);
    if (!layout) return job;
    const int W = *layout;
    QByteArray doc;
    doc += receiptTextLine(s.et1);
    doc += receiptTextLine(QStringLiteral("标识:代定佣金"));
    doc += dashes(W);
    doc += kNormalSize;
    doc += receiptTextLine(QStringLiteral("代定房间:") + c.room);
    doc += receiptTextLine(QStringLiteral("消费金额:") + c.amount);
    doc += receiptTextLine(QStringLiteral("代 定 人:") + c.agent);
    doc += receiptTextLine(QStringLiteral("代定佣金:") + c.commission);
    // Double height applies to this dashed line alone; normal size follows at once.
    doc += kDoubleHeight + dashes(W) + kNormalSize;
    doc += receiptTextLine(QStringLiteral("打印时间:") + dateTimeText(Clock::now()));
    // Prints the operator's code, where the bill prints the cashier's name.
    doc += receiptTextLine(QStringLiteral("操 作 员:") + cashier.code);
    doc += receiptTextLine(s.et2);
    doc += "\n\n\n";
    doc += kCut;
    job.documents << doc;
    return job;
}

} // namespace lume::desk::printing
