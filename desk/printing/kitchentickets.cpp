// Kitchen and dish-check tickets: reading a queued job, composing the
// tickets and recording printed jobs.
#include "desk/printing/kitchentickets.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "hotel/numbering/numbers.h"
#include "foundation/base/clock.h"
#include "foundation/base/escpostext.h"
#include "foundation/base/gbk.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/platform/rawprinter.h"

namespace lume::desk {

namespace {

const QString kNoPrinter = QStringLiteral("没有设置打印机！");
const QString kPrinterFailed = QStringLiteral("启动打印机失败！");

bool shown(const QString& flag) { return flag == u"Y"; }

// Table names cannot be bound as SQL values, so these fixed names are put into the statement text.
// A job's header and lines must be read with the same source, or the job key finds no rows.
QString headerTable(TicketJobSource s) { return s == TicketJobSource::Pending ? QStringLiteral("DyjkNewkf") : QStringLiteral("DyjkOldkf"); }
QString lineTable(TicketJobSource s) { return s == TicketJobSource::Pending ? QStringLiteral("DyjkmxNewkf") : QStringLiteral("DyjkmxOldkf"); }

// The size sequence a font-size word asks for; empty for "普通" and any
// other word.
QByteArray sizeCode(const QString& word, const ReceiptPrinterCodes& codes)
{
    // An empty result also tells the callers to leave out the matching NormalSizeCode, so a ticket
    // in ordinary size carries no size sequences.
    const QString w = word.trimmed();
    if (w == u"倍高") return codes.DoubleHeightCode;
    if (w == u"倍宽") return codes.DoubleWidthCode;
    if (w == u"倍高宽") return codes.DoubleSizeCode;
    return {};
}

// The flag points into the TicketStyle given to columns(), so a Column must not outlive that
// style.
struct Column {
    const QString* flag;
    int width;
    QString title;
};

QList<Column> columns(const TicketStyle& s)
{
    // The order here must match columnValues(), because itemRow pairs the two lists by index. A
    // column added to one needs its value at the same place in the other.
    return {{&s.XMMC, s.XMKD, QStringLiteral("项目名称")}, {&s.DJ, s.DJKD, QStringLiteral("单价")},
            {&s.ZHDJ, s.ZHDJKD, QStringLiteral("折后价")},  {&s.XFSL, s.XFSLKD, QStringLiteral("数量")},
            {&s.DW, s.DWKD, QStringLiteral("单位")},         {&s.JE, s.JEKD, QStringLiteral("金额")},
            {&s.HHJE, s.HHJEKD, QStringLiteral("惠后")}};
}

QStringList columnValues(const TicketLine& l)
{
    // The quantity goes through Money so that it prints in the same form as the prices; the exact
    // text stays in the line.
    return {l.name,
            l.listPrice.toString(),
            l.discountedPrice.toString(),
            Money::parse(l.quantity).toString(),
            l.unit,
            l.amount.toString(),
            l.afterDiscount.toString()};
}

// The "=" rule and the column titles, each fitted to its width.
void columnTitles(EscPosText& t, const TicketStyle& style, int w)
{
    t.repeat('=', w).line();
    // Titles use the same switches and widths as itemRow, which keeps them above their values.
    for (const Column& c : columns(style))
        if (shown(*c.flag)) t.bytes(FitTextLeft(c.title, c.width));
    t.line();
}

// One item's row, its note and, when switched on, its barcode. Columns and
// the note are cut on whole characters.
void itemRow(EscPosText& t, const TicketLine& line, const TicketStyle& style, const TicketSettings& settings, int w)
{
    QByteArray row;
    const QStringList values = columnValues(line);
    const QList<Column> cols = columns(style);
    for (int i = 0; i < cols.size(); ++i)
        if (shown(*cols.at(i).flag)) row += FitTextLeft(values.at(i), cols.at(i).width);
    // The note starts a line of its own and is cut to W bytes, so the rest of a longer note is not
    // printed.
    if (shown(style.KHYQ) && !line.note.trimmed().isEmpty()) row += '\n' + FitTextLeft(line.note, w);
    row += '\n';
    // With the columns switched off and no note, the row is just its line end. Nothing is printed
    // then, not even the barcode.
    if (row.size() <= 1) return;
    t.bytes(row);
    if (shown(settings.DyTm)) t.barcode(line.barcode.trimmed()).line();
}

// "餐台号:" and the room in the ticket's size; two blanks follow instead of
// the line end when the guests share the line.
void roomNumber(EscPosText& t, const TicketHeader& h, const TicketStyle& style, const QByteArray& size,
                const ReceiptPrinterCodes& codes)
{
    if (!shown(style.ZTH)) return;
    t.text(QStringLiteral("餐台号:"));
    if (!size.isEmpty()) t.bytes(size);
    t.text(h.room);
    if (!size.isEmpty()) t.bytes(codes.NormalSizeCode);
    // The two blanks leave the line open, so the caller must print the guests and end the line
    // whenever RS is on.
    if (shown(style.RS)) t.text(QStringLiteral("  "));
    else t.line();
}

// The header items two to a line of W bytes, each of the first ones padded
// to half the width when both fit.
void headerItems(EscPosText& t, const QStringList& items, int w)
{
    // Widths are counted in GBK bytes, where a Chinese character takes two, as it does in print
    // columns. With w = 32, two items of 14 bytes give 16 + 14 = 30: the first is padded to 16 and
    // the second starts in the middle.
    const int half = w / 2;
    QByteArray lineBytes;
    int k = 0;
    for (int i = 0; i < items.size(); ++i) {
        const bool last = i == items.size() - 1;
        const QByteArray item = gbk::encode(items.at(i));
        // The item does not fit beside what is waiting, so the waiting line goes out first. With w
        // = 32, items of 20 and 14 bytes (34) take two lines. An item wider than W is still sent
        // whole, and the last one is written here because no later pass would do it.
        if (lineBytes.size() + item.size() > w) {
            if (!lineBytes.isEmpty()) t.bytes(lineBytes + '\n');
            lineBytes = item;
            k = 0;
            if (last) t.bytes(lineBytes + '\n');
            continue;
        }
        if (item.size() <= half && lineBytes.size() <= half && lineBytes.size() + half <= w && k == 0)
            lineBytes += item + QByteArray(half - item.size(), ' ');
        else
            lineBytes += item;
        if (++k == 2) {
            t.bytes(lineBytes + '\n');
            lineBytes.clear();
            k = 0;
        } else if (last) {
            // An odd last item has no partner to complete the line, so it is written here.
            t.bytes(lineBytes + '\n');
        }
    }
}

void ticketEnd(EscPosText& t, const TicketSettings& settings)
{
    // The feed comes before the cut so that the last printed lines have moved on when the paper is
    // cut. printTickets has already turned away a DyEndNull that is not a number.
    t.feed(settings.DyEndNull.trimmed().toInt());
    if (shown(settings.DyQz)) t.cut();
}

// HZFS is the line width in bytes from which the rules, the half lines and the padding are worked
// out, so zero or less cannot give a ticket.
bool validLayout(const TicketStyle& style) { return style.loaded && style.HZFS > 0; }

} // namespace

QString ticketTitle(const QString& kind)
{
    // Blanks are ignored for the comparison, but an unknown kind is returned as it was given.
    const QString k = kind.trimmed();
    if (k == u"zc") return QStringLiteral("增菜单");
    if (k == u"tc") return QStringLiteral("退菜单");
    if (k == u"cc") return QStringLiteral("催菜单");
    if (k == u"zt") return QStringLiteral("转台单");
    if (k == u"ld") return QStringLiteral("漏打单");
    return kind;
}

QByteArray composeWholeOrderTicket(const TicketHeader& header, const QList<TicketLine>& lines,
                                   const TicketStyle& style, const TicketSettings& settings,
                                   const ReceiptPrinterCodes& codes, bool perCategory)
{
    if (!validLayout(style)) return {};
    const int w = style.HZFS;
    EscPosText t;
    QStringList items;
    // The blank at the end keeps two items apart when headerItems joins them without padding.
    if (shown(style.DJLX)) items << QStringLiteral("单据类型:") + header.title + u' ';
    if (perCategory) items << header.category + u' ';
    if (shown(style.CZY)) items << QStringLiteral("操作员:") + header.operatorCode + u' ';
    headerItems(t, items, w);
    if (shown(style.SJ)) t.line(QStringLiteral("打印时间:") + header.printTime);
    const QByteArray size = sizeCode(settings.DyZdzt, codes);
    // Red covers the room and the guests. Black must be set again below, or the titles and items
    // would print red too.
    t.bytes(codes.RedInkCode);
    roomNumber(t, header, style, size, codes);
    if (shown(style.RS)) {
        const QByteArray before = shown(style.ZTH) ? QByteArray("  ") : QByteArray();
        // The gap before the guests is two thirds of the width, less the two blanks roomNumber has
        // already printed. With w = 48 that is 32 - 2 = 30; without the room it is 32.
        const int pad = (w / 3) * 2 - int(before.size());
        t.repeat(' ', pad).text(QStringLiteral("人数:") + header.guests).line();
    }
    t.bytes(codes.BlackInkCode);
    if (shown(style.MXBT)) columnTitles(t, style, w);
    t.repeat('-', w).line();
    if (isRoomMove(header.kind) && !header.moveText.trimmed().isEmpty()) t.line(header.moveText.trimmed());
    // The size stays on for the category lines and the items, until NormalSizeCode after the loop.
    if (!size.isEmpty()) t.bytes(size);
    QString category;
    for (int i = 0; i < lines.size(); ++i) {
        const TicketLine& l = lines.at(i);
        // A heading is printed when the name differs from the line before, so the lines must come
        // sorted by category name: A, A, B gives two headings, A, B, A would give three. The test
        // for i == 0 gives the first line its heading even when its name is empty, since
        // `category` starts out empty too.
        if (!perCategory && (i == 0 || l.categoryName != category)) t.line(QStringLiteral("****") + l.categoryName);
        category = l.categoryName;
        itemRow(t, l, style, settings, w);
    }
    if (!size.isEmpty()) t.bytes(codes.NormalSizeCode);
    ticketEnd(t, settings);
    return t.data();
}

QByteArray composeOneItemTickets(const TicketHeader& header, const QList<TicketLine>& lines,
                                 const TicketStyle& style, const TicketSettings& settings,
                                 const ReceiptPrinterCodes& codes)
{
    if (!validLayout(style)) return {};
    const int w = style.HZFS;
    const QByteArray size = sizeCode(settings.DyFdzt, codes);
    // The room is printed in the whole-order ticket's size.
    const QByteArray roomSize = sizeCode(settings.DyZdzt, codes);
    EscPosText t;
    for (int i = 0; i < lines.size(); ++i) {
        // The title stands on the first ticket only; the room, guests, operator and time are
        // repeated for each item.
        if (i == 0 && shown(style.DJLX)) t.line(QStringLiteral("单据类型:") + header.title + QStringLiteral("(分单) "));
        roomNumber(t, header, style, roomSize, codes);
        if (shown(style.RS)) t.line(QStringLiteral("人数:") + header.guests);
        if (shown(style.CZY)) t.line(QStringLiteral("操作员:") + header.operatorCode);
        if (shown(style.SJ)) t.line(QStringLiteral("打印时间:") + header.printTime);
        if (shown(style.MXBT)) columnTitles(t, style, w);
        t.repeat('-', w).line();
        if (!size.isEmpty()) t.bytes(size);
        itemRow(t, lines.at(i), style, settings, w);
        if (!size.isEmpty()) t.bytes(codes.NormalSizeCode);
        // Ending inside the loop gives each item its own feed and cut, so one document comes out
        // as separate slips when cutting is on.
        ticketEnd(t, settings);
    }
    return t.data();
}

TicketJobPrinter::Job TicketJobPrinter::readJob(const QString& jobId, TicketJobSource source)
{
    // `found` stays false when the query fails, when there is no row or more than one, and when
    // the room is unknown. The caller cannot tell these cases apart.
    Job job;
    QSqlQuery q(m_db);
    // The left join keeps the job's row when the room is not in ctxxkf; Ctxx_bh is then null,
    // which is tested below.
    q.prepare(QStringLiteral("select DyjkDJLX, DyjkZTH, Ctxx_bh, DyjkRS, DyjkCZY, DyjkZTNR from %1 "
                             "left join ctxxkf on DyjkZTH = Ctxx_bh where DyjkBH = :a1")
                  .arg(headerTable(source)));
    q.bindValue(QStringLiteral(":a1"), jobId);
    if (!q.exec() || !q.next()) return job;
    // The record is copied before q.next() looks for a second row, because that call moves the
    // query off the first one. The values below must come from r, not from q.
    const QSqlRecord r = q.record();
    if (q.next()) return job;
    TicketHeader& h = job.header;
    h.kind = r.value(0).toString().trimmed();
    // A room-move notice names its room (or none) without a room row.
    if (r.value(2).isNull() && !isRoomMove(h.kind)) return job;
    h.title = ticketTitle(h.kind);
    // The fallback to DyjkZTH is reached by room moves alone; other kinds without a room row have
    // already returned.
    h.room = r.value(2).isNull() ? r.value(1).toString().trimmed() : r.value(2).toString();
    h.guests = r.value(3).toString();
    h.operatorCode = r.value(4).toString();
    h.moveText = r.value(5).toString();
    // This is the time of reading, not of queueing, so a reprint shows the time it was reprinted.
    h.printTime = dateTimeText(Clock::now());
    job.found = true;
    return job;
}

QList<TicketLine> TicketJobPrinter::readLines(const QString& jobId, TicketJobSource source, const QString& category,
                                              bool ordered, bool* ok)
{
    QList<TicketLine> lines;
    QSqlQuery q(m_db);
    // Asks the driver for numbers as text, so that the quantity and the amounts do not pass
    // through floating point. It has to be set before the query runs.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The job's rows hold just the keys of the consumption lines; names, prices and amounts come
    // from Xfxxkf as it is now. A line whose consumption or room row is gone drops out of the
    // join. A null Xfxx_yfje counts as 0 in the last amount.
    QString sql = QStringLiteral(
        "select Xfxx_xh, Xfxx_kwyq, Xfxx_xmmc, Xfxx_xfsl, Ctxx_bh, Xfxx_xmdj, Xfxx_dzdj, Xfxx_xfje, Xfxx_xmlxmc, "
        "xfxx_tmxh, Xfxx_dw, (Xfxx_xfje - coalesce(Xfxx_yfje, 0)) as Xfxx_hhje, Xfxx_xmlxbh "
        "from %1, ctxxkf, Xfxxkf where DyjkmxXFXH = Xfxx_xh and Xfxx_ctbh = Ctxx_bh and Dyjkmx_DyjkBH = :a1")
                      .arg(lineTable(source));
    // The condition and the binding of :a2 below depend on the same test and must change together.
    if (!category.isEmpty()) sql += QStringLiteral(" and Xfxx_xmlxbh = :a2");
    // Sorting by category name first keeps each category's lines together, as the headings of the
    // whole-order ticket need.
    sql += ordered ? QStringLiteral(" order by Xfxx_xmlxmc, xfxx_tmxh, Xfxx_xh") : QStringLiteral(" order by Xfxx_xh");
    q.prepare(sql);
    q.bindValue(QStringLiteral(":a1"), jobId);
    if (!category.isEmpty()) q.bindValue(QStringLiteral(":a2"), category);
    *ok = q.exec();
    // A failed query also gives an empty list, so callers must look at *ok before they take empty
    // to mean that there are no lines.
    while (*ok && q.next()) {
        TicketLine l;
        l.key = q.value(0).toString();
        l.note = q.value(1).toString();
        l.name = q.value(2).toString();
        l.quantity = q.value(3).toString();
        l.listPrice = Money::fromVariant(q.value(5));
        l.discountedPrice = Money::fromVariant(q.value(6));
        l.amount = Money::fromVariant(q.value(7));
        l.categoryName = q.value(8).toString();
        l.barcode = q.value(9).toString();
        l.unit = q.value(10).toString();
        l.afterDiscount = Money::fromVariant(q.value(11));
        l.categoryCode = q.value(12).toString();
        lines << l;
    }
    return lines;
}

QStringList TicketJobPrinter::readCategories(const QString& jobId, TicketJobSource source, bool* ok)
{
    QStringList codes;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select distinct Xfxx_xmlxbh from %1, Xfxxkf where DyjkmxXFXH = Xfxx_xh "
                             "and Dyjkmx_DyjkBH = :a1 order by Xfxx_xmlxbh")
                  .arg(lineTable(source)));
    q.bindValue(QStringLiteral(":a1"), jobId);
    *ok = q.exec();
    while (*ok && q.next()) codes << q.value(0).toString();
    return codes;
}

