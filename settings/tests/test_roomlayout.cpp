// The guest-room layout's reads and writes: numbered runs of rooms, what may
// not be deleted while the desk still names it, rooms whose state stays the
// desk's, areas and room types with their automatic items.
#include <QSqlQuery>
#include <barrier>

#include "foundation/db/datacontrol.h"
#include "settings/venue/roomlayout.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

namespace {

// Shared by the add, edit and batch tests. The outcome carries no separate code for a clash, so
// comparing this text is how they tell a taken number or name from other refusals.
const QString kTaken = QStringLiteral("此客房编号或名称已存在，不能重复！");

// The values are positional: number, name, type, area, phone, lock. The number also serves as the
// name. Batch calls pass no number, because the run produces its own numbers and names.
RoomFields standardRoom(const QString& number = QString())
{
    return {number, number, QStringLiteral("1"), QStringLiteral("11"), QString(), QString()};
}

// Lists the room numbers matching a LIKE pattern, sorted, so that a test can compare a whole run
// in one step.
QStringList rooms(const QSqlDatabase& db, const QString& like)
{
    QStringList out;
    QSqlQuery q = newQuery(db);
    q.prepare(QStringLiteral("select ctxx_bh from ctxxkf where ctxx_bh like :a1 order by ctxx_bh"));
    q.bindValue(QStringLiteral(":a1"), like);
    // A failed query yields one marker entry rather than an empty list, so it can't pass for "no
    // such rooms".
    if (!q.exec()) return {QStringLiteral("<error>")};
    while (q.next()) out << q.value(0).toString();
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and again for each data row, so
// every case starts from a freshly built database. That is why the tests may alter or delete
// seeded rooms and types, and why they can compare absolute counts such as an empty log or two
// room types.
class TestRoomLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void batchNumbers_data();
    void batchNumbers();
    void batchWritesExactlyItsRoomsOrNone();
    void twoStationsAddingOverlappingRunsNeverShareARoom();
    void roomsNamedByTheDeskAreNotDeleted_data();
    void roomsNamedByTheDeskAreNotDeleted();
    void freeRoomIsDeletedWithOneLogRow();
    void editingARoomLeavesItsStateAndStay();
    void newAreaIsSeenByTheFirstPointAndKeptWhileRoomsUseIt();
    void roomTypeSavesItsItemsAsAWhole();
    void roomTypeChecks_data();
    void roomTypeChecks();
    void roomTypeNamedByRoomsOrStaysIsNotDeleted();

private:
    // Owned here: created in init(), deleted in cleanup(). Connections taken from it must not be
    // used after cleanup().
    test::TestDatabase* m_db = nullptr;
};

void TestRoomLayout::init()
{
    m_db = new test::TestDatabase;
    // A failure here marks the case as failed, and Qt Test then skips its body, so no test runs on
    // an invalid database.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestRoomLayout::cleanup()
{
    delete m_db;
    m_db = nullptr;
}

void TestRoomLayout::batchNumbers_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("refusal");
    const QStringList none;
    QTest::newRow("a floor") << "5301" << "5" << "" << "" << QStringList{"5301", "5302", "5303", "5304", "5305"} << "";
    // 104 contains the 4, so it is left out and the run goes on until ten numbers are found: 101
    // to 103 gives three, 105 to 111 the other seven.
    QTest::newRow("skipped numbers are passed over, not counted")
        << "101" << "10" << "" << "4"
        << QStringList{"101", "102", "103", "105", "106", "107", "108", "109", "110", "111"} << "";
    // A skip value may have several digits: 13 drops out and the run extends to 16 to keep five
    // rooms. The blank prefix is trimmed to nothing.
    QTest::newRow("skip compared as text") << "11" << "5" << " " << "13" << QStringList{"11", "12", "14", "15", "16"} << "";
    // The start is read as a number, so "0101" counts on from 101. The prefix is put in front only
    // after its blanks are removed, giving CT101 and not " CT 101".
    QTest::newRow("leading zeros dropped, prefix trimmed") << "0101" << "2" << " CT " << "" << QStringList{"CT101", "CT102"}
                                                           << "";
    QTest::newRow("one room") << "1" << "1" << "B" << "" << QStringList{"B1"} << "";
    // Zero is refused, not treated as an empty success. It shares its message with a negative
    // count and with 1000.
    QTest::newRow("no rooms") << "1" << "0" << "" << "" << none << "批量添加客房时，自动生成的客房个数必段为整数数字！";
    QTest::newRow("negative count") << "1" << "-3" << "" << "" << none << "批量添加客房时，自动生成的客房个数必段为整数数字！";
    QTest::newRow("count too large") << "1" << "1000" << "" << "" << none << "批量添加客房时，自动生成的客房个数必段为整数数字！";
    QTest::newRow("start not a number") << "A1" << "2" << "" << "" << none << "批量添加客房时，客房编号必段为整数数字！";
    QTest::newRow("negative start") << "-5" << "2" << "" << "" << none << "批量添加客房时，客房编号必段为整数数字！";
    QTest::newRow("skip not a number") << "1" << "2" << "" << "x" << none << "批量添加客房时，跳过的数字必段为整数数字！";
}

void TestRoomLayout::batchNumbers()
{
    QFETCH(QString, start);
    QFETCH(QString, count);
    QFETCH(QString, prefix);
    QFETCH(QString, skip);
    QFETCH(QStringList, numbers);
    QFETCH(QString, refusal);
    // The qualifier is needed: inside this class the plain name finds the test slot
    // batchNumbers(), which takes no arguments and hides the function under test.
    const BatchNumbers b = settings::batchNumbers({start, count, prefix, skip});
    QCOMPARE(b.numbers, numbers);
    // Both halves are compared for every row, so a good run must carry no message and a refused
    // one must carry no numbers.
    QCOMPARE(b.message, refusal);
}

void TestRoomLayout::batchWritesExactlyItsRoomsOrNone()
{
    const QSqlDatabase db = m_db->db();
    const QString before = scalar(db, "select count(*) from ctxxkf");
    // B305 exists: the run from B303 is refused whole.
    EditOutcome r = addRoomBatch(db, {"303", "5", "B", ""}, standardRoom());
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, kTaken);
    // The run would be B303 to B307. An unchanged count shows that none of the five was kept.
    QCOMPARE(scalar(db, "select count(*) from ctxxkf"), before);
    // A run whose number equals a room's name is refused too.
    QVERIFY(exec(db, "update ctxxkf set ctxx_mc='9003' where ctxx_bh='B300'"));
    // The run is 9001, 9002, 9003, and the last is now the name of B300. Batch rooms take their
    // number as their name, so a generated number must be free among names as well as numbers.
    r = addRoomBatch(db, {"9001", "3", "", ""}, standardRoom());
    QCOMPARE(r.message, kTaken);
    // A type gone meanwhile is refused.
    r = addRoomBatch(db, {"9101", "3", "", ""}, {QString(), QString(), "nope", "11", QString(), QString()});
    // The type "nope" isn't empty, yet a type that can't be found gets the same message as a
    // missing one.
    QCOMPARE(r.message, QStringLiteral("客房类型不能为空！"));

