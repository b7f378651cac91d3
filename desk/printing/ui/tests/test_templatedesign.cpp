// The bill and check-in templates through the report designer: a text moved
// and a field added to the bill's template, saved, opened again, and the
// next bill printed through it; the fields offered are the ones the
// printing fills.
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "desk/printing/billlines.h"
#include "desk/printing/billreport.h"
#include "desk/printing/checkinreceipt.h"
#include "desk/printing/reportfields.h"
#include "desk/printing/tests/printfixture.h"
#include "desk/printing/ui/reportoutput.h"
#include "desk/printing/ui/templatedesign.h"
#include "foundation/base/clock.h"
#include "foundation/report/ui/designcanvas.h"
#include "foundation/report/ui/reportdesigner.h"
#include "testsupport/controls.h"
#include "testsupport/fakemessages.h"
#include "testsupport/pdftext.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::printing;
using namespace printfixture;
using lume::report::DesignCanvas;
using lume::report::ReportDesigner;
using lume::test::clickButton;
using lume::test::control;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// Gives the index of the first band of the type, or -1 when there is none. The callers pass the
// result straight to bands.at(), so the template under test must have that band.
int bandOf(const lume::report::ReportTemplate& t, lume::report::BandType type)
{
    for (int b = 0; b < t.bands.size(); ++b)
        if (t.bands.at(b).type == type) return b;
    return -1;
}

} // namespace