bool TicketJobPrinter::send(const QString& printerName, const QByteArray& bytes, TicketRun& run)
{
    const RawPrintResult r = m_printer.print(printerName, bytes, QStringLiteral("pos print"));
    // The refusal is shown here but run.ok is left alone: printTickets decides whether the copies
    // that did go out are enough.
    if (!r.ok) {
        ShowMessageKind(QStringLiteral("err"), kPrinterFailed);
        return false;
    }
    ++run.documents;
    return true;
}

bool TicketJobPrinter::printTickets(const QString& jobId, TicketJobSource source, TicketHeader header,
                                    const QString& category, const TicketStyle& style,
                                    const TicketSettings& settings, TicketRun& run)
{
    // The printer is checked before any line is read, so the message appears even for a job or
    // category that has nothing to print.
    const QString printerName = settings.Dyjmc.trimmed();
    if (printerName.isEmpty()) {
        ShowMessageKind(QString(), kNoPrinter);
        return false;
    }
    // Counts that are not numbers, or a layout that was never loaded, print
    // nothing, and the job stays for when the settings are mended.
    bool zdOk = false, fdOk = false, endOk = false;
    // The three counts must be numbers even when the ticket they belong to is switched off. "2 "
    // is taken as 2; an empty text fails and the job is not printed.
    const int wholeCopies = settings.DyZdSl.trimmed().toInt(&zdOk);
    const int itemCopies = settings.DyFdSl.trimmed().toInt(&fdOk);
    settings.DyEndNull.trimmed().toInt(&endOk);
    if (!zdOk || !fdOk || !endOk || !validLayout(style)) return false;

    const bool roomMove = isRoomMove(header.kind);
    const bool perCategory = !category.isEmpty();
    bool ok = true;
    // A copy the printer refuses has shown its message; the next copy is
    // still tried. The tickets count as printed when a copy of each went out.
    bool printed = true;
    if (shown(settings.DyZd)) {
        // Lines are sorted by category for a whole job only; a single category prints no category
        // headings.
        const QList<TicketLine> lines = readLines(jobId, source, category, !perCategory, &ok);
        if (!ok) return false;
        // Nothing to print counts as printed, so such a job does not stay queued for want of
        // lines.
        if (lines.isEmpty() && !roomMove) return true;
        // `header` is this call's own copy, so the name does not reach the next category. There is
        // a first line here, because print() sends room moves without a category and other empty
        // lists have returned.
        if (perCategory) header.category = lines.first().categoryName;
        int sent = 0;
        for (int c = 0; c < wholeCopies; ++c)
            if (send(printerName, composeWholeOrderTicket(header, lines, style, settings, m_codes, perCategory), run))
                ++sent;
        // One copy that went out is enough: with two copies and one refusal the result is still
        // true. A count of zero or less asks for nothing and is no failure.
        printed = wholeCopies <= 0 || sent > 0;
    }
    if (shown(settings.DyFd) && !roomMove) {
        int sent = 0;
        for (int c = 0; c < itemCopies; ++c) {
            // The lines are read again for each copy, so a change made between two copies shows on
            // the later one.
            const QList<TicketLine> lines = readLines(jobId, source, category, false, &ok);
            if (!ok) return false;
            if (lines.isEmpty()) return printed;
            if (send(printerName, composeOneItemTickets(header, lines, style, settings, m_codes), run)) ++sent;
        }
        // Both sorts of ticket must have succeeded. A whole-order ticket that went out does not
        // make up for item tickets that were all refused.
        printed = printed && (itemCopies <= 0 || sent > 0);
    }
    return printed;
}

