// What the settings program's venue pages write and the front desk reads: a
// room type with a whole-day plan and an automatic item, a new floor of
// rooms added as one numbered run, the desk's board showing them, a
// check-in charging by the type, and the settings page refusing to delete
// the occupied room; a running desk's refresh following such a change.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "desk/board/boarddata.h"
#include "desk/board/ui/roomboard.h"
#include "desk/shell/mainwindow.h"
#include "desk/shell/tests/boardtiles.h"
#include "desk/checkin/checkincommit.h"
#include "desk/checkin/tests/checkinfixture.h"
#include "desk/housekeeping/registers.h"
#include "desk/orders/addline.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/rowsmodel.h"
#include "hotel/rights/rightsmap.h"
#include "settings/domain/settingssession.h"
#include "settings/venue/ui/billingplanspage.h"
#include "settings/staff/ui/staffpages.h"
#include "settings/venue/ui/productionplanspage.h"
#include "settings/venue/ui/venuelayoutpage.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::scalar;

namespace {

// Selects the entry whose text matches exactly. QVERIFY2 inside a helper returns from the helper
// alone: a missing text marks the test failed, leaves the box as it was, and the calling dialog
// code runs on.
void chooseText(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
}

// Collects the first column in the order the query returns it, so a caller that compares whole
// lists needs an "order by" when several rows can come back. No rows give an empty list.
QStringList column(const QSqlDatabase& db, const QString& sql)
{
    QStringList out;
    QSqlQuery q = newQuery(db);
    // A query that can't be opened gives a marker entry instead of an empty list, so a broken
    // statement can't pass for "no rows".
    if (!OpenWithParams(q, sql, {})) return {QStringLiteral("<error>")};
    while (q.next()) out << q.value(0).toString();
    return out;
}

// The settings program's session of operator 888 with the guest rooms' pages.
struct RoomSettings {
    // The session is built on values that are still empty; siteCode is filled in afterwards and
    // reaches the session through its reference.
    explicit RoomSettings(const QSqlDatabase& db) : session(db, values)
    {
        values.siteCode = QStringLiteral("1001");
        session.account.code = QStringLiteral("888");
        lume::settings::testing::grantAllPages(session.account);
        // Flags are kept under the page's key, and this one belongs to the guest rooms. The dining
        // test needs another key and so builds its own session instead of using this struct.
        session.account.rightFlags.insert(QStringLiteral("xtsz_kfsz"), fullRights(QStringLiteral("xtsz_kfsz")));
    }
    // Must stay declared above session: members are constructed in declaration order and destroyed
    // in reverse, so the referenced values outlive the session.
    ConnectionValues values;   // the session keeps a reference
    settings::SettingsSession session;
};

// Through the settings pages: the whole-day plan 测试全天, the room type
// 测试房 at 300 charged by it (with `autoItem`, item 1001 twice a guest at
// check-in), the area 53 五楼 and `rooms` rooms from 5301 as one numbered run
// (the prefix the batch offers cleared).
void addFloor(settings::SettingsSession& session, settings::VenueLayoutPage& page, int rooms, bool autoItem)
{
    {
        // The plan is saved in a scope of its own before any venue dialog opens, because the type
        // dialog below picks it by name from its whole-day list.
        settings::BillingPlansPage plans(session);
        // The opener stands in for showing the dialog: it gets the dialog, fills it, clicks OK and
        // deletes it, all within the click on addButton.
        plans.opener = [](QWidget* w) {
            auto* d = qobject_cast<settings::WholeDayPlanDialog*>(w);
            QVERIFY(d);
            d->nameEdit->setText(QStringLiteral("测试全天"));
            d->okButton->click();
            delete d;
        };
        // One addButton serves the page's tabs, so the tab chosen here decides which dialog comes.
        // On another tab the cast in the opener would give null and fail the test.
        plans.tabs->setCurrentIndex(1);
        plans.addButton->click();
    }
    // One opener handles the page's dialogs by their type. It captures rooms and autoItem by
    // reference and stays in the page after addFloor returns, so a caller that wants to open
    // another of these dialogs has to set its own opener first.
    page.opener = [&](QWidget* w) {
        if (auto* t = qobject_cast<settings::VenueTypeDialog*>(w)) {
            t->nameEdit->setText(QStringLiteral("测试房"));
            t->priceEdit->setText(QStringLiteral("300"));
            t->depositEdit->setText(QStringLiteral("200"));
            chooseText(t->wholeDayList, QStringLiteral("测试全天"));
            t->perGuest->setChecked(true);
            if (autoItem) {
                // Replaces the interactive choice from the catalogue. It has to be set before
                // addItemButton is clicked, since the item dialog's pickButton asks for an item
                // while that click is still running.
                t->picker = [](const QSqlDatabase& d, QWidget*) {
                    return settings::catalogueItem(d, QStringLiteral("1001"));
                };
                // This click enters the opener a second time, now with the AutoItemDialog, and
                // returns when that dialog is filled and deleted. The type's OK comes after it, so
                // the item is saved with the type.
                t->addItemButton->click();
            }
            t->okButton->click();
        } else if (auto* i = qobject_cast<settings::AutoItemDialog*>(w)) {
            i->pickButton->click();
            i->quantityEdit->setText(QStringLiteral("2"));
            i->okButton->click();
            // Checked while the dialog still exists: a refused quantity or a missing item would
            // leave it unaccepted.
            QCOMPARE(i->result(), int(QDialog::Accepted));
        } else if (auto* a = qobject_cast<settings::VenueAreaDialog*>(w)) {
            a->codeEdit->setText(QStringLiteral("53"));
            a->nameEdit->setText(QStringLiteral("五楼"));
            a->okButton->click();
        } else if (auto* r = qobject_cast<settings::VenueUnitDialog*>(w)) {
            r->numberEdit->setText(QStringLiteral("5301"));
            chooseText(r->typeList, QStringLiteral("测试房"));
            chooseText(r->areaList, QStringLiteral("五楼"));
            // With the batch on, the count is how many numbers follow the first: for rooms = 5 it
            // is 4, which runs from 5301 to 5305.
            r->batchBox->setChecked(true);
            // the run takes its first number and the count after it; the prefix offered is cleared
            r->countEdit->setText(QString::number(rooms - 1));
            QCOMPARE(r->prefixEdit->text(), QStringLiteral("CT"));
            r->prefixEdit->clear();
            // The skip field is cleared too, or the run could leave out 5304, as the dining test's
            // run leaves out 304 with the field untouched.
            r->skipEdit->clear();
            r->okButton->click();
        }
        delete w;
    };
    // Type, then area, then rooms: the room dialog chooses both the type and the area by name, so
    // they must be saved before it opens.
    page.tabs->setCurrentIndex(1);
    page.addTypeButton->click();
    page.tabs->setCurrentIndex(2);
    page.addAreaButton->click();
    page.tabs->setCurrentIndex(0);
    page.addRoomButton->click();
}

// Keeps the menu's own order, separators included as empty texts, so a position in this list is
// the action's position in the menu.
QStringList menuTexts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions()) out << a->text();
    return out;
}