// Drives the report designer as an operator would and then checks the results from the outside.
// The longest test edits the bill template, saves it, opens it afresh and prints a real bill
// through the saved file. The others check that each designer opens on its own file, and that the
// names in the field list, the printed job and the sample job are the same set. Each one works in
// its own program folder, so a template saved by one is not seen by the next.
class TemplateDesignTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void billTemplateDesignedSavedAndPrinted()
    {
        TestDatabase t;
        FakeMessages messages;
        ProgramFolder home;
        const QString path = reportTemplatePath(ReportTemplate::Bill);
        // Checked first, so that finding the file after the next step proves that creating the
        // designer wrote it.
        QVERIFY(!QFile::exists(path));
        // It has no parent and is shown without exec(), so the test owns it and can go on working
        // while it is open.
        std::unique_ptr<ReportDesigner> designer(newReportTemplateDesigner(ReportTemplate::Bill, nullptr));
        QVERIFY2(QFile::exists(path), qPrintable(messages.texts().join(u'\n')));
        designer->show();
        DesignCanvas* canvas = designer->canvas();

        // the title's caption dragged 10 mm to the right
        const int title = bandOf(designer->report(), lume::report::BandType::Title);
        // Pins the caption as item 0 of the title band. The drag below relies on that index.
        QCOMPARE(designer->report().bands.at(title).items.at(0).text, QStringLiteral("宾客账单"));
        // Kept as a copy for two comparisons: right after the drag, and again once the template
        // has been saved and reopened.
        const QRectF before = designer->report().bands.at(title).items.at(0).rect;
        // The mouse works in canvas pixels, so the item is grabbed at the centre of its pixel
        // rectangle.
        const QPoint grab = canvas->itemRect(title, 0).center();
        // 10 mm are turned into pixels for the mouse, and the canvas has to turn them back: the
        // caption's rectangle goes from x 0 to x 10 while its y, width and height stay.
        const QPoint drop = grab + QPoint(int(10 * DesignCanvas::kPixelsPerMm), 0);
        QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
        QTest::mouseMove(canvas, drop);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, drop);
        QCOMPARE(designer->report().bands.at(title).items.at(0).rect, before.translated(10, 0));

        // the item category under each line: the data band made taller first
        const int data = bandOf(designer->report(), lume::report::BandType::Data);
        const QRect area = canvas->bandRect(data);
        // The click lands 4 pixels above the band's rectangle, clear of the texts inside it, and
        // must still select the band.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(area.right() - 4, area.top() - 4));
        QCOMPARE(canvas->selectedBand(), data);
        // The built-in data band is 5 mm high and filled by the line's own texts. At 10 mm there
        // is room for a second row starting at y 5.
        control<QDoubleSpinBox>(*designer, "SpBandHeight")->setValue(10);
        auto* fields = control<QListWidget>(*designer, "LstFields");
        // The entries carry other text before the bracketed name, hence the match on the ending.
        // Exactly one hit makes sure the right field is picked.
        const auto found = fields->findItems(QStringLiteral("[line.xfxx_xmlxmc]"), Qt::MatchEndsWith);
        QCOMPARE(found.size(), 1);
        fields->setCurrentItem(found.first());
        // The field goes to the selected band, which is why the data band was selected first.
        clickButton(*designer, "BtnAddField");
        // The new field is now the current item, so these boxes act on it. Selecting something
        // else in between would change the wrong text.
        control<QDoubleSpinBox>(*designer, "SpY")->setValue(5);
        control<QDoubleSpinBox>(*designer, "SpWidth")->setValue(40);
        QCOMPARE(designer->report().bands.at(data).items.last().text, QStringLiteral("[line.xfxx_xmlxmc]"));
        clickButton(*designer, "BtnSave");
        QCOMPARE(messages.last(), QStringLiteral("保存成功！"));
        // Taken before the designer is destroyed, to be compared with what the file gives back.
        const QString designed = designer->report().toXml();
        // Destroying the first designer leaves the file as the only carrier of the changes.
        designer.reset();

        // opened again: the same objects at the same places
        std::unique_ptr<ReportDesigner> again(newReportTemplateDesigner(ReportTemplate::Bill, nullptr));
        QCOMPARE(again->report().toXml(), designed);
        QCOMPARE(again->report().bands.at(title).items.at(0).rect, before.translated(10, 0));
        const lume::report::ReportItem& added = again->report().bands.at(data).items.last();
        // y 5 and width 40 are the values typed above; x 0 and height 6 are what the added field
        // came with.
        QCOMPARE(added.rect, QRectF(0, 5, 40, 6));
        again.reset();

        // the next bill prints through the saved template
        const SettledStay stay = settledStay(t.db());
        QVERIFY(!stay.bill.isEmpty());
        const ReportJob job = billReport(t.db(), ReceiptSettings{}, billOf(stay), {"888", "收银员"});
        QVERIFY(job.ok());
        const QString pdf = home.path() + QStringLiteral("/bill.pdf");
        QVERIFY(reportToPdf(ReportTemplate::Bill, job, pdf));
        const QString text = lume::test::pdfText(pdf);
        // The built-in template has no item category, so 荤菜, 汤锅类 and 小食品 can reach the page only
        // through the saved file.
        for (const char* expected : {"宾客账单", "回锅肉", "荤菜", "汤锅类", "小食品", "应收金额:37.20"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
    }

    // The settings window's buttons open the designer on each file.
    void openedOnEachFile_data()
    {
        QTest::addColumn<bool>("bill");
        QTest::addColumn<QString>("file");
        QTest::newRow("bill") << true << "kfSyzd.rmf";
        QTest::newRow("check-in") << false << "Kfzd.rmf";
    }
    void openedOnEachFile()
    {
        QFETCH(bool, bill);
        QFETCH(QString, file);
        FakeMessages messages;
        ProgramFolder home;
        QString title;
        // Queued beforehand, because openReportTemplateDesigner blocks in exec() until the window
        // closes. The timer then fires inside that modal loop.
        QTimer::singleShot(0, [&title] {
            auto* designer = qobject_cast<ReportDesigner*>(QApplication::activeModalWidget());
            // When another window is on top the title stays empty, and the check after the call
            // fails.
            if (!designer) return;
            // Read before the click, since the designer is freed once it has closed.
            title = designer->windowTitle();
            clickButton(*designer, "BtnClose");
        });
        openReportTemplateDesigner(nullptr, bill ? ReportTemplate::Bill : ReportTemplate::CheckIn);
        QVERIFY2(title.endsWith(file), qPrintable(title));
        QVERIFY(QFile::exists(home.path() + QStringLiteral("/ReportFile/") + file));
        QVERIFY(messages.texts().isEmpty());
    }

    // The designer's list offers exactly the names the printing fills, and
    // its preview sample fills every one of them.
    void fieldsOfferedAreTheOnesPrinted_data()
    {
        QTest::addColumn<bool>("bill");
        QTest::newRow("bill") << true;
        QTest::newRow("check-in") << false;
    }
    void fieldsOfferedAreTheOnesPrinted()
    {
        QFETCH(bool, bill);
        TestDatabase t;
        FakeMessages messages;
        ProgramFolder home;
        QStringList printed;
        if (bill) {
            const SettledStay stay = settledStay(t.db());
            const ReportJob job = billReport(t.db(), ReceiptSettings{}, billOf(stay), {"888", "收银员"});
            // The columns are taken from the first row, so a bill without lines would have nothing
            // to compare.
            QVERIFY(job.ok() && !job.rows.isEmpty());
            printed = job.variables.keys();
            // The job's rows hold bare column names, while the field list offers them with the
            // prefix; it is added here as reportDataOf does for printing.
            for (const QString& column : job.rows.first().keys()) printed << kReportLinePrefix + column;
        } else {
            lume::test::StayOptions o;
            o.rooms = {lume::test::StayRoom{.room = "B302", .price = Money::fromFen(26800)}};
            const auto keys = lume::test::registerStay(t.db(), o);
            QVERIFY(keys.ok);
            CheckInToPrint checkIn;
            // The registration number is enough, as the names of the variables are compared and
            // not their values.
            checkIn.registration = keys.registration;
            printed = checkInReportVariables(t.db(), checkIn, "888").keys();
        }
        QStringList offered;
        // Lower case on both sides, so names that differ only in case count as the same.
        for (const ReportField& f : bill ? billReportFields() : checkInReportFields()) offered << f.name.toLower();
        for (QString& p : printed) p = p.toLower();
        offered.sort();
        printed.sort();
        // Both lists are sorted and compared whole, so a missing name, an extra one or a duplicate
        // fails alike.
        QCOMPARE(offered, printed);

        const ReportJob sample = bill ? sampleBillJob() : sampleCheckInJob();
        QStringList sampled = sample.variables.keys();
        if (bill) for (const QString& column : sample.rows.first().keys()) sampled << kReportLinePrefix + column;
        for (QString& s : sampled) s = s.toLower();
        sampled.sort();
        // The sample must give the same names as a real job, or the designer's preview would leave
        // fields empty that print, or show ones that do not.
        QCOMPARE(sampled, printed);

        const auto which = bill ? ReportTemplate::Bill : ReportTemplate::CheckIn;
        std::unique_ptr<ReportDesigner> designer(newReportTemplateDesigner(which, nullptr));
        QStringList listed;
        auto* list = control<QListWidget>(*designer, "LstFields");
        for (int i = 0; i < list->count(); ++i) {
            const QString name = list->item(i)->data(Qt::UserRole).toString().toLower();
            // Entries whose name starts with # may stand in the list besides the report's fields
            // and are left out of the comparison.
            if (!name.startsWith(u'#')) listed << name;
        }
        listed.sort();
        QCOMPARE(listed, offered);
        QVERIFY(QFile::exists(reportTemplatePath(which)));
    }
};

LUME_TEST_MAIN(TemplateDesignTest)
#include "test_templatedesign.moc"
