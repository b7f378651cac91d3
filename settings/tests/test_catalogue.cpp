// The catalogue pages and their editors against a fresh demonstration
// database: what a save writes and keeps, refused deletions, the editors'
// own work rows, the item picker, and two stations at once.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <barrier>

#include "foundation/db/datacontrol.h"
#include "foundation/ui/itempicker.h"
#include "foundation/ui/rowsmodel.h"
#include "hotel/catalogue/catalogueedits.h"
#include "settings/catalogue/ui/cataloguepage.h"
#include "settings/catalogue/ui/itemeditor.h"
#include "settings/catalogue/ui/menuspage.h"
#include "settings/domain/settingssession.h"
#include "settings/plans/ui/discountplanspage.h"
#include "settings/shell/mainwindow.h"
#include "settings/shell/settingsstart.h"
#include "hotel/rights/rightsmap.h"
#include "settings/tests/catalogueitem.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "testsupport/xlsxcontent.h"
#include "testsupport/pdftext.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace lume;
using namespace lume::settings;
namespace cat = lume::hotel::catalogue;
using lume::test::exec;
using lume::test::scalar;
using lume::settings::testing::beer;

namespace {

// Exercises the catalogue, menu and discount plan pages, their editors and the save and delete
// functions behind them, comparing what they return or show with what SQL reads back. Each test
// runs between init(), which opens the session, and cleanup(), which closes it. Dialogs go to a
// replaceable opener, where a lambda types, clicks and usually deletes the widget; dialogs opened
// from dialogs enter it again. The station tests run saves on several connections, released
// together by a barrier. selectRow() finds a grid row by a field's trimmed value and returns false
// when there is none.
bool selectRow(QTableView* grid, RowsModel* model, const QString& field, const QString& value)
{
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->rows().text(i, field).trimmed() == value) {
            grid->selectRow(i);
            return true;
        }
    return false;
}

} // namespace

class TestCatalogue : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void linksOpenThePagesTheirRightsGrant_data();
    void linksOpenThePagesTheirRightsGrant();
    void itemSaveWritesItsRowsAndKeepsWhatTheDeskKeeps();
    void itemListSearchFilterAndExport();
    void longItemListIsPaged();
    void badTextIsRefusedBeforeAnythingIsWritten_data();
    void badTextIsRefusedBeforeAnythingIsWritten();
    void itemEditorKeysGoToTheFieldsWithTheTreeDown_data();
    void itemEditorKeysGoToTheFieldsWithTheTreeDown();
    void cancelledEditorsLeaveNothing();
    void itemEditorFitsA1366x768ScreenWithItsCategoryTreeOpen();
    void deletionsStillNamedAreRefused_data();
    void deletionsStillNamedAreRefused();
    void pageRefusesCategoryAndMenuInUse();
    void deletionWritesItsDependantsAndLogRowTogether();
    void pickerChoosesByCodeBarcodeOrName();
    void planLinesOfItemsComeFromThePicker();
    void twoStationsAddingOneItemCode();
    void twoStationsEditingOneMenu();
    void twoStationsEditingOnePlan();
    void itemAndItsMenusChangedAtOnceNeverDeadlock();
    void planLineRateUpToOne_data();
    void planLineRateUpToOne();
    void specialPriceOncePerMenu_data();
    void specialPriceOncePerMenu();
    void menuGridPricesAreTypedAmounts_data();
    void menuGridPricesAreTypedAmounts();
    void itemDeleteTakesItsMenuLines();
};

void TestCatalogue::init()
{
    openSession();
}

void TestCatalogue::cleanup()
{
    closeSession();
}

void TestCatalogue::linksOpenThePagesTheirRightsGrant_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("column");
    // The place of the link's flag within the rights column, counted from 1. It need not follow
    // the label's number: Label4 is at 3 and Label12 at 14.
    QTest::addColumn<int>("position");
    QTest::newRow("catalogue") << "Label9" << "Tfcpzl" << "xtsz_jcsz" << 9;
    QTest::newRow("menus") << "Label10" << "Tfcpsz" << "xtsz_jcsz" << 10;
    QTest::newRow("special prices") << "Label11" << "Tftjsz" << "xtsz_jcsz" << 11;
    QTest::newRow("units") << "Label4" << "TFjjdw" << "xtsz_jcsz" << 3;
    QTest::newRow("materials") << "Label3" << "Tfwllx" << "xtsz_jcsz" << 2;
    QTest::newRow("discount plans") << "Label12" << "Tfyhfa" << "xtsz_jcsz" << 14;
    QTest::newRow("room shifts") << "Label35" << "Tfbckf" << "xtsz_kfsz" << 1;
}

void TestCatalogue::linksOpenThePagesTheirRightsGrant()
{
    QFETCH(QString, link);
    QFETCH(QString, window);
    QFETCH(QString, column);
    QFETCH(int, position);
    // Every link is tried twice, with its right and without it, so a link that is enabled or
    // disabled regardless of the flag fails one of the passes.
    for (const bool granted : {true, false}) {
        OperatorAccount a;
        a.code = QStringLiteral("888");
        // Every column is filled to its full length with '2', so that in the second pass the
        // tested flag is the one difference.
        for (const RightsColumn& c : rightsMap()) a.rightFlags.insert(c.column, QString(c.length(), u'2'));
        if (!granted) {
            QString r = a.rightFlags.value(column);
            // Position 9 is character 8 of the string. value() returns a copy, so the changed
            // string has to be inserted again to take effect.
            r[position - 1] = u'1';
            a.rightFlags.insert(column, r);
        }
        m_session->account = a;
        MainWindow w(*m_session);
        registerPages(w);
        w.applyRights();
        w.openLink(QStringLiteral("Label1"));
        // A link without its right stays in view and is merely disabled.
        QVERIFY(!w.link(link)->isHidden());
        QCOMPARE(w.link(link)->isEnabled(), granted);
        // openLink() is called directly, past the disabled label, so it has to refuse by itself;
        // the window then still shows Tflogo.
        w.openLink(link);
        QCOMPARE(w.currentPageWindow()->objectName(), granted ? window : QStringLiteral("Tflogo"));
    }
}

