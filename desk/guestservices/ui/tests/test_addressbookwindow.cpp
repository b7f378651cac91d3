// The address book window driven through its controls: choosing categories,
// adding one, adding, modifying, finding and deleting contacts through the
// editors, the export read back, and what the next opening remembers.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "desk/domain/deskservices.h"
#include "desk/guestservices/ui/addressbookwindow.h"
#include "desk/guestservices/ui/categoryeditor.h"
#include "desk/guestservices/ui/contacteditor.h"
#include "foundation/base/clock.h"
#include "testsupport/controls.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "testsupport/xlsxcontent.h"

using namespace lume;
using namespace lume::desk;
using lume::test::scalar;

namespace {

// Drives the address book window as an operator would, with real mouse and key events, then checks
// the grid, the messages and the database rows. The helpers find tree nodes by text, click them at
// their drawn position and read a grid column as a list. Each test fills a database of its own and
// replaces message boxes with a fake that records texts and hands out queued answers. The long
// test is one continuous story: its later steps rely on the categories, contacts and selection
// left by the earlier ones.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Clicks through the viewport, since visualItemRect() is in viewport coordinates. A collapsed or
// not yet laid out item has an empty rectangle, hence the scroll and the wait.
void click(QTreeWidget* tree, QTreeWidgetItem* item, bool twice = false)
{
    tree->scrollToItem(item);
    QTRY_VERIFY(!tree->visualItemRect(item).isEmpty());
    const QPoint at = tree->visualItemRect(item).center();
    // An ordinary click comes first, so the item is already current when the double click arrives.
    if (twice) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    else
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// Comparing the whole list checks the number of rows and their order along with the texts. Column
// 2 holds the contact names.
QStringList column(QTableView* grid, int col)
{
    QStringList out;
    for (int r = 0; r < test::rowCount(*grid); ++r) out << test::cellText(*grid, r, col);
    return out;
}

} // namespace

// The clock is set for the whole class and reset afterwards, because Clock is shared by everything
// in the process.
class AddressBookWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), true); }
    void cleanupTestCase() { Clock::reset(); }

    void receptionistKeepsTheAddressBook()
    {
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        // 酒店 (k1) has the child 前台 (k11), and 供应商 (k2) stands alone; "-" marks a first-level
        // category.
        QVERIFY(test::exec(t.db(), "insert into phonelx(phonelx_bh,phonelx_mc,phonelx_flbh) values "
                                   "('k1','酒店','-'),('k11','前台','k1'),('k2','供应商','-')"));
        // 甲 is filed under k11 with k1 as parent, and 乙 directly under k2 with "-" as parent.
        // Selecting k1 must therefore find 甲 through the parent column.
        QVERIFY(test::exec(t.db(), "insert into phone(phone_bh,phone_lx,phone_lxbh,phone_gsmc,phone_lxr,phone_sj,"
                                   "phone_flbh,phone_csrq) values ('p1','前台','k11','本店','甲','1391','k1','1990-01-01'),"
                                   "('p2','供应商','k2','阳光','乙','1392','-','1990-01-01')"));
        test::FakeMessages messages;
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("007");
        QList<QWidget*> opened;
        DeskServices services;
        // Windows are recorded in opening order and shown without blocking, so the test can go on
        // to drive them: 0 is the category editor, 1 the new contact, 2 the modified one.
        services.openWindow = [&](QWidget* w) {
            opened << w;
            w->show();
        };
        // Lives outside the window because the second window at the end is built from the same
        // object.
        AddressBookMemory memory;
        auto* book = new AddressBookWindow(*session, services, memory);
        book->show();
        QVERIFY(QTest::qWaitForWindowExposed(book));

        // the root chosen, every contact listed
        QCOMPARE(book->categoryTree->currentItem()->text(0), QStringLiteral("所有分类"));
        QCOMPARE(book->footer->text(), QStringLiteral("记录数:2"));
        // a first-level category lists its sub-category's contacts
        click(book->categoryTree, node(book->categoryTree, QStringLiteral("酒店")));
        QCOMPARE(column(book->grid, 2), QStringList({"甲"}));

        // a child added under it through the tree's menu
        book->categoryMenu->findChild<QAction*>(QStringLiteral("N2"))->trigger();
        // value() gives null if nothing was opened, so the check below fails cleanly instead of
        // reading past the list.
        auto* categoryEditor = qobject_cast<CategoryEditor*>(opened.value(0));
        QVERIFY(categoryEditor);
        categoryEditor->categoryEdit->insert(QStringLiteral("餐厅"));
        QTest::keyClick(categoryEditor->categoryEdit, Qt::Key_F5);
        QVERIFY(!categoryEditor->isVisible());
        QTreeWidgetItem* added = node(book->categoryTree, QStringLiteral("餐厅"));
        QVERIFY(added);
        QCOMPARE(added->parent()->text(0), QStringLiteral("酒店"));
        // The new category must carry the id of the selected one, k1, as its parent.
        QCOMPARE(scalar(t.db(), "select phonelx_flbh from phonelx where phonelx_mc='餐厅'"), QStringLiteral("k1"));
        // a child of a second-level category is refused before any editor
        click(book->categoryTree, added);
        book->categoryMenu->findChild<QAction*>(QStringLiteral("N2"))->trigger();
        QCOMPARE(messages.last(), QStringLiteral("只支持两级分类，不能在当前分类下再添加下级分类！"));
        // Still one window, so the refusal came without opening a second editor.
        QCOMPARE(opened.size(), 1);

        // a contact added in the new category, picked from the editor's tree
        book->addContactButton->click();
        auto* editor = qobject_cast<ContactEditor*>(opened.value(1));
        QVERIFY(editor);
        // The category is chosen in a tree panel inside the editor. Only a double click on a node
        // without children fills the field and closes the panel.
        editor->pickerButton->click();
        QVERIFY(editor->pickerPanel->isVisible());
        // a node with children is not taken
        click(editor->categoryTree, node(editor->categoryTree, QStringLiteral("酒店")), true);
        QVERIFY(editor->categoryEdit->text().isEmpty());
        click(editor->categoryTree, node(editor->categoryTree, QStringLiteral("餐厅")), true);
        QCOMPARE(editor->categoryEdit->text(), QStringLiteral("餐厅"));
        QVERIFY(!editor->pickerPanel->isVisible());
        // The category is set but the contact name is still empty, so saving is refused and the
        // focus moves to the missing field.
        editor->saveButton->click();
        QCOMPARE(messages.last(), QStringLiteral("联系人不能为空！"));
        QCOMPARE(messages.shown().last().caption, QStringLiteral("提示信息"));
        QCOMPARE(editor->focusWidget(), editor->contactEdit);
        editor->contactEdit->insert(QStringLiteral("丙"));
        QTest::keyClicks(editor->mobileEdit, QStringLiteral("13900000003"));
        QTest::keyClick(editor->mobileEdit, Qt::Key_F5);
        QVERIFY(!editor->isVisible());
        // Company and position were left blank and are stored as 无. The last part is k1, the
        // parent of 餐厅, which was never entered by hand.
        QCOMPARE(scalar(t.db(), "select concat_ws('|',phone_lx,phone_gsmc,phone_zw,phone_flbh) from phone "
                                "where phone_lxr='丙'"),
                 QStringLiteral("餐厅|无|无|k1"));
        // listed again (still the chosen category) with the new contact current
        QCOMPARE(column(book->grid, 2), QStringList({"丙"}));
        QCOMPARE(book->grid->currentIndex().row(), 0);

        // modified from the list
        click(book->categoryTree, node(book->categoryTree, QStringLiteral("所有分类")));
        // The two contacts from the setup plus 丙.
        QCOMPARE(test::rowCount(*book->grid), 3);
        // The row is looked up by name, so the test does not depend on the list's order.
        const int row = int(column(book->grid, 2).indexOf(QStringLiteral("乙")));
        book->grid->selectRow(row);
        book->modifyContactButton->click();
        auto* modify = qobject_cast<ContactEditor*>(opened.value(2));
        QVERIFY(modify);
        QCOMPARE(modify->categoryEdit->text(), QStringLiteral("供应商"));
        QCOMPARE(modify->companyEdit->text(), QStringLiteral("阳光"));
        modify->mobileEdit->setText(QStringLiteral("1399"));
        modify->saveButton->click();
        // The new number 1399 joined to the category id k2, which shows that saving kept the
        // category. The count below stays at 3, so the row was updated and not added again.
        QCOMPARE(scalar(t.db(), "select phone_sj||phone_lxbh from phone where phone_bh='p2'"), QStringLiteral("1399k2"));
        QCOMPARE(scalar(t.db(), "select count(*) from phone"), QStringLiteral("3"));

        // found by text, whatever the category
        click(book->categoryTree, node(book->categoryTree, QStringLiteral("供应商")));
        // 供应商 is selected and holds only 乙, while the text matches 甲's company in another
        // category. Finding 甲 shows that a text search ignores the selection.
        book->searchEdit->insert(QStringLiteral("本店"));
        QTest::keyClick(book->searchEdit, Qt::Key_Return);
        QCOMPARE(column(book->grid, 2), QStringList({"甲"}));

        // exported as listed
        book->setExportFileChooser([&](const QString& offered) {
            return m_dir.filePath(offered);
        });
        book->exportButton->click();
        const QList<QVariantList> cells = test::xlsxSheetCells(m_dir.filePath(QStringLiteral("通讯录.xlsx")));
        // One heading row and the single contact found above.
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0].value(0).toString(), QStringLiteral("所属分类"));
        QCOMPARE(cells[0].value(13).toString(), QStringLiteral("备注"));
        QCOMPARE(cells[1].value(1).toString(), QStringLiteral("本店"));
        QCOMPARE(cells[1].value(2).toString(), QStringLiteral("甲"));

        // deleted after Yes, with its log row
        book->grid->selectRow(0);
        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        messages.queueAnswers({MsgYes});
        book->deleteContactButton->click();
        QCOMPARE(messages.shown().last().text, QStringLiteral("删除后将不能恢复！真的要删除？"));
        // The search for 本店 is still in force and 甲 was its only match.
        QCOMPARE(test::rowCount(*book->grid), 0);
        QCOMPARE(scalar(t.db(), "select log_nr from log"), QStringLiteral("删除了联系人为甲的信息！"));

        // the next opening shows the category and text chosen last
        delete book;
        book = new AddressBookWindow(*session, services, memory);
        QCOMPARE(book->categoryTree->currentItem()->text(0), QStringLiteral("供应商"));
        QCOMPARE(book->searchEdit->text(), QStringLiteral("本店"));
        // With the text gone the remembered category applies again, leaving only 乙 of 供应商.
        book->searchEdit->clear();
        book->searchButton->click();
        QCOMPARE(column(book->grid, 2), QStringList({"乙"}));
        delete book;
    }

    // A category with a child is refused outright, while a childless one is deleted after a Yes.
    // The window is declared last so that it is destroyed before the session, services and memory
    // it was given.
    void categoryDeletionFromTheTree()
    {
        test::TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(test::exec(t.db(), "insert into phonelx(phonelx_bh,phonelx_mc,phonelx_flbh) values "
                                   "('k1','酒店','-'),('k11','前台','k1')"));
        test::FakeMessages messages;
        auto session = test::deskSession(t.db());
        DeskServices services;
        AddressBookMemory memory;
        AddressBookWindow book(*session, services, memory);
        book.show();
        QVERIFY(QTest::qWaitForWindowExposed(&book));
        click(book.categoryTree, node(book.categoryTree, QStringLiteral("酒店")));
        book.deleteCategoryButton->click();
        // Only the refusal was shown, so no confirmation was asked.
        QCOMPARE(messages.texts(), QStringList({"此分类有下级分类，不能直接删除！"}));
        click(book.categoryTree, node(book.categoryTree, QStringLiteral("前台")));
        // Empties the record, so the comparison below sees only the messages of the second
        // attempt.
        messages.clear();
        messages.queueAnswers({MsgYes});
        book.deleteCategoryButton->click();
        QCOMPARE(messages.texts(), QStringList({"删除后将不能恢复！真的要删除？"}));
        // node() returns null for a text that is not in the tree, so this proves that the entry
        // has gone.
        QVERIFY(!node(book.categoryTree, QStringLiteral("前台")));
        QCOMPARE(scalar(t.db(), "select count(*) from phonelx"), QStringLiteral("2"));
    }
};

LUME_TEST_MAIN(AddressBookWindowTest)
#include "test_addressbookwindow.moc"