// Lists the tiles the board currently lets through, so an active type filter narrows the result;
// the board's roomCount is compared separately.
QStringList roomsShown(const desk::MainWindow& main)
{
    QStringList out;
    for (const RoomTile* t : main.board->visibleTiles()) out << desk::RoomBoard::roomOf(t);
    return out;
}

} // namespace

// Each test opens its own TestDatabase and FakeMessages and prepares the rows it checks, so no
// test relies on another having run. The clock is what they share, and init and cleanup set and
// release it around each one.
class TestVenueToDesk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Uses the check-in fixture's time, because the first test registers its guests through that
    // fixture.
    void init() { Clock::set(checkinfixture::kNow, true); }
    void cleanup() { Clock::reset(); }
    void floorAddedInTunelumeIsCheckedInAtTheDesk();
    void floorAddedInTunelumeShowsOnARunningDesk();
    void diningHallAddedInTunelumeIsStoredForTheDiningDesk();
    void productionPlanRoutesACategoryToItsKitchen();
    void staffAddedToADepartmentIsOfferedAtTheDesk();
};

void TestVenueToDesk::floorAddedInTunelumeIsCheckedInAtTheDesk()
{
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages messages;
    RoomSettings tunelume(db.db());
    settings::VenueLayoutPage page(tunelume.session, Department::Rooms);
    addFloor(tunelume.session, page, 5, true);
    // A refused save in addFloor would have left its text here, so an empty list shows that the
    // plan, type, area and rooms were saved without complaint.
    QCOMPARE(messages.texts(), QStringList());
    // The plan dialog was given just a name, so the code it was stored under is looked up by that
    // name. The type row and the room charge below are both compared with it.
    const QString plan = scalar(db.db(), "select qtjf_bh from qtjf where qtjf_mc='测试全天'");
    QVERIFY(!plan.isEmpty());

    const QString type = scalar(db.db(), "select ctlx_bh from ctlxkf where ctlx_mc='测试房'");
    // Joining with || yields null as soon as one column is null, so an unset column fails the
    // comparison too. Y comes from the type having an automatic item, R from the per-guest choice.
    QCOMPARE(scalar(db.db(), "select ctlx_qtjf||'|'||ctlx_fj||'|'||ctlx_yj||'|'||Ctlx_zdjdbj||'|'||Ctlx_zdjdfs "
                             "from ctlxkf where ctlx_bh=:a1", {type}),
             plan + QStringLiteral("|300.00|200.00|Y|R"));
    // The quantity is stored per guest, 2.000, and is multiplied only when guests check in.
    QCOMPARE(column(db.db(), "select Zdjdsp_bh||'|'||Zdjdsp_sl||'|'||Zdjdsp_mrjd from zdjdspkf where Zdjdsp_ctlx='"
                                 + type + "'"),
             QStringList({"1001|2.000|1"}));
    // Exactly the five rooms asked for, in the new area, available.
    QCOMPARE(column(db.db(), "select ctxx_bh||'|'||ctxx_mc||'|'||ctxx_lx||'|'||ctxx_qy||'|'||ctxx_zt from ctxxkf "
                             "where ctxx_qy='53' order by ctxx_bh"),
             QStringList({"5301|5301|" + type + "|53|1", "5302|5302|" + type + "|53|1", "5303|5303|" + type + "|53|1",
                          "5304|5304|" + type + "|53|1", "5305|5305|" + type + "|53|1"}));
    // The area dialog was given no business point, yet the area must be tied to 1001, the point
    // whose board is built below.
    QCOMPARE(column(db.db(), "select yydqy_yydbh from yydqykf where yydqy_qybh='53'"), QStringList({"1001"}));
    // The page's own list must have been reloaded after the batch: it is compared with the count
    // of all rooms, not just the five new ones.
    QCOMPARE(page.roomModel()->rowCount(), int(scalar(db.db(), "select count(*) from ctxxkf").toInt()));

    // The desk's board of business point 1001 shows five new tiles.
    const desk::BoardFill board = desk::buildBoard(db.db(), QStringLiteral("1001"));
    QVERIFY(board.ok);
    QStringList tiles;
    // The database has other rooms as well, so the tiles are narrowed to numbers starting with 53.
    // They are compared in board order, which checks the sorting along with the texts.
    for (const desk::BoardTile& t : board.tiles)
        if (t.roomNo.startsWith(QStringLiteral("53"))) tiles << t.roomNo + u'|' + t.label3 + u'|' + t.stateText;
    QCOMPARE(tiles, QStringList({"5301|测试房|可供", "5302|测试房|可供", "5303|测试房|可供", "5304|测试房|可供",
                                 "5305|测试房|可供"}));

    // A check-in on 5301 of two guests: the room charge by the type and its
    // plan, and the automatic item per guest.
    const desk::checkin::CheckInContext ctx = checkinfixture::station(db.db());
    const desk::checkin::RegistrationFields fields = checkinfixture::prepare(ctx, {QStringLiteral("5301")}, 2);
    const desk::checkin::CommitResult checkedIn = desk::checkin::commitNewCheckIn(ctx, fields);
    QVERIFY2(checkedIn.outcome.ok, qPrintable(checkedIn.outcome.message));
    // Sorted by item code, so 1001 comes before the room's own line, which uses the room number as
    // its code. Two guests at 2 each make 4.000, while the room is charged once at 300.00 under
    // the whole-day plan. The name, price and plan of item 1001 are read from the catalogue;
    // coalesce keeps a null plan from blanking the joined text.
    QCOMPARE(column(db.db(), "select Xfxx_xmbh||'|'||Xfxx_xmmc||'|'||Xfxx_xmdj||'|'||Xfxx_xfsl||'|'||coalesce(Xfxx_jffa,'') "
                             "from xfxxkf where Xfxx_ktlsh='" + checkedIn.stayKeys.value(0) + "' order by Xfxx_xmbh"),
             QStringList({"1001|" + scalar(db.db(), "select cpzl_mc from cpzl where cpzl_bm='1001'") + "|"
                              + scalar(db.db(), "select Cpzl_dwjg from cpzl where cpzl_bm='1001'") + "|4.000|"
                              + scalar(db.db(), "select coalesce(Cpzl_jffa,'') from cpzl where cpzl_bm='1001'"),
                          "5301|房间费|300.00|1.000|" + plan}));
    // The same column held 1 for this room right after the batch.
    QCOMPARE(scalar(db.db(), "select ctxx_zt from ctxxkf where ctxx_bh='5301'"), QStringLiteral("0"));

    // Deleting 5301 while occupied is refused and changes nothing.
    const QStringList before = checkinfixture::snapshotOf(db.db(), {"ctxxkf", "kfdjxx", "xfxxkf", "log"});
    // Makes 5301 the current room, since the delete button acts on the page's selection. Messages
    // are cleared after this, so the list below holds what the delete itself said.
    page.reloadRooms(QStringLiteral("5301"), false);
    messages.clear();
    page.deleteRoomButton->click();
    // The question comes first and FakeMessages answers yes, so the refusal shows that occupancy
    // is checked after the user has confirmed.
    QCOMPARE(messages.texts(), QStringList({"删除后将不能恢复，确定删除吗？", "此客房正在使用中，不能删除！"}));
    QCOMPARE(checkinfixture::snapshotOf(db.db(), {"ctxxkf", "kfdjxx", "xfxxkf", "log"}), before);
}