    RoomFields f = standardRoom();
    f.phone = QStringLiteral(" 8001 ");
    f.lock = QStringLiteral("L1");
    // This repeats the run just refused for its type, so success also shows that the refusal left
    // no room behind. None of 9101 to 9103 contains a 4, so the skip changes nothing.
    r = addRoomBatch(db, {"9101", "3", "", "4"}, f);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(rooms(db, "91%"), QStringList({"9101", "9102", "9103"}));
    // Each room gets its number as name, state 1, and the same trimmed phone and lock. A null in
    // one of these columns would make the joined text null, and string_agg would drop that room
    // from the result.
    QCOMPARE(scalar(db, "select string_agg(ctxx_mc||'/'||ctxx_zt||'/'||ctxx_dh||'/'||ctxx_lock, ',' order by ctxx_bh) "
                        "from ctxxkf where ctxx_bh like '91%'"),
             QStringLiteral("9101/1/8001/L1,9102/1/8001/L1,9103/1/8001/L1"));
}

void TestRoomLayout::twoStationsAddingOverlappingRunsNeverShareARoom()
{
    // Holds both stations until each is ready, so the two batches start as close together as
    // possible instead of one after the other.
    std::barrier sync(2);
    // Sized before the stations start, so each one writes only to its own slot and the list never
    // grows while they run.
    QList<EditOutcome> outcomes(2);
    QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase db) {
        sync.arrive_and_wait();
        // The runs are 7001 to 7005 and 7003 to 7007, which overlap in 7003, 7004 and 7005.
        outcomes[i] = addRoomBatch(db, {i == 0 ? "7001" : "7003", "5", "", ""}, standardRoom());
    }));
    const int saved = int(outcomes[0].ok()) + int(outcomes[1].ok());
    QCOMPARE(saved, 1);
    // Picks the station that lost. It must get the ordinary "already exists" refusal, not a
    // database error.
    QCOMPARE(outcomes[outcomes[0].ok() ? 1 : 0].message, kTaken);
    // Five rooms means one complete run. A mix of both runs would give up to seven.
    QCOMPARE(rooms(m_db->db(), "70%").size(), 5);
}

