// The venue layout's reads and writes for the guest rooms, the dining tables
// and the hand tags: numbered runs of units, what may not be deleted while
// the desk still names it, units whose state stays the desk's, areas and
// unit types with their automatic items, and the right the editor needs.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QSqlQuery>
#include <functional>
#include <barrier>

#include "foundation/db/datacontrol.h"
#include "hotel/rights/rightsmap.h"
#include "settings/domain/settingssession.h"
#include "settings/venue/venuelayout.h"
#include "settings/venue/ui/venuelayoutpage.h"
#include "settings/venue/ui/venuewidgets.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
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

// The refusal expected whenever a room's number or name is already in use, from a single save as
// well as from a batch. It is compared word for word, so a new wording in the layout code has to
// be repeated here. The tests that run once per department build the same sentence from
// layoutVariant(...).unit instead.
const QString kTaken = QStringLiteral("此客房编号或名称已存在，不能重复！");

// Fields of a room of type 1 in area 11, with neither phone nor lock. A number given here serves
// as the name too. The batch tests pass none, because each unit of a run takes its number and name
// from the run itself.
UnitFields standardRoom(const QString& number = QString())
{
    return {number, number, QStringLiteral("1"), QStringLiteral("11"), QString(), QString()};
}

// Lists the unit numbers matching a LIKE pattern, sorted as text. The table name is put into the
// statement with arg because SQL cannot bind identifiers, so it must come from the test or from
// layoutTables and not from typed text. The pattern is bound.
QStringList rooms(const QSqlDatabase& db, const QString& like, const QString& table = QStringLiteral("ctxxkf"))
{
    QStringList out;
    QSqlQuery q = newQuery(db);
    q.prepare(QStringLiteral("select ctxx_bh from %1 where ctxx_bh like :a1 order by ctxx_bh").arg(table));
    q.bindValue(QStringLiteral(":a1"), like);
    // A failed query yields one marker entry instead of an empty list, so a comparison with the
    // expected numbers fails visibly and an error is not mistaken for "no units found".
    if (!q.exec()) return {QStringLiteral("<error>")};
    while (q.next()) out << q.value(0).toString();
    return out;
}

// An operator holding every layout page.
void grantLayoutPages(SettingsSession& session)
{
    // This code comes back as the operator in the log row that freeRoomIsDeletedWithOneLogRow
    // checks, so the two must change together.
    session.account.code = QStringLiteral("888");
    // One page right for each department, in the order rooms, dining, recreation.
    // editsNeedTheLayoutPage overwrites one of the three keys to take a single department's right
    // away.
    for (const char* c : {"xtsz_kfsz", "xtsz_cysz", "xtsz_xysz"})
        session.account.rightFlags.insert(QLatin1String(c), fullRights(QLatin1String(c)));
}

} // namespace

// Lets QTest keep a Department in its data tables, as addColumn<Department> and QFETCH need. The
// macro has to stand outside any namespace and ahead of the first use of the type as a metatype.
Q_DECLARE_METATYPE(lume::Department)

class TestVenueLayout : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void batchNumbers_data();
    void batchNumbers();
    void batchWritesExactlyItsRoomsOrNone();
    void batchPrefixIsOneTextOfTheNumber_data();
    void batchPrefixIsOneTextOfTheNumber();
    void twoStationsAddingOverlappingRunsNeverShareARoom();
    void roomsNamedByTheDeskAreNotDeleted_data();
    void roomsNamedByTheDeskAreNotDeleted();
    void freeRoomIsDeletedWithOneLogRow();
    void editingARoomLeavesItsStateAndStay();
    void newAreaIsSeenByTheFirstPointAndKeptWhileRoomsUseIt();
    void roomTypeSavesItsItemsAsAWhole();
    void typePricesAreTypedAsAmounts_data();
    void typePricesAreTypedAsAmounts();
    void roomTypeChecks_data();
    void roomTypeChecks();
    void roomTypeNamedByRoomsOrStaysIsNotDeleted();

    void unitsNamedByTheDeskAreNotDeleted_data();
    void unitsNamedByTheDeskAreNotDeleted();
    void batchDialogRunsFromItsFirstNumber_data();
    void batchDialogRunsFromItsFirstNumber();
    void batchWritesExactlyTheCountInOneTransaction_data();
    void batchWritesExactlyTheCountInOneTransaction();
    void editingAUnitLeavesItsState_data();
    void editingAUnitLeavesItsState();
    void areasOfEachDepartment_data();
    void areasOfEachDepartment();
    void unitTypesOfEachDepartment_data();
    void unitTypesOfEachDepartment();
    void unitTypeChecksOfEachDepartment_data();
    void unitTypeChecksOfEachDepartment();
    void editsNeedTheLayoutPage_data();
    void editsNeedTheLayoutPage();
    void unitListFiltersByTypeAndSearch_data();
    void unitListFiltersByTypeAndSearch();
    void longRoomListIsPagedAndOtherTabsReadWhenShown();
    void keysActOnTheTabShown_data();
    void keysActOnTheTabShown();
};

// Gives each test, and each data row, its own session. The session is opened without an operator
// or a grant, and the rights are then set on its account by grantLayoutPages. Tests that drive a
// dialog and look at its messages create their own FakeMessages, because the session is opened
// with answersMessages off.
void TestVenueLayout::init()
{
    // Leaving early keeps grantLayoutPages from dereferencing a session that was not opened.
    if (!openSession({.operatorCode = QString(), .grant = nullptr, .answersMessages = false})) return;
    grantLayoutPages(*m_session);
}

void TestVenueLayout::cleanup()
{
    closeSession();
}

void TestVenueLayout::batchNumbers_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("refusal");
    const QStringList none;
    // The run goes from the start to the start plus the count, both included.
    QTest::newRow("a floor, both ends included")
        << "5301" << "5" << "" << "" << QStringList{"5301", "5302", "5303", "5304", "5305", "5306"} << "";
    // 101 plus 10 spans the eleven numbers 101 to 111, and leaving out 104 brings them to ten. The
    // skip need not equal the whole number: "4" already matches 104.
    QTest::newRow("skipped numbers are left out of the run")
        << "101" << "10" << "" << "4"
        << QStringList{"101", "102", "103", "105", "106", "107", "108", "109", "110", "111"} << "";
    // The prefix here is a single blank, which is trimmed to nothing, so the numbers come out
    // bare. The run 11 to 16 loses only 13.
    QTest::newRow("skip compared as text") << "11" << "5" << " " << "13" << QStringList{"11", "12", "14", "15", "16"} << "";
    // The zero typed in front of the skip counts. The number 4 does not contain "04" and therefore
    // stays in the run 2 to 5. Were the skip turned into an integer first, 4 would be dropped.
    QTest::newRow("skip compared as typed") << "2" << "3" << "" << "04" << QStringList{"2", "3", "4", "5"} << "";
    // The counterpart of the row above: the run is 103 to 105, and 104 ends in "04", so it is left
    // out.
    QTest::newRow("skip 04 leaves out 104") << "103" << "2" << "" << "04" << QStringList{"103", "105"} << "";
    // The start is read as a number, so "0101" becomes 101 and its zero is lost, while the prefix
    // is kept as text with its outer blanks removed.
    QTest::newRow("leading zeros dropped, prefix trimmed") << "0101" << "2" << " CT " << "" << QStringList{"CT101", "CT102", "CT103"}
                                                           << "";
    QTest::newRow("a count of 0 is one unit") << "1" << "0" << "B" << "" << QStringList{"B1"} << "";
    // The run would go from 1 to -2, which is empty. That is no error: the list is empty and so is
    // the refusal, and callers have to cope with a batch that has nothing to write.
    QTest::newRow("negative count: none") << "1" << "-3" << "" << "" << none << "";
    // Both ends count, so a count of 999 from 1 gives 1000 numbers, the most a batch may hold. The
    // next row asks for 1000, which would be 1001 numbers, and is refused with the notice about
    // the count.
    QStringList largest;
    for (int n = 1; n <= 1000; ++n) largest << QString::number(n);
    QTest::newRow("the largest batch") << "1" << "999" << "" << "" << largest << "";
    QTest::newRow("count too large") << "1" << "1000" << "" << "" << none << "批量添加客房时，自动生成的客房个数必段为整数数字！";
    QTest::newRow("start not a number") << "A1" << "2" << "" << "" << none << "批量添加客房时，客房编号必段为整数数字！";
    // A negative start is refused with the same notice as a start that is not a number, unlike a
    // negative count, which passes and yields nothing.
    QTest::newRow("negative start") << "-5" << "2" << "" << "" << none << "批量添加客房时，客房编号必段为整数数字！";
    QTest::newRow("skip not a number") << "1" << "2" << "" << "x" << none << "批量添加客房时，跳过的数字必段为整数数字！";
}