void TestVenueToDesk::diningHallAddedInTunelumeIsStoredForTheDiningDesk()
{
    // The front desk here serves the guest rooms and reads no tables: what
    // the dining side opens are these rows, its type's items and its area.
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages messages;
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    settings::SettingsSession session(db.db(), values);
    session.account.code = QStringLiteral("888");
    lume::settings::testing::grantAllPages(session.account);
    session.account.rightFlags.insert(QStringLiteral("xtsz_cysz"), fullRights(QStringLiteral("xtsz_cysz")));

    // The same page class as for guest rooms; the department decides the captions, the fields the
    // dialogs have and the tables written, here ctlx, ctxx and yydqy.
    settings::VenueLayoutPage page(session, Department::Dining);
    QCOMPARE(page.objectName(), QStringLiteral("Tfctsz"));
    QCOMPARE(page.tabs->tabText(0), QStringLiteral("餐台设置"));
    page.opener = [&](QWidget* w) {
        if (auto* t = qobject_cast<settings::VenueTypeDialog*>(w)) {
            QCOMPARE(t->objectName(), QStringLiteral("Tfctlx"));
            QCOMPARE(t->windowTitle(), QStringLiteral("增加餐台类型"));
            // Dining types have no price field and the pointer is null, so an opener shared with
            // the guest rooms would have to test it before use. The same goes for phoneEdit in the
            // table dialog.
            QVERIFY(!t->priceEdit);
            t->nameEdit->setText(QStringLiteral("宴会台"));
            t->bedsEdit->setText(QStringLiteral("12"));
            chooseText(t->minimumBasisList, QStringLiteral("每人"));
            t->minimumEdit->setText(QStringLiteral("88"));
            t->picker = [](const QSqlDatabase& d, QWidget*) { return settings::catalogueItem(d, QStringLiteral("1001")); };
            t->addItemButton->click();
            t->okButton->click();
        } else if (auto* i = qobject_cast<settings::AutoItemDialog*>(w)) {
            i->pickButton->click();
            // The quantity is left as the dialog offers it; the check further down looks at the
            // item's code.
            i->okButton->click();
        } else if (auto* a = qobject_cast<settings::VenueAreaDialog*>(w)) {
            QCOMPARE(a->objectName(), QStringLiteral("Tfzjcq"));
            QCOMPARE(a->windowTitle(), QStringLiteral("增加餐区"));
            a->codeEdit->setText(QStringLiteral("30"));
            a->nameEdit->setText(QStringLiteral("宴会厅"));
            a->okButton->click();
        } else if (auto* r = qobject_cast<settings::VenueUnitDialog*>(w)) {
            QCOMPARE(r->objectName(), QStringLiteral("TFzjct"));
            QVERIFY(!r->phoneEdit);
            // The count can be edited only once the batch box is ticked, so the box has to be set
            // before the count.
            QVERIFY(!r->countEdit->isEnabled());
            r->numberEdit->setText(QStringLiteral("301"));
            chooseText(r->typeList, QStringLiteral("宴会台"));
            chooseText(r->areaList, QStringLiteral("宴会厅"));
            r->batchBox->setChecked(true);
            QVERIFY(r->countEdit->isEnabled());
            // The count includes skipped numbers: 301 and the 5 after it reach 306, and with 304
            // left out that makes five tables. The skip field keeps what the dialog offers.
            r->countEdit->setText(QStringLiteral("5"));
            r->prefixEdit->setText(QStringLiteral("Y"));
            r->okButton->click();
        }
        delete w;
    };
    page.tabs->setCurrentIndex(1);
    page.addTypeButton->click();
    page.tabs->setCurrentIndex(2);
    page.addAreaButton->click();
    page.tabs->setCurrentIndex(0);
    page.addRoomButton->click();
    QCOMPARE(messages.texts(), QStringList());

    const QString type = scalar(db.db(), "select ctlx_bh from ctlx where ctlx_mc='宴会台'");
    // 每人 is stored as R beside the minimum of 88.00, and the last Y again marks a type with
    // automatic items.
    QCOMPARE(scalar(db.db(), "select Ctlx_rs||'|'||Ctlx_zdxf||'|'||Ctlx_zdxfbj||'|'||Ctlx_zdjdbj from ctlx where ctlx_bh=:a1",
                    {type}),
             QStringLiteral("12|88.00|R|Y"));
    QSqlQuery q = newQuery(db.db());
    const QList<TypeAutoItem> items = typeAutoItems(q, Department::Dining, type);
    // Checked before first(), which must not be called on an empty list.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().code, QStringLiteral("1001"));
    // Exactly five tables, 304 skipped, in the new area that point 1001 sees.
    QCOMPARE(column(db.db(), "select ctxx_bh||'|'||ctxx_mc||'|'||ctxx_qy||'|'||ctxx_zt from ctxx where ctxx_lx='" + type
                                 + "' order by ctxx_bh"),
             QStringList({"Y301|Y301|30|1", "Y302|Y302|30|1", "Y303|Y303|30|1", "Y305|Y305|30|1", "Y306|Y306|30|1"}));
    QCOMPARE(column(db.db(), "select yydqy_yydbh from yydqy where yydqy_qybh='30'"), QStringList({"1001"}));
    // Guest rooms live in ctxxkf, so this catches a dining page that writes its run to the other
    // department's table.
    QCOMPARE(scalar(db.db(), "select count(*) from ctxxkf where ctxx_bh like 'Y3%'"), QStringLiteral("0"));
    QCOMPARE(page.roomModel()->rowCount(), int(scalar(db.db(), "select count(*) from ctxx").toInt()));

    // A table with an open tab is not deleted.
    QVERIFY(test::insertRow(db.db(), "ktdjxx", {{"ktdjxx_xh", "T1"}, {"ktdjxx_ctbh", "Y301"}, {"Ktdjxx_ctlx", type}}));
    page.reloadRooms(QStringLiteral("Y301"), false);
    messages.clear();
    page.deleteRoomButton->click();
    QCOMPARE(messages.texts(), QStringList({"删除后将不能恢复，确定删除吗？", "此餐台已有开台或账单记录，不能删除！"}));
    QCOMPARE(scalar(db.db(), "select count(*) from ctxx where ctxx_bh='Y301'"), QStringLiteral("1"));
}

