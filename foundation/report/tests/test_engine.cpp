// The band-report engine: paging, values, formats and templates, read back
// from the PDF it writes.
#include "foundation/report/reportrenderer.h"
#include "testsupport/pdftext.h"
#include "testsupport/testmain.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace lume;
using namespace lume::report;
using lume::test::pdfPages;
using lume::test::renderedReportPages;

namespace {

// A bill-like report on A5: every band, one line per row, a total.
const char* const kBillTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="客房账单">
  <page size="A5" left="10" top="10" right="10" bottom="10"/>
  <band type="title" height="14">
    <text x="0" y="0" width="128" height="8" size="14" bold="true" align="center">客房账单</text>
    <text x="0" y="8" width="128" height="6">房间:[Ztbh] 客人:[Hyxm]</text>
  </band>
  <band type="pageHeader" height="6">
    <text x="0" y="0" width="128" height="6">账单号:[Zdbh]</text>
  </band>
  <band type="columnHeader" height="6">
    <text x="0" y="0" width="15" height="6">序号</text>
    <text x="15" y="0" width="60" height="6">项目</text>
    <text x="75" y="0" width="30" height="6" align="right">金额</text>
    <line x1="0" y1="6" x2="128" y2="6" line-width="0.2"/>
  </band>
  <band type="data" height="6">
    <text x="0" y="0" width="15" height="6">No.[#line]</text>
    <text x="15" y="0" width="60" height="6">[Xfxx_xmmc]</text>
    <text x="75" y="0" width="30" height="6" align="right" format="0.00">[xfje]</text>
  </band>
  <band type="summary" height="12">
    <text x="0" y="0" width="128" height="6" format="0.00">合计:[#sum:XFJE] 共[#count]项</text>
    <text x="0" y="6" width="128" height="6">收银员:[Syy]</text>
  </band>
  <band type="pageFooter" height="6">
    <text x="0" y="0" width="128" height="6" align="center">第[#page]页 共[#pages]页</text>
  </band>
</report>
)";

// The literal holds UTF-8 bytes, so it is decoded before parsing. A parse failure ends the whole
// run through qFatal, which lets the tests use the result unchecked. A5 is 148 x 210 mm; the 10 mm
// margins leave 128 mm for the widest texts and 190 mm of height for the bands.
ReportTemplate billTemplate()
{
    bool ok = false;
    QString error;
    const ReportTemplate t = ReportTemplate::fromXml(QString::fromUtf8(kBillTemplate), &ok, &error);
    if (!ok) qFatal("bill template: %s", qPrintable(error));
    return t;
}

// Rows "菜品k" with amounts k + 0.5 (as exact texts, the way numeric columns arrive).
ReportData billData(int rows)
{
    ReportData d;
    d.setVariable("Ztbh", "A101");
    d.setVariable("Hyxm", "王五");
    d.setVariable("Zdbh", "KF0001");
    d.setVariable("Syy", "01|张三");
    QList<QVariantList> lines;
    for (int k = 1; k <= rows; ++k) lines.append({QStringLiteral("菜品%1").arg(k), QStringLiteral("%1.5").arg(k)});
    // The column is called xfje while the summary asks for [#sum:XFJE], so the totals expected
    // below depend on names matching regardless of case. With rows = 0 the columns are still
    // declared and just the lines are missing.
    d.setDataSet({"Xfxx_xmmc", "xfje"}, lines);
    return d;
}

// The row numbers printed on a page, in the order they appear.
QList<int> rowNumbers(const QString& page)
{
    // Row 3 has to read "No.3 菜品3 3.50". A mismatch gives {-1}, which cannot be a real row because
    // numbering starts at 1. A page without rows gives an empty list, and text that does not fit
    // the pattern is passed over, so callers compare with the full list they expect.
    QList<int> numbers;
    static const QRegularExpression line(QStringLiteral("No\\.(\\d+)\\s+菜品(\\d+)\\s+(\\S+)"));
    auto it = line.globalMatch(page);
    while (it.hasNext()) {
        const auto m = it.next();
        // the number, the item of that row and its formatted amount belong together
        if (m.captured(1) != m.captured(2) || m.captured(3) != m.captured(1) + ".50") return {-1};
        numbers.append(m.captured(1).toInt());
    }
    return numbers;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without that ending then runs once per table row.
class TestReportEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void manyRowsPageWithRepeatedHeadersAndOneSummary();
    void emptyDataSetPrintsHeadersAndSummary();
    void valuesPrintAsGiven_data();
    void valuesPrintAsGiven();
    void formatsValues_data();
    void formatsValues();
    void bandTallerThanThePageStillPrints();
    void saveAndLoadKeepTheTemplate();
    void fileOrDefault_data();
    void fileOrDefault();
    void printsOnAPrinter();
    void previewShowsThePages();
    void unwritablePdfIsAnError();
};

// Seventy rows of 6 mm need 420 mm and a page offers 190 mm between its margins, so at least three
// pages must come out, whatever the other bands take.
void TestReportEngine::manyRowsPageWithRepeatedHeadersAndOneSummary()
{
    const ReportTemplate tpl = billTemplate();
    const ReportData data = billData(70);
    const QStringList pages = renderedReportPages(tpl, data);
    QVERIFY(pages.size() >= 3);
    // The page count read back from the PDF has to agree with what the layout step reports for the
    // same template and data.
    QCOMPARE(pages.size(), layOutPages(tpl, data).size());

    QList<int> all;
    for (int i = 0; i < pages.size(); ++i) {
        const QString& page = pages.at(i);
        // Comparing with i == 0 tests both directions: the title must be on the first page and
        // must be absent from the later ones.
        QCOMPARE(page.contains("客房账单"), i == 0);
        QCOMPARE(page.contains("房间:A101 客人:王五"), i == 0);
        QVERIFY2(page.contains("账单号:KF0001"), qPrintable(page));
        // The gap between two columns comes back as white space of no fixed length, hence \s+
        // instead of a literal space.
        QVERIFY(page.contains(QRegularExpression("序号\\s+项目\\s+金额")));
        QVERIFY(page.contains(QStringLiteral("第%1页 共%2页").arg(i + 1).arg(pages.size())));
        // the footer is the last thing of every page
        QVERIFY(page.trimmed().endsWith(QStringLiteral("共%1页").arg(pages.size())));
        const QList<int> numbers = rowNumbers(page);
        QVERIFY(!numbers.isEmpty() && numbers.first() != -1);
        all += numbers;
        QCOMPARE(page.contains("合计:"), i == pages.size() - 1);
    }
    QList<int> expected;
    for (int k = 1; k <= 70; ++k) expected.append(k);
    // The rows of the pages joined together must be 1 to 70 in order, which catches a row lost,
    // repeated or swapped at a page break.
    QCOMPARE(all, expected);

    // after the last row: 1.5 + 2.5 + ... + 70.5 = 2520
    const QString last = pages.last();
    // indexOf gives -1 for a text that is not there, so a missing total fails this comparison just
    // like one printed above the last row.
    QVERIFY(last.indexOf("合计:2520.00 共70项") > last.indexOf("菜品70"));
    QVERIFY(last.contains("收银员:01|张三"));
}

// Without rows there must still be one complete page: the sum over nothing goes through the format
// and prints 0.00 instead of a blank, and the count prints 0.
void TestReportEngine::emptyDataSetPrintsHeadersAndSummary()
{
    const QStringList pages = renderedReportPages(billTemplate(), billData(0));
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().contains(QRegularExpression("序号\\s+项目\\s+金额")));
    QVERIFY(pages.first().contains("合计:0.00 共0项"));
    QVERIFY(pages.first().contains("第1页 共1页"));
}

void TestReportEngine::valuesPrintAsGiven_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("apostrophe") << "O'Brien";
    QTest::addRow("quoted expression") << "'a' + 'b'";
    // If an inserted value were searched for placeholders again, this one would print as "A101 1"
    // instead of its own text.
    QTest::addRow("a placeholder in a value") << "[Ztbh] [#page]";
    QTest::addRow("chinese and double quotes") << "李\"四\"";
    QTest::addRow("markup") << "<b>x</b> & y";
}

void TestReportEngine::valuesPrintAsGiven()
{
    QFETCH(QString, name);
    ReportData data = billData(1);
    // The same text is used as a variable in the title and as a column value in the data band, so
    // both ways of filling in a placeholder are covered.
    data.setVariable("Hyxm", name);
    data.setDataSet({"Xfxx_xmmc", "xfje"}, {{name, "3"}});
    const QStringList pages = renderedReportPages(billTemplate(), data);
    QCOMPARE(pages.size(), 1);
    // The line break directly after the name makes sure that nothing is appended to the value.
    QVERIFY2(pages.first().contains("房间:A101 客人:" + name + "\n"), qPrintable(pages.first()));
    // The name has to be escaped because brackets, quotes and plus signs in the test values would
    // otherwise act as pattern syntax. The amount "3" must print as 3.00.
    QVERIFY(pages.first().contains(QRegularExpression("No\\.1\\s+" + QRegularExpression::escape(name) + "\\s+3\\.00")));
}

void TestReportEngine::formatsValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::addRow("numeric text") << QVariant("12.5") << "0.00" << "12.50";
    QTest::addRow("half up") << QVariant("2.675") << "0.00" << "2.68";
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The expected 2.68 requires rounding the decimal digits a user sees.
    QTest::addRow("double half up") << QVariant(2.675) << "0.00" << "2.68";
    QTest::addRow("integer, three places") << QVariant(7) << "0.000" << "7.000";
    QTest::addRow("whole number") << QVariant("3.5") << "0" << "4";
    QTest::addRow("negative") << QVariant("-1234.5") << "#,##0.00" << "-1,234.50";
    QTest::addRow("grouped") << QVariant("1234567.891") << "#,##0.00" << "1,234,567.89";
    QTest::addRow("not a number") << QVariant("O'Brien") << "0.00" << "O'Brien";
    QTest::addRow("no format") << QVariant("2.675") << "" << "2.675";
    // In binary this sum is 0.30000000000000004; without a format the noise in the last digits
    // must not reach the page.
    QTest::addRow("double without format") << QVariant(0.1 + 0.2) << "" << "0.3";
    QTest::addRow("date") << QVariant(QDate(2024, 3, 5)) << "yyyy年MM月dd日" << "2024年03月05日";
    // A text that reads as a date-time is formatted like a real one when the format is a date
    // pattern, just as "12.5" is treated as a number under "0.00".
    QTest::addRow("date-time text") << QVariant("2024-03-05 14:30:00") << "yyyy-MM-dd" << "2024-03-05";
    QTest::addRow("date-time unformatted") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 1, 2))) << ""
                                           << "2024-03-05 08:01:02";
    // A null value prints as nothing even under a number format; it must not turn into 0.00.
    QTest::addRow("null") << QVariant() << "0.00" << "";
}