void TestCatalogue::itemSaveWritesItsRowsAndKeepsWhatTheDeskKeeps()
{
    QSqlDatabase db = m_db->db();
    // The blanks around code and name must be trimmed by the save, since the row is looked up as
    // 'A01' and compared without them.
    cat::ItemRecord it = beer(QStringLiteral(" A01 "), QStringLiteral(" 测试啤酒 "));
    it.price = QStringLiteral("12.5");
    it.hasComponents = true;
    // The quantity is held in thousandths: 500 here is read back as 0.500 below.
    it.components = {{QStringLiteral("1011"), {}, {}, {}, 500}};
    it.setMenu = true;
    QVERIFY(cat::saveItem(db, true, it).ok());
    QCOMPARE(scalar(db, "select Cpzl_bm||'|'||cpzl_mc||'|'||Cpzl_dwjg||'|'||Cpzl_sc||'|'||cpzl_jsts||'|'||Cpzl_gqzt from cpzl "
                        "where Cpzl_bm='A01'"),
             QStringLiteral("A01|测试啤酒|12.50|0|0|N"));
    QCOMPARE(scalar(db, "select string_agg(Cpcf_cfbh||'/'||Cpcf_sl, ',') from cpcf where Cpcf_cpbh='A01'"),
             QStringLiteral("1011/0.500"));

    // The desk marks it sold out and another menu prices it; an edit of its
    // prices keeps the mark and the other menu's price, and moves its 1001 line.
    QVERIFY(exec(db, "update cpzl set Cpzl_gqzt='Y', Cpzl_bzsl=7 where Cpzl_bm='A01'"));
    QVERIFY(exec(db, "insert into cpxxmx values('x1','1002','A01',20,18)"));
    it.code = QStringLiteral("A01");
    it.price = QStringLiteral("15");
    it.components.clear();
    // An edit hands over the component lines it was opened on as well as the new ones. They are
    // read just before the save, so they match the table, and the emptied list then removes the
    // stored line.
    it.loadedComponents = cat::componentLinesAsLoaded(db, QStringLiteral("A01"));
    QVERIFY(cat::saveItem(db, false, it).ok());
    QCOMPARE(scalar(db, "select Cpzl_gqzt||'|'||Cpzl_bzsl||'|'||Cpzl_dwjg||'|'||Cpzl_cfbj from cpzl where Cpzl_bm='A01'"),
             QStringLiteral("Y|7.000|15.00|Y"));
    QCOMPARE(scalar(db, "select count(*) from cpcf where Cpcf_cpbh='A01'"), QStringLiteral("0"));
    // The test inserted the 1002 line itself; the 1001 line came with the first save. That is why
    // the new price of 15 shows in 1001 while 1002 stays at 20.00.
    QCOMPARE(scalar(db, "select string_agg(Cpxxmx_bh||'/'||Cpxxmx_dwjg, ',' order by Cpxxmx_bh) from cpxxmx where "
                        "Cpxxmx_cpbh='A01'"),
             QStringLiteral("1001/15.00,1002/20.00"));

    // A second item with the code in another case, or the same name, is refused.
    for (const cat::ItemRecord& dup : {beer(QStringLiteral("a01"), QStringLiteral("别的")), beer(QStringLiteral("A02"))}) {
        const cat::EditResult r = cat::saveItem(db, true, dup);
        QCOMPARE(int(r.kind), int(cat::EditResult::Refused));
        QCOMPARE(r.message, QStringLiteral("此菜品已存在,菜品编号和名称均不能重复！"));
    }
    // The pattern covers a01 as well as A02, so a count of 1 shows that neither refused item was
    // stored.
    QCOMPARE(scalar(db, "select count(*) from cpzl where upper(Cpzl_bm) like 'A0%'"), QStringLiteral("1"));
}

void TestCatalogue::itemListSearchFilterAndExport()
{
    QSqlDatabase db = m_db->db();
    // Neither the code 1016 nor the item's name contains 12, so finding this item below shows that
    // the barcode is searched, and in the middle of the text too.
    QVERIFY(exec(db, "update cpzl set Cpzl_tm='X12Y' where Cpzl_bm='1016'"));
    CataloguePage page(*m_session);
    const int all = page.itemModel()->rowCount();
    QVERIFY(all > 5);
    QCOMPARE(page.countLabel->text(), QStringLiteral("菜品数:%1").arg(all));
    // Code, barcode, name or pinyin initials holding the text, by code.
    QTest::keyClicks(page.searchEdit, "12");
    // The expected codes come from the same database by SQL, so the check does not depend on which
    // demonstration items happen to match.
    const QString expected = scalar(db, "select string_agg(Cpzl_bm, ',' order by Cpzl_bm) from cpzl where Cpzl_bm like '%12%' "
                                        "or Cpzl_tm like '%12%' or cpzl_mc like '%12%' or Cpzl_jp like '%12%'");
    QStringList shown;
    for (int i = 0; i < page.itemModel()->rowCount(); ++i) shown << page.itemModel()->rows().text(i, "Cpzl_bm").trimmed();
    QCOMPARE(shown.join(u','), expected);
    QVERIFY(shown.contains(QStringLiteral("1016")));

    // A major category before any minor one empties the list; a minor one lists its items.
    // The tree reads the categories when it first drops down.
    page.treeButton->click();
    QTreeWidgetItem* major = page.tree->topLevelItem(0);
    QVERIFY(major && major->childCount() > 0);
    // The signal is emitted directly, so the test needs no screen position for the row.
    Q_EMIT page.tree->itemDoubleClicked(major, 0);
    QCOMPARE(page.itemModel()->rowCount(), 0);
    QTreeWidgetItem* minor = nullptr;
    // The category is recognised by the code kept under Qt::UserRole, not by its displayed text.
    // The outer loop stops once a match is set.
    for (int m = 0; m < page.tree->topLevelItemCount() && !minor; ++m)
        for (int c = 0; c < page.tree->topLevelItem(m)->childCount(); ++c)
            if (page.tree->topLevelItem(m)->child(c)->data(0, Qt::UserRole).toString() == u"115")
                minor = page.tree->topLevelItem(m)->child(c);
    QVERIFY(minor);
    Q_EMIT page.tree->itemDoubleClicked(minor, 0);
    QCOMPARE(page.filterCode->text(), QStringLiteral("115"));
    // The expected count is of the whole category, without the 12 typed into the search box
    // earlier.
    QCOMPARE(QString::number(page.itemModel()->rowCount()), scalar(db, "select count(*) from cpzl where Cpzl_lx='115'"));

    // The export writes the grid's visible columns under the offered name.
    QTemporaryDir dir;
    // Takes the place of the file dialog: it receives the offered name and returns a path in the
    // temporary directory, which is removed when dir goes out of scope.
    page.chooseExportFile = [&](const QString& offered) { return dir.filePath(offered); };
    const QString file = page.exportItems();
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("商品信息.xlsx"));
    const QList<QVariantList> cells = test::xlsxSheetCells(file);
    // One heading row precedes the items, so four listed items would give five rows.
    QCOMPARE(cells.size(), page.itemModel()->rowCount() + 1);
    QCOMPARE(cells[0].value(0).toString(), QStringLiteral("项目编码"));
    QVERIFY(!cells[0].contains(QStringLiteral("日预售量")));

    // The print: the items listed, one line each, under the title.
    QStringList pages;
    // Takes the place of the preview window and renders the report to text, one string a page. If
    // the button never called it, pages would stay empty and the count below would fail.
    page.previewer = [&](const report::ReportTemplate& tpl, const report::ReportData& data) {
        pages = test::renderedReportPages(tpl, data);
    };
    page.printButton->click();
    // The list is still filtered to category 115 here, so its print fits on a single page.
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(QStringLiteral("商品信息")));
    const QString firstItem = page.itemModel()->rows().text(0, "Cpzl_mc").trimmed();
    QVERIFY2(pages[0].contains(firstItem), qPrintable(pages[0]));
}