TicketRun TicketJobPrinter::print(TicketKind kind, const TicketKindSetup& setup, const QString& jobId,
                                  TicketJobSource source)
{
    TicketRun run;
    const QString id = jobId.trimmed();
    if (id.isEmpty()) {
        run.ok = false;
        return run;
    }
    const int mode = setup.settings.printMode;
    // For another mode, as for a job that is not found, `ok` stays true and `copies` empty. `ok`
    // alone therefore does not say that something was printed.
    if (mode != 1 && mode != 2) return run;
    const Job job = readJob(id, source);
    if (!job.found) return run;

    if (mode == 1 || isRoomMove(job.header.kind)) {
        // A room move has no lines and so no categories: it goes to the
        // kind's own printer in either mode.
        run.ok = printTickets(id, source, job.header, QString(), setup.style, setup.settings, run);
        // The alias is recorded with the copy, so that the done tables name the printer used for
        // it.
        if (run.ok) run.copies << DoneCopy{QString(), setup.settings.DyBm};
        return run;
    }
    bool ok = false;
    const QStringList categories = readCategories(id, source, &ok);
    if (!ok) {
        run.ok = false;
        return run;
    }
    for (const QString& code : categories) {
        // Each category starts from fresh copies of the kind's setup, so that values loaded for
        // one do not carry over to the next.
        TicketSettings settings = setup.settings;
        TicketStyle style = setup.style;
        // The category's settings must be loaded before the style, since Dyys then names the
        // layout to load.
        loadCategoryTicketSettings(kind, code, settings);
        loadTicketStyle(m_db, settings.Dyys, style);
        // A category that is switched off is not a failure, but it is not added to `copies`
        // either, so it gets no record in the done tables.
        if (!shown(settings.categorySwitch)) continue;
        // A category that fails does not stop the next one.
        if (printTickets(id, source, job.header, code, style, settings, run))
            run.copies << DoneCopy{code, settings.DyBm};
        else
            run.ok = false;
    }
    return run;
}

