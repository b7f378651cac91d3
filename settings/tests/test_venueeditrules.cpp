// The three rules every venue, staff and plan editor holds to where it meets
// another station or the desk: a save whose lines another station changed
// meanwhile is refused (no line lost or doubled), nothing still named is
// deleted and nothing naming a deleted row is saved, and nothing unreadable
// is stored. Also: a unit renamed while the desk checks into it never ends
// in a deadlock.
#include <QSqlError>
#include <QSqlQuery>
#include <barrier>
#include <functional>

#include "foundation/db/datacontrol.h"
#include "hotel/catalogue/catalogueedits.h"
#include "hotel/catalogue/periods.h"
#include "settings/domain/settingssession.h"
#include "settings/staff/staff.h"
#include "settings/tests/settingsfixture.h"
#include "settings/venue/billingplans.h"
#include "settings/venue/businesspoints.h"
#include "settings/venue/cookingrequests.h"
#include "settings/venue/kitchens.h"
#include "settings/venue/productionplans.h"
#include "settings/venue/servicefees.h"
#include "settings/venue/venuelayout.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::scalar;

namespace {

// Editors whose records carry lines.
enum class Lines { RoomType, TableType, TagType, ProductionPlan, PointAreas, PointAreaAndItem };

// One station's edit of a record it loaded: `change` is applied to what it
// loaded before both stations save.
struct LineEdit {
    std::function<void(QSqlDatabase)> load;
    std::function<void(int station)> change;
    std::function<EditOutcome(const SettingsSession&)> save;
};

// Reduces a whole table to one hash. t::text turns each row with its columns into a text; the rows
// are joined in the order of that text, so the order in which the server returns them does not
// matter. string_agg gives null for an empty table, which coalesce replaces, so that an empty
// table has a digest to compare too.
const QString kEveryRow = QStringLiteral("select md5(coalesce(string_agg(t::text, ',' order by t::text), '')) from %1 t");

// Taken before and after a refused save; a row added, removed or altered in between gives another
// hash. The table's name is put into the statement as text, because SQL placeholders stand for
// values and not for tables.
QString digest(const QSqlDatabase& db, const QString& table)
{
    return scalar(db, kEveryRow.arg(table));
}

} // namespace

// Needed for the enum to serve as a test data column. It comes after the enum is complete, outside
// the unnamed namespace, and before addColumn<Lines>() uses the type; the other enums below follow
// the same pattern.
Q_DECLARE_METATYPE(Lines)

class TestVenueEditRules : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void linesChangedByAnotherStationAreNeitherLostNorDoubled_data();
    void linesChangedByAnotherStationAreNeitherLostNorDoubled();
    void rowsStillNamedAreNotDeleted_data();
    void rowsStillNamedAreNotDeleted();
    void savesNamingRowsDeletedMeanwhileAreRefused_data();
    void savesNamingRowsDeletedMeanwhileAreRefused();
    void aMenuDeletedWhileATypeNamingItIsSavedNeverDangles();
    void typedFieldsAreCheckedBeforeAnythingIsWritten_data();
    void typedFieldsAreCheckedBeforeAnythingIsWritten();
    void aRoomRenamedWhileTheDeskChecksInNeverDeadlocks();
};

void TestVenueEditRules::init()
{
    // These tests call the save and delete functions themselves and compare the outcomes they
    // return, so the session is opened without the answering of messages that the dialogs need.
    openSession({.answersMessages = false});
}

void TestVenueEditRules::cleanup()
{
    closeSession();
}

// ---- Lost lines -------------------------------------------------------------------

void TestVenueEditRules::linesChangedByAnotherStationAreNeitherLostNorDoubled_data()
{
    QTest::addColumn<Lines>("editor");
    // A full SQL count, run before the two stations start and again after them. It covers one
    // record, such as type 1 or plan 1001, so other records' lines do not disturb the sum.
    QTest::addColumn<QString>("lines");    // counts the record's stored lines
    QTest::addColumn<QString>("refusal");
    // The three unit-type rows differ in department: rooms keep their automatic items in zdjdspkf,
    // dining in zdjdsp and recreation in zdjdspxy. The test body maps the enum value to the
    // matching Department.
    QTest::newRow("room type's automatic items") << Lines::RoomType
                                                 << "select count(*) from zdjdspkf where zdjdsp_ctlx='1'"
                                                 << "此客房类型已被其他站点修改，请重新打开后再修改！";
    QTest::newRow("table type's automatic items") << Lines::TableType
                                                  << "select count(*) from zdjdsp where zdjdsp_ctlx='1'"
                                                  << "此餐台类型已被其他站点修改，请重新打开后再修改！";
    QTest::newRow("hand-tag type's automatic items") << Lines::TagType
                                                     << "select count(*) from zdjdspxy where zdjdsp_ctlx='1'"
                                                     << "此手牌类型已被其他站点修改，请重新打开后再修改！";
    QTest::newRow("production plan's routes") << Lines::ProductionPlan
                                              << "select count(*) from cpfamx where cpfamx_bh='1001'"
                                              << "此出品方案已被其他站点修改，请重新打开后再修改！";
    // Adds up two tables, the point's areas and its zdjdkf rows. The two stations may change
    // different ones, and the sum must rise by one whichever of them wins.
    QTest::newRow("business point's areas") << Lines::PointAreas
                                            << "select (select count(*) from yydqykf where yydqy_yydbh='1001')"
                                               "+(select count(*) from zdjdkf where zdjd_yyd='1001')"
                                            << "此营业点已被其他站点修改，请重新打开后再修改！";
    // One station adds an area while the other sets a card-swipe item. The edits do not touch the
    // same line, and still the second save is refused: the record is guarded as a whole.
    QTest::newRow("business point's area and card-swipe item")
        << Lines::PointAreaAndItem
        << "select (select count(*) from yydqykf where yydqy_yydbh='1001')"
           "+(select count(*) from zdjdkf where zdjd_yyd='1001')"
        << "此营业点已被其他站点修改，请重新打开后再修改！";
}