void TestVenueToDesk::productionPlanRoutesACategoryToItsKitchen()
{
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages messages;
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    settings::SettingsSession session(db.db(), values);
    session.account.code = QStringLiteral("888");
    lume::settings::testing::grantAllPages(session.account);
    // The kitchen and the warehouse must exist before the plan dialog opens, because setLine picks
    // them by code. Both have code 2001 but sit in separate tables, cphc and ck.
    QVERIFY(test::insertRow(db.db(), "cphc", {{"cphc_bh", "2001"}, {"cphc_mc", "海鲜厨房"}}));
    QVERIFY(test::insertRow(db.db(), "ck", {{"ck_bh", "2001"}, {"ck_mc", "海鲜仓"}}));

    settings::ProductionPlansPage page(session);
    page.opener = [](QWidget* w) {
        auto* d = qobject_cast<settings::ProductionPlanDialog*>(w);
        QVERIFY(d);
        d->nameEdit->setText(QStringLiteral("海鲜方案"));
        // Category, kitchen and warehouse, in that order; the result tells whether the line could
        // be set.
        QVERIFY(d->setLine(QStringLiteral("101"), QStringLiteral("2001"), QStringLiteral("2001")));
        d->okButton->click();
        delete d;
    };
    page.addButton->click();
    // Unlike the venue pages, which save silently, this page confirms a successful save with a
    // message.
    QCOMPARE(messages.texts(), QStringList({"保存成功！"}));
    const QString plan = scalar(db.db(), "select Cpfa_bh from cpfa where Cpfa_mc='海鲜方案'");
    // The kitchen's name is stored in the line beside its code, so it is compared as well. A
    // second line would appear after a comma and fail the comparison.
    QCOMPARE(scalar(db.db(), "select string_agg(Cpfamx_cpxl||'/'||Cpfamx_cphc||'/'||Cpfamx_ck||'/'||Cpfamx_cphcmc, ',') "
                             "from cpfamx where Cpfamx_bh=:a1", {plan}),
             QStringLiteral("101/2001/2001/海鲜厨房"));
    QCOMPARE(page.lineModel()->rowCount(), 1);

    // The desk routes an item of category 101 by the plan of its point.
    QVERIFY(test::exec(db.db(), "update yydkf set yyd_cpbh=:a1 where yyd_bh='1001'", {plan}));
    const desk::orders::ProductionPlace place = desk::orders::productionPlace(db.db(), plan, QStringLiteral("101"));
    QCOMPARE(place.department, QStringLiteral("2001"));
    QCOMPARE(place.warehouse, QStringLiteral("2001"));
    // Category 102 has no line in the plan and still gets a department, 1001, instead of an empty
    // one.
    const desk::orders::ProductionPlace other = desk::orders::productionPlace(db.db(), plan, QStringLiteral("102"));
    QCOMPARE(other.department, QStringLiteral("1001"));
    // The plan a point uses is not deleted.
    messages.clear();
    page.reload(plan);
    page.deleteButton->click();
    // Just the last message is compared, so a confirmation question asked before the refusal
    // doesn't matter.
    QCOMPARE(messages.last(), QStringLiteral("已有营业点启用了此出品方案，不能删除！"));
    QCOMPARE(scalar(db.db(), "select count(*) from cpfamx where Cpfamx_bh=:a1", {plan}), QStringLiteral("1"));
}

