// The storage desk driven through its controls: belongings deposited and
// taken away, goods picked from the catalogue, deposited and taken out in
// part, and both lists exported and read back.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "desk/domain/deskservices.h"
#include "desk/guestservices/ui/belongingsdepositdialog.h"
#include "desk/guestservices/ui/goodsdepositdialog.h"
#include "desk/guestservices/ui/quantitydialog.h"
#include "desk/guestservices/ui/storagewindow.h"
#include "desk/guestservices/ui/takeoutdialog.h"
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

// The expected values below derive from this moment: the date inside the voucher numbers, the
// deposit days, and the expiry of 2024-04-04, thirty days later.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 0));

// Reads a row across every column of the model, so comparing it with a full list also pins the
// number and order of the columns.
QStringList row(const QTableView* grid, int r)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c) out << test::cellText(*grid, r, c);
    return out;
}

// A storage window with everything it leans on: the recorded messages, a session for operator 007
// with both storage rights, and services whose openWindow hook keeps each dialog in a list and
// shows it without blocking. Tests click in the window, fetch the dialog with last(), and go on
// driving it in the same function. The list holds plain pointers and does not own the dialogs.
struct Desk {
    test::FakeMessages messages;
    std::unique_ptr<Session> session;
    DeskServices services;
    QList<QWidget*> opened;
    StorageWindow* window = nullptr;

    explicit Desk(const QSqlDatabase& db)
    {
        session = test::deskSession(db);
        session->account.code = QStringLiteral("007");
        // Both digits at 2 give both pages, which the tests here need between them.
        session->account.rightFlags.insert(QStringLiteral("kf_jcgl"), QStringLiteral("22"));
        services.openWindow = [this](QWidget* w) {
            opened << w;
            w->show();
        };
        window = new StorageWindow(*session, services);
        window->show();
    }
    // The window was built on the session and the services, so it goes in the destructor body,
    // before those members are destroyed.
    ~Desk() { delete window; }
    template <class T>
    T* last() const
    {
        // With nothing opened the index is -1, for which value() returns null; a dialog of another
        // type gives null as well, so callers can test the result.
        return qobject_cast<T*>(opened.value(opened.size() - 1));
    }
};

} // namespace

class StorageWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Set again before each test function, because the belongings test moves the clock two days
    // on.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void belongingsDepositedAndTakenAway()
    {
        // Declared before the desk, so the window is destroyed while the database still exists.
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        Desk desk(t.db());
        QVERIFY(QTest::qWaitForWindowExposed(desk.window));
        QCOMPARE(desk.window->belongingsFooter->text(), QStringLiteral("共0条记录"));

        desk.window->depositBelongingsButton->click();
        auto* dialog = desk.last<BelongingsDepositDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->voucherLabel->text(), QStringLiteral("CW202403050001"));
        QTest::keyClicks(dialog->cabinetEdit, QStringLiteral("A12"));
        QTest::keyClick(dialog->cabinetEdit, Qt::Key_Return);
        // Chinese text is inserted directly, since QTest::keyClicks sends its characters as
        // Latin-1 key events.
        dialog->guestEdit->insert(QStringLiteral("李四"));
        QTest::keyClicks(dialog->phoneEdit, QStringLiteral("138"));
        dialog->noteEdit->insert(QStringLiteral("雨伞"));
        QTest::keyClick(dialog->noteEdit, Qt::Key_F9);
        QCOMPARE(desk.messages.texts(), QStringList({"物品存入成功！"}));
        QVERIFY(!dialog->isVisible());
        // The list is read with no refresh in between, so storing the deposit must itself have
        // reloaded it.
        QCOMPARE(row(desk.window->belongingsGrid, 0),
                 QStringList({"CW202403050001", "A12", "李四", "138", "2024-03-05", "007", "雨伞"}));
        QCOMPARE(desk.window->belongingsFooter->text(), QStringLiteral("共1条记录"));

        // taken away two days later, after Yes
        Clock::set(kNow.addDays(2), true);
        // The deposit is dated 5 March and today is now the 7th, so the period has to reach back
        // for the row to be there to select.
        desk.window->applyPreset(DatePreset::LastSevenDays);
        desk.window->belongingsGrid->selectRow(0);
        desk.messages.clear();
        // Queued before the click, because the question is asked and answered while the click is
        // still being handled.
        desk.messages.queueAnswers({MsgYes});
        desk.window->takeAwayBelongingsButton->click();
        QCOMPARE(desk.messages.texts(), QStringList({"确定要取走寄存单据 CW202403050001 中的物品吗？"}));
        QCOMPARE(test::rowCount(*desk.window->belongingsGrid), 0);
        // The deposit day stays and the take-away day is added beside it. Joining with || yields
        // NULL if one part is NULL, so all three columns must be filled for this to match.
        QCOMPARE(scalar(t.db(), "select jcgl_jcrq||'|'||jcgl_qzrq||'|'||Jcgl_YnQz from jcglkf"),
                 QStringLiteral("2024-03-05|2024-03-07|Y"));

        // listed among the taken away with the day taken away
        desk.window->belongingsTypeCombo->setCurrentIndex(1);
        // The same column position showed the deposit day in the first list; under this filter
        // both its heading and its value change.
        QCOMPARE(desk.window->belongingsGrid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("取走日期"));
        QCOMPARE(row(desk.window->belongingsGrid, 0).value(4), QStringLiteral("2024-03-07"));
        // no second take-away from this filter
        desk.messages.clear();
        desk.window->belongingsGrid->selectRow(0);
        desk.window->takeAwayBelongingsButton->click();
        // An empty list means the click did not even ask the question again.
        QCOMPARE(desk.messages.texts(), QStringList());

        // The chooser keeps the offered file name and changes just the folder, so opening the file
        // by name below also checks which name was offered for this filter.
        desk.window->setExportFileChooser([&](const QString& offered) { return m_dir.filePath(offered); });
        desk.window->exportBelongingsButton->click();
        const QList<QVariantList> cells = test::xlsxSheetCells(m_dir.filePath(QStringLiteral("随身物品取走信息.xlsx")));
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0].value(4).toString(), QStringLiteral("取走日期"));
        QCOMPARE(cells[1].value(0).toString(), QStringLiteral("CW202403050001"));
        QCOMPARE(cells[1].value(4).toString(), QStringLiteral("2024-03-07"));
    }

    void goodsDepositedAndTakenOut()
    {
        test::TestDatabase t;
        QVERIFY(t.isValid());
        // The catalogue is a chain: main category D1, sub-category X1 under it, two products in
        // X1, and a menu M1 listing both. Each link is needed for the products to be reachable
        // from the category tree.
        QVERIFY(test::exec(t.db(), "insert into cpdl(cpdl_bh,cpdl_mc) values('D1','酒水')"));
        QVERIFY(test::exec(t.db(), "insert into cpxl(cpxl_bh,cpxl_mc,cpxl_dl) values('X1','啤酒类','D1')"));
        QVERIFY(test::exec(t.db(), "insert into cpzl(cpzl_bh,cpzl_bm,cpzl_mc,cpzl_jp,cpzl_lx,cpzl_jjdw,cpzl_tzgy,"
                                   "cpzl_gqzt) values('g1','P01','青岛啤酒','qdpj','X1','瓶','N','N'),"
                                   "('g2','P02','雪花啤酒','xhpj','X1','瓶','N','N')"));
        // The menu lines refer to products by cpzl_bm (P01, P02), not by the row keys g1 and g2.
        QVERIFY(test::exec(t.db(), "insert into cpxx(cpxx_bh,cpxx_mc) values('M1','酒水单')"));
        QVERIFY(test::exec(t.db(), "insert into cpxxmx(cpxxmx_xh,cpxxmx_bh,cpxxmx_cpbh) values('1','M1','P01'),"
                                   "('2','M1','P02')"));
        Desk desk(t.db());
        desk.window->pages->setCurrentWidget(desk.window->goodsPage);

        desk.window->depositGoodsButton->click();
        auto* dialog = desk.last<GoodsDepositDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->voucherLabel->text(), QStringLiteral("CS202403050001"));
        // the drinks' category chosen in the tree
        dialog->itemTypeButton->click();
        QVERIFY(dialog->categoryTree->isVisible());
        // The search is recursive, so the category is found at whatever depth it hangs; value(0)
        // gives null when it is missing, which the next check reports.
        QTreeWidgetItem* drinks = dialog->categoryTree->findItems(QStringLiteral("酒水"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        QVERIFY(drinks);
        dialog->categoryTree->setCurrentItem(drinks);
        QTest::keyClick(dialog->categoryTree, Qt::Key_Return);
        QVERIFY(!dialog->categoryTree->isVisible());
        QCOMPARE(dialog->itemTypeButton->text(), QStringLiteral("酒水 ↓"));
        QCOMPARE(dialog->catalogueFooter->text(), QStringLiteral("记录数:2"));
        // "qd" matches the cpzl_jp value qdpj but not xhpj, so one of the two products is left,
        // and that is the one added below.
        QTest::keyClicks(dialog->catalogueFindEdit, QStringLiteral("qd"));
        QCOMPARE(dialog->catalogue().size(), 1);
        dialog->cabinetEdit->setText(QStringLiteral("B7"));
        dialog->guestEdit->setText(QStringLiteral("张三"));
        dialog->addItemButton->click();
        auto* quantity = dialog->findChild<QuantityDialog*>();
        QVERIFY(quantity);
        QCOMPARE(quantity->itemNameLabel->text(), QStringLiteral("青岛啤酒"));
        QVERIFY(!quantity->expiryDateEdit->isEnabled());
        // A count of zero is refused and the dialog stays open, which is why the same dialog can
        // be corrected and confirmed next.
        quantity->countEdit->setText(QStringLiteral("0"));
        quantity->confirmButton->click();
        QCOMPARE(desk.messages.last(), QStringLiteral("寄存数量请必须大于零！"));
        quantity->countEdit->setText(QStringLiteral("2.5"));
        quantity->expiryCheck->setChecked(true);
        QVERIFY(quantity->expiryDateEdit->isEnabled());
        quantity->confirmButton->click();
        QCOMPARE(dialog->pending().size(), 1);
        // The expiry day was not typed: ticking the box took the dialog's preset, thirty days
        // after 5 March 2024.
        QCOMPARE(row(dialog->pendingGrid, 0), QStringList({"P01", "青岛啤酒", "2.5", "瓶", "2024-04-04"}));
        desk.messages.clear();
        QTest::keyClick(dialog, Qt::Key_F9);
        QCOMPARE(desk.messages.texts(), QStringList({"商品存入成功！"}));
        // Pending items wait in this work table until the deposit is stored; storing must empty it
        // as well as write the real rows.
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_spjc_tmp"), QStringLiteral("0"));
        QCOMPARE(row(desk.window->goodsGrid, 0),
                 QStringList({"CS202403050001", "B7", "张三", "", "青岛啤酒", "瓶", "2.5", "2.5", "2024-03-05",
                              "2024-04-04", "007"}));

        // part of it taken out
        desk.window->goodsGrid->selectRow(0);
        desk.window->takeOutGoodsButton->click();
        auto* takeOut = desk.last<TakeOutDialog>();
        QVERIFY(takeOut);
        QCOMPARE(takeOut->remainingLabel->text(), QStringLiteral("2.5"));
        // The whole remainder is preset, so confirming unchanged takes out everything; the last
        // take-out below depends on that.
        QCOMPARE(takeOut->takeOutEdit->text(), QStringLiteral("2.5"));
        takeOut->takeOutEdit->setText(QStringLiteral("3"));
        desk.messages.clear();
        takeOut->confirmButton->click();
        QCOMPARE(desk.messages.texts(), QStringList({"取出数量不能大于剩余商品数量！"}));
        QVERIFY(takeOut->isVisible());
        // Taking 1 from 2.5 leaves 1.5, shown in column 7, while the take-out gets a row of its
        // own in the second list.
        takeOut->takeOutEdit->setText(QStringLiteral("1"));
        takeOut->confirmButton->click();
        QCOMPARE(desk.messages.last(), QStringLiteral("商品取出成功！"));
        QVERIFY(!takeOut->isVisible());
        QCOMPARE(row(desk.window->goodsGrid, 0).value(7), QStringLiteral("1.5"));
        QCOMPARE(row(desk.window->takeOutGrid, 0),
                 QStringList({"CS202403050001", "张三", "青岛啤酒", "瓶", "1", "2024-03-05", "007"}));

        desk.window->setExportFileChooser([&](const QString& offered) { return m_dir.filePath(offered); });
        desk.window->exportGoodsButton->click();
        const QList<QVariantList> cells = test::xlsxSheetCells(m_dir.filePath(QStringLiteral("商品寄存信息.xlsx")));
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0].value(7).toString(), QStringLiteral("剩余数量"));
        QCOMPARE(cells[1].value(4).toString(), QStringLiteral("青岛啤酒"));
        // Compared as a number rather than as text, so the way the quantity is written does not
        // matter.
        QCOMPARE(cells[1].value(7).toDouble(), 1.5);

        // the rest taken out: the row leaves the default list
        desk.window->goodsGrid->selectRow(0);
        desk.window->takeOutGoodsButton->click();
        // Confirmed with the preset 1.5, which brings the remainder to zero.
        desk.last<TakeOutDialog>()->confirmButton->click();
        QCOMPARE(test::rowCount(*desk.window->goodsGrid), 0);
        desk.window->goodsTypeCombo->setCurrentIndex(1);
        QCOMPARE(test::rowCount(*desk.window->goodsGrid), 1);
        desk.window->goodsGrid->selectRow(0);
        desk.messages.clear();
        // The finished row can still be selected under this filter, and here a repeated take-out
        // is answered with a message, unlike the silent belongings page.
        desk.window->takeOutGoodsButton->click();
        QCOMPARE(desk.messages.texts(), QStringList({"此寄存商品已经取走"}));
    }

    // A list closed without storing leaves no work rows behind.
    void cancelledDepositLeavesNothing()
    {
        test::TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(test::exec(t.db(), "insert into cpdl(cpdl_bh,cpdl_mc) values('D1','酒水')"));
        QVERIFY(test::exec(t.db(), "insert into cpxl(cpxl_bh,cpxl_mc,cpxl_dl) values('X1','啤酒类','D1')"));
        QVERIFY(test::exec(t.db(), "insert into cpzl(cpzl_bh,cpzl_bm,cpzl_mc,cpzl_lx,cpzl_jjdw,cpzl_tzgy,cpzl_gqzt) "
                                   "values('g1','P01','青岛啤酒','X1','瓶','N','N')"));
        QVERIFY(test::exec(t.db(), "insert into cpxx(cpxx_bh,cpxx_mc) values('M1','酒水单')"));
        QVERIFY(test::exec(t.db(), "insert into cpxxmx(cpxxmx_xh,cpxxmx_bh,cpxxmx_cpbh) values('1','M1','P01')"));
        Desk desk(t.db());
        desk.window->depositGoodsButton->click();
        auto* dialog = desk.last<GoodsDepositDialog>();
        dialog->catalogueFindEdit->setText(QStringLiteral("青岛"));
        dialog->addItemButton->click();
        // The quantity dialog's preset values are accepted as they stand, since just the existence
        // of a pending row matters here.
        dialog->findChild<QuantityDialog*>()->confirmButton->click();
        // The pending row is already in the database at this point, so closing the dialog without
        // storing has something to remove.
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_spjc_tmp"), QStringLiteral("1"));
        dialog->cancelButton->click();
        // Deleted by hand so that whatever clearing happens on cancel or on destruction is done
        // before the counts. The desk's list keeps the stale pointer, so last() must not be used
        // after this.
        delete dialog;
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_spjc_tmp"), QStringLiteral("0"));
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf"), QStringLiteral("0"));
    }
};

LUME_TEST_MAIN(StorageWindowTest)
#include "test_storagewindow.moc"