void TestVenueEditRules::linesChangedByAnotherStationAreNeitherLostNorDoubled()
{
    QFETCH(Lines, editor);
    QFETCH(QString, lines);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    // Two new minor categories and areas nobody routes or sees yet.
    QVERIFY(exec(db, "insert into cpxl (cpxl_bh,cpxl_mc,cpxl_dl) values('190','新类一','10'),('191','新类二','10')"));
    // The new rows have to exist before the stations load. The plan case below looks for lines of
    // category 190 and 191 in what it loaded, and would change nothing if they were not there.
    QVERIFY(exec(db, "insert into ctqykf (ctqy_bh,ctqy_mc) values('13','三楼'),('14','四楼')"));
    // Lines may already be stored, so the check at the end is relative to this number and not to
    // zero.
    const int before = scalar(db, lines).toInt();

    // Sized for both stations in advance; each station writes its own slot, and the slots are read
    // only after runStations() has returned.
    QList<EditOutcome> outcomes(2);
    // Holds each station between its load and its save until the other has loaded too. Without it
    // one station could finish before the other loads; the second would then start from the new
    // state and both saves would rightly succeed.
    std::barrier loaded(2);
    QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase station) {
        // Each station works on its own connection, so each needs its own session. Values and
        // account are copied from the test's session, so the two differ in nothing but the edit
        // they make.
        SettingsSession s(station, m_values);
        s.account = m_session->account;
        EditOutcome out;
        switch (editor) {
        case Lines::RoomType:
        case Lines::TableType:
        case Lines::TagType: {
            const Department d = editor == Lines::RoomType    ? Department::Rooms
                                 : editor == Lines::TableType ? Department::Dining
                                                              : Department::Recreation;
            UnitTypeFields f = loadUnitType(station, d, QStringLiteral("1")).fields;
            // The stations add different items, 1001 and 1002. If both saves got through, the
            // count would not come out at one line more than before.
            f.items << catalogueItem(station, i == 0 ? QStringLiteral("1001") : QStringLiteral("1002"));
            loaded.arrive_and_wait();
            out = saveUnitType(s, d, EditMode::Edit, f);
            break;
        }
        case Lines::ProductionPlan: {
            ProductionPlan p = loadProductionPlan(station, QStringLiteral("1001"));
            // Station 0 routes category 190 and station 1 category 191, each to kitchen and
            // warehouse 1001. The lines are found by category, since their position in the loaded
            // plan is not fixed here.
            for (PlanLine& l : p.lines)
                if (l.category == (i == 0 ? u"190" : u"191")) l.kitchen = l.warehouse = QStringLiteral("1001");
            loaded.arrive_and_wait();
            out = saveProductionPlan(s, EditMode::Edit, p);
            break;
        }
        case Lines::PointAreas:
        case Lines::PointAreaAndItem: {
            BusinessPoint p = loadBusinessPoint(station, Department::Rooms, QStringLiteral("1001"));
            // Station 0 adds area 13 in both cases. Station 1 adds area 14 or, in the combined
            // case, sets the item; the comma keeps the item's code and name in the same else
            // branch.
            if (i == 0) p.areas << QStringLiteral("13");
            else if (editor == Lines::PointAreas) p.areas << QStringLiteral("14");
            else p.itemCode = QStringLiteral("1003"), p.itemName = QStringLiteral("剁椒皮蛋豆腐");
            loaded.arrive_and_wait();
            out = saveBusinessPoint(s, Department::Rooms, EditMode::Edit, p);
            break;
        }
        }
        outcomes[i] = out;
    }));
    // Which station wins is open, so the test demands exactly one success and does not say whose.
    QCOMPARE(int(outcomes[0].ok()) + int(outcomes[1].ok()), 1);
    // Picks the loser: slot 1 when station 0 succeeded, slot 0 otherwise.
    const EditOutcome& told = outcomes[outcomes[0].ok() ? 1 : 0];
    QCOMPARE(told.kind, EditOutcome::Refused);
    QCOMPARE(told.message, refusal);
    // The winner's line is there once; what was stored before is kept.
    QCOMPARE(scalar(db, lines).toInt(), before + 1);
}

// ---- Nothing still named is deleted ---------------------------------------------------

namespace {

// Tells the test which delete function to call. The two whole-day rows share a value because they
// differ in what names the plan, not in how it is deleted.
enum class Delete { MinorCategory, RoomShift, WholeDayPlan, HourlyPlan, Area };

} // namespace

Q_DECLARE_METATYPE(Delete)

void TestVenueEditRules::rowsStillNamedAreNotDeleted_data()
{
    QTest::addColumn<Delete>("what");
    QTest::addColumn<QString>("setup");     // the row deleted and the row naming it
    QTest::addColumn<QString>("release");   // the naming row goes
    QTest::addColumn<QString>("count");     // the deleted row, counted
    QTest::addColumn<QString>("refusal");
    // The setup holds the row to delete and the row that names it, as statements divided by
    // semicolons. The codes and names in it must agree with those the test passes to the delete
    // function for this value.
    QTest::newRow("a cooking request's category")
        << Delete::MinorCategory
        << "insert into cpxl (cpxl_bh,cpxl_mc,cpxl_dl) values('190','新类','10');"
           "insert into zfyq (zfyq_bh,zfyq_mc,zfyq_lx,zfyq_je) values('z1','少辣','190','0')"
        << "delete from zfyq" << "select count(*) from cpxl where cpxl_bh='190'"
        << "此菜品小类已用于做法要求，不能删除！";
    QTest::newRow("a room shift a booking names")
        << Delete::RoomShift
        << "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) values('200','夜班','20:00');"
           "insert into Ydjlkf (Ydjl_Bh,Ydjl_ctid,Ydjl_sd) values('y1','B301','200')"
        << "delete from Ydjlkf" << "select count(*) from bcxxkf where cdxx_bh='200'"
        << "已有预订使用此时段，不能删除！";
    // Here a room charge names the plan, through Xfxx_jffa. The next row has the stay itself name
    // it; the two are refused with different notices, so both references have to be looked at.
    QTest::newRow("a whole-day plan an open stay's room charge names")
        << Delete::WholeDayPlan
        << "insert into qtjf (qtjf_bh,qtjf_mc) values('Q9','夜间计费');"
           "insert into Xfxxkf (Xfxx_xh,Xfxx_ktlsh,Xfxx_xmbh,Xfxx_xflx,Xfxx_jffa) values('kfxf1','s1','B301','F','Q9')"
        << "delete from Xfxxkf" << "select count(*) from qtjf where qtjf_bh='Q9'"
        << "已有未结账的房费按此计费方式计费，不能删除！";
    // The release does not remove the stay but sets Ktdjxx_xfzt_e to false. The stay goes on
    // naming Q9 and the deletion then passes, so what protects a plan is an open stay, not any
    // stay.
    QTest::newRow("a whole-day plan an open stay names")
        << Delete::WholeDayPlan
        << "insert into qtjf (qtjf_bh,qtjf_mc) values('Q9','夜间计费');"
           "insert into kfdjxx (ktdjxx_xh,ktdjxx_ctbh,Ktdjxx_jffsbh,Ktdjxx_xfzt_e) values('s1','B301','Q9','true')"
        << "update kfdjxx set Ktdjxx_xfzt_e='false'" << "select count(*) from qtjf where qtjf_bh='Q9'"
        << "已有在住客房按此计费方式计费，不能删除！";
    QTest::newRow("an hourly plan an open stay's room charge names")
        << Delete::HourlyPlan
        << "insert into jsfa (jsfa_bh,jsfa_mc) values('J9','钟点计费');"
           "insert into Xfxxkf (Xfxx_xh,Xfxx_ktlsh,Xfxx_xmbh,Xfxx_xflx,Xfxx_jffa) values('kfxf1','s1','B301','F','J9')"
        << "delete from Xfxxkf" << "select count(*) from jsfa where jsfa_bh='J9'"
        << "已有未结账的房费按此计费方式计费，不能删除！";
    // counted with its rows in the points' areas: the first point's row goes with it
    QTest::newRow("an area a business point sees")
        << Delete::Area
        << "insert into ctqykf (ctqy_bh,ctqy_mc) values('19','九楼');"
           "insert into yydkf (yyd_bh,yyd_mc) values('2001','西餐厅');"
           "insert into yydqykf (yydqy_yydbh,yydqy_qybh) values('1001','19'),('2001','19')"
        << "delete from yydqykf where yydqy_yydbh='2001'"
        << "select count(*) from (select ctqy_bh from ctqykf where ctqy_bh='19' union "
           "select yydqy_qybh from yydqykf where yydqy_qybh='19') u"
        << "营业站点西餐厅已选用此客房区域，不能删除！";
}