// A list longer than a page shows its first page at once and counts every
// item; an item beyond the first page is found and selected, and its editor
// gets the item's every column though the list reads only those it shows;
// the export holds every item. The item picker shows its first page and
// counts every item.
void TestCatalogue::longItemListIsPaged()
{
    QSqlDatabase db = m_db->db();
    // Codes are padded to four digits and barcodes are not: i = 7 gives P0007 with TM7, i = 1100
    // gives P1100 with TM1100. The items go into an existing minor category because the count
    // below joins cpxl and would leave out an item without one.
    QVERIFY(exec(db, "insert into cpzl (cpzl_bh,cpzl_bm,cpzl_mc,cpzl_lx,cpzl_tm,cpzl_dwjg) select 'P'||i,'P'||lpad(i::text,4,'0'),"
                     "'长清单'||i,(select min(cpxl_bh) from cpxl),'TM'||i,1 from generate_series(1,1200) i"));
    const int all = scalar(db, "select count(*) from cpzl,cpxl where cpxl_bh=cpzl_lx").toInt();
    CataloguePage page(*m_session);
    QCOMPARE(page.itemModel()->rowCount(), int(HeldRows::kPage));
    QCOMPARE(page.countLabel->text(), QStringLiteral("菜品数:%1").arg(all));

    page.reloadItems(QStringLiteral("P1100"));
    QCOMPARE(page.itemModel()->rows().text(page.itemGrid->currentIndex().row(), "Cpzl_bm"), QStringLiteral("P1100"));
    QString barcode;
    page.opener = [&](QWidget* w) {
        // The opener gets a plain QWidget, so the barcode field is found by its object name. If it
        // is missing or was not loaded, barcode stays empty and the comparison below fails.
        if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("etm"))) barcode = e->text();
        w->close();
    };
    page.editButton->click();
    QCOMPARE(barcode, QStringLiteral("TM1100"));

    QTemporaryDir dir;
    page.chooseExportFile = [&](const QString& offered) { return dir.filePath(offered); };
    // The export is compared with the full count plus the heading row, not with the rows the grid
    // holds.
    QCOMPARE(test::xlsxSheetCells(page.exportItems()).size(), all + 1);

    // The item picker's blank search the same way.
    PickerResult picked;
    ItemPicker picker([db](const QString& s) { return cat::pickerItems(db, s); }, picked);
    QCOMPARE(picker.model()->rowCount(), int(HeldRows::kPage));
    QCOMPARE(picker.countLabel->text(), QStringLiteral("菜品数:%1").arg(all));
}

void TestCatalogue::badTextIsRefusedBeforeAnythingIsWritten_data()
{
    // Names the one field of the record that the test overwrites with the row's text.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("price") << "price" << "12,50" << "标准价格有误！";
    QTest::newRow("member price") << "member" << "1.2.3" << "会员价格有误！";
    QTest::newRow("cost") << "cost" << "-1" << "成本价格有误！";
    // Minutes are whole numbers: 1.5 would do as a price but is refused here.
    QTest::newRow("minutes") << "minutes" << "1.5" << "加工时长有误！";
    QTest::newRow("no unit") << "unit" << " " << "计量单位不能为空！";
    QTest::newRow("no category") << "category" << "" << "菜品类型不能为空！";
}

void TestCatalogue::badTextIsRefusedBeforeAnythingIsWritten()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // beer() gives a record that can be saved as it stands, so the message can come only from the
    // field overwritten below.
    cat::ItemRecord it = beer();
    if (field == u"price") it.price = text;
    if (field == u"member") it.memberPrice = text;
    if (field == u"cost") it.cost = text;
    if (field == u"minutes") it.processMinutes = text;
    if (field == u"unit") it.unit = text;
    if (field == u"category") it.category = text;
    const cat::EditResult r = cat::saveItem(m_db->db(), true, it);
    QCOMPARE(r.message, message);
    QCOMPARE(scalar(m_db->db(), "select count(*) from cpzl where Cpzl_bm='A01'"), QStringLiteral("0"));
    // Rates and special prices read their text the same way.
    cat::PlanLine line;
    line.target = QStringLiteral("116");
    // 1.5 is a proper number above the limit while 0,8 is not a number in this format, so they get
    // different messages.
    QCOMPARE(cat::checkPlanLine(line, QStringLiteral("1.5"), {}, {}, true).message, QStringLiteral("折扣比例不能大于1！"));
    QCOMPARE(cat::checkPlanLine(line, QStringLiteral("0,8"), {}, {}, true).message, QStringLiteral("折扣比例有误！"));
    QCOMPARE(cat::addSpecialPrice(m_db->db(), QStringLiteral("1012"), QStringLiteral("1002"), QStringLiteral("abc"),
                                  QStringLiteral("1"))
                 .message,
             QStringLiteral("标准特价有误！"));
}

// The category tree drops down over the fields: the dialog keeps its size,
// within a 1366×768 screen, and the whole tree shows inside it.
void TestCatalogue::itemEditorFitsA1366x768ScreenWithItsCategoryTreeOpen()
{
    ItemEditor editor(*m_session, nullptr);
    editor.show();
    // The size counts only once the window is really on screen, so the test waits before measuring
    // it with the tree closed.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QSize closed = editor.size();
    const QSize hint = editor.sizeHint();
    editor.categoryButton->click();
    // Lets pending layout and resize events run; otherwise the size could be compared before the
    // dialog had a chance to grow.
    QApplication::processEvents();
    QVERIFY(editor.tree->isVisible());
    QCOMPARE(editor.size(), closed);
    // An unchanged size hint shows that the open tree asks the layout for no room, so a later
    // layout pass has no reason to enlarge the dialog.
    QCOMPARE(editor.sizeHint(), hint);
    // The height may be at most 768 - 40 = 728. frameGeometry() is used because it includes the
    // window frame, which also takes up screen space.
    QVERIFY2(editor.frameGeometry().height() <= 768 - 40 && editor.frameGeometry().width() <= 1366,
             qPrintable(QStringLiteral("%1×%2").arg(editor.width()).arg(editor.height())));
    QVERIFY(editor.rect().contains(editor.tree->geometry()));
    // The tree's geometry is relative to its parent, while the field may sit in a nested widget.
    // mapTo() brings the field's corner into the editor's coordinates so that the two can be
    // compared.
    QVERIFY(editor.tree->geometry().top() >= editor.categoryEdit->mapTo(&editor, QPoint(0, 0)).y());
    editor.categoryButton->click();
    QVERIFY(!editor.tree->isVisible());
}

