// Spreadsheet export: what a grid shows goes into an .xlsx file as texts and
// numbers, read back from the file.
#include "foundation/report/gridexport.h"
#include "testsupport/testmain.h"
#include "testsupport/xlsxcontent.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

using namespace lume::report;
using lume::test::xlsxNumberFormat;
using lume::test::xlsxSheetCells;

class TestSpreadsheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileNameKeepsItsStem_data();
    void fileNameKeepsItsStem();
    void writesTextsAndNumbers();
    void numberColumnsKeepTheirDecimals();
    void tableViewExportsWhatItShows();
    void unwritableFileIsAnError();
};

void TestSpreadsheet::fileNameKeepsItsStem_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("written");
    QTest::addRow("old suffix") << "/tmp/挂账单信息.xls" << "/tmp/挂账单信息.xlsx";
    // The suffix is recognised regardless of case and is replaced by the lower-case form.
    QTest::addRow("capital suffix") << "a.XLS" << "a.xlsx";
    QTest::addRow("already xlsx") << "a.b.xlsx" << "a.b.xlsx";
    QTest::addRow("no suffix") << "账单" << "账单.xlsx";
    // Just the spreadsheet suffixes are replaced. Were the part after the last dot cut off in
    // general, "2024.03" would turn into "2024.xlsx".
    QTest::addRow("a dot in the name") << "2024.03" << "2024.03.xlsx";
}

void TestSpreadsheet::fileNameKeepsItsStem()
{
    QFETCH(QString, offered);
    QFETCH(QString, written);
    QCOMPARE(xlsxFileName(offered), written);
}

// A value's type decides its cell: the text "0101" keeps its leading zero, the integer 2 is read
// back as the double 2.0, and a date-time becomes text in a fixed pattern.
void TestSpreadsheet::writesTextsAndNumbers()
{
    QTemporaryDir dir;
    const QStringList headers{"账单号", "房间", "人数", "金额", "挂账时间", "备注"};
    const QList<QVariantList> rows{
        {"KF0001", "0101", 2, 12.5, QDateTime(QDate(2024, 3, 5), QTime(14, 30)), "O'Brien \"VIP\""},
        {"KF0002", "A102", 1, -3.25, QVariant(), "'a' + 'b'"},
    };
    const SpreadsheetResult r = exportSpreadsheet(dir.filePath("挂账单信息.xls"), headers, rows);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.path, dir.filePath("挂账单信息.xlsx"));
    // The null in the last row shows up as a gap because a filled cell follows it. The result
    // carries the corrected .xlsx path, not the one passed in.
    const QList<QVariantList> expected{
        {"账单号", "房间", "人数", "金额", "挂账时间", "备注"},
        {"KF0001", "0101", 2.0, 12.5, "2024-03-05 14:30:00", "O'Brien \"VIP\""},
        {"KF0002", "A102", 1.0, -3.25, QVariant(), "'a' + 'b'"},
    };
    QCOMPARE(xlsxSheetCells(r.path), expected);
}

void TestSpreadsheet::numberColumnsKeepTheirDecimals()
{
    QTemporaryDir dir;
    const QList<QVariantList> rows{
        {"0101", "12.50", "2.000", "12"},
        {"0102", "abc", "-0.5", ""},
    };
    // The last argument lists the columns, counted from 0, whose texts are to become numbers.
    // Column 0 is not listed, so "0101" stays text; "abc" is listed but is no number, so it stays
    // text too.
    const SpreadsheetResult r =
        exportSpreadsheet(dir.filePath("x.xlsx"), {"房间", "金额", "数量", "整数"}, rows, {1, 2, 3});
    QVERIFY2(r.ok, qPrintable(r.error));
    const QList<QVariantList> expected{
        {"房间", "金额", "数量", "整数"},
        {"0101", 12.5, 2.0, 12.0},
        {"0102", "abc", -0.5},   // an empty text leaves the cell empty
    };
    QCOMPARE(xlsxSheetCells(r.path), expected);
    // The headers take sheet row 1, so B2 is the first amount. The format follows the decimals of
    // the text: "12.50" gives 0.00, "-0.5" gives 0.0, and "12" needs none.
    QCOMPARE(xlsxNumberFormat(r.path, "B2"), QString("0.00"));
    QCOMPARE(xlsxNumberFormat(r.path, "C2"), QString("0.000"));
    QCOMPARE(xlsxNumberFormat(r.path, "C3"), QString("0.0"));
    QCOMPARE(xlsxNumberFormat(r.path, "D2"), QString());
}

void TestSpreadsheet::tableViewExportsWhatItShows()
{
    QStandardItemModel model(4, 4);
    model.setHorizontalHeaderLabels({"选中", "账单号", "内部键", "金额"});
    for (int r = 0; r < 4; ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(r % 2)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("ZD%1").arg(r + 1)));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("key%1").arg(r)));
        model.setItem(r, 3, new QStandardItem(QStringLiteral("%1.50").arg(r * 10)));
    }
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(2, true);
    view.setRowHidden(1, true);
    // Moving a section changes the display order and leaves the model's column numbers alone.
    // Amounts are shown first but are still column 3.
    view.horizontalHeader()->moveSection(3, 0);   // amounts shown first

    QTemporaryDir dir;
    // {3} therefore means the model's column: the amounts arrive as numbers, while the first model
    // column stays text. Hidden row 1 and hidden column 2 must not appear in the file.
    const SpreadsheetResult r = exportTableView(dir.filePath("grid.xls"), view, {3});
    QVERIFY2(r.ok, qPrintable(r.error));
    const QList<QVariantList> expected{
        {"金额", "选中", "账单号"},
        {0.5, "0", "ZD1"},
        {20.5, "0", "ZD3"},
        {30.5, "1", "ZD4"},
    };
    QCOMPARE(xlsxSheetCells(r.path), expected);
}

void TestSpreadsheet::unwritableFileIsAnError()
{
    const SpreadsheetResult r = exportSpreadsheet("/nonexistent-folder/x.xls", {"a"}, {{1}});
    QVERIFY(!r.ok);
    // Even on failure the path names the file that was to be written, with its corrected suffix.
    QCOMPARE(r.path, QString("/nonexistent-folder/x.xlsx"));
    QVERIFY(!r.error.isEmpty());
}

LUME_TEST_MAIN(TestSpreadsheet)
#include "test_spreadsheet.moc"