void TestRoomLayout::roomsNamedByTheDeskAreNotDeleted_data()
{
    // Each setup statement puts one obstacle in the way of deleting B301. The first two change the
    // room's own state and get the "in use" message; the other three leave the state alone, so
    // their refusal has to come from the record that names the room.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refusal");
    const QString used = QStringLiteral("此客房已有入住、预订或账单记录，不能删除！");
    QTest::newRow("occupied") << "update ctxxkf set ctxx_zt='0' where ctxx_bh='B301'"
                              << QStringLiteral("此客房正在使用中，不能删除！");
    QTest::newRow("reserved") << "update ctxxkf set ctxx_zt='3' where ctxx_bh='B301'"
                              << QStringLiteral("此客房正在使用中，不能删除！");
    // The stay stores the room as b301 while B301 is being deleted, so the lookup must ignore
    // case.
    QTest::newRow("a closed stay") << "insert into kfdjxx (ktdjxx_xh,ktdjxx_ctbh,Ktdjxx_xfzt_e) values('s1','b301','false')"
                                   << used;
    QTest::newRow("a booking") << "insert into Ydjlkf (Ydjl_Bh,Ydjl_ctid) values('y1','B301')" << used;
    QTest::newRow("a bill") << "insert into zdjlkf (zdjl_zdh,zdjl_ctbh) values('z1','B301')" << used;
}

void TestRoomLayout::roomsNamedByTheDeskAreNotDeleted()
{
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    QVERIFY(exec(db, setup));
    const EditOutcome r = deleteRoom(db, QStringLiteral("B301"), QStringLiteral("888"), QStringLiteral("1001"));
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, refusal);
    QCOMPARE(scalar(db, "select count(*) from ctxxkf where ctxx_bh='B301'"), QStringLiteral("1"));
    // A refusal must leave no trace: the room stays and no deletion is logged.
    QCOMPARE(scalar(db, "select count(*) from log"), QStringLiteral("0"));
}

void TestRoomLayout::freeRoomIsDeletedWithOneLogRow()
{
    const QSqlDatabase db = m_db->db();
    const EditOutcome r = deleteRoom(db, QStringLiteral("B302"), QStringLiteral("888"), QStringLiteral("1001"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select count(*) from ctxxkf where ctxx_bh='B302'"), QStringLiteral("0"));
    // The last two arguments of deleteRoom end up in the log as log_czy (888) and log_czd (1001).
    QCOMPARE(scalar(db, "select log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'||log_nr from log"),
             QStringLiteral("888|删除|1001|系统设置|删除编号为B302的客房."));
    // Deleting the same room again is refused with its own message instead of passing as a
    // deletion of nothing.
    QCOMPARE(deleteRoom(db, QStringLiteral("B302"), QStringLiteral("888"), QStringLiteral("1001")).message,
             QStringLiteral("此客房已不存在！"));
}

void TestRoomLayout::editingARoomLeavesItsStateAndStay()
{
    const QSqlDatabase db = m_db->db();
    // Gives the room a state, a guest name and an amount, none of which RoomFields carries. The
    // edit must therefore update only its own columns, or these values would be lost.
    QVERIFY(exec(db, "update ctxxkf set ctxx_zt='0', ctxx_bkxm='张三', ctxx_xfje=120 where ctxx_bh='B301'"));
    EditOutcome r = saveRoom(db, EditMode::Edit, {"B301", " 豪华301 ", "2", "12", "8301", "L301"});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select ctxx_mc||'|'||ctxx_lx||'|'||ctxx_qy||'|'||ctxx_dh||'|'||ctxx_lock||'|'||ctxx_zt||'|'||"
                        "ctxx_bkxm||'|'||ctxx_xfje from ctxxkf where ctxx_bh='B301'"),
             QStringLiteral("豪华301|2|12|8301|L301|0|张三|120.00"));
    // Another room's name is refused; a new room starts available.
    r = saveRoom(db, EditMode::Edit, {"B302", "豪华301", "1", "11", "", ""});
    QCOMPARE(r.message, kTaken);
    // Number and name are trimmed before storing, which is why the query below finds the room as
    // C1.
    r = saveRoom(db, EditMode::Add, {" C1 ", " 单人1 ", "1", "11", "", ""});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select ctxx_mc||'|'||ctxx_zt from ctxxkf where ctxx_bh='C1'"), QStringLiteral("单人1|1"));
    // Room numbers clash regardless of case: c1 is refused because C1 exists.
    QCOMPARE(saveRoom(db, EditMode::Add, {"c1", "x", "1", "11", "", ""}).message, kTaken);
}

