// A catalogue built on the settings program's pages, through their own
// controls on a fresh demonstration database, is what the desk sells at
// once: a new item in a new minor category with one material, its prices on
// two menus, a special price and a discount plan; then the desk's order
// window finds it by its pinyin initials, posts it, takes the material from
// stock, and the settlement with the plan bills it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/orders/orderrequests.h"
#include "desk/orders/tests/orderfixture.h"
#include "desk/orders/ui/ordercommands.h"
#include "desk/orders/ui/tests/windowdriver.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "foundation/ui/rowsmodel.h"
#include "settings/catalogue/ui/cataloguepage.h"
#include "settings/catalogue/ui/itemeditor.h"
#include "settings/catalogue/ui/menuspage.h"
#include "settings/catalogue/ui/specialspage.h"
#include "settings/catalogue/ui/unitspage.h"
#include "settings/domain/settingssession.h"
#include "settings/plans/ui/discountplanspage.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

namespace {

// Selects the row of a view whose `field` holds `value`.
bool selectRow(QTableView* grid, RowsModel* model, const QString& field, const QString& value)
{
    // The model's row number is used directly as the view's, so `model` must be the one the grid
    // shows, without a sorting proxy between them. The first match wins; without one the selection
    // stays as it was and the caller gets false.
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->rows().text(i, field).trimmed() == value) {
            grid->selectRow(i);
            return true;
        }
    return false;
}

} // namespace

class TestCatalogueToBill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the test, so the temporary folder is in place before any session or page is
    // made. The folder is a member because it has to outlast the whole run.
    void initTestCase() { qputenv("LUME_HOME", m_home.path().toLocal8Bit()); }
    // Qt Test calls this even when a check has ended the test early, so the clock set for the desk
    // part does not stay set.
    void cleanup() { Clock::reset(); }
    void itemBuiltOnThePagesIsSoldAndBilled();

private:
    QTemporaryDir m_home;
};