void TestCatalogue::itemEditorKeysGoToTheFieldsWithTheTreeDown_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("code");      // what 项目编号 holds after the keys
    QTest::addColumn<QString>("barcode");   // and 项目条码
    // The keys are 1, then 31, Tab and 30. Starting in the code field gives 131 there and 30 in
    // the barcode. Starting in the category field, 131 leaves no text behind and Tab leads to the
    // code field, which then gets the 30.
    QTest::newRow("the code field, the tree opened by its button") << "code" << "131" << "30";
    QTest::newRow("the category field clicked") << "category" << "30" << "";
    QTest::newRow("typed into the tree") << "tree" << "30" << "";
}

// With the category tree down, keys typed go to the fields: the first key
// that does not choose in the tree closes it and nothing is chosen; the
// arrow keys and Enter still choose from the field.
void TestCatalogue::itemEditorKeysGoToTheFieldsWithTheTreeDown()
{
    QFETCH(QString, from);
    ItemEditor editor(*m_session, nullptr);
    editor.show();
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // events below are sent to that widget, so the editor has to be active first.
    QApplication::setActiveWindow(&editor);
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    if (from == u"code") {
        editor.codeEdit->setFocus();
        // Opening the tree by its button must leave the focus in the code field, otherwise the
        // digits typed next would not end up there.
        QTest::mouseClick(editor.categoryButton, Qt::LeftButton);
    } else {
        QTest::mouseClick(editor.categoryEdit, Qt::LeftButton);
        if (from == u"tree") editor.tree->setFocus();   // a click meant for a field under the tree
    }
    QVERIFY(editor.tree->isVisible());
    // One key is sent on its own first, to show that this key already closes the tree and is not
    // lost: its 1 is the first digit of the expected 131.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    QVERIFY(!editor.tree->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("31"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
    // Digits typed while the category field has the focus must not become a category.
    QVERIFY(editor.categoryEdit->text().isEmpty());
    // QTEST compares with the value that the current data row holds under the given column name.
    QTEST(editor.codeEdit->text(), "code");
    QTEST(editor.barcodeEdit->text(), "barcode");

    // choosing with the keys from the field
    QTest::mouseClick(editor.categoryEdit, Qt::LeftButton);
    QVERIFY(editor.tree->isVisible());
    // Enter takes whichever item the two Down presses made current, so the result is compared with
    // currentItem() instead of a fixed name.
    QTest::keyClick(editor.categoryEdit, Qt::Key_Down);
    QTest::keyClick(editor.categoryEdit, Qt::Key_Down);
    QTest::keyClick(editor.categoryEdit, Qt::Key_Return);
    QVERIFY(!editor.tree->isVisible());
    QVERIFY(!editor.categoryEdit->text().isEmpty());
    QCOMPARE(editor.categoryEdit->text(), editor.tree->currentItem()->text(0));
    // Space opens it again from the field, Escape closes it and keeps the choice
    QTest::keyClick(editor.categoryEdit, Qt::Key_Space);
    QVERIFY(editor.tree->isVisible());
    // Escape normally rejects a QDialog. Here it may close only the tree, which is why the
    // editor's own visibility is checked as well.
    QTest::keyClick(editor.categoryEdit, Qt::Key_Escape);
    QVERIFY(!editor.tree->isVisible());
    QVERIFY(editor.isVisible());
    QVERIFY(!editor.categoryEdit->text().isEmpty());
}

void TestCatalogue::cancelledEditorsLeaveNothing()
{
    // The counts of the five tables are joined into one text, so a single comparison at the end
    // covers items, components, menu lines, plans and plan lines.
    const QString before = scalar(m_db->db(), "select (select count(*) from cpzl)||'/'||(select count(*) from cpcf)||'/'||"
                                              "(select count(*) from cpxxmx)||'/'||(select count(*) from dzfa)||'/'||"
                                              "(select count(*) from Dzfamx)");
    CataloguePage page(*m_session);
    int dialogs = 0;
    // The lambda runs nested: a click inside the item editor opens the composition editor, which
    // opens the quantity dialog, and each comes back here and is told apart by its type. An inner
    // dialog is finished and deleted before the click that opened it returns.
    page.opener = [&](QWidget* w) {
        ++dialogs;
        if (auto* e = qobject_cast<ItemEditor*>(w)) {
            e->codeEdit->setText(QStringLiteral("A09"));
            e->componentsBox->setChecked(true);
            e->componentsButton->click();
            QCOMPARE(e->componentGrid->rowCount(), 1);
            // Ticking the set menu empties the components: items, not materials.
            e->setMenuBox->setChecked(true);
            QCOMPARE(e->componentGrid->rowCount(), 0);
            e->componentsButton->click();
            QCOMPARE(e->components().size(), 1);
            QCOMPARE(e->components()[0].quantity, 0);   // the quantity dialog closed unconfirmed
            e->cancelButton->click();
        } else if (auto* c = qobject_cast<CompositionEditor*>(w)) {
            QVERIFY(c->candidateGrid->model()->rowCount() > 0);
            c->addButton->click();
            c->closeButton->click();
        } else if (auto* q = qobject_cast<QuantityDialog*>(w)) {
            q->reject();   // its close box
        }
        delete w;
    };
    // Gives the composition editor a material to offer when the item is not a set menu. The table
    // wl is not among those counted, so this row does not disturb the comparison.
    QVERIFY(exec(m_db->db(), "insert into wl(Wl_bh,Wl_mc) values('M01','原浆')"));
    page.addButton->click();
    // The checks above sit inside the lambda and would be skipped silently if nothing opened. Four
    // stands for the item editor, the composition editor twice and at least one quantity dialog.
    QVERIFY(dialogs >= 4);

    DiscountPlansPage plans(*m_session);
    plans.opener = [&](QWidget* w) {
        if (auto* d = qobject_cast<PlanDialog*>(w)) {
            // The plan dialog opens its line dialogs through an opener of its own, so it is given
            // the same lambda; otherwise they would not reach this test.
            d->opener = plans.opener;
            d->nameEdit->setText(QStringLiteral("临时方案"));
            d->tabs->setCurrentIndex(0);
            // The line dialog is filled in and confirmed during this click, so the new line is
            // already in the grid on the next statement.
            d->findChild<QPushButton*>(QStringLiteral("BtnAdd0"))->click();
            QCOMPARE(d->lineGrid(0)->rowCount(), 1);
            d->cancelButton->click();
        } else if (auto* l = qobject_cast<PlanLineDialog*>(w)) {
            l->rateEdit->setText(QStringLiteral("0.5"));
            l->okButton->click();
        }
        delete w;
    };
    plans.addButton->click();
    QCOMPARE(scalar(m_db->db(), "select (select count(*) from cpzl)||'/'||(select count(*) from cpcf)||'/'||"
                                "(select count(*) from cpxxmx)||'/'||(select count(*) from dzfa)||'/'||"
                                "(select count(*) from Dzfamx)"),
             before);
    // The two work tables are checked separately: a cancelled editor must leave no rows there
    // either.
    QCOMPARE(scalar(m_db->db(), "select (select count(*) from cpcftemp)+(select count(*) from cpxxmxtemp)"),
             QStringLiteral("0"));
}