void TestRoomLayout::newAreaIsSeenByTheFirstPointAndKeptWhileRoomsUseIt()
{
    const QSqlDatabase db = m_db->db();
    EditOutcome r = saveRoomArea(db, EditMode::Add, QStringLiteral(" 53 "), QStringLiteral(" 五楼 "));
    QVERIFY2(r.ok(), qPrintable(r.message));
    // Adding an area also writes a row to yydqykf linking it to point 1001, and to no other point.
    QCOMPARE(scalar(db, "select string_agg(yydqy_yydbh, ',') from yydqykf where yydqy_qybh='53'"), QStringLiteral("1001"));
    QCOMPARE(saveRoomArea(db, EditMode::Add, QStringLiteral("54"), QStringLiteral("五楼")).message,
             QStringLiteral("此区域编号或名称已存在！"));
    // On edit only the name can clash, so the message differs from the one for adding.
    QCOMPARE(saveRoomArea(db, EditMode::Edit, QStringLiteral("53"), QStringLiteral("一楼")).message,
             QStringLiteral("此区域名称已存在！"));
    QVERIFY(roomAreaInUse(db, QStringLiteral("11")));
    // The delete makes its own check for rooms in the area, so it refuses even if the caller never
    // asked roomAreaInUse().
    r = deleteRoomArea(db, QStringLiteral("11"), QStringLiteral("一楼"), QStringLiteral("888"), QStringLiteral("1001"));
    QCOMPARE(r.message, QStringLiteral("已有客房指定了此客房区域，不能删除！"));
    r = deleteRoomArea(db, QStringLiteral("53"), QStringLiteral("五楼"), QStringLiteral("888"), QStringLiteral("1001"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为五楼的客房区域."));
}

void TestRoomLayout::roomTypeSavesItsItemsAsAWhole()
{
    const QSqlDatabase db = m_db->db();
    // hourlyPlan is left untouched although an empty one is refused, so the struct must start with
    // a usable default for it.
    RoomTypeFields f;
    f.name = QStringLiteral(" 测试房 ");
    f.menu = QStringLiteral("1002");
    f.beds = QStringLiteral("2");
    f.price = QStringLiteral("300");
    f.wholeDayPlan = QStringLiteral("JF1001");
    TypeAutoItem water = catalogueItem(db, QStringLiteral("1001"));
    // Stops here if the catalogue has no item 1001, rather than failing later in a less obvious
    // place.
    QVERIFY(!water.code.isEmpty());
    water.quantity = QStringLiteral("2");
    f.items = {water};
    EditOutcome r = saveRoomType(db, EditMode::Add, f);
    QVERIFY2(r.ok(), qPrintable(r.message));
    // The caller supplies no code for a new type; the save returns it in key, and the later
    // queries use it to find the row.
    const QString code = r.key;
    // Most of these values were never set above and come from defaults. The Y near the end marks
    // that the type has automatic items.
    QCOMPARE(scalar(db, "select ctlx_mc||'|'||Ctlx_zdxf||'|'||Ctlx_zdxffs||'|'||Ctlx_zdxfbj||'|'||ctlx_zdf||'|'||ctlx_wyf||'|'||"
                        "Ctlx_fwffs||'|'||ctlx_yhfa||'|'||ctlx_zdjf||'|'||Ctlx_zdjdbj||'|'||ctlx_fj from ctlxkf where ctlx_bh=:a1",
                    {code}),
             QStringLiteral("测试房|0.00|每桌|Z|允许|不允许|无|无|*|Y|300.00"));
    // The stored type loads back with its item.
    LoadedRoomType loaded = loadRoomType(db, code);
    QVERIFY(loaded.found);
    QCOMPARE(loaded.fields.items.size(), 1);
    // Text doesn't come back as typed: quantity "2" returns as "2.000", while the price stored as
    // 300.00 returns as "300".
    QCOMPARE(loaded.fields.items.first().quantity, QStringLiteral("2.000"));
    QCOMPARE(loaded.fields.price, QStringLiteral("300"));
    // Removing every item stores "N" and leaves no item row.
    loaded.fields.items.clear();
    // The loaded fields go back as they are, so they must carry the type's code. The item list
    // replaces the stored one as a whole: an empty list deletes the rows and turns the mark to N.
    r = saveRoomType(db, EditMode::Edit, loaded.fields);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select Ctlx_zdjdbj from ctlxkf where ctlx_bh=:a1", {code}), QStringLiteral("N"));
    QCOMPARE(scalar(db, "select count(*) from zdjdspkf where Zdjdsp_ctlx=:a1", {code}), QStringLiteral("0"));
    // Another type's name is refused on add and on edit.
    f.name = QStringLiteral("标准间");
    QCOMPARE(saveRoomType(db, EditMode::Add, f).message, QStringLiteral("此客房类型已存在！"));
    loaded.fields.name = QStringLiteral("三人间");
    QCOMPARE(saveRoomType(db, EditMode::Edit, loaded.fields).message, QStringLiteral("此客房类型已存在！"));
}

void TestRoomLayout::roomTypeChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");
    // A name made only of blanks counts as empty.
    QTest::newRow("name") << "name" << " " << "客房类型不能为空！" << "emc";
    QTest::newRow("menu") << "menu" << "" << "适用菜单不能为空！" << "ecp";
    // Zero beds and an empty bed count get different notices but the same focus value.
    QTest::newRow("no beds") << "beds" << "0" << "床位数不能小于1！" << "ers";
    QTest::newRow("beds empty") << "beds" << "" << "床位数有误！" << "ers";
    QTest::newRow("whole-day plan") << "wholeDay" << "" << "全天计费方式不能为空！" << "eqtjf";
    QTest::newRow("hourly plan") << "hourly" << "" << "钟点计费不能为空！" << "ezdjf";
}

void TestRoomLayout::roomTypeChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    // Starts from fields that would pass and spoils just one, so the notice can only come from the
    // check named in the row.
    RoomTypeFields f;
    f.name = QStringLiteral("新房型");
    f.menu = QStringLiteral("1002");
    f.beds = QStringLiteral("2");
    if (field == u"name") f.name = value;
    if (field == u"menu") f.menu = value;
    if (field == u"beds") f.beds = value;
    if (field == u"wholeDay") f.wholeDayPlan = value;
    if (field == u"hourly") f.hourlyPlan = value;
    const EditOutcome r = saveRoomType(m_db->db(), EditMode::Add, f);
    QCOMPARE(r.message, notice);
    QCOMPARE(r.focus, focus);
    // Two types are seeded, so a count of two shows that the refused type wasn't written.
    QCOMPARE(scalar(m_db->db(), "select count(*) from ctlxkf"), QStringLiteral("2"));
}