// The steps build on one another: the category must exist before the item, the item before its
// menu price, special and sale, and the plan before the settlement. A step moved up would not find
// its data.
void TestCatalogueToBill::itemBuiltOnThePagesIsSoldAndBilled()
{
    test::TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    test::FakeMessages messages;
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    SettingsSession session(t.db(), values);
    session.account.code = QStringLiteral("888");
    lume::settings::testing::grantAllPages(session.account);
    // The material the item is made of, with stock in the main warehouse.
    QVERIFY(insertRow(t.db(), "wl", {{"Wl_bh", "M01"}, {"Wl_mc", "啤酒原浆"}, {"Wl_jjdw", "瓶"}, {"Wl_dwjg", "4.00"}}));
    // Stock starts at 50. One sale with one unit of M01 per item must leave 49.000, which is
    // checked after the order.
    QVERIFY(insertRow(t.db(), "ckkc", {{"Ckkc_ckbh", "1001"}, {"Ckkc_wlbh", "M01"}, {"Ckkc_kcsl", "50"}}));

    // Every window the pages open is driven here by its name.
    QStringList opened;
    // A named std::function rather than `auto`, because the body hands itself on as the specials
    // manager's opener. It captures by reference and so must outlive the pages that hold a copy.
    // QVERIFY and QCOMPARE in it return from this function only: a failed check fails the test,
    // but the page that opened the window carries on.
    std::function<void(QWidget*)> drive = [&](QWidget* w) {
        opened << w->objectName();
        // One dialog class serves both category levels; without a `majorBox` it is editing a major
        // category. `d` stays in scope for the `else if`, which takes the minor one.
        if (auto* d = qobject_cast<CategoryDialog*>(w); d && !d->majorBox) {
            d->codeEdit->setText(QStringLiteral("99"));
            d->nameEdit->setText(QStringLiteral("临时大类"));
            d->okButton->click();
        } else if (d) {
            // The blanks around the code are deliberate: the category is later looked up as plain
            // 201, so they must not reach the table.
            d->codeEdit->setText(QStringLiteral(" 201 "));
            d->nameEdit->setText(QStringLiteral("啤酒类"));
            d->majorBox->setCurrentIndex(d->majorBox->findText(QStringLiteral("酒店用品")));
            d->okButton->click();
        } else if (auto* e = qobject_cast<ItemEditor*>(w)) {
            QVERIFY(e->chooseCategory(QStringLiteral("201")));
            QCOMPARE(e->categoryEdit->text(), QStringLiteral("啤酒类"));
            e->codeEdit->setText(QStringLiteral("A01"));
            e->nameEdit->setText(QStringLiteral("测试啤酒"));
            // setText does not emit editingFinished, so it is sent by hand; the pinyin initials
            // are filled in response, 测试啤酒 giving CSPJ.
            Q_EMIT e->nameEdit->editingFinished();
            QCOMPARE(e->pinyinEdit->text(), QStringLiteral("CSPJ"));
            // A unit the demonstration's units lack, added by the "+" and
            // chosen at once.
            e->addUnitButton->click();
            QCOMPARE(e->unitBox->currentText(), QStringLiteral("听"));
            e->priceEdit->setText(QStringLiteral("12.50"));
            e->memberPriceEdit->setText(QStringLiteral("11.00"));
            e->componentsBox->setChecked(true);
            // The nested windows are driven to their end inside this click: the composition editor
            // opens, its add button opens the quantity dialog, and both are closed again. That is
            // why the grid can be checked for its one row on the next line.
            e->componentsButton->click();
            QCOMPARE(e->componentGrid->rowCount(), 1);
            e->okButton->click();
        } else if (auto* u = qobject_cast<UnitDialog*>(w)) {
            u->nameEdit->setText(QStringLiteral("听"));
            u->okButton->click();
        } else if (auto* c = qobject_cast<CompositionEditor*>(w)) {
            c->searchEdit->setText(QStringLiteral("M01"));
            c->addButton->click();
            c->closeButton->click();
        } else if (auto* q = qobject_cast<QuantityDialog*>(w)) {
            q->quantityEdit->setText(QStringLiteral("1"));
            q->okButton->click();
        } else if (auto* m = qobject_cast<MenuDialog*>(w)) {
            QVERIFY(m->tickItem(QStringLiteral("A01")));
            m->addButton->click();
            bool priced = false;
            // The row is searched by code, as the menu may list other items too. `priced` catches
            // the case where the loop never meets A01 and would otherwise pass without checking
            // anything.
            for (int r = 0; r < m->grid->rowCount(); ++r)
                if (m->grid->item(r, 1)->text() == u"A01") {
                    QCOMPARE(m->grid->item(r, 3)->text(), QStringLiteral("12.50"));
                    // The price starts as the item's own 12.50 and is changed on this menu alone.
                    // Typed as 13, it must show as 13.00.
                    m->grid->item(r, 3)->setText(QStringLiteral("13"));
                    QCOMPARE(m->grid->item(r, 3)->text(), QStringLiteral("13.00"));
                    priced = true;
                }
            QVERIFY(priced);
            m->okButton->click();
        } else if (auto* s = qobject_cast<SpecialsManager*>(w)) {
            // The manager opens the special price dialog itself, so it needs the opener before its
            // add button is clicked.
            s->opener = drive;
            s->menuBox->setCurrentIndex(s->menuBox->findText(QStringLiteral("酒店菜单")));
            QVERIFY(selectRow(s->itemGrid, s->itemModel(), QStringLiteral("Cpzl_bm"), QStringLiteral("A01")));
            s->addButton->click();
            QCOMPARE(s->specialModel()->rowCount(), 1);
        } else if (auto* p = qobject_cast<SpecialPriceDialog*>(w)) {
            p->standardEdit->setText(QStringLiteral("10.00"));
            p->memberEdit->setText(QStringLiteral("10.00"));
            p->okButton->click();
        } else if (auto* plan = qobject_cast<PlanDialog*>(w)) {
            plan->nameEdit->setText(QStringLiteral("啤酒八折"));
            // Rate 1 leaves the bill as a whole at full price. The reduction comes only from the
            // line added on the second tab, 0.8 for 啤酒类.
            plan->rateEdit->setText(QStringLiteral("1"));
            plan->tabs->setCurrentIndex(1);
            plan->findChild<QPushButton*>(QStringLiteral("BtnAdd1"))->click();
            QCOMPARE(plan->lineGrid(1)->rowCount(), 1);
            plan->okButton->click();
        } else if (auto* line = qobject_cast<PlanLineDialog*>(w)) {
            line->targetBox->setCurrentIndex(line->targetBox->findText(QStringLiteral("啤酒类")));
            line->rateEdit->setText(QStringLiteral("0.8"));
            line->okButton->click();
        }
        // The opener owns the window it is given, so each branch reads and clicks all it needs
        // before this point.
        delete w;
    };

    {
        // Each page lives in its own block and is gone before the next is made, so what one page
        // saves reaches the next without a shared widget.
        CataloguePage page(session);
        page.opener = drive;
        // A major category added by mistake and deleted again, with its log row.
        page.tabs->setCurrentIndex(1);
        page.addButton->click();
        QVERIFY(selectRow(page.majorGrid, page.majorModel(), QStringLiteral("cpdl_bh"), QStringLiteral("99")));
        // The answer has to be queued before the click, because the confirmation is asked while
        // the click is being handled.
        messages.queueAnswers({MsgYes});
        page.deleteButton->click();
        // Tab 2 holds the minor categories and tab 0 the items. The category comes first because
        // the item editor chooses 201 by its code.
        page.tabs->setCurrentIndex(2);
        page.addButton->click();
        page.tabs->setCurrentIndex(0);
        page.addButton->click();
        QVERIFY(selectRow(page.itemGrid, page.itemModel(), QStringLiteral("Cpzl_bm"), QStringLiteral("A01")));
    }
    {
        MenusPage page(session);
        page.opener = drive;
        QVERIFY(page.selectMenu(QStringLiteral("1002")));
        page.editButton->click();
    }
    {
        SpecialsPage page(session);
        page.opener = drive;
        page.manageButton->click();
        QCOMPARE(page.model()->rowCount(), 1);
    }
    {
        DiscountPlansPage page(session);
        page.opener = drive;
        page.addButton->click();
    }
    // Names are noted on opening, so a nested window follows the one that opened it: the item
    // editor, then the unit, composition and quantity dialogs. An extra, missing or reordered
    // window fails here.
    QCOMPARE(opened, QStringList({"Tfzjdl", "Tfzjxl", "TFzjcpxx", "Tfzjdw", "TFzjcf", "Tfcfsl", "TFzjcp", "TFzjtj", "Tftjtj", "Tfzjyh", "Tftsdz"}));
    // The delete confirmation is the only message allowed, so a page that refused an entry with a
    // message would show up here.
    QCOMPARE(messages.texts(), QStringList({"删除后将不能恢复,确定删除吗？"}));

    // Read back what the pages wrote.
    QCOMPARE(scalar(t.db(), "select Cpxl_mc||'|'||Cpxl_dl from cpxl where Cpxl_bh='201'"), QStringLiteral("啤酒类|12"));
    QCOMPARE(scalar(t.db(), "select jjdw_sx||'|'||jjdw_fw||'|'||jjdw_fwmc from jjdw where jjdw_mc='听'"),
             QStringLiteral("0|0|全部适用"));
    // Besides the typed values this pins the defaults of fields the test never touches, such as
    // cost 0.00. The Y in Cpzl_cfbj goes with the ticked components box.
    QCOMPARE(scalar(t.db(),
                    "select cpzl_mc||'|'||Cpzl_jjdw||'|'||Cpzl_jp||'|'||Cpzl_lx||'|'||Cpzl_dwjg||'|'||Cpzl_hyjg||'|'||Cpzl_cb||'|'||"
                    "Cpzl_jjfs||'|'||Cpzl_jffa||'|'||Cpzl_gqzt||'|'||Cpzl_cfbj||'|'||Cpzl_tcbj||'|'||Cpzl_yclbj||'|'||"
                    "Cpzl_bzsl||'|'||cpzl_jfN from cpzl where Cpzl_bm='A01'"),
             QStringLiteral("测试啤酒|听|CSPJ|201|12.50|11.00|0.00|0| |N|Y|N|N|0.000|N"));
    QCOMPARE(scalar(t.db(), "select string_agg(Cpcf_cfbh||'/'||Cpcf_sl, ',') from cpcf where Cpcf_cpbh='A01'"),
             QStringLiteral("M01/1.000"));
    // Only menu 1002 was edited, yet 1001 has a row as well: saving the item put it there at its
    // own prices, 12.50 and 11.00. On 1002 the standard price is 13.00 while the member price
    // stays 11.00.
    QCOMPARE(scalar(t.db(),
                    "select string_agg(Cpxxmx_bh||'/'||Cpxxmx_dwjg||'/'||Cpxxmx_hyjg, ',' order by Cpxxmx_bh) from cpxxmx "
                    "where Cpxxmx_cpbh='A01'"),
             QStringLiteral("1001/12.50/11.00,1002/13.00/11.00"));
    QCOMPARE(scalar(t.db(), "select Tjsp_cpbh||'/'||Tjsp_dwjg||'/'||Tjsp_hyjg from tjsp where Tjsp_bh='A01'"),
             QStringLiteral("1002/10.00/10.00"));
    // The page numbered the plan itself, so its number is looked up by name; the settlement below
    // needs it too.
    const QString plan = scalar(t.db(), "select Dzfa_bh from dzfa where Dzfa_mc='啤酒八折'");
    QCOMPARE(scalar(t.db(), "select Dzfa_dzbl||'|'||Dzfa_zt||'|'||Dzfa_cd||'|'||Dzfa_ts from dzfa where Dzfa_bh=:a1", {plan}),
             QStringLiteral("1.0000|Y|***|Y"));
    QCOMPARE(scalar(t.db(),
                    "select string_agg(Dzfamx_dzlx||'|'||Dzfamx_dzlxbh||'|'||Dzfamx_dzxm||'|'||Dzfamx_dzxmmc||'|'||"
                    "Dzfamx_dzbl||'|'||Dzfamx_checkje||'|'||Dzfamx_xfje||'|'||Dzfamx_checkxm||'|'||Dzfamx_xfxm||'|'||"
                    "Dzfamx_bj, ',') from Dzfamx where Dzfamx_dzfa=:a1",
                    {plan}),
             QStringLiteral("对菜品小类打折|1|201|啤酒类|0.8000|0|0.00|0||Y"));
    // The aggregate runs over the whole log, so it also shows that deleting the category was
    // logged once and that none of the additions left a row.
    QCOMPARE(scalar(t.db(), "select string_agg(log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'||log_nr||'|'||"
                            "log_xtbj, ',') from log"),
             QStringLiteral("888|删除|1001|系统设置|删除名称为临时大类的菜品大类.|N"));
    QCOMPARE(scalar(t.db(), "select count(*) from cpdl where cpdl_bh='99'"), QStringLiteral("0"));
    // Nothing of the editors' work copies is left behind.
    QCOMPARE(scalar(t.db(), "select (select count(*) from cpcftemp)+(select count(*) from cpxxmxtemp)"), QStringLiteral("0"));

    // The desk, on a room whose type sells menu 1001 and a production plan
    // line for the new category (both kept on the venue pages).
    QVERIFY(exec(t.db(), "update ctlxkf set ctlx_cp='1001', ctlx_yhfa='无', Ctlx_fwffs='无'"));
    QVERIFY(insertRow(t.db(), "cpfamx",
                      {{"Cpfamx_xh", "201"}, {"Cpfamx_bh", "1001"}, {"Cpfamx_cpxl", "201"}, {"Cpfamx_cphc", "1001"},
                       {"Cpfamx_ck", "1001"}, {"Cpfamx_cpxlmc", "啤酒类"}}));
    Clock::set(orderfixture::kNow, true);
    auto station = orderfixture::station(t.db());
    const QString stay = orderfixture::openStay(*station).stayKey;
    // Stands in for a click on the room board: the order commands are told that the occupied room
    // B301 is selected.
    station->selection = [] { return desk::SelectedRoom{"B301", "占用", "1", "标准间"}; };
    desk::CommandRegistry registry;
    desk::DeskServices services;
    desk::registerOrderCommands(registry, *station, services);
    bool posted = false;
    // Must be set up before openWindow, since the handler works the window while that call is
    // running. `posted` is set after the handler's checks; if one of them returns early it stays
    // false and the check after openWindow fails too.
    windowdriver::whenOrderWindowShows([&](QWidget* w) {
        QVERIFY(w);
        auto* find = windowdriver::child<QLineEdit>(w, "EtFind");
        auto* items = windowdriver::child<QTableWidget>(w, "GridCp");
        // Lower-case initials must find the item stored as CSPJ, and nothing else. Return then
        // posts the one row left.
        QTest::keyClicks(find, "cspj");
        QCOMPARE(items->rowCount(), 1);
        QCOMPARE(items->item(0, 1)->text(), QStringLiteral("测试啤酒"));
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(windowdriver::child<QLabel>(w, "LblXfje")->text(), QStringLiteral("12.50"));
        posted = true;
        windowdriver::child<QPushButton>(w, "BtnClose")->click();
    });
    registry.openWindow(desk::OrderRequest{"B301", "1", stay});
    QVERIFY(posted);
    QCOMPARE(scalar(t.db(), "select Xfxx_xmbh||'|'||Xfxx_xmdj||'|'||Xfxx_xfje from Xfxxkf where Xfxx_ktlsh=:a1", {stay}),
             QStringLiteral("A01|12.50|12.50"));
    // One item sold with 1.000 of M01 in its composition: 50 - 1 = 49.
    QCOMPARE(scalar(t.db(), "select Ckkc_kcsl from ckkc where Ckkc_ckbh='1001' and Ckkc_wlbh='M01'"),
             QStringLiteral("49.000"));

    // The settlement with the plan bills it at 80 %.
    desk::settlement::LoadResult load = desk::settlement::loadSettlement(*station, "B301");
    QVERIFY2(load.ok, qPrintable(load.message));
    // The plan works on the draft in memory. Consumption stays at the gross 12.50 and the
    // reduction is kept apart: 12.50 x (1 - 0.8) = 2.50.
    QVERIFY(desk::settlement::applyPlan(*station, load.draft, plan, QString(), stay));
    QCOMPARE(load.draft.consumption.toString(), QStringLiteral("12.50"));
    QCOMPARE(load.draft.lineDiscounts.toString(), QStringLiteral("2.50"));
    desk::settlement::CheckoutRequest req;
    // 1000 fen is 10.00, exactly what remains due: 12.50 - 2.50.
    req.cash = Money::fromFen(1000);
    const desk::settlement::CheckoutResult r = desk::settlement::settle(*station, load.draft, req);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(scalar(t.db(), "select zdjl_xfje||'|'||zdjl_yhje||'|'||zdjl_ssje from zdjlkf where zdjl_zdh=:a1", {r.billNumber}),
             QStringLiteral("12.50|2.50|10.00"));
    // Settling rewrites the posted line: its amount, 12.50 when ordered, becomes the net 10.00,
    // with the 2.50 in Xfxx_yfje. The bill's own zdjl_xfje keeps the gross 12.50, so the two
    // amounts are not interchangeable.
    QCOMPARE(scalar(t.db(), "select Xfxx_xfje||'|'||Xfxx_yfje from Xfxxkf where Xfxx_ktlsh=:a1 and Xfxx_xmbh='A01'", {stay}),
             QStringLiteral("10.00|2.50"));
}

LUME_TEST_MAIN(TestCatalogueToBill)
#include "test_cataloguetobill.moc"