void TestCatalogue::deletionsStillNamedAreRefused_data()
{
    // The kind of record as the int of a cat::Named value; the test casts it back to choose the
    // matching delete function.
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("minor category with items") << int(cat::Named::MinorCategory) << "115" << ""
                                               << "此菜品小类下已设有菜品，若要删除此小类，请先删除其下属菜品！";
    QTest::newRow("major category with minor ones") << int(cat::Named::MajorCategory) << "12" << ""
                                                    << "此菜品大类下设有小类，若要删除此大类,请先删除其下属的小类！";
    // Category 119 is created empty on purpose. With items in it, as 115 has, the notice about
    // items could be given instead of the one about plans.
    QTest::newRow("minor category in a plan")
        << int(cat::Named::MinorCategory) << "119"
        << "insert into cpxl values('119','空类','12');insert into dzfa(Dzfa_bh,Dzfa_mc) values('P','方案');"
           "insert into Dzfamx(Dzfamx_bh,Dzfamx_dzfa,Dzfamx_dzlxbh,Dzfamx_dzxm) "
           "values('x','P','1','119')"
        << "此菜品小类已用于优惠方案，不能删除！";
    QTest::newRow("item a component") << int(cat::Named::Item) << "1011"
                                      << "insert into cpcf values('x','1009','1011',1)" << "此商品是其他商品的组合成份，不能删除！";
    QTest::newRow("item with a special price") << int(cat::Named::Item) << "1012"
                                               << "insert into tjsp values('x','1012',1,1,'1002')" << "此商品已设置特价，不能删除！";
    QTest::newRow("default menu") << int(cat::Named::Menu) << "1001" << "" << "此菜单是系统默认的，不能删除！";
    // M7 is a new menu because 1001 is refused as the default one, which would hide the reason
    // tested here.
    QTest::newRow("menu of a table type") << int(cat::Named::Menu) << "M7"
                                          << "insert into cpxx values('M7','午市','无','');update ctlx set ctlx_cp='M7'"
                                          << "已有餐台类型启用了此菜谱，不能删除！";
    QTest::newRow("plan of a room type")
        << int(cat::Named::DiscountPlan) << "P8"
        << "insert into dzfa values('P8','九折',0.9,'Y','***','N');update ctlxkf set ctlx_yhfa='P8'"
        << "已有类型使用了此优惠方案，不能删除！";
}

void TestCatalogue::deletionsStillNamedAreRefused()
{
    QFETCH(int, what);
    QFETCH(QString, code);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QSqlDatabase db = m_db->db();
    // The setup is split at every semicolon and run one statement at a time, so a value within it
    // must not contain a semicolon.
    for (const QString& s : setup.split(u';', Qt::SkipEmptyParts)) QVERIFY2(exec(db, s), qPrintable(s));
    // inUse() and the delete function have to give the same message, since a page may ask the
    // first before the second is called.
    QCOMPARE(cat::inUse(db, cat::Named(what), code), message);
    // Taken after the setup, so the inserted rows count as present. The log is included because a
    // refused deletion must not leave a log row.
    const QString snapshot = scalar(db, "select (select count(*) from cpdl)||'/'||(select count(*) from cpxl)||'/'||"
                                        "(select count(*) from cpzl)||'/'||(select count(*) from cpxx)||'/'||"
                                        "(select count(*) from cpxxmx)||'/'||(select count(*) from dzfa)||'/'||"
                                        "(select count(*) from log)");
    const cat::Editor by{QStringLiteral("888"), QStringLiteral("1001")};
    cat::EditResult r;
    switch (cat::Named(what)) {
    case cat::Named::MajorCategory: r = cat::deleteMajorCategory(db, code, QStringLiteral("n"), by); break;
    case cat::Named::MinorCategory: r = cat::deleteMinorCategory(db, code, QStringLiteral("n"), by); break;
    case cat::Named::Item: r = cat::deleteItem(db, code, QStringLiteral("n"), by); break;
    case cat::Named::Menu: r = cat::deleteMenu(db, code, QStringLiteral("n"), by); break;
    case cat::Named::DiscountPlan: r = cat::deleteDiscountPlan(db, code, QStringLiteral("n"), by); break;
    }
    QCOMPARE(int(r.kind), int(cat::EditResult::Refused));
    QCOMPARE(r.message, message);
    QCOMPARE(scalar(db, "select (select count(*) from cpdl)||'/'||(select count(*) from cpxl)||'/'||"
                        "(select count(*) from cpzl)||'/'||(select count(*) from cpxx)||'/'||"
                        "(select count(*) from cpxxmx)||'/'||(select count(*) from dzfa)||'/'||"
                        "(select count(*) from log)"),
             snapshot);
}

void TestCatalogue::pageRefusesCategoryAndMenuInUse()
{
    QSqlDatabase db = m_db->db();
    CataloguePage page(*m_session);
    page.tabs->setCurrentIndex(2);
    QVERIFY(selectRow(page.minorGrid, page.minorModel(), QStringLiteral("cpxl_bh"), QStringLiteral("115")));
    QTest::keyClick(page.minorGrid, Qt::Key_Delete);
    // Told before any question, and nothing changed.
    QCOMPARE(m_messages->texts(), QStringList({"此菜品小类下已设有菜品，若要删除此小类，请先删除其下属菜品！"}));
    QCOMPARE(scalar(db, "select count(*) from cpxl where cpxl_bh='115'"), QStringLiteral("1"));

    // Emptied so that the list compared below holds only what the menus page says.
    m_messages->clear();
    MenusPage menus(*m_session);
    QVERIFY(menus.selectMenu(QStringLiteral("1002")));
    menus.deleteButton->click();
    QCOMPARE(m_messages->texts(), QStringList({"已有客房类型启用了此菜谱，不能删除！"}));
    // The menu is still there with its seven lines; a half-done deletion would show as 1/0.
    QCOMPARE(scalar(db, "select (select count(*) from cpxx where cpxx_bh='1002')||'/'||(select count(*) from cpxxmx "
                        "where Cpxxmx_bh='1002')"),
             QStringLiteral("1/7"));
}

void TestCatalogue::deletionWritesItsDependantsAndLogRowTogether()
{
    QSqlDatabase db = m_db->db();
    QVERIFY(exec(db, "insert into cpxx values('M7','午市','无','')"));
    QVERIFY(exec(db, "insert into cpxxmx values('m1','M7','1012',4,4)"));
    QVERIFY(exec(db, "insert into tjsp values('t1','1012',3,3,'M7')"));
    // The page is built after the inserts so that M7 is among the menus it lists.
    MenusPage menus(*m_session);
    QVERIFY(menus.selectMenu(QStringLiteral("M7")));
    // The question is asked during the click below, so the answer has to be queued beforehand.
    m_messages->queueAnswers({MsgYes});
    menus.deleteButton->click();
    QCOMPARE(scalar(db, "select (select count(*) from cpxx where cpxx_bh='M7')||'/'||(select count(*) from cpxxmx "
                        "where Cpxxmx_bh='M7')||'/'||(select count(*) from tjsp where Tjsp_cpbh='M7')"),
             QStringLiteral("0/0/0"));
    QCOMPARE(scalar(db, "select log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'||log_nr from log"),
             QStringLiteral("888|删除|1001|系统设置|删除名称为午市的菜谱."));
}