void TestVenueLayout::batchNumbers()
{
    QFETCH(QString, start);
    QFETCH(QString, count);
    QFETCH(QString, prefix);
    QFETCH(QString, skip);
    QFETCH(QStringList, numbers);
    QFETCH(QString, refusal);
    // The settings:: qualifier is needed because this slot has the same name and would hide the
    // function inside the class. The function works from the typed texts alone, without a session
    // or database, and the department gives the notices their noun.
    const BatchNumbers b = settings::batchNumbers(Department::Rooms, {start, count, prefix, skip});
    QCOMPARE(b.numbers, numbers);
    QCOMPARE(b.message, refusal);
}

void TestVenueLayout::batchWritesExactlyItsRoomsOrNone()
{
    const QSqlDatabase db = m_db->db();
    // Counted before the first attempt and compared after the refusal, because B303 and the
    // numbers following it come ahead of B305: a run written one by one without a rollback would
    // leave some of them behind.
    const QString before = scalar(db, "select count(*) from ctxxkf");
    // B305 exists: the run from B303 is refused whole.
    EditOutcome r = addUnitBatch(*m_session, Department::Rooms, {"303", "5", "B", ""}, standardRoom());
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, kTaken);
    QCOMPARE(scalar(db, "select count(*) from ctxxkf"), before);
    // A run whose number equals a room's name is refused too.
    QVERIFY(exec(db, "update ctxxkf set ctxx_mc='9003' where ctxx_bh='B300'"));
    // The run is 9001 to 9004. Number 9003 is free as a number but is now the name of B300, and
    // since a batch room is named after its number it would collide there.
    r = addUnitBatch(*m_session, Department::Rooms, {"9001", "3", "", ""}, standardRoom());
    QCOMPARE(r.message, kTaken);
    // A type gone meanwhile is refused.
    r = addUnitBatch(*m_session, Department::Rooms, {"9101", "3", "", ""}, {QString(), QString(), "nope", "11", QString(), QString()});
    // A type code that no longer exists gets the same notice as a type left empty, so the code
    // sent is looked up and not merely tested for being filled.
    QCOMPARE(r.message, QStringLiteral("客房类型不能为空！"));

    UnitFields f = standardRoom();
    // The blanks around the phone number are there to be trimmed: the rows read back below hold
    // 8001 without them.
    f.phone = QStringLiteral(" 8001 ");
    f.lock = QStringLiteral("L1");
    // 9101 plus 3 gives 9101 to 9104, and the skip "4" removes 9104, so three rooms are written.
    // The phone and the lock are copied to each of them alike.
    r = addUnitBatch(*m_session, Department::Rooms, {"9101", "3", "", "4"}, f);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(rooms(db, "91%"), QStringList({"9101", "9102", "9103"}));
    // Reads name, state, phone and lock of the new rooms in number order. Each name equals its
    // number, and state 1 is the available state a new room starts with.
    QCOMPARE(scalar(db, "select string_agg(ctxx_mc||'/'||ctxx_zt||'/'||ctxx_dh||'/'||ctxx_lock, ',' order by ctxx_bh) "
                        "from ctxxkf where ctxx_bh like '91%'"),
             QStringLiteral("9101/1/8001/L1,9102/1/8001/L1,9103/1/8001/L1"));
}

void TestVenueLayout::batchPrefixIsOneTextOfTheNumber_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("refusal");   // empty: the run is written
    // Comma, backslash, quote and braces all have a meaning in a PostgreSQL array literal, and the
    // backslash also in a LIKE pattern. A run handed over or compared in such a form without
    // quoting would be split or altered, so each of them must come back unchanged.
    QTest::newRow("comma") << "K," << "";
    QTest::newRow("backslash") << "K\\" << "";
    QTest::newRow("quote") << "K\"" << "";
    QTest::newRow("braces") << "{K}" << "";
    QTest::newRow("control character") << "K\tX" << "refused";
}

// What the prefix holds stays part of each number, and the numbers' check
// sees them as typed: the same run in other letters is refused.
void TestVenueLayout::batchPrefixIsOneTextOfTheNumber()
{
    QFETCH(QString, prefix);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    // The refusal column only marks the row as refused. Its text is not compared; the test checks
    // the kind of outcome, the field it points to and that no room starting with K was written.
    if (!refusal.isEmpty()) {
        const EditOutcome r = addUnitBatch(*m_session, Department::Rooms, {"101", "1", prefix, ""}, standardRoom());
        QCOMPARE(r.kind, EditOutcome::Refused);
        QCOMPARE(r.focus, QStringLiteral("ebh"));
        QCOMPARE(scalar(db, "select count(*) from ctxxkf where ctxx_bh like 'K%'"), QStringLiteral("0"));
        return;
    }
    EditOutcome r = addUnitBatch(*m_session, Department::Rooms, {"101", "1", prefix, ""}, standardRoom());
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select string_agg(ctxx_bh, '|' order by ctxx_bh) from ctxxkf where ctxx_bh like :a1",
                    {u'%' + QString(prefix).replace(u'\\', QStringLiteral("\\\\")) + u'%'}),
             prefix + QStringLiteral("101|") + prefix + QStringLiteral("102"));
    // A count of 0 asks for number 102 alone, now with the prefix in lower case. "k,102" has to be
    // recognised as the existing "K,102", so the check ignores case.
    r = addUnitBatch(*m_session, Department::Rooms, {"102", "0", prefix.toLower(), ""}, standardRoom());
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, kTaken);
    // Comparing both sides in upper case would also find a second room differing only in its
    // letters, so a count of 1 shows the refused run left nothing.
    QCOMPARE(scalar(db, "select count(*) from ctxxkf where upper(ctxx_bh) = upper(:a1)", {prefix + "102"}),
             QStringLiteral("1"));
}

void TestVenueLayout::twoStationsAddingOverlappingRunsNeverShareARoom()
{
    // Holds both stations until each is ready, so that their writes really overlap. The barrier's
    // size must equal the number of stations started below, or the ones that arrive would wait
    // forever.
    std::barrier sync(2);
    QList<EditOutcome> outcomes(2);
    QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase db) {
        sync.arrive_and_wait();
        // Each station gets a session on its own connection, as a Qt database connection may not
        // be used from another thread than the one it belongs to. Only the account and the values
        // are taken from the test's session, and each thread writes its own slot of outcomes.
        SettingsSession station(db, m_values);
        station.account = m_session->account;
        // The runs are 7001 to 7006 and 7003 to 7008, so they share 7003 to 7006. If both were
        // saved in part there would be up to eight rooms.
        outcomes[i] = addUnitBatch(station, Department::Rooms, {i == 0 ? "7001" : "7003", "5", "", ""}, standardRoom());
    }));
    const int saved = int(outcomes[0].ok()) + int(outcomes[1].ok());
    QCOMPARE(saved, 1);
    // Picks the station that lost, whichever it was, since the order in which the two finish is
    // not fixed. It must get the ordinary notice about a number in use and not a database error.
    QCOMPARE(outcomes[outcomes[0].ok() ? 1 : 0].message, kTaken);
    // Six rooms is one complete run, whichever station won, so this holds in both cases and rules
    // out a mixture of the two.
    QCOMPARE(rooms(m_db->db(), "70%").size(), 6);
}