void TestVenueToDesk::staffAddedToADepartmentIsOfferedAtTheDesk()
{
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages messages;
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    settings::SettingsSession session(db.db(), values);
    session.account.code = QStringLiteral("888");
    lume::settings::testing::grantAllPages(session.account);

    settings::StaffPage page(session, false);
    // Each dialog creates what a later one selects: the staff dialog finds the type and the
    // department by the names entered here.
    page.opener = [](QWidget* w) {
        if (auto* b = qobject_cast<settings::DepartmentDialog*>(w)) {
            b->codeEdit->setText(QStringLiteral("2001"));
            b->nameEdit->setText(QStringLiteral("客房部"));
            b->okButton->click();
        } else if (auto* t = qobject_cast<settings::StaffTypeDialog*>(w)) {
            t->nameEdit->setText(QStringLiteral("服务员"));
            t->okButton->click();
        } else if (auto* s = qobject_cast<settings::StaffDialog*>(w)) {
            s->numberEdit->setText(QStringLiteral("Y101"));
            s->nameEdit->setText(QStringLiteral("王小二"));
            chooseText(s->typeList, QStringLiteral("服务员"));
            chooseText(s->departmentList, QStringLiteral("客房部"));
            s->okButton->click();
        }
        delete w;
    };
    // The tabs are worked from last to first, department, staff type, then the staff member,
    // because the last needs the other two. The page has one addButton, and the current tab
    // decides what it adds.
    page.tabs->setCurrentIndex(2);
    page.addButton->click();
    page.tabs->setCurrentIndex(1);
    page.addButton->click();
    page.tabs->setCurrentIndex(0);
    page.addButton->click();
    QCOMPARE(messages.texts(), QStringList());
    // The chosen department name is stored as its code, 2001. The other three values were not
    // entered by the test, so they are what the dialog saves for a new member by default.
    QCOMPARE(scalar(db.db(), "select Ygxx_bm||'|'||Ygxx_zt||'|'||Ygxx_ztbj||'|'||Ygxx_kf from ygxx where Ygxx_bh='Y101'"),
             QStringLiteral("2001|正常|TRUE|Y"));

    // The housekeeping registers and the check-in's sales staff offer them.
    QVERIFY(desk::housekeeping::roomStaff(db.db(), QString()).contains(qMakePair(QStringLiteral("Y101"), QStringLiteral("王小二"))));
    bool offered = false;
    for (const auto& m : desk::checkin::registrationChoices(db.db()).staff)
        offered = offered || m.code == u"Y101";
    QVERIFY(offered);
}