void TestVenueEditRules::rowsStillNamedAreNotDeleted()
{
    QFETCH(Delete, what);
    QFETCH(QString, setup);
    QFETCH(QString, release);
    QFETCH(QString, count);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    // Run one at a time, so a failing statement is named in the test's output. The split takes
    // every semicolon as a divider, so a setup text must not hold one inside a value or at its
    // end.
    for (const QString& sql : setup.split(u';')) QVERIFY2(exec(db, sql), qPrintable(sql));
    // Called twice with the same arguments, once while the row is named and once after the
    // release, so the change of outcome can come from the release alone. The catalogue functions
    // take the connection and an Editor, the others the session.
    auto remove = [&]() -> QString {
        const hotel::catalogue::Editor by{QStringLiteral("888"), QStringLiteral("1001")};
        switch (what) {
        case Delete::MinorCategory:
            return hotel::catalogue::deleteMinorCategory(db, QStringLiteral("190"), QStringLiteral("新类"), by).message;
        case Delete::RoomShift:
            return hotel::catalogue::deletePeriod(db, hotel::catalogue::PeriodTable::RoomShifts, QStringLiteral("200"),
                                                  QStringLiteral("夜班"), by)
                .message;
        case Delete::WholeDayPlan:
            return deleteWholeDayPlan(*m_session, QStringLiteral("Q9"), QStringLiteral("夜间计费")).message;
        case Delete::HourlyPlan:
            return deleteHourlyPlan(*m_session, QStringLiteral("J9"), QStringLiteral("钟点计费")).message;
        case Delete::Area:
            return deleteArea(*m_session, Department::Rooms, QStringLiteral("19"), QStringLiteral("九楼")).message;
        }
        return {};
    };
    QCOMPARE(remove(), refusal);
    // The refused deletion must leave the row in place. For the area the count joins the area
    // table and the points' areas with union, which folds equal codes into one: it is 1 while 19
    // stands in either table, and 0 only when both are rid of it.
    QCOMPARE(scalar(db, count), QStringLiteral("1"));
    // Once nothing names it, it goes.
    QVERIFY(exec(db, release));
    // An empty message stands for success here. For the area, point 1001 still lists area 19 at
    // this moment: the release removed the row of point 2001, and the deletion has to clear the
    // remaining one itself.
    QCOMPARE(remove(), QString());
    QCOMPARE(scalar(db, count), QStringLiteral("0"));
}

// ---- Nothing stale is saved -------------------------------------------------------------

namespace {

// Names the reference that is stale in the record being saved. It is switched on twice below:
// first to put the reference into the record, then to choose the save function.
enum class Stale { TypeMenu, TypeItem, StaffType, StaffDepartment, PlanKitchen, PlanWarehouse, PointArea, PointPlan,
                   RequestCategory };

} // namespace

Q_DECLARE_METATYPE(Stale)