void TestVenueLayout::roomsNamedByTheDeskAreNotDeleted_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refusal");
    // Shared by the three rows in which the room itself is available but some record still names
    // it. The two rows on the room's state expect the other notice.
    const QString used = QStringLiteral("此客房已有入住、预订或账单记录，不能删除！");
    QTest::newRow("occupied") << "update ctxxkf set ctxx_zt='0' where ctxx_bh='B301'"
                              << QStringLiteral("此客房正在使用中，不能删除！");
    QTest::newRow("reserved") << "update ctxxkf set ctxx_zt='3' where ctxx_bh='B301'"
                              << QStringLiteral("此客房正在使用中，不能删除！");
    // The stay is already finished and is stored under "b301" in lower case. Both matter: past
    // stays block the deletion as well, and the room is matched without regard to case.
    QTest::newRow("a closed stay") << "insert into kfdjxx (ktdjxx_xh,ktdjxx_ctbh,Ktdjxx_xfzt_e) values('s1','b301','false')"
                                   << used;
    QTest::newRow("a booking") << "insert into Ydjlkf (Ydjl_Bh,Ydjl_ctid) values('y1','B301')" << used;
    QTest::newRow("a bill") << "insert into zdjlkf (zdjl_zdh,zdjl_ctbh) values('z1','B301')" << used;
}

void TestVenueLayout::roomsNamedByTheDeskAreNotDeleted()
{
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    QVERIFY(exec(db, setup));
    const EditOutcome r = deleteUnit(*m_session, Department::Rooms, QStringLiteral("B301"));
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, refusal);
    QCOMPARE(scalar(db, "select count(*) from ctxxkf where ctxx_bh='B301'"), QStringLiteral("1"));
    // The log row belongs to a deletion that took place, so a refusal must leave the log empty.
    // This relies on the log having no rows when a test starts.
    QCOMPARE(scalar(db, "select count(*) from log"), QStringLiteral("0"));
}

void TestVenueLayout::freeRoomIsDeletedWithOneLogRow()
{
    const QSqlDatabase db = m_db->db();
    const EditOutcome r = deleteUnit(*m_session, Department::Rooms, QStringLiteral("B302"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select count(*) from ctxxkf where ctxx_bh='B302'"), QStringLiteral("0"));
    // Joins the log's columns into one text: the operator, the kind of action, the point 1001, the
    // program part and the sentence naming the room. If any of them were null, the whole
    // concatenation would be null and the comparison would fail.
    QCOMPARE(scalar(db, "select log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'||log_nr from log"),
             QStringLiteral("888|删除|1001|系统设置|删除编号为B302的客房."));
    // Deleting the same room again is reported as a room that no longer exists, not as a success,
    // so a station working from an outdated list learns about it.
    QCOMPARE(deleteUnit(*m_session, Department::Rooms, QStringLiteral("B302")).message,
             QStringLiteral("此客房已不存在！"));
}

void TestVenueLayout::editingARoomLeavesItsStateAndStay()
{
    const QSqlDatabase db = m_db->db();
    // Puts the room into use with a guest name and an amount, which are the desk's values. The
    // edit below changes every field of UnitFields except the number, and these three columns must
    // come out as they were.
    QVERIFY(exec(db, "update ctxxkf set ctxx_zt='0', ctxx_bkxm='张三', ctxx_xfje=120 where ctxx_bh='B301'"));
    EditOutcome r = saveUnit(*m_session, Department::Rooms, EditMode::Edit, {"B301", " 豪华301 ", "2", "12", "8301", "L301"});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select ctxx_mc||'|'||ctxx_lx||'|'||ctxx_qy||'|'||ctxx_dh||'|'||ctxx_lock||'|'||ctxx_zt||'|'||"
                        "ctxx_bkxm||'|'||ctxx_xfje from ctxxkf where ctxx_bh='B301'"),
             QStringLiteral("豪华301|2|12|8301|L301|0|张三|120.00"));
    // Another room's name is refused; a new room starts available.
    r = saveUnit(*m_session, Department::Rooms, EditMode::Edit, {"B302", "豪华301", "1", "11", "", ""});
    // The name was given to B301 a moment ago, so B302 may not take it. The check on names applies
    // to edits as well as to new rooms.
    QCOMPARE(r.message, kTaken);
    r = saveUnit(*m_session, Department::Rooms, EditMode::Add, {" C1 ", " 单人1 ", "1", "11", "", ""});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select ctxx_mc||'|'||ctxx_zt from ctxxkf where ctxx_bh='C1'"), QStringLiteral("单人1|1"));
    // "c1" collides with the C1 just saved, so single saves ignore case in the same way as batches
    // do.
    QCOMPARE(saveUnit(*m_session, Department::Rooms, EditMode::Add, {"c1", "x", "1", "11", "", ""}).message, kTaken);
}