void TestReportEngine::formatsValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(formatValue(value, format), expected);
}

void TestReportEngine::bandTallerThanThePageStillPrints()
{
    ReportTemplate tpl = billTemplate();
    // At 500 mm a single row exceeds the 190 mm between the margins, so no page can hold it. The
    // loop takes the bands by reference, since a copy would leave the template unchanged.
    for (ReportBand& b : tpl.bands)
        if (b.type == BandType::Data) b.height = 500;
    const ReportData data = billData(3);
    const QStringList pages = renderedReportPages(tpl, data);
    // the title's page, one oversized row per page with none lost, then the
    // summary that no longer fits; every page keeps its footer
    QCOMPARE(pages.size(), 5);
    const QList<QList<int>> expected{{}, {1}, {2}, {3}, {}};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rowNumbers(pages.at(i)), expected.at(i));
        QVERIFY(pages.at(i).contains(QStringLiteral("第%1页 共5页").arg(i + 1)));
    }
    QVERIFY(pages.first().contains("客房账单"));
    // The total of the three rows is 1.5 + 2.5 + 3.5 = 7.50; rows cut off by the page edge still
    // count.
    QVERIFY(pages.last().contains("合计:7.50 共3项"));
}

void TestReportEngine::saveAndLoadKeepTheTemplate()
{
    QTemporaryDir dir;
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
    }
    ReportTemplate tpl = billTemplate();
    // ExactMatch keeps Qt from replacing 80 x 150 mm with a standard size close to it, which would
    // change the numbers compared after loading.
    tpl.pageSize = QPageSize(QSizeF(80, 150), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    tpl.orientation = QPageLayout::Landscape;
    tpl.margins = QMarginsF(2, 3, 4, 5);
    ReportItem picture;
    picture.kind = ReportItem::Kind::Picture;
    picture.rect = QRectF(1, 2, 30, 15);
    picture.imageData = png;
    ReportItem frame;
    frame.kind = ReportItem::Kind::Frame;
    frame.rect = QRectF(0, 0, 76, 14);
    frame.lineWidth = 0.5;
    // The title band already holds two texts, so the picture becomes item 2 and the frame item 3,
    // the positions read back below.
    tpl.bands.first().items += {picture, frame};
    tpl.bands.first().items.first().wrap = true;

    const QString path = dir.filePath("kfSyzd.rmf");
    QVERIFY(tpl.save(path));
    bool ok = false;
    const ReportTemplate loaded = ReportTemplate::fromFile(path, &ok);
    QVERIFY(ok);
    // Equal XML covers what toXml writes, but a property it left out would be missing on both
    // sides alike. The separate checks that follow guard against that.
    QCOMPARE(loaded.toXml(), tpl.toXml());
    QCOMPARE(loaded.pageSize.size(QPageSize::Millimeter), QSizeF(80, 150));
    QCOMPARE(loaded.orientation, QPageLayout::Landscape);
    QCOMPARE(loaded.margins, QMarginsF(2, 3, 4, 5));
    QCOMPARE(loaded.bands.size(), tpl.bands.size());
    const ReportItem& title = loaded.bands.first().items.first();
    QCOMPARE(title.text, QString("客房账单"));
    QVERIFY(title.fontSet && title.font.bold && title.wrap);
    QCOMPARE(title.font.pointSize, 14.0);
    // The template just says align="center"; the vertical centring has to be there without being
    // written.
    QCOMPARE(title.align, Qt::AlignHCenter | Qt::AlignVCenter);
    // PNG is lossless, so the red pixel must come back with exactly the same colour.
    QCOMPARE(QImage::fromData(loaded.bands.first().items.at(2).imageData).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(loaded.bands.first().items.at(3).lineWidth, 0.5);
}

void TestReportEngine::fileOrDefault_data()
{
    QTest::addColumn<QString>("fileContent");   // "-": no file
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<bool>("problem");
    QTest::addRow("missing file") << "-" << "默认" << true;
    QTest::addRow("damaged file") << "<report name=\"坏\"><band type=\"nonsense\"/>" << "默认" << true;
    QTest::addRow("not a template") << "hello" << "默认" << true;
    // This template has no bands while the fallback in the test has one, which tells the two apart
    // by more than their names.
    QTest::addRow("good file") << "<report name=\"设计\"/>" << "设计" << false;
}

void TestReportEngine::fileOrDefault()
{
    QFETCH(QString, fileContent);
    QFETCH(QString, expectedName);
    QFETCH(bool, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath("ReportFile/Kfzd.rmf");
    if (fileContent != "-") {
        // QFile creates a file but not its folder, so the folder has to exist first. In the "-"
        // case both are missing.
        QVERIFY(QDir(dir.path()).mkpath("ReportFile"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fileContent.toUtf8());
    }
    QString why;
    const ReportTemplate t = ReportTemplate::fromFileOrDefault(
        path, "<report name=\"默认\"><band type=\"title\" height=\"5\"><text>[xm]</text></band></report>", &why);
    QCOMPARE(t.name, expectedName);
    // The reason is filled in when the fallback was used and stays empty when the file was good,
    // so a caller can use it as the sign of a problem.
    QCOMPARE(!why.isEmpty(), problem);
    QCOMPARE(t.bands.isEmpty(), !problem);
}

void TestReportEngine::printsOnAPrinter()
{
    // A printer set to write a file stands in for a CUPS queue: the same painting.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    const ReportTemplate tpl = billTemplate();
    QVERIFY(printReport(tpl, billData(2), printer));
    // Nothing in this test sets a paper size, so A5 can only have come from the template through
    // printReport.
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
    // The printer object is still alive here, so the file must be complete by the time printReport
    // returns.
    const QStringList pages = pdfPages(dir.filePath("printed.pdf"));
    QCOMPARE(pages.size(), 1);
    QVERIFY2(rowNumbers(pages.first()) == (QList<int>{1, 2}), qPrintable(pages.first()));
    QVERIFY(pages.first().contains("合计:4.00 共2项"));
}

void TestReportEngine::previewShowsThePages()
{
    const ReportTemplate tpl = billTemplate();
    const ReportData data = billData(70);
    int shownPages = -1;
    // previewReport blocks while its dialog is open, so the check is queued beforehand and runs
    // inside the dialog's own event loop. Rejecting the dialog ends that loop and lets
    // previewReport return. If no preview is found, shownPages stays -1 and the comparison at the
    // end fails.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) shownPages = view->pageCount();
        dialog->reject();
    });
    previewReport(tpl, data, nullptr);
    QCOMPARE(shownPages, layOutPages(tpl, data).size());
}

void TestReportEngine::unwritablePdfIsAnError()
{
    QString error;
    // The target folder does not exist. The failure has to show in the return value and also leave
    // a message for the user.
    QVERIFY(!renderToPdf(billTemplate(), billData(1), "/nonexistent-folder/x.pdf", &error));
    QVERIFY(!error.isEmpty());
}

LUME_TEST_MAIN(TestReportEngine)
#include "test_engine.moc"
