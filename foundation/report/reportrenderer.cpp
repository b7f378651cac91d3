// Band layout, text resolution and painting of reports.
#include "foundation/report/reportrenderer.h"

#include "foundation/base/money.h"
#include "foundation/report/valueformat.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace lume::report {

namespace {

// Turns a template and its data into painted pages in two passes. layOutPages first decides which
// band stands where on which page and which data row it shows, all in millimetres; paintReport
// then walks that plan, resolves the text of each item and paints it in device units. Laying out
// first is what makes the page total known while the first page is painted. PDF output, printing
// and the preview all go through paintReport and differ only in how they prepare the device.
constexpr double kEpsilon = 1e-6;
constexpr int kSumScale = 6;   // decimals a sum keeps before its format rounds it

// A scaled sum without trailing zeros: "12.5", "3".
QString shortDecimal(int64_t scaled, int scale)
{
    QString s = formatScaledDecimal(scaled, scale);
    // Zeros are cut only behind a decimal point, so a plain 100 keeps its own; "3.000000" loses
    // its zeros and then the bare point.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

// Adds whole millionths instead of floating-point numbers: 0.1 and 0.2 become 100000 and 200000
// and give exactly 0.3. Cells that are missing or do not parse are left out, and an unknown column
// gives an empty text, whereas a known column without rows gives 0.
QString sumOfColumn(const ReportData& data, const QString& column, const QString& format)
{
    const int c = data.columnIndex(column);
    if (c < 0) return {};
    int64_t total = 0;
    for (const QVariantList& row : data.rows()) {
        int64_t v = 0;
        if (c < row.size() && parseScaledDecimal(exactDecimalText(row.at(c)), kSumScale, &v)) total += v;
    }
    const QString exact = shortDecimal(total, kSumScale);
    return format.isEmpty() ? exact : formatValue(exact, format);
}

QString builtIn(const QString& name, const QString& format, const ReportData& data, int row, int page,
                int pageCount, bool* known)
{
    *known = true;
    const QString key = name.toLower();
    if (key == u"#page") return QString::number(page + 1);
    if (key == u"#pages") return QString::number(pageCount);
    // Outside any data row the row is -1 and the line number stays empty.
    if (key == u"#line") return row >= 0 ? QString::number(row + 1) : QString();
    if (key == u"#count") return QString::number(data.rows().size());
    if (key == u"#date") return data.printedAt().toString(QStringLiteral("yyyy-MM-dd"));
    if (key == u"#time") return data.printedAt().toString(QStringLiteral("HH:mm:ss"));
    if (key == u"#datetime") return data.printedAt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The prefix is five characters long, so "#sum: Price" adds up the column "Price". This is the
    // one built-in that uses the item's format.
    if (key.startsWith(u"#sum:")) return sumOfColumn(data, name.mid(5).trimmed(), format);
    *known = false;
    return {};
}

// The text of one [name]: a column of the row, a variable, a built-in, or
// the placeholder itself when nothing has that name.
QString resolveName(const QString& name, const ReportItem& item, const ReportData& data, int row, int page,
                    int pageCount)
{
    // Columns come first, then variables, then built-ins, so a column hides a variable of the same
    // name.
    const int c = data.columnIndex(name);
    if (c >= 0 && row >= 0 && row < data.rows().size()) {
        const QVariantList& values = data.rows().at(row);
        // A row shorter than the column list counts as having an empty value there.
        return formatValue(c < values.size() ? values.at(c) : QVariant(), item.format);
    }
    if (c >= 0) return {};   // a column of an empty data set
    if (data.hasVariable(name)) return formatValue(data.variable(name), item.format);
    bool known = false;
    const QString value = builtIn(name, item.format, data, row, page, pageCount, &known);
    // The flag tells a built-in that is empty, such as #line without a row, from a name nobody
    // knows.
    return known ? value : u'[' + name + u']';
}

// A millimetre at 600 dots per inch is 600 / 25.4, about 23.6 units.
double deviceUnitsPerMm(const QPaintDevice& device) { return device.logicalDpiX() / 25.4; }

void paintItem(QPainter& p, const ReportItem& item, const QString& text, const QPointF& origin,
               double scale, const FontSpec& defaultFont)
{
    // Item positions are relative to their band, whose corner on the paper is the origin, so the
    // two are added before scaling.
    const auto toDevice = [&](const QRectF& mm) {
        return QRectF((origin.x() + mm.x()) * scale, (origin.y() + mm.y()) * scale, mm.width() * scale,
                      mm.height() * scale);
    };
    const auto pen = [&](double widthMm) {
        QPen pen(Qt::black);
        pen.setWidthF(widthMm * scale);
        return pen;
    };
    switch (item.kind) {
    case ReportItem::Kind::Text: {
        const FontSpec& spec = item.fontSet ? item.font : defaultFont;
        QFont font;
        font.setFamilies(spec.families());
        // Point sizes are not multiplied by the scale, since the painter already converts them
        // with the device's resolution.
        font.setPointSizeF(spec.pointSize);
        font.setBold(spec.bold);
        font.setItalic(spec.italic);
        p.setFont(font);
        p.setPen(Qt::black);
        const QRectF r = toDevice(item.rect);
        const int flags = int(item.align) | (item.wrap ? Qt::TextWordWrap : 0);
        // A long value stays in its box instead of running over its neighbours.
        p.save();
        p.setClipRect(r);
        p.drawText(r, flags, text);
        p.restore();
        // Drawn after the clip is lifted, because half of the line's width lies outside the
        // rectangle and would be cut off.
        if (item.lineWidth > 0) {
            p.setPen(pen(item.lineWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        break;
    }
    case ReportItem::Kind::Line:
        p.setPen(pen(item.lineWidth));
        p.drawLine(QPointF((origin.x() + item.from.x()) * scale, (origin.y() + item.from.y()) * scale),
                   QPointF((origin.x() + item.to.x()) * scale, (origin.y() + item.to.y()) * scale));
        break;
    case ReportItem::Kind::Frame:
        p.setPen(pen(item.lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(toDevice(item.rect));
        break;
    case ReportItem::Kind::Picture: {
        const QImage image = QImage::fromData(item.imageData);
        // Empty or unreadable image data leaves the place blank and the rest of the report still
        // prints.
        if (!image.isNull()) p.drawImage(toDevice(item.rect), image);
        break;
    }
    }
}

} // namespace

// Copies the text from left to right and replaces each [name] on the way. A doubled bracket stands
// for one literal bracket, so "[[a]" prints as "[a]".
QString resolveText(const ReportItem& item, const ReportData& data, int row, int page, int pageCount)
{
    const QString& source = item.text;
    QString out;
    out.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar ch = source.at(i);
        if (ch != u'[') {
            out += ch;
            continue;
        }
        if (i + 1 < source.size() && source.at(i + 1) == u'[') {
            out += u'[';
            ++i;
            continue;
        }
        const qsizetype close = source.indexOf(u']', i + 1);
        // An opening bracket that is never closed prints as it stands, with all that follows it.
        if (close < 0) {
            out += source.mid(i);
            break;
        }
        // The value goes into the output as it is: it is never scanned again.
        out += resolveName(source.mid(i + 1, close - i - 1).trimmed(), item, data, row, page, pageCount);
        i = close;
    }
    return out;
}

// Fills pages from top to bottom, with y as the next free height on the current page. Take a body
// of 100 mm, a page header of 10, a column header of 5 and rows of 20: four rows end at 95, the
// fifth would end at 115 and so opens a new page with both headers repeated. The plan keeps the
// band pointers tpl gave out, so the template must outlive it.
PageLayoutPlan layOutPages(const ReportTemplate& tpl, const ReportData& data)
{
    const ReportBand* title = tpl.band(BandType::Title);
    const ReportBand* pageHeader = tpl.band(BandType::PageHeader);
    const ReportBand* columnHeader = tpl.band(BandType::ColumnHeader);
    const ReportBand* dataBand = tpl.band(BandType::Data);
    const ReportBand* summary = tpl.band(BandType::Summary);
    const ReportBand* pageFooter = tpl.band(BandType::PageFooter);
    // The footer's height is set aside on every page, so bands that fit never reach into it.
    const double bodyBottom = tpl.contentSize().height() - (pageFooter ? pageFooter->height : 0);
    const int rowCount = int(data.rows().size());
    const int lastRow = rowCount - 1;

    PageLayoutPlan plan;
    QList<PlacedBand> page;
    double y = 0;
    bool fresh = true;         // the page holds no more than its headers
    bool columnsShown = false; // the column header is on this page
    int firstRowOnPage = -1, lastRowOnPage = -1, rowsPlaced = 0;

    const auto place = [&](const ReportBand* band, int row) {
        page.append({band, y, row});
        y += band->height;
    };
    // A band taller than the body is accepted on a fresh page, since another page would give it no
    // more room. The small tolerance keeps rounding in the added heights from pushing out a band
    // that fits exactly.
    const auto fits = [&](double height) { return fresh || y + height <= bodyBottom + kEpsilon; };
    const auto finishPage = [&]() {
        // Headers and footer show the rows of their own page.
        const int first = firstRowOnPage >= 0 ? firstRowOnPage : qMin(rowsPlaced, lastRow);
        // A page without data rows borrows the next row to come, or the last one if none is left:
        // with 10 rows placed, a summary alone on its page shows row index 9 in the headers and
        // footer. An empty data set gives -1.
        const int last = lastRowOnPage >= 0 ? lastRowOnPage : first;
        // Headers were placed with row -1, as their page's first row was not known yet. Title,
        // data and summary bands keep the row they were given.
        for (PlacedBand& b : page)
            if (b.band != dataBand && b.band != summary && b.band != title) b.row = first;
        if (pageFooter) page.append({pageFooter, bodyBottom, last});
        plan.append(page);
        page.clear();
        y = 0;
        fresh = true;
        columnsShown = false;
        firstRowOnPage = lastRowOnPage = -1;
    };
    const auto startPage = [&]() {
        if (pageHeader) place(pageHeader, -1);
    };

    if (title) {
        // The title stands above the page header and only on the first page, because startPage
        // does not place it.
        place(title, rowCount > 0 ? 0 : -1);
        fresh = false;
    }
    startPage();
    if (dataBand) {
        for (int row = 0; row < rowCount; ++row) {
            // The first row of a page is measured together with the column header, so that the
            // header is never left alone at the bottom.
            const double need = dataBand->height + (columnsShown || !columnHeader ? 0 : columnHeader->height);
            if (!fits(need)) {
                finishPage();
                startPage();
            }
            if (!columnsShown && columnHeader) place(columnHeader, -1);
            columnsShown = true;
            place(dataBand, row);
            fresh = false;
            if (firstRowOnPage < 0) firstRowOnPage = row;
            lastRowOnPage = row;
            ++rowsPlaced;
        }
    }
    // Without rows the loop above never places the column header, so an empty report gets it here.
    if (rowCount == 0 && columnHeader) {
        place(columnHeader, -1);
        fresh = false;
    }
    if (summary) {
        if (!fits(summary->height)) {
            finishPage();
            startPage();
        }
        place(summary, lastRow);
    }
    // Runs even when nothing was placed, so the plan has at least one page.
    finishPage();
    return plan;
}

bool paintReport(const ReportTemplate& tpl, const ReportData& data, QPagedPaintDevice& device)
{
    const PageLayoutPlan plan = layOutPages(tpl, data);
    QPainter p;
    if (!p.begin(&device)) return false;
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = deviceUnitsPerMm(device);
    const int pageCount = int(plan.size());
    for (int page = 0; page < pageCount; ++page) {
        // The device already stands on its first page, so a new one is asked for only between
        // pages.
        if (page > 0 && !device.newPage()) return false;
        for (const PlacedBand& placed : plan.at(page)) {
            const QPointF origin(tpl.margins.left(), tpl.margins.top() + placed.top);
            for (const ReportItem& item : placed.band->items) {
                const QString text = item.kind == ReportItem::Kind::Text
                    ? resolveText(item, data, placed.row, page, pageCount)
                    : QString();
                paintItem(p, item, text, origin, scale, tpl.defaultFont);
            }
        }
    }
    return p.end();
}

bool renderToPdf(const ReportTemplate& tpl, const ReportData& data, const QString& path, QString* error)
{
    QPdfWriter writer(path);
    // Set before painting, because the millimetre scale is taken from the writer's resolution.
    writer.setResolution(600);
    writer.setPageLayout(tpl.pageLayout());
    writer.setTitle(tpl.name);
    writer.setCreator(QStringLiteral("Lume"));
    const bool ok = paintReport(tpl, data, writer);
    // The error text is written only on failure, and the caller may pass null.
    if (!ok && error) *error = QStringLiteral("cannot write %1").arg(path);
    return ok;
}

namespace {

void preparePrinter(const ReportTemplate& tpl, QPrinter& printer)
{
    // The bands are placed against the paper's corner and the template's margins.
    printer.setFullPage(true);
    printer.setPageLayout(tpl.pageLayout());
    printer.setDocName(tpl.name);
}

} // namespace

bool printReport(const ReportTemplate& tpl, const ReportData& data, QPrinter& printer)
{
    preparePrinter(tpl, printer);
    return paintReport(tpl, data, printer);
}

void previewReport(const ReportTemplate& tpl, const ReportData& data, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(tpl, printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    // The dialog may ask for painting more than once, and each time the report is laid out anew
    // for the printer it hands over. Capturing by reference holds because exec returns only after
    // the dialog has closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* target) { paintReport(tpl, data, *target); });
    dialog.exec();
}

} // namespace lume::report