void TestVenueLayout::newAreaIsSeenByTheFirstPointAndKeptWhileRoomsUseIt()
{
    const QSqlDatabase db = m_db->db();
    EditOutcome r = saveArea(*m_session, Department::Rooms, EditMode::Add, QStringLiteral(" 53 "), QStringLiteral(" 五楼 "));
    QVERIFY2(r.ok(), qPrintable(r.message));
    // string_agg would list every point the area was assigned to. The single value 1001 shows that
    // the new area got exactly one assignment.
    QCOMPARE(scalar(db, "select string_agg(yydqy_yydbh, ',') from yydqykf where yydqy_qybh='53'"), QStringLiteral("1001"));
    QCOMPARE(saveArea(*m_session, Department::Rooms, EditMode::Add, QStringLiteral("54"), QStringLiteral("五楼")).message,
             QStringLiteral("此区域编号或名称已存在！"));
    // An edit can only collide by name, because its code identifies the area being edited, and so
    // the notice speaks of the name alone. The add just above mentions code or name.
    QCOMPARE(saveArea(*m_session, Department::Rooms, EditMode::Edit, QStringLiteral("53"), QStringLiteral("一楼")).message,
             QStringLiteral("此区域名称已存在！"));
    QVERIFY(areaHasUnits(db, Department::Rooms, QStringLiteral("11")));
    r = deleteArea(*m_session, Department::Rooms, QStringLiteral("11"), QStringLiteral("一楼"));
    QCOMPARE(r.message, QStringLiteral("已有客房指定了此客房区域，不能删除！"));
    r = deleteArea(*m_session, Department::Rooms, QStringLiteral("53"), QStringLiteral("五楼"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为五楼的客房区域."));
}

// Takes one room type through its whole life of add, load, edit without items and refused
// duplicates. The automatic items are saved as a set together with the type: the list passed in
// replaces what is stored, and an empty list removes the rows.
void TestVenueLayout::roomTypeSavesItsItemsAsAWhole()
{
    const QSqlDatabase db = m_db->db();
    UnitTypeFields f;
    f.name = QStringLiteral(" 测试房 ");
    f.menu = QStringLiteral("1002");
    f.capacity = QStringLiteral("2");
    f.price = QStringLiteral("300");
    f.wholeDayPlan = QStringLiteral("JF1001");
    TypeAutoItem water = catalogueItem(db, QStringLiteral("1001"));
    // Stops here if the demonstration catalogue lacks item 1001, as the later checks on the stored
    // item would otherwise fail for a reason that is hard to see.
    QVERIFY(!water.code.isEmpty());
    water.quantity = QStringLiteral("2");
    f.items = {water};
    EditOutcome r = saveUnitType(*m_session, Department::Rooms, EditMode::Add, f);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QString code = r.key;
    // Besides the values set above, this fixes what the untouched fields are stored as, for
    // instance a minimum charge of 0.00 per table with the mark Z. The Y near the end says that
    // the type has automatic items; it turns to N below once they are removed.
    QCOMPARE(scalar(db, "select ctlx_mc||'|'||Ctlx_zdxf||'|'||Ctlx_zdxffs||'|'||Ctlx_zdxfbj||'|'||ctlx_zdf||'|'||ctlx_wyf||'|'||"
                        "Ctlx_fwffs||'|'||ctlx_yhfa||'|'||ctlx_zdjf||'|'||Ctlx_zdjdbj||'|'||ctlx_fj from ctlxkf where ctlx_bh=:a1",
                    {code}),
             QStringLiteral("测试房|0.00|每桌|Z|允许|不允许|无|无|*|Y|300.00"));
    // The stored type loads back with its item.
    LoadedUnitType loaded = loadUnitType(db, Department::Rooms, code);
    QVERIFY(loaded.found);
    QCOMPARE(loaded.fields.items.size(), 1);
    // A quantity typed as 2 comes back with three decimals, while the price stored as 300.00 loads
    // as plain 300. Anything comparing loaded fields with typed ones has to expect both forms.
    QCOMPARE(loaded.fields.items.first().quantity, QStringLiteral("2.000"));
    QCOMPARE(loaded.fields.price, QStringLiteral("300"));
    // Removing every item stores "N" and leaves no item row.
    loaded.fields.items.clear();
    r = saveUnitType(*m_session, Department::Rooms, EditMode::Edit, loaded.fields);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select Ctlx_zdjdbj from ctlxkf where ctlx_bh=:a1", {code}), QStringLiteral("N"));
    QCOMPARE(scalar(db, "select count(*) from zdjdspkf where Zdjdsp_ctlx=:a1", {code}), QStringLiteral("0"));
    // Another type's name is refused on add and on edit.
    f.name = QStringLiteral("标准间");
    QCOMPARE(saveUnitType(*m_session, Department::Rooms, EditMode::Add, f).message, QStringLiteral("此客房类型已存在！"));
    // The loaded fields still carry the code of the type, so this save is an edit of it under
    // another type's name. It shows that the name check looks at the other types and not just at
    // new ones.
    loaded.fields.name = QStringLiteral("三人间");
    QCOMPARE(saveUnitType(*m_session, Department::Rooms, EditMode::Edit, loaded.fields).message, QStringLiteral("此客房类型已存在！"));
}

// Each row names the input box by its object name, the text typed into it, the column the amount
// ends up in and the amount read back with two decimals. A box renamed in the dialog makes the
// findChild check in the test fail.
void TestVenueLayout::typePricesAreTypedAsAmounts_data()
{
    QTest::addColumn<Department>("department");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("room price") << Department::Rooms << "efj" << "268.00" << "ctlx_fj" << "268.00";
    QTest::newRow("room deposit") << Department::Rooms << "eyj" << "500.5" << "ctlx_yj" << "500.50";
    QTest::newRow("midnight price") << Department::Rooms << "ewyfj" << "88.80" << "ctlx_wyfj" << "88.80";
    // a third place and a letter never reach the box
    QTest::newRow("room price, places the column keeps") << Department::Rooms << "efj" << "12.3a45" << "ctlx_fj"
                                                         << "12.34";
    QTest::newRow("table minimum charge") << Department::Dining << "ezdxf" << "300.00" << "ctlx_zdxf" << "300.00";
    QTest::newRow("hand tag minimum charge") << Department::Recreation << "ezdxf" << "49.9" << "ctlx_zdxf"
                                             << "49.90";
}

// A type's price typed as every window shows one is stored as typed, never
// as its digits run together ("268.00" is no 26800).
void TestVenueLayout::typePricesAreTypedAsAmounts()
{
    QFETCH(Department, department);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    test::FakeMessages messages;
    // Only the type's name is filled in besides the price. Everything else keeps the values the
    // dialog opens with, so those must be enough for a type to be saved.
    VenueTypeDialog d(*m_session, department, EditMode::Add);
    d.findChild<QLineEdit*>(QStringLiteral("emc"))->setText(QStringLiteral("价格类型"));
    auto* box = d.findChild<QLineEdit*>(field);
    QVERIFY(box);
    box->clear();
    // Types the text key by key so that the box can turn away single characters: of "12.3a45" the
    // letter is refused and so is the 5 as a third decimal, leaving 12.34. setText would not do
    // here, as it bypasses a QLineEdit's validator.
    QTest::keyClicks(box, typed);
    d.save();
    // Checked ahead of the result so that, if the save is refused, the failure shows the notice
    // the dialog gave instead of merely a wrong result code.
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select %1 from %2 where ctlx_mc=:a1")
                                    .arg(column, layoutTables(department).types),
                    {QStringLiteral("价格类型")}),
             stored);
}

void TestVenueLayout::roomTypeChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");
    QTest::newRow("name") << "name" << " " << "客房类型不能为空！" << "emc";
    QTest::newRow("menu") << "menu" << "" << "适用菜单不能为空！" << "ecp";
    // A bed count of 0 is a number that is too small, whereas an empty one is no number at all,
    // and the two have different notices on the same field.
    QTest::newRow("no beds") << "beds" << "0" << "床位数不能小于1！" << "ers";
    QTest::newRow("beds empty") << "beds" << "" << "床位数有误！" << "ers";
    QTest::newRow("whole-day plan") << "wholeDay" << "" << "全天计费方式不能为空！" << "eqtjf";
    QTest::newRow("hourly plan") << "hourly" << "" << "钟点计费不能为空！" << "ezdjf";
}

void TestVenueLayout::roomTypeChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    // Starts from fields that would pass and replaces the one the row names, so the notice can
    // only come from that field. A check added to the save may need a valid value here, or several
    // rows would begin to report it.
    UnitTypeFields f;
    f.name = QStringLiteral("新房型");
    f.menu = QStringLiteral("1002");
    f.capacity = QStringLiteral("2");
    if (field == u"name") f.name = value;
    if (field == u"menu") f.menu = value;
    if (field == u"beds") f.capacity = value;
    if (field == u"wholeDay") f.wholeDayPlan = value;
    if (field == u"hourly") f.hourlyPlan = value;
    const EditOutcome r = saveUnitType(*m_session, Department::Rooms, EditMode::Add, f);
    QCOMPARE(r.message, notice);
    QCOMPARE(r.focus, focus);
    // The demonstration data has two room types, so a total of two means the refused type was not
    // written.
    QCOMPARE(scalar(m_db->db(), "select count(*) from ctlxkf"), QStringLiteral("2"));
}