void TestVenueEditRules::savesNamingRowsDeletedMeanwhileAreRefused_data()
{
    QTest::addColumn<Stale>("what");
    // The three SQL columns work in turn: `chosen` adds the row the record will name, `deleted`
    // removes it before the save, and `table` is the one the save would write, which must come out
    // unchanged.
    QTest::addColumn<QString>("chosen");    // the row the dialog chose
    QTest::addColumn<QString>("deleted");   // another station deletes it
    QTest::addColumn<QString>("table");     // nothing of it changes
    QTest::addColumn<QString>("refusal");
    QTest::newRow("room type naming a menu") << Stale::TypeMenu << "insert into cpxx values('M9','午市','无','')"
                                             << "delete from cpxx where cpxx_bh='M9'" << "ctlxkf"
                                             << "适用菜单已被删除，请重新选择！";
    // The item is stored under two codes, k9 and 9001. The record, the deletion and the notice go
    // by 9001, the one in cpzl_bm.
    QTest::newRow("room type naming an item")
        << Stale::TypeItem << "insert into cpzl (cpzl_bh,cpzl_bm,cpzl_mc,cpzl_lx) values('k9','9001','果盘','101')"
        << "delete from cpzl where cpzl_bm='9001'" << "zdjdspkf" << "商品9001已被删除，请重新选择！";
    QTest::newRow("staff member of a staff type") << Stale::StaffType
                                                  << "insert into yglb (yglb_bh,yglb_mc) values('Y9','厨师')"
                                                  << "delete from yglb where yglb_bh='Y9'" << "ygxx"
                                                  << "员工类型已被删除，请重新选择！";
    QTest::newRow("staff member of a department") << Stale::StaffDepartment
                                                  << "insert into bm (bm_bh,bm_mc) values('B9','后厨')"
                                                  << "delete from bm where bm_bh='B9'" << "ygxx"
                                                  << "所属部门已被删除，请重新选择！";
    QTest::newRow("plan line to a kitchen") << Stale::PlanKitchen
                                            << "insert into cphc (cphc_bh,cphc_mc) values('K9','冷菜间')"
                                            << "delete from cphc where cphc_bh='K9'" << "cpfamx"
                                            << "出品部冷菜间已被删除，请重新打开！";
    QTest::newRow("plan line to a warehouse") << Stale::PlanWarehouse
                                              << "insert into ck (ck_bh,ck_mc) values('W9','酒水库')"
                                              << "delete from ck where ck_bh='W9'" << "cpfamx"
                                              << "仓库酒水库已被删除，请重新打开！";
    QTest::newRow("business point whose area") << Stale::PointArea
                                               << "insert into ctqykf (ctqy_bh,ctqy_mc) values('19','九楼')"
                                               << "delete from ctqykf where ctqy_bh='19'" << "yydqykf"
                                               << "所选区域已被删除，请重新选择！";
    QTest::newRow("business point's plan") << Stale::PointPlan
                                           << "insert into cpfa (cpfa_bh,cpfa_mc) values('P9','夜宵方案')"
                                           << "delete from cpfa where cpfa_bh='P9'" << "yydkf"
                                           << "出品方案已被删除，请重新选择！";
    QTest::newRow("cooking request's category")
        << Stale::RequestCategory << "insert into cpxl (cpxl_bh,cpxl_mc,cpxl_dl) values('190','新类','10')"
        << "delete from cpxl where cpxl_bh='190'" << "zfyq" << "做法类型已被删除，请重新选择！";
}

void TestVenueEditRules::savesNamingRowsDeletedMeanwhileAreRefused()
{
    QFETCH(Stale, what);
    QFETCH(QString, chosen);
    QFETCH(QString, deleted);
    QFETCH(QString, table);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    // Has to run before the records are loaded, so that the new kitchen, menu or area is already
    // there when the editor's data is read.
    QVERIFY(exec(db, chosen));
    // The dialog is filled while the row is there.
    std::function<EditOutcome()> save;
    // The room type, plan and point are loaded whatever the case, and the first switch alters just
    // the one it concerns; the others are never saved.
    UnitTypeFields type = loadUnitType(db, Department::Rooms, QStringLiteral("1")).fields;
    ProductionPlan plan = loadProductionPlan(db, QStringLiteral("1001"));
    BusinessPoint point = loadBusinessPoint(db, Department::Rooms, QStringLiteral("1001"));
    StaffMember member;
    member.number = QStringLiteral("9001");
    member.name = QStringLiteral("张三");
    // The member names both a new type and a new department, though `chosen` adds only one of
    // them. The two staff cases below supply the other.
    member.type = QStringLiteral("Y9");
    member.department = QStringLiteral("B9");
    switch (what) {
    case Stale::TypeMenu:
        type.menu = QStringLiteral("M9");
        break;
    case Stale::TypeItem:
        type.items << catalogueItem(db, QStringLiteral("9001"));
        break;
    case Stale::StaffType:
        // Department B9 is added and stays, so when type Y9 is deleted it is the only missing
        // reference and the notice has to be about the type.
        QVERIFY(exec(db, "insert into bm (bm_bh,bm_mc) values('B9','后厨')"));
        break;
    case Stale::StaffDepartment:
        // The mirror case: type Y9 stays, and department B9 is what goes missing.
        QVERIFY(exec(db, "insert into yglb (yglb_bh,yglb_mc) values('Y9','厨师')"));
        break;
    case Stale::PlanKitchen:
    case Stale::PlanWarehouse:
        for (PlanLine& l : plan.lines)
            if (l.category == u"101") {
                // The name is set along with the code because the refusal quotes it: once the row
                // is deleted, 冷菜间 can be known only from the plan being saved.
                if (what == Stale::PlanKitchen) l.kitchen = QStringLiteral("K9"), l.kitchenName = QStringLiteral("冷菜间");
                else l.warehouse = QStringLiteral("W9"), l.warehouseName = QStringLiteral("酒水库");
            }
        break;
    case Stale::PointArea:
        // Replaces the loaded areas instead of adding to them, so the deleted area 19 is the only
        // one chosen.
        point.areas = {QStringLiteral("19")};
        break;
    case Stale::PointPlan:
        point.plan = QStringLiteral("P9");
        break;
    case Stale::RequestCategory:
        break;
    }
    // Taken just before the other station's deletion. In none of the rows is this the table
    // deleted from, so the deletion does not change the digest and a difference at the end would
    // come from the refused save.
    const QString before = digest(db, table);
    QVERIFY(exec(db, deleted));
    EditOutcome r;
    switch (what) {
    case Stale::TypeMenu:
    case Stale::TypeItem:
        // An edit of the stored type 1: the record existed before the test and keeps its old
        // content when the save is refused. The staff and cooking request cases add a new record
        // instead, which must then not appear.
        r = saveUnitType(*m_session, Department::Rooms, EditMode::Edit, type);
        break;
    case Stale::StaffType:
    case Stale::StaffDepartment:
        r = saveStaffMember(*m_session, EditMode::Add, member);
        break;
    case Stale::PlanKitchen:
    case Stale::PlanWarehouse:
        r = saveProductionPlan(*m_session, EditMode::Edit, plan);
        break;
    case Stale::PointArea:
    case Stale::PointPlan:
        r = saveBusinessPoint(*m_session, Department::Rooms, EditMode::Edit, point);
        break;
    // Nothing was loaded for this case. The request is put together here, after the deletion, and
    // its type 190 is the reference that is gone.
    case Stale::RequestCategory: {
        CookingRequest request;
        request.code = QStringLiteral("z1");
        request.text = QStringLiteral("少辣");
        request.type = QStringLiteral("190");
        r = saveCookingRequest(*m_session, EditMode::Add, request);
        break;
    }
    }
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, refusal);
    // The message alone would not show a save that wrote part of its rows before it noticed the
    // missing reference; the digest would.
    QCOMPARE(digest(db, table), before);
}