// A front desk running while Tunelume adds a floor: its refresh (F5, or
// the minute's own) shows the rooms and their type in the board, its type
// filter and its room finder (F3), a room found there is checked into, and a
// room deleted in Tunelume leaves the board at the next refresh.
void TestVenueToDesk::floorAddedInTunelumeShowsOnARunningDesk()
{
    QTemporaryDir home;
    qputenv("LUME_HOME", home.path().toLocal8Bit());
    // Declared after the directory, so the variable is unset before the directory is removed, also
    // when a failed check leaves the test early.
    const auto unset = qScopeGuard([] { qunsetenv("LUME_HOME"); });
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages messages;   // Yes to the data-server question, and to the delete

    // The variable shares its name with the namespace, but before :: the compiler looks for
    // namespaces and types only, so desk::MainWindow still resolves. It is declared before the
    // window, which is given a reference to it.
    auto desk = test::deskSession(db.db());
    desk->account.code = QStringLiteral("888");
    desk::MainWindow main(*desk);
    QStringList opened;
    // Takes the place of showing a modal dialog: it notes the object name, and for the check-in
    // form Tfskrz it enters one guest, adds the guest with buttj1 and then confirms with butqd.
    // Other dialogs are noted and dropped.
    main.modalShower = [&](QWidget* w) {
        opened << w->objectName();
        if (w->objectName() == u"Tfskrz") {
            w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
            w->findChild<QLineEdit*>(QStringLiteral("exm1"))->setText(QStringLiteral("王五"));
            w->findChild<QLineEdit*>(QStringLiteral("ebh1"))->setText(QStringLiteral("110101199001011234"));
            w->findChild<QPushButton*>(QStringLiteral("buttj1"))->click();
            w->findChild<QPushButton*>(QStringLiteral("butqd"))->click();
        }
        // deleteLater instead of delete: the dialog still exists when control returns to the code
        // that opened it, and goes once the event loop runs.
        w->deleteLater();
    };
    boardtiles::showReady(main);
    messages.clear();
    // Later counts are compared with this one, so the test doesn't depend on how many rooms the
    // database starts with.
    const int roomsBefore = main.board->roomCount();
    QVERIFY(!menuTexts(main.board->typeFilterMenu).contains(QStringLiteral("测试房")));

    // Tunelume on its own connection.
    RoomSettings tunelume(db.openSecondConnection(QStringLiteral("tunelume")));
    settings::VenueLayoutPage page(tunelume.session, Department::Rooms);
    addFloor(tunelume.session, page, 3, false);
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
    QCOMPARE(scalar(db.db(), "select count(*) from ctxxkf where ctxx_qy='53'"), QStringLiteral("3"));

    // The rooms are in the database but the board still shows its last reading; refreshBoard
    // brings them in.
    QVERIFY(!boardtiles::tileOf(main, QStringLiteral("5301")));
    main.refreshBoard();
    QCOMPARE(main.board->roomCount(), roomsBefore + 3);
    QCOMPARE(boardtiles::stateOf(main, QStringLiteral("5301")), QStringLiteral("可供"));
    QCOMPARE(desk::RoomBoard::typeNameOf(boardtiles::tileOf(main, QStringLiteral("5303"))), QStringLiteral("测试房"));
    const QStringList types = menuTexts(main.board->typeFilterMenu);
    const int typeTag = int(types.indexOf(QStringLiteral("测试房")));
    // A missing type gives -1, and position 0 is not accepted as a type's entry either. The
    // position doubles as the tag that filterByType expects.
    QVERIFY2(typeTag > 0, qPrintable(types.join(u',')));
    main.board->filterByType(typeTag);
    QCOMPARE(roomsShown(main), QStringList({"5301", "5302", "5303"}));

    // F3 finds 5302 and, an available room, opens its check-in.
    main.board->findEdit->setText(QStringLiteral("5302"));
    // The click runs the whole chain before it returns: find the room, open the form through
    // modalShower, save the check-in. The tile shows 占用 without the test calling refreshBoard.
    main.board->findButton->click();
    QCOMPARE(opened, QStringList({QStringLiteral("Tfskrz")}));
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
    QCOMPARE(boardtiles::stateOf(main, QStringLiteral("5302")), QStringLiteral("占用"));
    QCOMPARE(scalar(db.db(), "select ktdjxx_bkxm from kfdjxx where ktdjxx_ctbh='5302' and ktdjxx_xfzt_e='true'"),
             QStringLiteral("王五"));

    // 5303 is chosen because it is free; 5302 has just been occupied and its deletion would be
    // refused.
    page.reloadRooms(QStringLiteral("5303"), false);
    page.deleteRoomButton->click();
    QCOMPARE(scalar(db.db(), "select count(*) from ctxxkf where ctxx_bh='5303'"), QStringLiteral("0"));
    main.refreshBoard();
    // The type filter set earlier survives the refresh, so the new type's rooms are all that is
    // listed. roomCount ignores the filter: three rooms added and one deleted leave two more than
    // at the start.
    QCOMPARE(roomsShown(main), QStringList({"5301", "5302"}));
    QCOMPARE(main.board->roomCount(), roomsBefore + 2);

    // One more room, looked for with F3 before any refresh: the finder
    // refreshes the board and opens its check-in.
    messages.clear();
    // Replaces the opener left by addFloor. The batch box stays off here, so one room is saved and
    // its name is entered by hand.
    page.opener = [](QWidget* w) {
        if (auto* r = qobject_cast<settings::VenueUnitDialog*>(w)) {
            r->numberEdit->setText(QStringLiteral("5304"));
            r->nameEdit->setText(QStringLiteral("5304"));
            chooseText(r->typeList, QStringLiteral("测试房"));
            chooseText(r->areaList, QStringLiteral("五楼"));
            r->okButton->click();
        }
        delete w;
    };
    page.tabs->setCurrentIndex(0);
    page.addRoomButton->click();
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
    QCOMPARE(scalar(db.db(), "select count(*) from ctxxkf where ctxx_bh='5304'"), QStringLiteral("1"));
    // Makes sure the finder below really starts without a tile for 5304; otherwise it would prove
    // nothing about its own refresh.
    QVERIFY(!boardtiles::tileOf(main, QStringLiteral("5304")));
    // The earlier check-in on 5302 left the same form name in this list, so it is emptied to count
    // this opening alone.
    opened.clear();
    messages.clear();
    main.board->findEdit->setText(QStringLiteral("5304"));
    main.board->findButton->click();
    QCOMPARE(opened, QStringList({QStringLiteral("Tfskrz")}));
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
    QCOMPARE(boardtiles::stateOf(main, QStringLiteral("5304")), QStringLiteral("占用"));
}

LUME_TEST_MAIN(TestVenueToDesk)
#include "test_venuetodesk.moc"