void TestVenueLayout::roomTypeNamedByRoomsOrStaysIsNotDeleted()
{
    const QSqlDatabase db = m_db->db();
    EditOutcome r = deleteUnitType(*m_session, Department::Rooms, QStringLiteral("1"), QStringLiteral("标准间"));
    QCOMPARE(r.message, QStringLiteral("若删除此客房类型，请先删除此客房类型下的客房！"));
    // Clears type 2 of its rooms, because the check for rooms would otherwise answer first and the
    // check for stays would not be reached.
    QVERIFY(exec(db, "delete from ctxxkf where ctxx_lx='2'"));
    // a stay of type 2 in a room that stands (one of type 1)
    const QString room = scalar(db, "select min(ctxx_bh) from ctxxkf where ctxx_lx='1'");
    // The stay names type 2 itself although its room is of type 1, so the type must be looked up
    // in the stay's own column and not through the room.
    QVERIFY(insertRow(db, "kfdjxx", {{"ktdjxx_xh", "s1"}, {"ktdjxx_ctbh", room}, {"Ktdjxx_ctlx", "2"}}));
    r = deleteUnitType(*m_session, Department::Rooms, QStringLiteral("2"), QStringLiteral("三人间"));
    QCOMPARE(r.message, QStringLiteral("此客房类型已有入住或预订记录，不能删除！"));
    QVERIFY(exec(db, "delete from kfdjxx"));
    // With rooms and stays gone, an automatic item is the only thing left that refers to type 2.
    // It does not block the deletion but goes with the type, which the count after it confirms.
    QVERIFY(insertRow(db, "zdjdspkf", {{"Zdjdsp_bh", "1001"}, {"Zdjdsp_ctlx", "2"}, {"Zdjdsp_sl", "1"}}));
    r = deleteUnitType(*m_session, Department::Rooms, QStringLiteral("2"), QStringLiteral("三人间"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select count(*) from zdjdspkf where Zdjdsp_ctlx='2'"), QStringLiteral("0"));
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为三人间的客房类型."));
}

// ---- The three departments ---------------------------------------------------------

namespace {

// A unit of the demonstration data in each department: type 1, area 11.
QString sampleUnit(Department d)
{
    // There is no default branch, so a compiler can warn when a department is added without a
    // sample unit. The empty return after the switch covers only values outside the enumeration.
    switch (d) {
    case Department::Rooms: return QStringLiteral("B301");
    case Department::Dining: return QStringLiteral("110");
    case Department::Recreation: return QStringLiteral("11001");
    }
    return {};
}

// Calls the given function once per department with a short name for the row tags. The data
// functions build their rows through it, so a new department needs one more line here to be
// covered by each of them.
void addDepartments(const std::function<void(const char*, Department)>& row)
{
    row("rooms", Department::Rooms);
    row("tables", Department::Dining);
    row("hand tags", Department::Recreation);
}

} // namespace

// Builds the same four cases for each department from its own table names and wording. Only the
// first one alters the unit; the others insert a record that names it and leave its state alone,
// so they expect the notice about use in records.
void TestVenueLayout::unitsNamedByTheDeskAreNotDeleted_data()
{
    QTest::addColumn<Department>("department");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refusal");
    addDepartments([](const char* name, Department d) {
        const LayoutTables& t = layoutTables(d);
        const LayoutVariant& v = layoutVariant(d);
        const QString unit = sampleUnit(d);
        const QString busy = QStringLiteral("此") + v.unit + QStringLiteral("正在使用中，不能删除！");
        QTest::addRow("%s occupied", name) << d << QStringLiteral("update %1 set ctxx_zt='0' where ctxx_bh='%2'").arg(t.units, unit)
                                           << busy;
        // The unit is written in lower case to show that the match ignores case. Only the room
        // B301 has a letter, so for the tables and hand tags this changes nothing.
        QTest::addRow("%s a stay", name)
            << d << QStringLiteral("insert into %1 (ktdjxx_xh,ktdjxx_ctbh) values('s1','%2')").arg(t.stays, unit.toLower())
            << v.unitUsedNotice;
        QTest::addRow("%s a bill", name)
            << d << QStringLiteral("insert into %1 (zdjl_zdh,zdjl_ctbh) values('z1','%2')").arg(t.bills, unit)
            << v.unitUsedNotice;
        QTest::addRow("%s an open line", name)
            << d << QStringLiteral("insert into %1 (Xfxx_xh,Xfxx_ctbh) values('x1','%2')").arg(t.lines, unit)
            << v.unitUsedNotice;
    });
}

void TestVenueLayout::unitsNamedByTheDeskAreNotDeleted()
{
    QFETCH(Department, department);
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    const QString units = layoutTables(department).units;
    const QString unit = sampleUnit(department);
    QVERIFY(exec(db, setup));
    EditOutcome r = deleteUnit(*m_session, department, unit);
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, refusal);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where ctxx_bh=:a1").arg(units), {unit}),
             QStringLiteral("1"));
    QCOMPARE(scalar(db, "select count(*) from log"), QStringLiteral("0"));
    // Its type and area are not deleted under it either.
    QVERIFY(exec(db, QStringLiteral("delete from %1 where ctxx_lx='1' and ctxx_bh<>:a1").arg(units), {unit}));
    QCOMPARE(deleteUnitType(*m_session, department, QStringLiteral("1"), QStringLiteral("x")).message,
             layoutVariant(department).typeUnitsNotice);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where ctlx_bh='1'").arg(layoutTables(department).types)),
             QStringLiteral("1"));
    QVERIFY(!deleteArea(*m_session, department, QStringLiteral("11"), QStringLiteral("一楼")).ok());
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where ctqy_bh='11'").arg(layoutTables(department).areas)),
             QStringLiteral("1"));
}

// One row per department and nothing else. The data functions of editingAUnitLeavesItsState and
// editsNeedTheLayoutPage call it too, so a column added here reaches those tests as well.
void TestVenueLayout::batchWritesExactlyTheCountInOneTransaction_data()
{
    QTest::addColumn<Department>("department");
    addDepartments([](const char* name, Department d) { QTest::newRow(name) << d; });
}

void TestVenueLayout::batchDialogRunsFromItsFirstNumber_data()
{
    QTest::addColumn<Department>("department");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("rooms") << Department::Rooms << "CT";
    QTest::newRow("tables") << Department::Dining << "CT";
    QTest::newRow("hand tags") << Department::Recreation << "SP";
}

// The unit dialog's batch as a user fills it: its fields start as "10", the
// department's prefix and "4"; a count of 0 adds the first number alone and
// a negative count adds nothing, and either closes the dialog.
void TestVenueLayout::batchDialogRunsFromItsFirstNumber()
{
    QFETCH(Department, department);
    QFETCH(QString, prefix);
    const QSqlDatabase db = m_db->db();
    const QString units = layoutTables(department).units;
    const QString before = scalar(db, QStringLiteral("select count(*) from %1").arg(units));
    test::FakeMessages messages;
    // The negative round runs when 8801 already exists and still gives no message, because an
    // empty run has no number that could collide. Together the two rounds add one unit, which the
    // total at the end confirms.
    for (const QString& count : {QStringLiteral("0"), QStringLiteral("-2")}) {
        // A new dialog for each round, so the values it opens with are checked from a fresh start
        // and not after the edits of the round before.
        VenueUnitDialog d(*m_session, department, EditMode::Add);
        QCOMPARE(d.countEdit->text(), QStringLiteral("10"));
        QCOMPARE(d.prefixEdit->text(), prefix);
        QCOMPARE(d.skipEdit->text(), QStringLiteral("4"));
        d.numberEdit->setText(QStringLiteral("8801"));
        chooseCode(d.typeList, QStringLiteral("2"));
        chooseCode(d.areaList, QStringLiteral("12"));
        d.batchBox->setChecked(true);
        d.countEdit->setText(count);
        d.save();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    // The leading wildcard would also find 8801 saved without a prefix or with a wrong one. The
    // list must hold just the prefixed number, and the default skip "4" does not touch it.
    QCOMPARE(rooms(db, QStringLiteral("%8801"), units), QStringList{prefix + QStringLiteral("8801")});
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1").arg(units)), QString::number(before.toInt() + 1));
}

void TestVenueLayout::batchWritesExactlyTheCountInOneTransaction()
{
    QFETCH(Department, department);
    const QSqlDatabase db = m_db->db();
    const QString units = layoutTables(department).units;
    const QString taken = QStringLiteral("此") + layoutVariant(department).unit + QStringLiteral("编号或名称已存在，不能重复！");
    const QString before = scalar(db, QStringLiteral("select count(*) from %1").arg(units));
    const UnitFields fields{QString(), QString(), QStringLiteral("2"), QStringLiteral("12"), QString(), QString()};

    // A run reaching a number taken is refused whole.
    const QString existing = sampleUnit(department);
    // Splits the sample into letters and digits and starts two below it, so that the run reaches
    // the sample after its first numbers. For B301 that is 299 plus 5, or B299 to B304; for table
    // 110 it is 108 to 113 with an empty prefix.
    const QString start = QString::number(existing.mid(existing.indexOf(QRegularExpression("[0-9]"))).toLongLong() - 2);
    const QString prefix = existing.left(existing.indexOf(QRegularExpression("[0-9]")));
    EditOutcome r = addUnitBatch(*m_session, department, {start, QStringLiteral("5"), prefix, QString()}, fields);
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, taken);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1").arg(units)), before);

    // A run whose last number the table cannot hold is refused before its
    // first insert, naming the field: nothing of it stays.
    r = addUnitBatch(*m_session, department, {QStringLiteral("98"), QStringLiteral("3"), QString(18, u'Z'), QString()},
                     fields);
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, layoutVariant(department).unit + QStringLiteral("编号不能超过20个字符！"));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1").arg(units)), before);

    // Seven asked for, seven written, named after their numbers, available.
    r = addUnitBatch(*m_session, department, {QStringLiteral("8101"), QStringLiteral("7"), QStringLiteral(" N "),
                                              QStringLiteral("4")},
                     fields);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(rooms(db, "N81%", units),
             QStringList({"N8101", "N8102", "N8103", "N8105", "N8106", "N8107", "N8108"}));
    // distinct folds identical rows into one, so a single entry proves that all seven units share
    // type 2, area 12 and state 1 and have their number as name. A unit that differed would add a
    // second entry.
    QCOMPARE(scalar(db, QStringLiteral("select string_agg(distinct ctxx_lx||'/'||ctxx_qy||'/'||ctxx_zt||'/'||"
                                       "(ctxx_mc=ctxx_bh), ',') from %1 where ctxx_bh like 'N81%'").arg(units)),
             QStringLiteral("2/12/1/true"));
    // The run again is refused at its first number.
    QCOMPARE(addUnitBatch(*m_session, department, {QStringLiteral("8101"), QStringLiteral("1"), QStringLiteral("N"),
                                                   QString()}, fields).message,
             taken);
    // The start "A" is no number, and the notice names the unit twice in the department's own
    // word. This needs no database, as the function only reads the typed texts.
    QCOMPARE(settings::batchNumbers(department, {QStringLiteral("A"), QStringLiteral("1"), QString(), QString()}).message,
             QStringLiteral("批量添加%1时，%1编号必段为整数数字！").arg(layoutVariant(department).unit));
}