void TestVenueEditRules::aMenuDeletedWhileATypeNamingItIsSavedNeverDangles()
{
    const QSqlDatabase db = m_db->db();
    // The two stations race, and which comes first can change from round to round. Several rounds
    // give both orders a chance, and the checks below accept either.
    for (int round = 0; round < 6; ++round) {
        QVERIFY(exec(db, "insert into cpxx values('M9','午市','无','')"));
        // Loaded before the stations start, so the save does not depend on seeing the menu again
        // by itself: the type already names M9 when the deletion begins.
        UnitTypeFields type = loadUnitType(db, Department::Rooms, QStringLiteral("1")).fields;
        type.menu = QStringLiteral("M9");
        EditOutcome saved;
        hotel::catalogue::EditResult deleted;
        std::barrier sync(2);
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase station) {
            SettingsSession s(station, m_values);
            s.account = m_session->account;
            // Lets save and deletion start together. Making each session first keeps that work out
            // of the race.
            sync.arrive_and_wait();
            if (i == 0)
                saved = saveUnitType(s, Department::Rooms, EditMode::Edit, type);
            else
                deleted = hotel::catalogue::deleteMenu(station, QStringLiteral("M9"), QStringLiteral("午市"),
                                                       {QStringLiteral("888"), QStringLiteral("1001")});
        }));
        // One of them goes through; the other is told why.
        QCOMPARE(int(saved.ok()) + int(deleted.ok()), 1);
        // Each loser has its own reason: the deletion finds the menu in use, or the save finds it
        // gone.
        if (saved.ok()) QCOMPARE(deleted.message, QStringLiteral("已有客房类型启用了此菜谱，不能删除！"));
        else QCOMPARE(saved.message, QStringLiteral("适用菜单已被删除，请重新选择！"));
        // No type names a menu that is gone.
        QCOMPARE(scalar(db, "select count(*) from ctlxkf where ctlx_cp not in (select cpxx_bh from cpxx)"),
                 QStringLiteral("0"));
        // The next round starts from the stored type.
        if (saved.ok()) QVERIFY(exec(db, "update ctlxkf set ctlx_cp='1002' where ctlx_bh='1'"));
        // After a won save this removes M9, which the update above has just released; after a won
        // deletion it finds nothing. Either way the next round can insert M9 again.
        QVERIFY(exec(db, "delete from cpxx where cpxx_bh='M9'"));
    }
}

// ---- Nothing unreadable is stored --------------------------------------------------------