bool moveJobToDoneTables(const QSqlDatabase& db, const QString& jobId, const QList<DoneCopy>& copies)
{
    QSqlQuery q(db);   // outlives the transaction, so it is freed after the rollback
    auto run = [&](const QString& sql, const QVariantList& values) {
        // Values are bound by position and must follow the order of the question marks. A failure
        // throws, which leaves moveAll at once and keeps the later statements from running.
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values.at(i));
        if (!q.exec()) throw queryError(q, sql);
    };
    const auto moveAll = [&] {
        const QDateTime now = Clock::now();
        const QString nowText = dateTimeText(now);
        const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
        for (const DoneCopy& c : copies) {
            const QString newId = QStringLiteral("OLD") + NewId(db);
            // The copy goes in under the queue's key and gets its new key in the last update of
            // this pass. That must happen before the next pass inserts the same job again, or the
            // update by jobId would catch the rows of both copies.
            run(QStringLiteral("insert into DyjkOldkf select * from DyjkNewkf where DyjkBH = ?"), {jobId});
            if (c.category.isEmpty()) {
                run(QStringLiteral("insert into DyjkmxOldkf select * from DyjkmxNewkf where Dyjkmx_DyjkBH = ?"),
                    {jobId});
                run(QStringLiteral("update DyjkmxOldkf set Dyjkmx_DyjkBH = ?, DyjkmxSJ = ?, DyjkmxRQ = ? "
                                   "where Dyjkmx_DyjkBH = ?"),
                    {newId, nowText, today, jobId});
            } else {
                // Only the lines of this category are copied, found through their consumption
                // rows. They keep the time and date they had in the queue, while a whole job's
                // lines get the current ones. The selected columns must stay in the order of
                // DyjkmxOldkf.
                run(QStringLiteral("insert into DyjkmxOldkf select Dyjkmx_DyjkBH, DyjkmxSJ, DyjkmxRQ, DyjkmxXFXH "
                                   "from DyjkmxNewkf, Xfxxkf where DyjkmxXFXH = Xfxx_xh "
                                   "and Dyjkmx_DyjkBH = ? and Xfxx_xmlxbh = ?"),
                    {jobId, c.category});
                run(QStringLiteral("update DyjkmxOldkf set Dyjkmx_DyjkBH = ? where Dyjkmx_DyjkBH = ?"), {newId, jobId});
            }
            // A null QString would be bound as SQL NULL, so a missing alias is stored as empty
            // text.
            run(QStringLiteral("update DyjkOldkf set DyjkBH = ?, DyjkXH = 0, DyjkBM = ?, DyjkSJ = ?, DyjkRQ = ? "
                               "where DyjkBH = ?"),
                {newId, c.alias.isNull() ? QStringLiteral("") : c.alias, nowText, today, jobId});
        }
        // The queue rows go last because the inserts above read them. All lines of the job are
        // deleted, including those of categories without a copy; with no copies at all, the job
        // leaves the queue without a record.
        run(QStringLiteral("delete from DyjkNewkf where DyjkBH = ?"), {jobId});
        run(QStringLiteral("delete from DyjkmxNewkf where Dyjkmx_DyjkBH = ?"), {jobId});
        return true;
    };
    return runTransaction(db, "moving a printed job", moveAll) == TxEnd::Committed;
}

} // namespace lume::desk