void TestVenueLayout::editingAUnitLeavesItsState_data()
{
    batchWritesExactlyTheCountInOneTransaction_data();
}

void TestVenueLayout::editingAUnitLeavesItsState()
{
    QFETCH(Department, department);
    const QSqlDatabase db = m_db->db();
    const QString units = layoutTables(department).units;
    const QString unit = sampleUnit(department);
    // State 0, a guest name and an amount stand for a unit in use. The edit below must change
    // name, type and area and leave these three as they are.
    QVERIFY(exec(db, QStringLiteral("update %1 set ctxx_zt='0', ctxx_bkxm='张三', ctxx_xfje=80 where ctxx_bh=:a1").arg(units),
                 {unit}));
    EditOutcome r = saveUnit(*m_session, department, EditMode::Edit, {unit, QStringLiteral(" 新名 "), "2", "12", "", ""});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, QStringLiteral("select ctxx_mc||'|'||ctxx_lx||'|'||ctxx_qy||'|'||ctxx_zt||'|'||ctxx_bkxm||'|'||"
                                       "ctxx_xfje from %1 where ctxx_bh=:a1").arg(units),
                    {unit}),
             QStringLiteral("新名|2|12|0|张三|80.00"));
    // A new one starts available; a number taken in any case is refused.
    r = saveUnit(*m_session, department, EditMode::Add, {QStringLiteral(" q9 "), QStringLiteral("单个"), "1", "11", "", ""});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, QStringLiteral("select ctxx_mc||'|'||ctxx_zt from %1 where ctxx_bh='q9'").arg(units)),
             QStringLiteral("单个|1"));
    // Q9 differs from the stored q9 in case only and is refused, although the name "x" is new.
    // Number and name share one notice.
    QCOMPARE(saveUnit(*m_session, department, EditMode::Add, {QStringLiteral("Q9"), QStringLiteral("x"), "1", "11", "", ""})
                 .message,
             QStringLiteral("此") + layoutVariant(department).unit + QStringLiteral("编号或名称已存在，不能重复！"));
    r = deleteUnit(*m_session, department, QStringLiteral("q9"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select log_nr from log"),
             QStringLiteral("删除编号为q9的") + layoutVariant(department).unit + u'.');
}

// For rooms a duplicate code and a duplicate name give the same notice, while dining and
// recreation have one for each. Hence the two refusal columns, which are equal in the first row.
void TestVenueLayout::areasOfEachDepartment_data()
{
    QTest::addColumn<Department>("department");
    QTest::addColumn<QString>("sameNameRefusal");
    QTest::addColumn<QString>("codeRefusal");
    QTest::addColumn<QString>("inUse");
    QTest::addColumn<QString>("log");
    QTest::newRow("rooms") << Department::Rooms << "此区域编号或名称已存在！" << "此区域编号或名称已存在！"
                           << "已有客房指定了此客房区域，不能删除！" << "删除名称为五楼的客房区域.";
    QTest::newRow("tables") << Department::Dining << "此餐区名称已存在！" << "此餐区编号已存在！" << "已有餐台指定了此餐区，不能删除！"
                            << "删除名称为五楼的餐区.";
    QTest::newRow("hand tags") << Department::Recreation << "此浴区名称已存在！" << "此浴区编号已存在！"
                               << "已有手牌指定了此浴区，不能删除！" << "删除名称为五楼的浴区.";
}

void TestVenueLayout::areasOfEachDepartment()
{
    QFETCH(Department, department);
    QFETCH(QString, sameNameRefusal);
    QFETCH(QString, codeRefusal);
    QFETCH(QString, inUse);
    QFETCH(QString, log);
    const QSqlDatabase db = m_db->db();
    const LayoutTables& t = layoutTables(department);
    EditOutcome r = saveArea(*m_session, department, EditMode::Add, QStringLiteral(" 53 "), QStringLiteral(" 五楼 "));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, QStringLiteral("select string_agg(yydqy_yydbh, ',') from %1 where yydqy_qybh='53'").arg(t.pointAreas)),
             QStringLiteral("1001"));
    // The code is taken and the name is new, so this reaches the check on the code. The next
    // attempt turns it round, with a new code and a name in use.
    QCOMPARE(saveArea(*m_session, department, EditMode::Add, QStringLiteral("53"), QStringLiteral("六楼")).message,
             codeRefusal);
    // Names are unique in every department, as the schema keeps them.
    QCOMPARE(saveArea(*m_session, department, EditMode::Add, QStringLiteral("54"), QStringLiteral("五楼")).message,
             sameNameRefusal);
    QCOMPARE(deleteArea(*m_session, department, QStringLiteral("11"), QStringLiteral("一楼")).message, inUse);
    r = deleteArea(*m_session, department, QStringLiteral("53"), QStringLiteral("五楼"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select log_nr from log"), log);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where ctqy_bh='53'").arg(t.areas)), QStringLiteral("0"));
}

// Covers the tables and the hand tags; the rooms have their own test because their types store
// other columns. The stored text ends in an empty part for dining and in 包间 for recreation, as
// only recreation keeps the kind.
void TestVenueLayout::unitTypesOfEachDepartment_data()
{
    QTest::addColumn<Department>("department");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("duplicate");
    QTest::addColumn<QString>("log");
    QTest::newRow("tables") << Department::Dining << "测试台|12|15.50|每人|R|按人|R|Y|无|无|" << "此餐台类型已存在！"
                            << "删除名称为测试台的餐台类型.";
    QTest::newRow("hand tags") << Department::Recreation << "测试台|12|15.50|每人|R|按人|R|Y|无|无|包间"
                               << "此手牌类型已存在！" << "删除名称为测试台的类型.";
}