namespace {

// One value for each editor whose typed fields are checked. editorCase() turns it into a table and
// a save function, so the data rows can name an editor without holding code.
enum class Form { Area, Unit, RoomType, TableType, HourlyPlan, WholeDayPlan, ServiceFee, BusinessPoint, Department,
                    StaffType, Staff, Kitchen, Warehouse, CookingRequest, ProductionPlan };

// Lets one test body serve editors with quite different records: it takes the digest of `table`
// around a call of `save`, and passes in the field and the text to try.
struct EditorCase {
    QString table;   // what the save would write
    // `field` is the short name of an input, such as ebh or emc. The same name is compared with
    // the focus the outcome asks for, so it must be spelled as the editors spell it.
    std::function<EditOutcome(const SettingsSession&, const QString& field, const QString& text)> save;
};

// A valid new record of each editor with `field` replaced by `text`.
EditorCase editorCase(Form e)
{
    // Writes the text into the slot whose name matches and leaves the others alone. A field name
    // that matches no slot leaves the record valid; the save then succeeds and the test fails on
    // the outcome's kind. The lambdas below copy it with [=], because they are called after
    // editorCase() has returned.
    auto pick = [](QString& slot, const QString& name, const QString& field, const QString& text) {
        if (name == field) slot = text;
    };
    switch (e) {
    case Form::Area:
        return {QStringLiteral("ctqykf"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    QString code = QStringLiteral("19"), name = QStringLiteral("九楼");
                    pick(code, QStringLiteral("ebh"), f, t);
                    pick(name, QStringLiteral("emc"), f, t);
                    return saveArea(s, Department::Rooms, EditMode::Add, code, name);
                }};
    case Form::Unit:
        return {QStringLiteral("ctxxkf"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    // Number and name are both C1, and phone and lock start empty. Any of these
                    // four can be replaced by the row's text; the two codes between them stay as
                    // they are.
                    UnitFields u{QStringLiteral("C1"), QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("11"),
                                 QString(), QString()};
                    pick(u.number, QStringLiteral("ebh"), f, t);
                    pick(u.name, QStringLiteral("emc"), f, t);
                    pick(u.phone, QStringLiteral("edh"), f, t);
                    pick(u.lock, QStringLiteral("ems"), f, t);
                    return saveUnit(s, Department::Rooms, EditMode::Add, u);
                }};
    case Form::RoomType:
    case Form::TableType:
        return {e == Form::RoomType ? QStringLiteral("ctlxkf") : QStringLiteral("ctlx"),
                [=](const SettingsSession& s, const QString& f, const QString& t) {
                    // Shared by room and table types: `e`, copied into the lambda, selects the
                    // department, while the table was chosen outside it. Both must come from the
                    // same value, or the digest would watch a table the save does not write.
                    UnitTypeFields u;
                    u.name = QStringLiteral("新类型");
                    u.menu = QStringLiteral("1001");
                    u.capacity = QStringLiteral("2");
                    pick(u.name, QStringLiteral("emc"), f, t);
                    pick(u.minimumCharge, QStringLiteral("ezdxf"), f, t);
                    pick(u.price, QStringLiteral("efj"), f, t);
                    pick(u.deposit, QStringLiteral("eyj"), f, t);
                    pick(u.midnightPrice, QStringLiteral("ewyfj"), f, t);
                    return saveUnitType(s, e == Form::RoomType ? Department::Rooms : Department::Dining, EditMode::Add,
                                        u);
                }};
    case Form::HourlyPlan:
        return {QStringLiteral("jsfa"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    // Sets nothing but the name; the amounts keep the defaults of the record, so
                    // the one replaced below is the only one that can be refused.
                    HourlyPlan p;
                    p.name = QStringLiteral("钟点");
                    pick(p.name, QStringLiteral("emc"), f, t);
                    pick(p.cap, QStringLiteral("efd"), f, t);
                    pick(p.firstAmount, QStringLiteral("eje1"), f, t);
                    pick(p.cycleCap, QStringLiteral("efdje"), f, t);
                    return saveHourlyPlan(s, EditMode::Add, p);
                }};
    case Form::WholeDayPlan:
        return {QStringLiteral("qtjf"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    WholeDayPlan p;
                    p.name = QStringLiteral("全天");
                    pick(p.name, QStringLiteral("emc"), f, t);
                    pick(p.halfDayAmount, QStringLiteral("eje5"), f, t);
                    return saveWholeDayPlan(s, EditMode::Add, p);
                }};
    case Form::ServiceFee:
        return {QStringLiteral("fwfy"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    ServiceFeePlan p;
                    p.name = QStringLiteral("服务费");
                    // Kind 4 takes a fixed amount. A ratio, kind 2, has to lie between 0 and 1,
                    // and the valid amount of 10 set here would be refused before the field under
                    // test was reached.
                    p.kind = 4;
                    p.amount = QStringLiteral("10");
                    pick(p.name, QStringLiteral("emc"), f, t);
                    pick(p.amount, QStringLiteral("eje"), f, t);
                    pick(p.cap, QStringLiteral("efd"), f, t);
                    return saveServiceFeePlan(s, EditMode::Add, p);
                }};
    case Form::BusinessPoint:
        return {QStringLiteral("yydkf"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    BusinessPoint p;
                    p.code = QStringLiteral("1009");
                    p.name = QStringLiteral("前台二");
                    // Department and production plan both get the code 1001, in one chained
                    // assignment; with the area below they make the point complete enough to save.
                    p.department = p.plan = QStringLiteral("1001");
                    p.areas = {QStringLiteral("11")};
                    pick(p.code, QStringLiteral("ebh"), f, t);
                    pick(p.name, QStringLiteral("emc"), f, t);
                    pick(p.description, QStringLiteral("ememo"), f, t);
                    return saveBusinessPoint(s, Department::Rooms, EditMode::Add, p);
                }};
    case Form::Department:
        return {QStringLiteral("bm"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    QString code = QStringLiteral("1009"), name = QStringLiteral("客房部"), note;
                    pick(code, QStringLiteral("ebm"), f, t);
                    pick(name, QStringLiteral("emc"), f, t);
                    pick(note, QStringLiteral("ememo"), f, t);
                    return saveDepartment(s, EditMode::Add, code, name, note);
                }};
    case Form::StaffType:
        return {QStringLiteral("yglb"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    QString name = QStringLiteral("厨师"), remark;
                    pick(name, QStringLiteral("emc"), f, t);
                    pick(remark, QStringLiteral("ememo"), f, t);
                    return saveStaffType(s, EditMode::Add, QString(), name, remark);
                }};
    case Form::Staff:
        return {QStringLiteral("ygxx"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    StaffMember m;
                    m.number = QStringLiteral("9001");
                    m.name = QStringLiteral("张三");
                    // Type Y1 is not part of the record's own setup: the test inserts it before it
                    // calls the save. Without it the save would name a type that does not exist.
                    m.type = QStringLiteral("Y1");
                    m.department = QStringLiteral("1001");
                    // Goes through pairs of field name and pointer to the member's text, so each
                    // pointer has to refer to this local `m`. The first pair is spelled out as
                    // std::pair to fix the element type; the plain braces after it take that type.
                    for (auto [field, slot] : {std::pair{"ebh", &m.number}, {"exm", &m.name}, {"ezw", &m.position},
                                               {"edh", &m.phone}, {"esfz", &m.idNumber}, {"edz", &m.address},
                                               {"esm", &m.remark}})
                        pick(*slot, QLatin1String(field), f, t);
                    return saveStaffMember(s, EditMode::Add, m);
                }};
    case Form::Kitchen:
    case Form::Warehouse:
        return {e == Form::Kitchen ? QStringLiteral("cphc") : QStringLiteral("ck"),
                [=](const SettingsSession& s, const QString& f, const QString& t) {
                    SupplyRow r{QStringLiteral("1009"), QStringLiteral("二号"), QString(), false};
                    pick(r.code, QStringLiteral("ebh"), f, t);
                    pick(r.name, QStringLiteral("emc"), f, t);
                    pick(r.note, QStringLiteral("ememo"), f, t);
                    // Kitchens and warehouses share record and save function and differ in the
                    // list given here, which has to agree with the table chosen at the top.
                    return saveSupplyRow(s, e == Form::Kitchen ? SupplyList::Kitchens : SupplyList::Warehouses,
                                         EditMode::Add, r);
                }};
    case Form::CookingRequest:
        return {QStringLiteral("zfyq"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    CookingRequest r;
                    // The type is left at its default, so the code, the text and the extra charge
                    // are what the rows can spoil.
                    r.code = QStringLiteral("z1");
                    r.text = QStringLiteral("少辣");
                    pick(r.code, QStringLiteral("ebh"), f, t);
                    pick(r.text, QStringLiteral("emc"), f, t);
                    pick(r.extraCharge, QStringLiteral("eje"), f, t);
                    return saveCookingRequest(s, EditMode::Add, r);
                }};
    case Form::ProductionPlan:
        return {QStringLiteral("cpfa"), [=](const SettingsSession& s, const QString& f, const QString& t) {
                    ProductionPlan p;
                    p.name = QStringLiteral("夜宵方案");
                    pick(p.name, QStringLiteral("emc"), f, t);
                    pick(p.description, QStringLiteral("ememo"), f, t);
                    return saveProductionPlan(s, EditMode::Add, p);
                }};
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Form)

void TestVenueEditRules::typedFieldsAreCheckedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<Form>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    // Ordinary letters around U+0001, so the control character lies inside the text, where
    // trimming the ends would not remove it.
    const QString control = QStringLiteral("a\u0001b");
    // GBK has the character 房 but not the emoji, so the refusal must come from the second
    // character. One such character is enough to refuse the whole text.
    const QString emoji = QStringLiteral("房😀");
    struct TextField { Form editor; const char* name; const char* field; QString caption; int chars; };
    // Each line gives the editor, the row's label, the field, the caption the notice starts with,
    // and the longest text allowed. Several fields share a name across editors, emc for one, but
    // their captions and limits differ.
    const TextField texts[] = {
        {Form::Area, "area", "ebh", "区域编号", 20},            {Form::Area, "area", "emc", "区域名称", 100},
        {Form::Unit, "room", "ebh", "客房编号", 20},            {Form::Unit, "room", "emc", "客房名称", 100},
        {Form::Unit, "room", "edh", "房间电话", 30},            {Form::Unit, "room", "ems", "门锁编码", 50},
        {Form::RoomType, "room type", "emc", "客房类型", 100},  {Form::TableType, "table type", "emc", "餐台类型", 100},
        {Form::HourlyPlan, "hourly plan", "emc", "方案名称", 100},
        {Form::WholeDayPlan, "whole-day plan", "emc", "方案名称", 100},
        {Form::ServiceFee, "service fee", "emc", "方案名称", 100},
        {Form::BusinessPoint, "business point", "ebh", "站点编码", 20},
        {Form::BusinessPoint, "business point", "emc", "站点名称", 100},
        {Form::BusinessPoint, "business point", "ememo", "站点描述", 255},
        {Form::Department, "department", "ebm", "部门编码", 20},
        {Form::Department, "department", "emc", "部门名称", 100},
        {Form::Department, "department", "ememo", "部门说明", 255},
        {Form::StaffType, "staff type", "emc", "员工类别", 50},
        {Form::StaffType, "staff type", "ememo", "备注信息", 255},
        {Form::Staff, "staff", "ebh", "员工工号", 20},          {Form::Staff, "staff", "exm", "员工姓名", 50},
        {Form::Staff, "staff", "ezw", "员工职务", 50},          {Form::Staff, "staff", "edh", "联系电话", 30},
        {Form::Staff, "staff", "esfz", "身份证号", 50},         {Form::Staff, "staff", "edz", "联系地址", 255},
        {Form::Staff, "staff", "esm", "备注", 255},
        {Form::Kitchen, "kitchen", "ebh", "出品部编号", 20},    {Form::Kitchen, "kitchen", "emc", "出品部名称", 100},
        {Form::Kitchen, "kitchen", "ememo", "备注信息", 255},
        {Form::Warehouse, "warehouse", "ebh", "仓库编号", 20},  {Form::Warehouse, "warehouse", "emc", "仓库名称", 100},
        {Form::Warehouse, "warehouse", "ememo", "仓库描述", 255},
        {Form::CookingRequest, "cooking request", "ebh", "顺序号", 20},
        {Form::CookingRequest, "cooking request", "emc", "做法要求", 100},
        {Form::ProductionPlan, "production plan", "emc", "方案名称", 100},
        {Form::ProductionPlan, "production plan", "ememo", "方案说明", 255},
    };
    // Makes three rows for each field: too long, with a control character, and with a character
    // outside GBK. An added line in the table above is therefore covered in all three ways.
    for (const TextField& t : texts) {
        const QString row = QStringLiteral("%1 %2: ").arg(QLatin1String(t.name), QLatin1String(t.field));
        // One character over the limit. The area code allows 20, so 21 are tried and the notice
        // reads 区域编号不能超过20个字符！
        QTest::newRow(qPrintable(row + QStringLiteral("too long")))
            << t.editor << t.field << QString(t.chars + 1, u'长') << t.caption + QStringLiteral("不能超过%1个字符！").arg(t.chars);
        QTest::newRow(qPrintable(row + QStringLiteral("control character")))
            << t.editor << t.field << control << t.caption + QStringLiteral("含有不能保存的字符！");
        QTest::newRow(qPrintable(row + QStringLiteral("outside GBK")))
            << t.editor << t.field << emoji << t.caption + QStringLiteral("含有不能保存的字符！");
    }
    // Seventeen digits, where the largest amount has ten before the decimal point.
    const QString tooLarge = QStringLiteral("99999999999999999");
    const QString largest = QStringLiteral("不能大于9999999999.99！");
    // `notice`: the editor's own message for any bad text, a negative amount among them.
    struct AmountField { Form editor; const char* name; const char* field; QString caption; QString negative; bool notice; };
    // The texts are compared exactly, down to the exclamation mark: the hourly and whole-day
    // notices end in the half-width one, the others in the full-width one.
    const AmountField amounts[] = {
        {Form::RoomType, "room type", "efj", "全天房价", "全天房价不能小于0！", false},
        {Form::RoomType, "room type", "eyj", "预设押金", "预设押金不能小于0！", false},
        {Form::RoomType, "room type", "ewyfj", "午夜房价", "午夜房价不能小于0！", false},
        {Form::TableType, "table type", "ezdxf", "最低消费", "最低消费不能小于0！", false},
        {Form::HourlyPlan, "hourly plan", "efd", "封顶费用", "封顶费用有误!", true},
        {Form::HourlyPlan, "hourly plan", "eje1", "首段金额", "首段金额有误!", true},
        {Form::HourlyPlan, "hourly plan", "efdje", "循环封顶金额", "循环封顶金额有误!", true},
        {Form::WholeDayPlan, "whole-day plan", "eje5", "加收金额", "加收金额有误!", true},
        {Form::ServiceFee, "service fee", "efd", "封顶金额", "封顶金额有误！", true},
        {Form::CookingRequest, "cooking request", "eje", "加价金额", "加价金额不能小于0！", false},
    };
    // Each amount is tried at -50 and past the largest value. An editor with its own notice is
    // also given 12.345, three places where two are kept, and answers with the same text as for
    // the negative amount.
    for (const AmountField& a : amounts) {
        const QString row = QStringLiteral("%1 %2: ").arg(QLatin1String(a.name), QLatin1String(a.field));
        QTest::newRow(qPrintable(row + QStringLiteral("negative"))) << a.editor << a.field << "-50" << a.negative;
        QTest::newRow(qPrintable(row + QStringLiteral("too large"))) << a.editor << a.field << tooLarge
                                                                      << a.caption + largest;
        // More places than the column keeps: refused, never rounded.
        if (a.notice)
            QTest::newRow(qPrintable(row + QStringLiteral("more places"))) << a.editor << a.field << "12.345" << a.negative;
    }
    // This amount keeps four places where the others keep two, so it takes a fifth place, as in
    // 10.00005, to be refused.
    QTest::newRow("service fee eje: more places") << Form::ServiceFee << "eje" << "10.00005" << "计取金额有误！";
    // The limit also shows the four places: 9999999999.9999. That is why this field has rows of
    // its own and does not stand in the table of amounts.
    QTest::newRow("service fee eje: fifteen digits") << Form::ServiceFee << "eje" << "999999999999999"
                                                     << "计取金额不能大于9999999999.9999！";
    QTest::newRow("room type efj: not a number") << Form::RoomType << "efj" << "12a" << "全天房价有误！";
    // Empty where required: the editors' own notices.
    QTest::newRow("area: empty code") << Form::Area << "ebh" << " " << "区域编号不能为空！";
    // These rows pass a single space, so a text of blanks has to count as empty.
    QTest::newRow("room: empty number") << Form::Unit << "ebh" << " " << "客房编号不能为空！";
    QTest::newRow("room type: empty name") << Form::RoomType << "emc" << " " << "客房类型不能为空！";
    QTest::newRow("business point: empty name") << Form::BusinessPoint << "emc" << " " << "站点名称不能为空！";
    // The caption here is 部门编号, while the notices on length and characters call the same field
    // 部门编码; the comparison is exact, so the two must not be evened out.
    QTest::newRow("department: empty code") << Form::Department << "ebm" << " " << "部门编号不能为空！";
    QTest::newRow("staff: empty name") << Form::Staff << "exm" << " " << "员工姓名不能为空！";
    // The notice says just 名称, without the kitchen's own caption that its other refusals carry.
    QTest::newRow("kitchen: empty name") << Form::Kitchen << "emc" << " " << "名称不能为空！";
    QTest::newRow("cooking request: empty text") << Form::CookingRequest << "emc" << " " << "做法要求不能为空！";
    QTest::newRow("production plan: empty name") << Form::ProductionPlan << "emc" << " " << "方案名称不能为空！";
}

void TestVenueEditRules::typedFieldsAreCheckedBeforeAnythingIsWritten()
{
    QFETCH(Form, editor);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    // Gives the staff editor the type its record names. It has to come before the digest is taken:
    // for the staff type editor the watched table is yglb itself, and a later insert would look
    // like a write by the refused save.
    QVERIFY(exec(db, "insert into yglb (yglb_bh,yglb_mc) values('Y1','服务员')"));
    const EditorCase c = editorCase(editor);
    const QString before = digest(db, c.table);
    const EditOutcome r = c.save(*m_session, field, text);
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, refusal);
    // An outcome may leave the focus open, but if it names a field, that has to be the one that
    // was spoiled.
    QCOMPARE(r.focus.isEmpty() || r.focus == field, true);
    // The refusal has to come before the first write: for a new record the table must be the same
    // as before, without even a partial row.
    QCOMPARE(digest(db, c.table), before);
}