void TestCatalogue::pickerChoosesByCodeBarcodeOrName()
{
    QVERIFY(exec(m_db->db(), "update cpzl set Cpzl_tm='690123' where Cpzl_bm='1016'"));
    PickerResult result;
    // A marker value: at the end the test can tell a unit written by the first picker from one
    // that was never touched.
    result.PickedItemUnit = QStringLiteral("old");
    const auto search = [db = m_db->db()](const QString& s) { return cat::pickerItems(db, s); };
    {
        ItemPicker picker(search, result);
        QVERIFY(picker.model()->rowCount() > 3);
        // The beginning of the barcode 690123 is enough to narrow the list to one item, which
        // Return then confirms.
        QTest::keyClicks(picker.searchEdit, QStringLiteral("6901"));
        QCOMPARE(picker.model()->rowCount(), 1);
        QTest::keyClick(picker.searchEdit, Qt::Key_Return);
        QCOMPARE(result.PickedItemCode, QStringLiteral("1016"));
        QCOMPARE(result.PickedItemName, QStringLiteral("铁观音"));
        QCOMPARE(result.PickedItemCategory, scalar(m_db->db(), "select Cpzl_lx from cpzl where Cpzl_bm='1016'"));
    }
    {
        // No match: confirming chooses nothing.
        ItemPicker picker(search, result);
        picker.searchEdit->setText(QStringLiteral("没有这个"));
        QCOMPARE(picker.model()->rowCount(), 0);
        picker.okButton->click();
        // The first picker left 1016 here, so an empty code shows that confirming without a match
        // clears the earlier choice.
        QVERIFY(result.PickedItemCode.isEmpty());
    }
    {
        // The close box: code and name emptied, unit and category kept.
        const QString unit = result.PickedItemUnit;
        ItemPicker picker(search, result);
        picker.reject();
        QVERIFY(result.PickedItemCode.isEmpty() && result.PickedItemName.isEmpty());
        QCOMPARE(result.PickedItemUnit, unit);
        // The unit comes from the first picker and has outlived both the search without a match
        // and the close box.
        QVERIFY(!unit.isEmpty() && unit != u"old");
    }
}

void TestCatalogue::planLinesOfItemsComeFromThePicker()
{
    QSqlDatabase db = m_db->db();
    DiscountPlansPage page(*m_session);
    // These two variables steer the picker from the outside: search is the text it types, and
    // closeBox makes it leave without a choice. The line dialog sets them before each click, and
    // the picker branch below reads them during that click.
    QString search = QStringLiteral("1016");
    bool closeBox = false;
    page.opener = [&](QWidget* w) {
        if (auto* d = qobject_cast<PlanDialog*>(w)) {
            d->nameEdit->setText(QStringLiteral("茶水半价"));
            d->rateEdit->setText(QStringLiteral("0.95"));
            d->tabs->setCurrentIndex(2);
            d->findChild<QPushButton*>(QStringLiteral("BtnAdd2"))->click();
            // The same item twice in one plan is refused.
            d->findChild<QPushButton*>(QStringLiteral("BtnAdd2"))->click();
            QCOMPARE(d->lineGrid(2)->rowCount(), 1);
            QCOMPARE(d->lineGrid(2)->item(0, 0)->text(), QStringLiteral("铁观音"));
            QCOMPARE(d->lineGrid(2)->item(0, 3)->text(), QStringLiteral("矿泉水"));
            d->okButton->click();
        } else if (auto* l = qobject_cast<PlanLineDialog*>(w)) {
            // Lines on the item tab name their item through the picker, so the box for choosing a
            // target stays hidden.
            QVERIFY(l->targetBox->isHidden());
            l->itemButton->click();
            QCOMPARE(l->itemEdit->text(), QStringLiteral("铁观音"));
            l->rateEdit->setText(QStringLiteral("0.5"));
            l->spendBox->setChecked(true);
            l->spendEdit->setText(QStringLiteral("200"));
            l->requiredBox->setChecked(true);
            search = QStringLiteral("1012");
            l->requiredButton->click();
            QCOMPARE(l->requiredEdit->text(), QStringLiteral("矿泉水"));
            // A picker closed without a choice empties the field.
            closeBox = true;
            l->requiredButton->click();
            QVERIFY(l->requiredEdit->text().isEmpty());
            // With the required item ticked but empty, OK must refuse and leave the dialog usable,
            // because the test picks 矿泉水 again and confirms a second time.
            l->okButton->click();
            QCOMPARE(m_messages->last(), QStringLiteral("请填写要消费的项目！"));
            closeBox = false;
            l->requiredButton->click();
            l->okButton->click();
            // Set back for the next line dialog. Without this the second line would pick 1012
            // instead of 1016, and the refusal of a duplicate would not be reached.
            search = QStringLiteral("1016");
        } else if (auto* p = qobject_cast<ItemPicker*>(w)) {
            if (closeBox) {
                p->reject();
            } else {
                p->searchEdit->setText(search);
                QTest::keyClick(p->searchEdit, Qt::Key_Return);
            }
        }
        delete w;
    };
    page.addButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("此打折项目的特殊打折已经设置！"));
    // The plan's key is made by the save, so it is looked up by name before the lines are read.
    const QString key = scalar(db, "select Dzfa_bh from dzfa where Dzfa_mc='茶水半价'");
    QCOMPARE(scalar(db, "select Dzfa_dzbl||'|'||Dzfa_ts from dzfa where Dzfa_bh=:a1", {key}), QStringLiteral("0.9500|Y"));
    // One group of values means one line: the refused duplicate was not written. The rate 0.5 is
    // read back as 0.5000, the amount 200 as 200.00 and the two ticked boxes as -1.
    QCOMPARE(scalar(db,
                    "select string_agg(Dzfamx_dzlxbh||'|'||Dzfamx_dzxm||'|'||Dzfamx_dzxmmc||'|'||Dzfamx_dzbl||'|'||"
                    "Dzfamx_checkje||'|'||Dzfamx_xfje||'|'||Dzfamx_checkxm||'|'||Dzfamx_xfxm||'|'||Dzfamx_bj, ',') "
                    "from Dzfamx where Dzfamx_dzfa=:a1",
                    {key}),
             QStringLiteral("2|1016|铁观音|0.5000|-1|200.00|-1|1012|Y"));
    // The item now named by the plan is not deleted.
    QCOMPARE(cat::inUse(db, cat::Named::Item, QStringLiteral("1016")), QStringLiteral("此商品已用于优惠方案，不能删除！"));
}