void TestVenueLayout::unitTypesOfEachDepartment()
{
    QFETCH(Department, department);
    QFETCH(QString, stored);
    QFETCH(QString, duplicate);
    QFETCH(QString, log);
    const QSqlDatabase db = m_db->db();
    const LayoutTables& t = layoutTables(department);
    UnitTypeFields f;
    f.name = QStringLiteral(" 测试台 ");
    f.menu = QStringLiteral("1001");
    f.capacity = QStringLiteral("12");
    f.minimumCharge = QStringLiteral("15.5");
    f.minimumBasis = QStringLiteral("每人");
    f.perGuest = true;
    // A service fee left empty is stored as 无, the ninth part of the expected text, and not as an
    // empty string.
    f.serviceFee.clear();   // none chosen: none stored
    // Set for both departments on purpose. A dining type does not store it, so its column stays
    // empty and the type loads back with 男, as checked further down.
    f.kind = QStringLiteral("包间");
    TypeAutoItem item = catalogueItem(db, QStringLiteral("1001"));
    item.quantity = QStringLiteral("1.5");
    // Switched off so that the value read back must come from the stored row: a reader that
    // ignored the column could not pass by chance with the check on byDefault below.
    item.byDefault = false;
    f.items = {item};
    EditOutcome r = saveUnitType(*m_session, department, EditMode::Add, f);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QString code = r.key;
    QCOMPARE(scalar(db, QStringLiteral("select ctlx_mc||'|'||Ctlx_rs||'|'||Ctlx_zdxf||'|'||Ctlx_zdxffs||'|'||Ctlx_zdxfbj||'|'||"
                                       "Ctlx_zdjd||'|'||Ctlx_zdjdfs||'|'||Ctlx_zdjdbj||'|'||Ctlx_fwffs||'|'||ctlx_yhfa||'|'||"
                                       "coalesce(ctlx_xz,'') from %1 where ctlx_bh=:a1").arg(t.types),
                    {code}),
             stored);
    // Its items are read back through the one reader the desk uses too.
    QSqlQuery q = newQuery(db);
    const QList<TypeAutoItem> items = typeAutoItems(q, department, code);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().quantity, QStringLiteral("1.500"));
    QVERIFY(!items.first().byDefault);
    // zdjdspkf holds the items of room types. The item of a table or hand tag type must go into
    // its department's own table, as a code shared between departments would otherwise give a room
    // type foreign items.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from zdjdspkf where Zdjdsp_ctlx=:a1"), {code}), QStringLiteral("0"));
    LoadedUnitType loaded = loadUnitType(db, department, code);
    QVERIFY(loaded.found);
    QCOMPARE(loaded.fields.kind, department == Department::Recreation ? QStringLiteral("包间") : QStringLiteral("男"));
    loaded.fields.items.clear();
    loaded.fields.capacity = QStringLiteral("8");
    QVERIFY(saveUnitType(*m_session, department, EditMode::Edit, loaded.fields).ok());
    // Joins the new capacity 8 and the mark for automatic items, which an empty list turns into N.
    QCOMPARE(scalar(db, QStringLiteral("select Ctlx_rs||Ctlx_zdjdbj from %1 where ctlx_bh=:a1").arg(t.types), {code}),
             QStringLiteral("8N"));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where Zdjdsp_ctlx=:a1").arg(t.autoItems), {code}),
             QStringLiteral("0"));
    // Takes the stored name of type 1, whatever the demonstration data calls it, so the duplicate
    // check does not depend on a name written here.
    f.name = scalar(db, QStringLiteral("select ctlx_mc from %1 where ctlx_bh='1'").arg(t.types));
    QCOMPARE(saveUnitType(*m_session, department, EditMode::Add, f).message, duplicate);
    // A type a tab names stays; a free one goes with one log row.
    QVERIFY(exec(db, QStringLiteral("insert into %1 (ktdjxx_xh,Ktdjxx_ctlx) values('s1',:a1)").arg(t.stays), {code}));
    QCOMPARE(deleteUnitType(*m_session, department, code, QStringLiteral("测试台")).message,
             layoutVariant(department).typeUsedNotice);
    QVERIFY(exec(db, QStringLiteral("delete from %1").arg(t.stays)));
    r = deleteUnitType(*m_session, department, code, QStringLiteral("测试台"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select log_nr from log"), log);
}

void TestVenueLayout::unitTypeChecksOfEachDepartment_data()
{
    QTest::addColumn<Department>("department");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("notice");
    QTest::newRow("table name") << Department::Dining << "name" << " " << "餐台类型不能为空！";
    QTest::newRow("table menu") << Department::Dining << "menu" << "" << "适用菜谱不能为空！";
    // As with the beds of a room type, 0 is refused as too small and text as wrong, each with its
    // own notice. An empty value counts as wrong too, as the last row shows.
    QTest::newRow("table seats") << Department::Dining << "capacity" << "0" << "容纳人数不能小于1！";
    QTest::newRow("table seats text") << Department::Dining << "capacity" << "x" << "容纳人数有误！";
    QTest::newRow("table minimum") << Department::Dining << "minimum" << "1.2.3" << "最低消费有误！";
    QTest::newRow("tag name") << Department::Recreation << "name" << "" << "手牌类型不能为空！";
    QTest::newRow("tag menu") << Department::Recreation << "menu" << "" << "适用菜单不能为空！";
    QTest::newRow("tag seats") << Department::Recreation << "capacity" << "" << "容纳人数有误！";
}

// Like roomTypeChecks, this spoils one field of an otherwise valid type. It then counts the types
// in the department's table, which must still be the two of the demonstration data.
void TestVenueLayout::unitTypeChecksOfEachDepartment()
{
    QFETCH(Department, department);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, notice);
    UnitTypeFields f;
    f.name = QStringLiteral("新类型");
    f.menu = QStringLiteral("1001");
    f.capacity = QStringLiteral("4");
    if (field == u"name") f.name = value;
    if (field == u"menu") f.menu = value;
    if (field == u"capacity") f.capacity = value;
    if (field == u"minimum") f.minimumCharge = value;
    QCOMPARE(saveUnitType(*m_session, department, EditMode::Add, f).message, notice);
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select count(*) from %1").arg(layoutTables(department).types)),
             QStringLiteral("2"));
}

void TestVenueLayout::editsNeedTheLayoutPage_data()
{
    batchWritesExactlyTheCountInOneTransaction_data();
}

void TestVenueLayout::editsNeedTheLayoutPage()
{
    QFETCH(Department, department);
    const QSqlDatabase db = m_db->db();
    // The right of another department's page does not do.
    SettingsSession other(db, m_values);
    other.account = m_session->account;
    // Inserting under an existing key replaces its value, so only the page of the department under
    // test loses its edit right, while the copied account keeps the full rights of the other two.
    // A check that accepted any layout page would let the edits below through.
    other.account.rightFlags.insert(department == Department::Rooms   ? QStringLiteral("xtsz_kfsz")
                                    : department == Department::Dining ? QStringLiteral("xtsz_cysz")
                                                                       : QStringLiteral("xtsz_xysz"),
                                    QStringLiteral("2122222222"));
    const LayoutTables& t = layoutTables(department);
    const QStringList before = {scalar(db, QStringLiteral("select count(*) from %1").arg(t.units)),
                                scalar(db, QStringLiteral("select count(*) from %1").arg(t.areas)),
                                scalar(db, QStringLiteral("select count(*) from %1").arg(t.types))};
    UnitTypeFields type;
    type.name = QStringLiteral("无权类型");
    type.menu = QStringLiteral("1001");
    type.capacity = QStringLiteral("2");
    // Every kind of write the layout offers, each tried once with the reduced account. A new
    // writing function should be added to this list, or nothing here would notice that it forgets
    // the right.
    const QList<EditOutcome> outcomes = {
        addUnitBatch(other, department, {"9100", "3", "", ""}, {QString(), QString(), "1", "11", QString(), QString()}),
        saveUnit(other, department, EditMode::Add, {"Q1", "Q1", "1", "11", "", ""}),
        deleteUnit(other, department, sampleUnit(department)),
        saveArea(other, department, EditMode::Add, "77", "七楼"),
        deleteArea(other, department, "12", "二楼"),
        saveUnitType(other, department, EditMode::Add, type),
        deleteUnitType(other, department, "2", "x")};
    // All seven answer with the same notice, so the right comes ahead of anything else that could
    // refuse them, such as a type or area still in use.
    for (const EditOutcome& r : outcomes) QCOMPARE(r.message, kLayoutNoRight);
    QCOMPARE((QStringList{scalar(db, QStringLiteral("select count(*) from %1").arg(t.units)),
                          scalar(db, QStringLiteral("select count(*) from %1").arg(t.areas)),
                          scalar(db, QStringLiteral("select count(*) from %1").arg(t.types))}),
             before);
    // The session with full rights may still edit, which shows that the refusals came from the one
    // right replaced above and not from the department or the data.
    QVERIFY(mayEditLayout(*m_session, department));
}