void TestRoomLayout::roomTypeNamedByRoomsOrStaysIsNotDeleted()
{
    const QSqlDatabase db = m_db->db();
    EditOutcome r = deleteRoomType(db, QStringLiteral("1"), QStringLiteral("标准间"), "888", "1001");
    QCOMPARE(r.message, QStringLiteral("若删除此客房类型，请先删除此客房类型下的客房！"));
    // Removes the rooms of type 2 so that the room check no longer applies and the next refusal
    // must come from the stay.
    QVERIFY(exec(db, "delete from ctxxkf where ctxx_lx='2'"));
    // The stay names type 2 in its own column, and that alone blocks the deletion, though no room
    // of the type is left.
    QVERIFY(insertRow(db, "kfdjxx", {{"ktdjxx_xh", "s1"}, {"ktdjxx_ctbh", "S500"}, {"Ktdjxx_ctlx", "2"}}));
    r = deleteRoomType(db, QStringLiteral("2"), QStringLiteral("三人间"), "888", "1001");
    QCOMPARE(r.message, QStringLiteral("此客房类型已有入住或预订记录，不能删除！"));
    QVERIFY(exec(db, "delete from kfdjxx"));
    // Automatic items don't block the deletion. They belong to the type and must go with it.
    QVERIFY(insertRow(db, "zdjdspkf", {{"Zdjdsp_bh", "1001"}, {"Zdjdsp_ctlx", "2"}, {"Zdjdsp_sl", "1"}}));
    r = deleteRoomType(db, QStringLiteral("2"), QStringLiteral("三人间"), "888", "1001");
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select count(*) from zdjdspkf where Zdjdsp_ctlx='2'"), QStringLiteral("0"));
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为三人间的客房类型."));
}

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in
// a header.
LUME_TEST_MAIN(TestRoomLayout)
#include "test_roomlayout.moc"