void TestCatalogue::twoStationsAddingOneItemCode()
{
    // How the two saves overlap differs from run to run, so the race is repeated with a new code
    // each time, R0 to R3.
    for (int round = 0; round < 4; ++round) {
        const QString code = QStringLiteral("R%1").arg(round);
        std::barrier both(2);
        cat::EditResult results[2];
        // Each station gets its own connection and writes only its own element of results, so the
        // array needs no lock. The barrier holds both back until both are connected, which makes
        // the saves start together.
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase db) {
            both.arrive_and_wait();
            // The names differ by station, as in 商品0-0 and 商品0-1, so the code is the one thing the
            // two items share.
            results[i] = cat::saveItem(db, true, beer(code, QStringLiteral("商品%1-%2").arg(round).arg(i)));
        }));
        QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
        const cat::EditResult& lost = results[0].ok() ? results[1] : results[0];
        QCOMPARE(int(lost.kind), int(cat::EditResult::Refused));
        QCOMPARE(lost.message, QStringLiteral("此菜品已存在,菜品编号和名称均不能重复！"));
        // One item and one menu line for it: the losing save left neither a second item nor a
        // stray line.
        QCOMPARE(scalar(m_db->db(), "select count(*)||'/'||(select count(*) from cpxxmx where Cpxxmx_cpbh=:a1) from cpzl "
                                    "where Cpzl_bm=:a1",
                        {code}),
                 QStringLiteral("1/1"));
    }
}

void TestCatalogue::twoStationsEditingOneMenu()
{
    QSqlDatabase db = m_db->db();
    // Both stations pass these same rows as what they loaded. After the first save the menu no
    // longer matches them, which is how the second save learns that it is out of date.
    const hotel::edits::LineRows loadedRows = cat::menuLinesAsLoaded(db, QStringLiteral("1002"));
    const QList<cat::MenuLine> loaded = cat::menuLines(loadedRows);
    QCOMPARE(loaded.size(), 7);
    // One station adds an item, the other reprices a line, both from the same reading.
    QList<cat::MenuLine> added = loaded;
    // Amounts are given in fen: 900 is 9.00 and 800 is 8.00.
    added << cat::MenuLine{{}, QStringLiteral("1001"), Money::fromFen(900), Money::fromFen(800)};
    QList<cat::MenuLine> repriced = loaded;
    repriced[0].price = Money::fromFen(9999);
    cat::MenuRecord menus[2] = {{QStringLiteral("1002"), QStringLiteral("酒店菜单"), {}, added},
                                {QStringLiteral("1002"), QStringLiteral("酒店菜单"), {}, repriced}};
    std::barrier both(2);
    cat::EditResult results[2];
    QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase station) {
        both.arrive_and_wait();
        results[i] = cat::saveMenu(station, false, menus[i], loadedRows);
    }));
    QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
    const int winner = results[0].ok() ? 0 : 1;
    QCOMPARE(results[1 - winner].message, QStringLiteral("此菜单已被其他站点修改，请重新打开后再修改！"));
    // Exactly the winner's lines: none lost, none doubled.
    QList<cat::MenuLine> now = cat::menuLines(cat::menuLinesAsLoaded(db, QStringLiteral("1002")));
    QList<cat::MenuLine> expected = menus[winner].lines;
    QCOMPARE(now.size(), expected.size());
    // The lines are compared without regard to order. Equal sizes together with exactly one match
    // for each expected line rule out a lost, doubled or mixed-in line.
    for (const cat::MenuLine& e : expected) {
        int same = 0;
        for (const cat::MenuLine& n : now)
            same += n.item == e.item && n.price == e.price && n.memberPrice == e.memberPrice ? 1 : 0;
        QCOMPARE(same, 1);
    }
    // The loser reopens and saves on the fresh lines.
    QVERIFY(cat::saveMenu(db, false, {QStringLiteral("1002"), QStringLiteral("酒店菜单"), {}, now},
                          cat::menuLinesAsLoaded(db, QStringLiteral("1002")))
                .ok());
}

void TestCatalogue::twoStationsEditingOnePlan()
{
    QSqlDatabase db = m_db->db();
    QVERIFY(exec(db, "insert into dzfa values('P1','八折',1,'Y','***','N')"));
    cat::PlanRecord plans[2];
    for (int i = 0; i < 2; ++i) {
        plans[i].key = QStringLiteral("P1");
        plans[i].name = QStringLiteral("八折");
        plans[i].rateText = QStringLiteral("1");
        cat::PlanLine l;
        l.kind = 1;
        l.target = i == 0 ? QStringLiteral("115") : QStringLiteral("116");
        l.targetName = l.target;
        // Rates are whole ten-thousandths, so 8000 is 0.8.
        l.rate = 8000;
        plans[i].lines = {l};
    }
    std::barrier both(2);
    cat::EditResult results[2];
    QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase station) {
        both.arrive_and_wait();
        // The empty last argument is the lines as loaded: P1 had none when both opened it. Once
        // one station has saved its line this is no longer true, and the other is refused.
        results[i] = cat::saveDiscountPlan(station, false, plans[i], {});
    }));
    QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
    QCOMPARE((results[0].ok() ? results[1] : results[0]).message,
             QStringLiteral("此优惠方案已被其他站点修改，请重新打开后再修改！"));
    // A single line remains, not one for 115 and another for 116.
    QCOMPARE(scalar(db, "select count(*)||'/'||min(Dzfamx_bj) from Dzfamx where Dzfamx_dzfa='P1'"), QStringLiteral("1/Y"));
    QCOMPARE(scalar(db, "select Dzfa_ts from dzfa where Dzfa_bh='P1'"), QStringLiteral("Y"));
}

void TestCatalogue::itemAndItsMenusChangedAtOnceNeverDeadlock()
{
    QSqlDatabase db = m_db->db();
    for (int round = 0; round < 4; ++round) {
        const hotel::edits::LineRows loaded = cat::menuLinesAsLoaded(db, QStringLiteral("1001"));
        QList<cat::MenuLine> lines = cat::menuLines(loaded);
        // Raises every price by 100 fen, so the menu save really has lines to change while the
        // item save works on the same menu.
        for (cat::MenuLine& l : lines) l.price = l.price + Money::fromFen(100);
        // Name and category are read from the database so that this save alters the price without
        // moving or renaming the item.
        cat::ItemRecord water = beer(QStringLiteral("1012"), scalar(db, "select cpzl_mc from cpzl where Cpzl_bm='1012'"));
        water.category = scalar(db, "select Cpzl_lx from cpzl where Cpzl_bm='1012'");
        // Runs from 6 to 9 over the rounds, so each round brings a new price.
        water.price = QString::number(6 + round);
        std::barrier all(3);
        cat::EditResult results[3];
        QVERIFY(test::runStations(*m_db, 3, [&](int i, QSqlDatabase station) {
            all.arrive_and_wait();
            // Three kinds of work meet on menu 1001: an item save that updates its line there, a
            // save of the whole menu, and the deletion of another item. Being refused is an
            // accepted outcome for any of them.
            if (i == 0) results[0] = cat::saveItem(station, false, water);
            if (i == 1) results[1] = cat::saveMenu(station, false, {QStringLiteral("1001"), QStringLiteral("菜单"), {}, lines}, loaded);
            if (i == 2) results[2] = cat::deleteItem(station, QStringLiteral("1015"), QStringLiteral("x"), {QStringLiteral("888"), QStringLiteral("1001")});
        }));
        // Each one saved or was told why not; none failed on a deadlock.
        for (const cat::EditResult& r : results) QVERIFY2(r.kind != cat::EditResult::Failed, qPrintable(r.message));
        // Whichever order the three ran in, item 1012 must keep exactly one line in the menu.
        QCOMPARE(scalar(db, "select count(*) from cpxxmx where Cpxxmx_bh='1001' and Cpxxmx_cpbh='1012'"), QStringLiteral("1"));
    }
}

