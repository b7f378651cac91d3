// The read-only rows model and the list-window helper: the model under Qt's
// model tester, how its columns format values, the range editors with their
// presets (the dates only, then find), the half-open whole days a range
// covers, export and its failures, and Esc.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/ui/listwindow.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "testsupport/xlsxcontent.h"

using namespace lume;

namespace {

// The nulls in the second row are the edge cases: a null shows as empty text and adds nothing to a
// sum. Amounts come to 12.50 - 0.05 = 12.45 and quantities to 2 - 1.5 + 3 = 3.5, the figures that
// the footer and total() checks expect.
ResultRows sample()
{
    ResultRows r;
    r.fields = {"code", "amount", "qty", "at"};
    r.rows = {{"A1", "12.50", "2.000", QDateTime(QDate(2024, 3, 4), QTime(0, 0))},
              {"A2", QVariant(), "-1.500", QVariant()},
              {"A3", "-0.05", "3.000", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))}};
    return r;
}

// Five columns over the four fields of sample(): "CODE" differs from its field in case, and
// "absent" has no field, so its cells stay empty. The order matters, as the tests address cells by
// column number.
const QList<ColumnSpec> kColumns = {{"CODE", "编号"},
                                    {"amount", "金额", ColumnFormat::Amount},
                                    {"qty", "数量", ColumnFormat::Quantity},
                                    {"at", "时间", ColumnFormat::DateTime},
                                    {"absent", "没有"}};

// A list window over the sample rows, counting its finds.
class SampleWindow : public ListWindow {
public:
    SampleWindow() : ListWindow("Tfsample", "样例")
    {
        addPeriod();
        model = new RowsModel(kColumns, this);
        grid = addListGrid(this, "cxGrid2", model);
        body()->addWidget(grid);
        addFooter(body(), "cxGrid2Footer", model, {"共%1条记录", {"amount", "qty"}});
    }
    void find() override
    {
        ++finds;
        model->setRows(sample());
    }
    // Makes exportView() callable from the tests for this grid. The result is the path written, or
    // an empty string when the dialog was cancelled or the write failed.
    QString exportIt(const QString& offered) { return exportView(grid, offered); }
    RowsModel* model;
    QTableView* grid;
    int finds = 0;
};

} // namespace

class ListWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, so the day that presets()
    // sets cannot leak into the next one.
    void cleanup() { Clock::reset(); }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("amount") << QVariant("12.5") << int(ColumnFormat::Amount) << "12.50";
        QTest::newRow("amount empty") << QVariant() << int(ColumnFormat::Amount) << "";
        // A null amount is empty under Amount but 0.00 under AmountOrZero; Percent also shows a
        // null as zero.
        QTest::newRow("amount or zero") << QVariant() << int(ColumnFormat::AmountOrZero) << "0.00";
        QTest::newRow("quantity whole") << QVariant("2.000") << int(ColumnFormat::Quantity) << "2";
        QTest::newRow("quantity part") << QVariant("-1.500") << int(ColumnFormat::Quantity) << "-1.5";
        // Zeros are dropped after a decimal point only: 2.000 becomes 2 and -1.500 becomes -1.5,
        // while the whole number 30 must not shrink to 3.
        QTest::newRow("quantity count") << QVariant(qlonglong(30)) << int(ColumnFormat::Quantity) << "30";
        QTest::newRow("moment") << QVariant(QDateTime(QDate(2024, 3, 4), QTime(0, 0))) << int(ColumnFormat::DateTime)
                                << "2024-03-04 00:00:00";
        QTest::newRow("date") << QVariant(QDate(2024, 3, 4)) << int(ColumnFormat::Date) << "2024-03-04";
        QTest::newRow("share") << QVariant("40.00") << int(ColumnFormat::Percent) << "40.00%";
        QTest::newRow("share of nothing") << QVariant() << int(ColumnFormat::Percent) << "0.00%";
        QTest::newRow("text moment") << QVariant(QDateTime(QDate(2024, 3, 4), QTime(8, 5, 1))) << int(ColumnFormat::Text)
                                     << "2024-03-04 08:05:01";
    }
    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(int, format);
        QFETCH(QString, shown);
        QCOMPARE(formatValue(value, ColumnFormat(format)), shown);
    }

    // Under the model tester: captions, row numbers, texts, raw values,
    // sums, fields found without regard to case, read only.
    void rowsModel()
    {
        RowsModel model(kColumns);
        // Attached before the first rows arrive, the tester also watches the signals that
        // setRows() and clear() send, and reports a broken model rule as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        model.setRows(sample());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额"));
        QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("A1"));
        QCOMPARE(model.index(1, 1).data().toString(), QString());
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("-0.05"));
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("-1.5"));
        QCOMPARE(model.index(0, 4).data().toString(), QString());
        QCOMPARE(model.index(0, 1).data(Qt::UserRole).toString(), QStringLiteral("12.50"));
        QVERIFY(Qt::Alignment(model.index(0, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
        // 12.50 - 0.05 is 12.45, or 1245 fen; the null amount is skipped. The name in capitals has
        // to find the field amount.
        QCOMPARE(model.total("AMOUNT"), Money::fromFen(1245));
        QCOMPARE(model.columnOf("Code"), 0);
        QCOMPARE(model.numberColumns(), (QSet<int>{1, 2}));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void ranges_data()
    {
        QTest::addColumn<QTime>("begin");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("until");
        // One second is added to the end: 23:59:59 on 4 March gives 00:00:00 on 5 March, so the
        // last second of the day is inside the range.
        QTest::newRow("the whole day") << QTime(0, 0, 0) << QTime(23, 59, 59) << "2024-03-04 00:00:00" << "2024-03-05 00:00:00";
        // With the same date at both ends, 05:59:59 plus one second meets the 06:00:00 start and
        // the range holds nothing. The end date is used as given, not moved to the next day.
        QTest::newRow("a business day past midnight")
            << QTime(6, 0, 0) << QTime(5, 59, 59) << "2024-03-04 06:00:00" << "2024-03-04 06:00:00";
    }
    // Half-open whole seconds: up to, not including, the second after the end.
    void ranges()
    {
        QFETCH(QTime, begin);
        QFETCH(QTime, end);
        QFETCH(QString, from);
        QFETCH(QString, until);
        const DayRange r{QDate(2024, 3, 4), begin, QDate(2024, 3, 4), end};
        QCOMPARE(r.fromText(), from);
        QCOMPARE(r.untilText(), until);
    }

    void presets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("今天") << QDate(2024, 3, 5) << "chx1" << QDate(2024, 3, 5) << QDate(2024, 3, 5);
        // 2024 is a leap year: from 1 March, one day back is 29 February and two days back is 28
        // February.
        QTest::newRow("前天") << QDate(2024, 3, 1) << "chx3" << QDate(2024, 2, 28) << QDate(2024, 2, 28);
        // Seven days with today among them: 28 and 29 February and 1 to 5 March.
        QTest::newRow("最近七天 include today") << QDate(2024, 3, 5) << "chx4" << QDate(2024, 2, 28) << QDate(2024, 3, 5);
        // The range starts on 1 February, not on 28 February, where QDate lands when it goes one
        // month back from 31 March.
        QTest::newRow("最近一月 on 31 March") << QDate(2023, 3, 31) << "chx5" << QDate(2023, 2, 1) << QDate(2023, 3, 31);
        QTest::newRow("本月") << QDate(2024, 3, 5) << "chx6" << QDate(2024, 3, 1) << QDate(2024, 3, 5);
        QTest::newRow("上月 in January") << QDate(2024, 1, 15) << "chx7" << QDate(2023, 12, 1) << QDate(2023, 12, 31);
        QTest::newRow("所有时间") << QDate(2024, 3, 5) << "chx8" << QDate(2000, 1, 1) << QDate(2024, 3, 5);
    }
    // A preset sets the two dates, leaves the times, and finds.
    void presets()
    {
        QFETCH(QDate, today);
        QFETCH(QString, preset);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        Clock::set(QDateTime(today, QTime(9, 0)), true);
        SampleWindow w;
        // Forty days back is a date that none of the data rows expects, so a preset that leaves a
        // date alone is caught.
        w.setRange({today.addDays(-40), QTime(6, 0, 0), today.addDays(-40), QTime(5, 59, 59)});
        // The presets are actions in the find button's menu, looked up by object name. Triggering
        // one acts like the user's choice without opening the menu.
        auto* action = w.findChild<QToolButton*>("BtnFind")->menu()->findChild<QAction*>(preset);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(w.findChild<QDateEdit*>("DateBegin")->date(), first);
        QCOMPARE(w.findChild<QDateEdit*>("DateEnd")->date(), last);
        QCOMPARE(w.findChild<QTimeEdit*>("TimeBegin")->time(), QTime(6, 0, 0));
        QCOMPARE(w.findChild<QTimeEdit*>("TimeEnd")->time(), QTime(5, 59, 59));
        // Exactly one find: neither setRange() nor the two date editors changing one after the
        // other may start a find of their own.
        QCOMPARE(w.finds, 1);
        // The kept end time goes into the query bound as well: 05:59:59 on the last day ends the
        // range at 06:00:00.
        QCOMPARE(w.period().range().untilText(), last.toString("yyyy-MM-dd") + " 06:00:00");
    }

    // Find, a footer that follows the rows, and an export that holds the grid.
    void findAndExport()
    {
        test::FakeMessages messages;
        QTemporaryDir dir;
        SampleWindow w;
        w.findChild<QToolButton*>("BtnFind")->click();
        QCOMPARE(w.finds, 1);
        QCOMPARE(w.findChild<QLabel*>("cxGrid2Footer")->text(), QStringLiteral("共3条记录    金额：12.45    数量：3.5"));
        QString offered;
        // Stands in for the file dialog: it gets the offered name and returns the chosen path, an
        // empty string meaning cancelled.
        w.setExportFileChooser([&](const QString& name) {
            offered = name;
            return dir.filePath("list.xls");
        });
        // The chosen name ends in .xls, but the file written and the path returned end in .xlsx.
        QCOMPARE(w.exportIt("样例.xls"), dir.filePath("list.xlsx"));
        QCOMPARE(offered, QStringLiteral("样例.xls"));
        const QList<QVariantList> cells = test::xlsxSheetCells(dir.filePath("list.xlsx"));
        // One heading row and three data rows, so row n of the sheet is row n - 1 of the model.
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cells[0].value(1).toString(), QStringLiteral("金额"));
        QCOMPARE(cells[1].value(1).toDouble(), 12.5);
        QCOMPARE(cells[3].value(1).toDouble(), -0.05);
        QCOMPARE(cells[3].value(3).toString(), QStringLiteral("2024-03-05 23:59:59"));
        // a cancelled dialog writes nothing; a failure is shown, not dropped
        w.setExportFileChooser([](const QString&) { return QString(); });
        QCOMPARE(w.exportIt("样例.xls"), QString());
        QVERIFY(messages.texts().isEmpty());
        // The missing folder makes the write fail. That gives an empty path and exactly one
        // message, and lastExport() no longer names the earlier file.
        w.setExportFileChooser([&](const QString&) { return dir.filePath("no/such/folder/list.xls"); });
        QCOMPARE(w.exportIt("样例.xls"), QString());
        QCOMPARE(w.lastExport(), QString());
        QCOMPARE(messages.texts().size(), 1);
    }

    // A held read shows a page and takes more as the grid scrolls; the
    // footer, the export and the print cover every row from the start.
    void heldRowsPageByPage()
    {
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        test::FakeMessages messages;
        QTemporaryDir dir;
        // Two full pages and 34 rows more, so the read does not end on a page boundary.
        const int count = HeldRows::kPage * 2 + 34;
        SampleWindow w;
        // Row 0 holds the highest number and the last row A1, so a cell's text tells its place in
        // the read. Each quantity is 1 and each amount is the row's number in fen.
        w.model->setHeldRows(HeldRows(t.db(),
                                      "select 'A'||g as code,cast(g/100.0 as numeric(12,2)) as amount,1 as qty,"
                                      "null::timestamp as at from generate_series(1,:a1) g order by g desc",
                                      {QString::number(count)}));
        QCOMPARE(w.model->rowCount(), HeldRows::kPage);
        QCOMPARE(w.model->text(0, 0), QStringLiteral("A%1").arg(count));
        // sum of 0.01 … count/100
        const QString total = Money::fromFen(qint64(count) * (count + 1) / 2).toString();
        // The sums cover the whole read although the model holds one page. Fen amounts from 1 to
        // count add up to count * (count + 1) / 2, for three rows 3 * 4 / 2 = 6 fen, or 0.06;
        // quantities of 1 add up to count itself.
        QCOMPARE(w.findChild<QLabel*>("cxGrid2Footer")->text(),
                 QStringLiteral("共%1条记录    金额：%2    数量：%1").arg(count).arg(total));
        w.resize(800, 400);
        // The grid asks for more rows as it scrolls, which needs a window that is shown and laid
        // out.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grid->scrollToBottom();
        QTRY_VERIFY(w.model->rowCount() > HeldRows::kPage);
        QCOMPARE(w.model->text(HeldRows::kPage, 0), QStringLiteral("A%1").arg(count - HeldRows::kPage));
        w.setExportFileChooser([&](const QString&) { return dir.filePath("list.xls"); });
        QCOMPARE(w.exportIt("样例.xls"), dir.filePath("list.xlsx"));
        const QList<QVariantList> cells = test::xlsxSheetCells(dir.filePath("list.xlsx"));
        QCOMPARE(cells.size(), count + 1);
        QCOMPARE(cells.last().value(0).toString(), QStringLiteral("A1"));
        // The export has taken the remaining pages into the model too, so nothing is left to
        // fetch.
        QCOMPARE(w.model->rowCount(), count);
        QVERIFY(!w.model->canFetchMore({}));
        QCOMPARE(w.model->total("amount").toString(), total);
        // a new find replaces the held read
        w.model->setRows(sample());
        QCOMPARE(w.model->totalRows(), 3);
        QVERIFY(!w.model->canFetchMore({}));
        QVERIFY(messages.texts().isEmpty());
    }

    // A footer of many sums wraps under its grid instead of widening the
    // window past the screen.
    void longFooterWraps()
    {
        QList<ColumnSpec> columns;
        QStringList sums;
        ResultRows rows;
        rows.rows = {{}};
        // 150 captions with their sums are far wider than 800 pixels on one line, so the text can
        // fit only by wrapping.
        for (int i = 0; i < 150; ++i) {
            columns << ColumnSpec{QStringLiteral("c%1").arg(i), QStringLiteral("类别%1").arg(i), ColumnFormat::Amount};
            sums << columns.last().field;
            rows.fields << columns.last().field;
            rows.rows[0] << QStringLiteral("1234.50");
        }
        struct Wide : ListWindow {
            Wide() : ListWindow("Tfwide", "宽") {}
            void find() override {}
            using ListWindow::addFooter;
            using ListWindow::body;
        } w;
        auto* model = new RowsModel(columns, &w);
        w.body()->addWidget(addListGrid(&w, "cxGrid1", model, false));
        w.addFooter(w.body(), "cxGrid1Footer", model, {"共%1条记录", sums});
        w.resize(800, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The rows arrive after the window has its size, so this is the moment a long footer could
        // push it wider. processEvents() lets the layout settle before anything is measured.
        model->setRows(rows);
        QApplication::processEvents();
        auto* footer = w.findChild<QLabel*>("cxGrid1Footer");
        QVERIFY(footer->text().endsWith(QStringLiteral("类别149：1234.50")));
        QCOMPARE(w.width(), 800);
        QVERIFY(footer->height() > footer->fontMetrics().height() * 2);
    }

    // Find on the first showing only, when the window asks for it; Esc closes.
    void showingAndEsc()
    {
        SampleWindow w;
        w.show();
        // SampleWindow does not ask for a find on showing, so showing alone must not run one.
        QCOMPARE(w.finds, 0);
        w.hide();
        QVERIFY(w.isHidden());
        w.show();
        // Sent straight to the window, the key needs neither focus nor an active window.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
        QVERIFY(w.isHidden());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it for
// Q_OBJECT to link.
LUME_TEST_MAIN(ListWindowTest)
#include "test_listwindow.moc"