void TestVenueLayout::unitListFiltersByTypeAndSearch_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("where");
    QTest::newRow("every type") << "*" << "" << "true";
    QTest::newRow("one type") << "1" << "" << "ctxx_lx='1'";
    QTest::newRow("search") << "*" << "B30" << "(ctxx_bh like '%B30%' or ctxx_mc like '%B30%')";
    QTest::newRow("one type and search") << "1" << "B30"
                                         << "ctxx_lx='1' and (ctxx_bh like '%B30%' or ctxx_mc like '%B30%')";
}

// The page's list of units, whatever filter it is read with, holds what the
// filter names (a unit of a known type and area), in type and number order.
void TestVenueLayout::unitListFiltersByTypeAndSearch()
{
    QFETCH(QString, type);
    QFETCH(QString, search);
    QFETCH(QString, where);
    const QSqlDatabase db = m_db->db();
    const ResultRows rows = unitRows(db, Department::Rooms, type, search).all();
    // Works out the expected list with a statement of its own. Its joins leave out units whose
    // type or area does not exist, and the sort is by type first and then by number, so the order
    // is checked along with the contents.
    const QString expected = scalar(db, QStringLiteral("select string_agg(ctxx_bh, ',' order by ctxx_lx, ctxx_bh) "
                                                       "from ctxxkf, ctlxkf, ctqykf where ctxx_lx=ctlx_bh and "
                                                       "ctxx_qy=ctqy_bh and ")
                                            + where);
    // A filter matching nothing would make two empty lists equal and the comparison worthless, so
    // the row must find at least one room.
    QVERIFY(!expected.isEmpty());
    QStringList listed;
    for (int i = 0; i < rows.size(); ++i) listed << rows.text(i, QStringLiteral("ctxx_bh"));
    QCOMPARE(listed.join(u','), expected);
}

// A list of rooms longer than a page shows its first page at once and counts
// every room; a room beyond it, saved from the page, is found and selected.
// The types and the areas are read when their tab is first shown.
void TestVenueLayout::longRoomListIsPagedAndOtherTabsReadWhenShown()
{
    const QSqlDatabase db = m_db->db();
    // Adds the rooms L0001 to L1200. The zeros from lpad keep the text order equal to the numeric
    // one, and the lowest type and area codes are used because the list shows only rooms whose
    // type and area exist.
    QVERIFY(exec(db, "insert into ctxxkf (ctxx_bh,ctxx_mc,ctxx_lx,ctxx_qy,ctxx_zt) select 'L'||lpad(i::text,4,'0'),"
                     "'L'||lpad(i::text,4,'0'),(select min(ctlx_bh) from ctlxkf),(select min(ctqy_bh) from ctqykf),'1' "
                     "from generate_series(1,1200) i"));
    const QString all = scalar(db, "select count(*) from ctxxkf,ctlxkf,ctqykf where ctxx_lx=ctlx_bh and ctxx_qy=ctqy_bh");
    VenueLayoutPage page(*m_session, Department::Rooms);
    // Only the first page is held by the model, while totalRows and the label have to report the
    // full number counted by the query above.
    QCOMPARE(page.roomModel()->rowCount(), int(HeldRows::kPage));
    QCOMPARE(page.roomModel()->totalRows(), all.toInt());
    QVERIFY(page.roomCount->text().endsWith(all));

    // L1150 is not among the rows of the first page, so the page has to read on until it holds the
    // room and then make it the current row. The check goes through the grid's current index and
    // thus covers both.
    page.reloadRooms(QStringLiteral("L1150"), false);
    QCOMPARE(page.roomModel()->rows().text(page.roomGrid->currentIndex().row(), QStringLiteral("ctxx_bh")),
             QStringLiteral("L1150"));

    // No type has been read yet. Loading them together with the rooms would break this check,
    // which fixes that a tab is filled when it is first shown.
    QCOMPARE(page.typeModel()->rowCount(), 0);
    page.tabs->setCurrentIndex(1);
    QCOMPARE(QString::number(page.typeModel()->rowCount()), scalar(db, "select count(*) from ctlxkf"));
    QVERIFY(page.typeGrid->currentIndex().isValid());
    page.tabs->setCurrentIndex(2);
    QCOMPARE(QString::number(page.areaModel()->rowCount()), scalar(db, "select count(*) from ctqykf"));
}

void TestVenueLayout::keysActOnTheTabShown_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialog");
    // Runs the three tabs with both keys in each order of showing, twelve rows in all. Within a
    // tab F5 and F4 expect a dialog of the same name, so the test tells the tabs apart and not the
    // two keys.
    for (bool shown : {true, false}) {
        const char* when = shown ? "shown" : "shown later";
        QTest::addRow("units F5, %s", when) << shown << 0 << int(Qt::Key_F5) << QStringLiteral("Tfzjkf");
        QTest::addRow("units F4, %s", when) << shown << 0 << int(Qt::Key_F4) << QStringLiteral("Tfzjkf");
        QTest::addRow("types F5, %s", when) << shown << 1 << int(Qt::Key_F5) << QStringLiteral("Tfkflx");
        QTest::addRow("types F4, %s", when) << shown << 1 << int(Qt::Key_F4) << QStringLiteral("Tfkflx");
        QTest::addRow("areas F5, %s", when) << shown << 2 << int(Qt::Key_F5) << QStringLiteral("Tfzjkfqy");
        QTest::addRow("areas F4, %s", when) << shown << 2 << int(Qt::Key_F4) << QStringLiteral("Tfzjkfqy");
    }
}

// F5 and F4 open the dialogs of the tab shown, the other tabs built first
// or not, the page shown before its tab is built or after.
void TestVenueLayout::keysActOnTheTabShown()
{
    QFETCH(bool, shownFirst);
    QFETCH(int, tab);
    QFETCH(int, key);
    QFETCH(QString, dialog);
    VenueLayoutPage page(*m_session, Department::Rooms);
    QStringList opened;
    // Takes the place of really opening the dialog, which would wait for a user. The page hands
    // the widget over, so the hook records its name and must delete it.
    page.opener = [&](QWidget* w) {
        opened << w->objectName();
        delete w;
    };
    QWidget& window = page;   // the page's own show(QDialog*) hides QWidget::show
    if (shownFirst) window.show();
    // every tab built, then the one under test shown
    for (int i : {1, 2, tab}) page.tabs->setCurrentIndex(i);
    if (!shownFirst) window.show();
    // In the order of the tabs, so that the tab number selects the grid. The pointers are read
    // after the loop, when every tab has been visited.
    QTableView* grids[] = {page.roomGrid, page.typeGrid, page.areaGrid};
    QVERIFY(grids[tab]->isVisible());
    QTest::keyClick(grids[tab], Qt::Key(key));
    // Exactly one name is expected. An empty list would mean that the key did nothing, and a
    // second entry that another tab had reacted to it as well.
    QCOMPARE(opened, QStringList{dialog});
}

LUME_TEST_MAIN(TestVenueLayout)
#include "test_venuelayout.moc"