// A line's rate is at most 1: exactly 1 (no discount) is a rate like any other.
void TestCatalogue::planLineRateUpToOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("message");
    QTest::newRow("one") << "1" << 10000 << "";
    QTest::newRow("one with places") << "1.0000" << 10000 << "";
    QTest::newRow("nought") << "0" << 0 << "";
    // As ten-thousandths this is 10001, one above the limit of 10000. The expected rate of 0 is
    // the value the line had before the call.
    QTest::newRow("a ten-thousandth above one") << "1.0001" << 0 << "折扣比例不能大于1！";
}

void TestCatalogue::planLineRateUpToOne()
{
    QFETCH(QString, text);
    QFETCH(int, rate);
    QFETCH(QString, message);
    cat::PlanLine line;
    line.target = QStringLiteral("116");
    line.rate = 0;
    // checkPlanLine() both judges the text and stores the parsed rate in the line, so the test
    // looks at its result as well as at line.rate.
    const cat::EditResult r = cat::checkPlanLine(line, text, {}, {}, true);
    QCOMPARE(r.message, message);
    QCOMPARE(r.ok(), message.isEmpty());
    QCOMPARE(line.rate, rate);
}

// An item has one special price a menu: a second in the same menu is
// refused, one in another menu is not.
void TestCatalogue::specialPriceOncePerMenu_data()
{
    QTest::addColumn<QString>("secondMenu");
    QTest::addColumn<QString>("message");
    // The number of special prices left for the item: 1 if the second was refused, 2 if it was
    // taken.
    QTest::addColumn<QString>("specials");
    QTest::newRow("same menu") << "M7" << "此项商品已经设置过特价菜！" << "1";
    QTest::newRow("another menu") << "M8" << "" << "2";
}

void TestCatalogue::specialPriceOncePerMenu()
{
    QFETCH(QString, secondMenu);
    QFETCH(QString, message);
    QSqlDatabase db = m_db->db();
    QVERIFY(exec(db, "insert into cpxx values('M7','午市','无','')"));
    QVERIFY(exec(db, "insert into cpxx values('M8','晚市','无','')"));
    // Item 1012 is put on both menus first, so the two data rows differ only in whether the second
    // menu already has a special price for it.
    QVERIFY(exec(db, "insert into cpxxmx values('m1','M7','1012',4,4)"));
    QVERIFY(exec(db, "insert into cpxxmx values('m2','M8','1012',4,4)"));
    QVERIFY(cat::addSpecialPrice(db, QStringLiteral("1012"), QStringLiteral("M7"), QStringLiteral("3"), QStringLiteral("2"))
                .ok());
    const cat::EditResult r =
        cat::addSpecialPrice(db, QStringLiteral("1012"), secondMenu, QStringLiteral("3.5"), QStringLiteral("2.5"));
    QCOMPARE(r.message, message);
    QTEST(scalar(db, "select count(*) from tjsp where Tjsp_bh='1012'"), "specials");
}

// A deleted item leaves no line in any menu that held it.
void TestCatalogue::itemDeleteTakesItsMenuLines()
{
    QSqlDatabase db = m_db->db();
    QVERIFY(cat::saveItem(db, true, beer()).ok());
    QVERIFY(exec(db, "insert into cpxx values('M7','午市','无','')"));
    QVERIFY(exec(db, "insert into cpxxmx values('m1','M7','A01',12.5,11)"));
    // One line made in menu 1001 by the save and one inserted in M7. Confirming both first gives
    // the 0 at the end its meaning.
    QCOMPARE(scalar(db, "select count(*) from cpxxmx where Cpxxmx_cpbh='A01'"), QStringLiteral("2"));
    const cat::EditResult r =
        cat::deleteItem(db, QStringLiteral("A01"), QStringLiteral("测试啤酒"), {QStringLiteral("888"), QStringLiteral("1001")});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select (select count(*) from cpzl where Cpzl_bm='A01')||'/'||(select count(*) from cpxxmx "
                        "where Cpxxmx_cpbh='A01')"),
             QStringLiteral("0/0"));
}

void TestCatalogue::menuGridPricesAreTypedAmounts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");   // empty: taken
    // What the cell holds afterwards: the amount with two places if taken, otherwise the earlier 5
    // as 5.00.
    QTest::addColumn<QString>("shown");
    QTest::newRow("an amount") << 3 << "12.5" << "" << "12.50";
    QTest::newRow("no number") << 3 << "abc" << "价格有误！" << "5.00";
    // Neither rounded to a fen nor kept beyond what a bill holds.
    QTest::newRow("more places than a fen") << 3 << "12.345" << "价格有误！" << "5.00";
    // This is one fen more than 9999999999.99.
    QTest::newRow("more than a bill holds") << 3 << "10000000000" << "标准价不能大于9999999999.99！" << "5.00";
    // Twenty nines are about 10 to the power 20, beyond the signed 64-bit maximum of about 9.2
    // times 10 to the power 18. The text must be reported as too large and not wrap round to some
    // other amount.
    QTest::newRow("member price beyond 64 bits") << 4 << "99999999999999999999" << "会员价不能大于9999999999.99！"
                                                 << "5.00";
}

void TestCatalogue::menuGridPricesAreTypedAmounts()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    MenuDialog d(*m_session, {}, {}, {});
    QVERIFY(d.tickItem(QStringLiteral("1012")));
    d.addTicked();
    QCOMPARE(d.grid->rowCount(), 1);
    // Gives the cell a known valid price first, so that a refused text has something to fall back
    // to.
    d.grid->item(0, column)->setText(QStringLiteral("5"));
    // Drops whatever was said so far, so the comparison below sees only the messages caused by the
    // tested text.
    m_messages->clear();
    // Setting the text makes the table report a changed item at once, so the check has run and the
    // cell is corrected before the next line.
    d.grid->item(0, column)->setText(text);
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(d.grid->item(0, column)->text(), shown);
}

LUME_TEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"