// ---- One lock order --------------------------------------------------------------------

void TestVenueEditRules::aRoomRenamedWhileTheDeskChecksInNeverDeadlocks()
{
    const QSqlDatabase db = m_db->db();
    const int rounds = 12;
    // Whether the two transactions meet at the bad moment is a matter of timing, so the encounter
    // is repeated; each round writes another name, which shows that the rename checked is this
    // round's.
    for (int round = 0; round < rounds; ++round) {
        // Puts both rooms back into state 1. The desk's updates match states 1 and 3 only, and
        // after the first round the rooms stand at 0, so without this the later rounds would lock
        // nothing.
        QVERIFY(exec(db, "update ctxxkf set ctxx_zt='1' where ctxx_bh in ('B301','B302')"));
        EditOutcome renamed;
        QString deskError;
        std::barrier sync(2);
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase station) {
            if (i == 0) {
                SettingsSession s(station, m_values);
                s.account = m_session->account;
                // Waits until the desk has written B302 in its open transaction. From here on the
                // rename runs against a check-in that is half done.
                sync.arrive_and_wait();
                // Keeps the number B301 and changes the name, 豪华0 in the first round and 豪华1 in
                // the second. The desk will want the same row.
                renamed = saveUnit(s, Department::Rooms, EditMode::Edit,
                                   {QStringLiteral("B301"), QStringLiteral("豪华%1").arg(round), QStringLiteral("1"),
                                    QStringLiteral("11"), QString(), QString()});
                return;
            }
            // The desk's check-in of two rooms: its transaction has written
            // the rooms' table (the first room) when it comes to B301, as the
            // occupying statement does, and waits for B301's row.
            QSqlQuery q(station);
            // Remembers the first error and skips the statements that follow it. The lambda never
            // leaves the station's function early, so the barrier below is reached even after a
            // failure and the rename is not left waiting.
            auto run = [&](const QString& sql) {
                if (deskError.isEmpty() && !q.exec(sql)) deskError = q.lastError().text();
            };
            run(QStringLiteral("begin"));
            // Locks the row of B302 and holds it until the transaction ends, so the desk already
            // owns something the rename must not need while it holds B301.
            run(QStringLiteral("update ctxxkf set ctxx_zt='0' where ctxx_bh='B302' and ctxx_zt in ('1','3')"));
            sync.arrive_and_wait();
            // Gives the rename 50 milliseconds to take its own locks before the desk asks for
            // B301. With no pause the desk would often be through first and the two would not
            // cross.
            run(QStringLiteral("select pg_sleep(0.05)"));
            run(QStringLiteral("update ctxxkf set ctxx_zt='0' where ctxx_bh='B301' and ctxx_zt in ('1','3')"));
            run(deskError.isEmpty() ? QStringLiteral("commit") : QStringLiteral("rollback"));
            // Sent through the query itself, because `run` does nothing once an error is recorded.
            // It ends the failed transaction and releases the room rows it had locked.
            if (!deskError.isEmpty()) q.exec(QStringLiteral("rollback"));
        }));
        // PostgreSQL breaks a deadlock by failing one of the transactions. Either side could be
        // the one, so the rename's outcome is checked here and the desk's error below.
        QVERIFY2(renamed.ok(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(renamed.message)));
        QVERIFY2(deskError.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(deskError)));
        // Both changes have to survive in the one row: the name from the rename and the state 0
        // from the check-in, so 豪华3|0 after the round numbered 3. A rename that wrote back the
        // state it had read would show 1.
        QCOMPARE(scalar(db, "select ctxx_mc||'|'||ctxx_zt from ctxxkf where ctxx_bh='B301'"),
                 QStringLiteral("豪华%1|0").arg(round));
    }
}

LUME_TEST_MAIN(TestVenueEditRules)
#include "test_venueeditrules.moc"
