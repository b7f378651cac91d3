// The room board's data against a real database: tile texts, pictures and
// icons, every filter, the status counts, elapsed-time texts, the finder,
// the tile layout, and the one-query fill checked against a per-room reading.
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "desk/board/boarddata.h"
#include "desk/domain/session.h"
#include "desk/board/timeslots.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fixtures.h"
#include "testsupport/legacystays.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::Clock;
using lume::test::TestDatabase;

namespace lume::desk {
// How QtTest prints a tile when a comparison fails.
char* toString(const BoardTile& t)
{
    // Icons are joined with commas in slot order, so a failure message shows -1 for a slot without
    // an icon and the picture number for the others.
    QStringList icons;
    for (int i : t.icons) icons << QString::number(i);
    // Each arg call fills the lowest-numbered markers still left, so the calls must stay in this
    // order: the first takes %1 to %3, the two numbers take %4 and %5, and the last takes %6 to
    // %10. A field added in the middle means renumbering the text and moving its call.
    const QString s = QStringLiteral("%1 [%2] %3 img %4/%5 L1=%6 L2=%7 L3=%8 L7=%9 icons %10")
                          .arg(t.roomNo, t.roomState, t.stateText)
                          .arg(t.normalImage)
                          .arg(t.selectedImage)
                          .arg(t.label1, t.label2, t.label3, t.label7, icons.join(u','));
    // QtTest releases the returned text with delete[], so it has to come from qstrdup; a pointer
    // into the temporary QByteArray would dangle after the return.
    return qstrdup(s.toUtf8().constData());
}
} // namespace lume::desk

namespace {

using lume::test::exec;
using lume::test::insertRow;
using lume::test::Columns;
using lume::test::StayOptions;
using lume::test::StayRoom;
using lume::test::registerStay;
using lume::test::stayOptions;
using lume::test::updateStay;

// The one "now" of the fixture. 12:30 lies in slot 2 (11:00 to 17:00), 90 minutes after A101's
// planned departure and one second after A103's. Moving it changes the expected icons, the overdue
// filter and the elapsed-time texts together.
const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));
using Icons = QList<int>;
using StateRows = QList<QPair<QString, int>>;

// One row; a column left out stays NULL.

bool room(const QSqlDatabase& db, const QString& no, const QString& state, const QString& type, const QString& area,
          const QString& amount = "0", const QString& guest = QString(), const QString& sex = QString())
{
    // The room's name is written equal to its number, so a test that needs to tell the two apart
    // has to rename a room first, as the layout stamp rows do.
    Columns c{{"Ctxx_bh", no}, {"Ctxx_mc", no}, {"Ctxx_lx", type}, {"Ctxx_qy", area}, {"Ctxx_xfje", amount}};
    // The tests here and below are for null, not for empty: room A104 passes "" as guest and gets
    // an empty text in the column, while A105 passes nothing and leaves it NULL. Both must end as
    // an empty first label.
    if (!state.isNull()) c.append({"Ctxx_zt", state});
    if (!guest.isNull()) c.append({"ctxx_bkxm", guest});
    if (!sex.isNull()) c.append({"ctxx_bkxb", sex});
    return insertRow(db, "ctxxkf", c);
}

// A check-in with a deposit of 300 that leaves the room row as room() wrote
// it; open unless `open` says otherwise; `marks` are the stay's values that
// differ from a plain guest's.
bool stay(const QSqlDatabase& db, const QString& key, const QString& roomNo, const Columns& marks,
          const QString& open = "true")
{
    // One room, with departure at noon on 6 March. That is after kNow, so a stay counts as overdue
    // only when its marks bring an earlier Ktdjxx_ylsj.
    StayOptions o;
    o.rooms = {StayRoom{.room = roomNo, .key = key, .departure = QDateTime(QDate(2024, 3, 6), QTime(12, 0))}};
    o.deposit = lume::Money::fromFen(30000);
    o.slot = QStringLiteral("-");   // the fixture's slots are its own: the stays name none
    // Only the exact text "true" opens the stay; the text form lets callers pass the same word the
    // database column holds.
    o.open = open == u"true";
    o.roomRows = false;
    Columns later;
    // stayOptions fills `later` while the arguments of registerStay are built, and && guarantees
    // that updateStay reads it afterwards. Splitting or reordering the two calls would update the
    // stay from an empty list.
    return registerStay(db, stayOptions(o, marks, &later)).ok && updateStay(db, key, later);
}

// A booking for 5 March, the date of kNow. Which of a room's bookings the board shows depends on
// the slot: the default 2 is the slot that holds 12:30, and "3" puts the booking in the evening.
bool booking(const QSqlDatabase& db, const QString& key, const QString& roomNo, const QString& customer,
             const QString& phone, const QString& arrival, const QString& slot = "2")
{
    return insertRow(db, "ydjlkf",
                     {{"Ydjl_Bh", key}, {"Ydjl_ctid", roomNo}, {"Ydjl_ctzt", "1"}, {"Ydjl_Ydrq", "2024-03-05"},
                      {"Ydjl_sd", slot}, {"ydjl_khmc", customer}, {"ydjl_dh", phone}, {"ydjl_ydsj", arrival}});
}

// Rooms of point 1001 in every state and with every kind of open stay, two
// rooms of point 2002 and one room of no type.
bool buildMixedFixture(const QSqlDatabase& db)
{
    // Every step is chained through `ok`, so the first failing statement stops all later ones and
    // the caller needs a single check.
    bool ok = true;
    // Rows that a new database already holds would add rooms, slots and bookings to the expected
    // lists, so these tables are emptied before anything is inserted.
    for (const char* t : {"kfdjxx", "ydjlkf", "ctxxkf", "ctlxkf", "ctqykf", "yydqykf", "bcxxkf"})
        ok = ok && exec(db, QStringLiteral("delete from ") + QLatin1String(t));
    // Two types only, and none with an empty code. Room A115 below has an empty type, finds no
    // partner in the join and so stays off the board.
    ok = ok && insertRow(db, "ctlxkf", {{"ctlx_Bh", "1"}, {"ctlx_mc", "标准间"}})
         && insertRow(db, "ctlxkf", {{"ctlx_Bh", "2"}, {"ctlx_mc", "三人间"}});
    for (const auto& [code, name] : Columns{{"11", "一楼"}, {"12", "二楼"}, {"21", "别馆"}})
        ok = ok && insertRow(db, "ctqykf", {{"ctqy_bh", code}, {"ctqy_mc", name}});
    // Only point 2002 is added: yydkf is not among the tables emptied above, and no row for point
    // 1001 is written here.
    ok = ok && insertRow(db, "yydkf", {{"yyd_bh", "2002"}, {"yyd_mc", "营业二点"}});
    // This mapping decides which rooms a point shows. Areas 11 and 12 give point 1001 the A rooms;
    // area 21 gives point 2002 the C rooms.
    for (const auto& [point, area] : Columns{{"1001", "11"}, {"1001", "12"}, {"2002", "21"}})
        ok = ok && insertRow(db, "yydqykf", {{"yydqy_yydbh", point}, {"yydqy_qybh", area}});
    // Each slot runs from its begin to the begin of the next one, and the last wraps over
    // midnight: 12:30 is slot 2, 19:00 is slot 3 and 01:00 is slot 4. The refresh test relies on
    // all three.
    for (const auto& [code, begin] : Columns{{"1", "05:00"}, {"2", "11:00"}, {"3", "17:00"}, {"4", "23:00"}})
        ok = ok && insertRow(db, "bcxxkf", {{"cdxx_bh", code}, {"cdxx_mc", code}, {"cdxx_begin", begin}});

    // A101 is overdue (11:00 against 12:30) and has also used up its deposit (100 - 100 = 0). Both
    // marks want the second icon slot, so this room shows which one wins there.
    ok = ok && room(db, "A101", "0", "1", "11", "128.5", "张三", "男")
         && stay(db, "S101", "A101", {{"Ktdjxx_zdf", "1"}, {"Ktdjxx_ylsj", "2024-03-05 11:00:00"},
                                      {"Ktdjxx_yfk", "100"}, {"Ktdjxx_xfje", "100"}});
    // A102 carries three marks at once, with 400 of its deposit left and nothing on the room's
    // amount, so its icons must come from the marks alone and its amount line must be blank.
    ok = ok && room(db, "A102", "0", "1", "11", "0", "李四", "女")
         && stay(db, "S102", "A102", {{"Ktdjxx_bmf", "Y"}, {"Ktdjxx_bklx", "VIP会员"}, {"Ktdjxx_pf", "Y"},
                                      {"Ktdjxx_yfk", "500"}, {"Ktdjxx_xfje", "100"}});
    // The departure is one second before kNow, the closest a stay can come to the limit and still
    // be overdue at whole seconds. The deposit of 300 covers the 50 spent, so the overdue icon is
    // not replaced.
    ok = ok && room(db, "A103", "0", "2", "12", "50", "王五", "男")
         && stay(db, "S103", "A103", {{"Ktdjxx_bklx", "协议单位"}, {"Ktdjxx_ylsj", "2024-03-05 12:29:59"},
                                      {"Ktdjxx_xfje", "50"}});
    // Two open stays on one room. The filters still find A104, since they ask whether some open
    // stay matches, but the tile shows no icons because there is no single stay to take them from.
    // allowTwoOpenStays has to run before the second stay is written.
    ok = ok && room(db, "A104", "0", "2", "12", "20", "")
         && stay(db, "S104a", "A104", {{"Ktdjxx_zdf", "1"}, {"Ktdjxx_bmf", "Y"}, {"Ktdjxx_yfk", "0"}})
         && lume::test::allowTwoOpenStays(db)
         && stay(db, "S104b", "A104", {{"Ktdjxx_zdf", "1"}, {"Ktdjxx_bmf", "Y"}, {"Ktdjxx_yfk", "0"}});
    // The stay is closed. If it were open, A105 would turn up under the hourly and the deposit
    // filter, so its absence there proves that closed stays are left out.
    ok = ok && room(db, "A105", "0", "1", "11", "10")
         && stay(db, "S105", "A105", {{"Ktdjxx_zdf", "1"}, {"Ktdjxx_yfk", "0"}}, "false");
    // The room is available although its stay is open: the shared filter, which looks at stays,
    // lists A106, while its tile has no icons, since those are read for occupied rooms.
    ok = ok && room(db, "A106", "1", "1", "11") && stay(db, "S106", "A106", {{"Ktdjxx_pf", "Y"}});
    ok = ok && room(db, "A107", "2", "2", "12");
    // One booking in slot 2 and one in slot 3: at 12:30 only the first counts, so the tile can
    // name its customer. At 19:00 the same room shows the second one.
    ok = ok && room(db, "A108", "3", "1", "11") && booking(db, "Y1", "A108", "陈七", "13900000008", "12:45:00")
         && booking(db, "Y2", "A108", "旁人", "1", "19:00:00", "3");
    // Both bookings lie in slot 2, so neither can speak for the room and the tile keeps its plain
    // lines. In slot 3 the room has no booking at all.
    ok = ok && room(db, "A109", "3", "2", "12") && booking(db, "Y3", "A109", "甲", "1", "12:00:00")
         && booking(db, "Y4", "A109", "乙", "2", "13:00:00");
    ok = ok && room(db, "A110", "4", "1", "11");
    // Pre-settled, with an open hourly stay and a deposit of 0: the hourly and deposit filters
    // list it and the counts take it as occupied, yet its tile hides the amount and the icons.
    ok = ok && room(db, "A111", "5", "1", "11", "88", "赵六", "男")
         && stay(db, "S111", "A111", {{"Ktdjxx_zdf", "1"}, {"Ktdjxx_yfk", "0"}});
    ok = ok && room(db, "A112", "6", "2", "12");
    // State 9 is no known code. The room must still be shown, and counted, as available.
    ok = ok && room(db, "A113", "9", "1", "11");
    // The null text takes the planned departure away. A comparison with NULL is not true in SQL,
    // so the overdue filter skips the room, and the icon routine has to agree.
    ok = ok && room(db, "A114", "0", "1", "11", "5.05", "钱八", "女")
         && stay(db, "S114", "A114", {{"Ktdjxx_ylsj", QString()}, {"Ktdjxx_yfk", "200"}});
    // The empty type keeps this room off the board and out of the counts although its area belongs
    // to point 1001.
    ok = ok && room(db, "A115", "1", "", "11");
    ok = ok && room(db, "C301", "1", "1", "21");
    // C302 is occupied, hourly and a member's, so it would appear in three filters of point 1001
    // if the restriction to the point's areas were lost.
    ok = ok && room(db, "C302", "0", "1", "21", "9", "外人", "男")
         && stay(db, "S302", "C302", {{"Ktdjxx_zdf", "1"}, {"Ktdjxx_bklx", "VIP会员"}});
    return ok;
}

BoardContext fixtureContext(const QString& slot = "2")
{
    // `today` and `now` are taken from the same instant; bookings are looked up by date and slot,
    // departures by the exact time, and the two must not disagree.
    BoardContext c;
    c.siteCode = "1001";
    c.slot = slot;
    c.today = kNow.date();
    c.now = kNow;
    return c;
}

QStringList roomsOf(const BoardFill& fill)
{
    // The order of the tiles is kept, so a position in this list is also the tile's index. The
    // finder's expected indexes and the lookups by room number depend on that.
    QStringList rooms;
    for (const BoardTile& t : fill.tiles) rooms << t.roomNo;
    return rooms;
}

// The board as the per-room reading computes it: the room query of the
// filter, then one stay query per occupied room and one booking query per
// reserved room.
QList<BoardTile> perRoomFill(const QSqlDatabase& db, const BoardContext& ctx, const BoardFilter& filter)
{
    // The joins are inner ones: a room whose type has no row, or whose area is not mapped to the
    // point, drops out. That is what removes A115 and the C rooms for point 1001.
    QString sql = "select Ctxx_bh,Ctxx_mc,Ctxx_zt,Ctxx_lx,Ctxx_xfje,Ctxx_lbrs,ctxx_bkxm,ctxx_bkxb,ctlx_mc "
                  "from ctxxkf,ctlxkf,(select * from yydqykf where yydqy_yydbh=:a1) SA "
                  "where ctlx_bh=ctxx_lx and yydqy_qybh=Ctxx_qy";
    // The text ends inside an open parenthesis. Each branch that uses it has to add its own
    // condition and close the subquery.
    const QString stays = " and ctxx_bh in(select ktdjxx_ctbh from kfdjxx where Ktdjxx_xfzt_e='true'";
    // The list holds two values in every case, although the deposit filter and an unfiltered board
    // have no :a2 in their text. The point must stay first, to match :a1.
    QStringList params{ctx.siteCode, filter.value};
    const QString& k = filter.kind;
    // A kind that matches no branch adds no condition and so shows all rooms, as "all" does. For
    // "CS" the filter's own value is not used: the comma puts a second expression under the same
    // if, which replaces it with the context's time. The deposit branch compares with 0 in the
    // text itself.
    if (k == "ctzt") sql += " and Ctxx_zt=:a2";
    else if (k == "qy") sql += " and Ctxx_qy=:a2";
    else if (k == "ctxxkf") sql += " and Ctxx_lx=:a2";
    else if (k == "zdf") sql += stays + " and Ktdjxx_zdf=:a2)";
    else if (k == "bmf") sql += stays + " and Ktdjxx_bmf=:a2)";
    else if (k == "VIP" || k == "XYDW") sql += stays + " and Ktdjxx_bklx=:a2)";
    else if (k == "PF") sql += stays + " and Ktdjxx_pf=:a2)";
    else if (k == "YJ") sql += stays + " and Ktdjxx_yfk-ktdjxx_xfje<=0)";
    else if (k == "CS") sql += stays + " and Ktdjxx_ylsj<cast(:a2 as timestamp))", params[1] = ctx.now.toString("yyyy-MM-dd HH:mm:ss");
    // The comparison with fillBoard goes position by position, so the order by room number is part
    // of the expected result.
    sql += " order by Ctxx_bh";

    QList<BoardTile> tiles;
    QSqlQuery q = lume::newQuery(db);
    // A failed query gives a warning and an empty list, which then differs from a filled board
    // instead of passing unnoticed.
    if (!lume::OpenWithParams(q, sql, params)) {
        qWarning() << q.lastError().text();
        return tiles;
    }
    while (q.next()) {
        BoardTile t;
        t.roomState = lume::fieldText(q, "ctxx_zt");
        // The tile keeps the raw code while everything shown is derived from the parsed state. For
        // "9" roomState stays "9", but the text and pictures are those of an available room.
        const RoomState state = roomStateFromCode(t.roomState);
        t.roomNo = lume::fieldText(q, "ctxx_bh");
        t.roomName = lume::fieldText(q, "ctxx_mc");
        t.roomType = lume::fieldText(q, "ctxx_lx");
        t.guests = lume::fieldText(q, "ctxx_lbrs").toInt();
        // Guest and amount lines are set for every state first; a reserved room with exactly one
        // usable booking overwrites them further down.
        t.label1 = guestLine(lume::fieldText(q, "ctxx_bkxm"), lume::fieldText(q, "ctxx_bkxb"));
        t.label2 = amountLine(state, lume::fieldText(q, "ctxx_xfje"), "￥");
        t.label3 = lume::fieldText(q, "ctlx_mc");
        const RoomStateLook look = roomStateLook(state);
        t.stateText = look.text;
        t.normalImage = look.normalImage;
        t.selectedImage = look.selectedImage;
        if (state == RoomState::Occupied) {
            // A query object of its own is needed here: the outer query is still being stepped
            // through, and running another statement on it would lose the remaining rooms.
            QSqlQuery s = lume::newQuery(db);
            // The size is tested before the first row is read, so both no open stay and two of
            // them leave the tile's icons untouched. With A104's two stays, taking the first row
            // would show marks picked by chance.
            if (lume::OpenWithParams(s, "select Ktdjxx_zdf,Ktdjxx_mrf, Ktdjxx_bmf,Ktdjxx_ylsj,Ktdjxx_bklx,Ktdjxx_pf,"
                                        "ktdjxx_xfje,Ktdjxx_yfk from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2",
                                     {t.roomNo, "true"})
                && s.size() == 1 && s.next()) {
                OpenStayMarks m;
                m.zdf = lume::fieldText(s, "ktdjxx_zdf");
                m.bmf = lume::fieldText(s, "ktdjxx_bmf");
                m.bklx = lume::fieldText(s, "ktdjxx_bklx");
                m.pf = lume::fieldText(s, "ktdjxx_pf");
                // Read as a date and time, not as text; a NULL becomes an invalid QDateTime, which
                // overlayIcons must treat as not overdue.
                m.ylsj = s.value("ktdjxx_ylsj").toDateTime();
                m.yfk = lume::Money::parse(lume::fieldText(s, "ktdjxx_yfk"));
                m.xfje = lume::Money::parse(lume::fieldText(s, "ktdjxx_xfje"));
                // The context's time is used, not the system clock, so that this reading and
                // fillBoard judge overdue stays at the same instant.
                t.icons = overlayIcons(m, ctx.now);
            }
        }
        if (state == RoomState::Reserved) {
            // Without a single booking in the slot `found` is false and the lines set above stay:
            // A109 keeps an empty guest line and the blank amount line. With one, the phone takes
            // the place of the amount.
            const ReservationLines lines = reservationLines(db, t.roomNo, ctx.today, ctx.slot);
            if (lines.found) {
                t.label1 = lines.customer;
                t.label2 = lines.phone;
                t.label7 = lines.arrival;
            }
        }
        tiles.append(t);
    }
    return tiles;
}

QString text(const QSqlDatabase& db, const QString& sql, const QString& key)
{
    QSqlQuery q = lume::newQuery(db);
    if (!lume::OpenWithParams(q, sql, {key}) || !q.next()) return "<none>";
    return q.value(0).toString();
}

} // namespace

// Runs the board's functions against two kinds of database. The shared one is built once and must
// stay unchanged, because many tests count on its exact rooms; a test that writes calls
// ownDatabase() first and then works on own().
class TestBoardData : public QObject {
    Q_OBJECT

    // The mixed fixture, read by every test that does not write.
    std::unique_ptr<TestDatabase> m_fixture;
    // A database of the running test function, for the tests that write.
    std::unique_ptr<TestDatabase> m_own;
    // Name of the test function m_own was made for. QtTest calls a function once for each data
    // row, and the name is how later rows find the database of the first.
    QString m_ownFunction;

    // Usable once initTestCase has made the database; the pointer is not checked here.
    QSqlDatabase fixture() const { return m_fixture->db(); }
    // True when the function's database was just made (build its rows then).
    bool ownDatabase()
    {
        // currentTestFunction gives the function's name without the data row's tag, so all rows of
        // one function compare equal.
        const QString current = QString::fromLatin1(QTest::currentTestFunction());
        // Later rows get false and continue with the database as the rows before left it. Changes
        // therefore pile up over the rows of a function, which the tests using it have to allow
        // for.
        if (m_own && m_ownFunction == current) return false;
        // Both databases carry the name "board_own", so the old one is destroyed before the new
        // one is made. Assigning directly would construct the second while the first still exists.
        m_own.reset();
        m_own = std::make_unique<TestDatabase>("board_own");
        m_ownFunction = current;
        return true;
    }
    // ownDatabase() must have been called in the running function; before that the pointer is null
    // or still holds another function's rows.
    QSqlDatabase own() const { return m_own->db(); }

private slots:
    void initTestCase()
    {
        // If a check fails here QtTest runs none of the test functions, so they can use the
        // fixture without testing it again.
        m_fixture = std::make_unique<TestDatabase>("board_fixture");
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
        QVERIFY(buildMixedFixture(fixture()));
    }
    void init()
    {
        // Runs before every data row, so a test that moves the clock, as the slot test does,
        // cannot affect the row after it.
        Clock::set(kNow);
    }
    void cleanup()
    {
        // Runs after a failed row too, so the fixed time does not outlive the row that used it.
        Clock::reset();
    }
    void cleanupTestCase()
    {
        m_own.reset();
        m_fixture.reset();
    }

    // QtTest calls the private slots in the order declared here and pairs each function with its
    // _data slot by name. Since one own database exists at a time, the rows of one function run
    // together on it.
    void layoutOfTheTilePool_data();
    void layoutOfTheTilePool();
    void layoutKeepsOutFromUnderTheScrollBar_data();
    void layoutKeepsOutFromUnderTheScrollBar();
    void stateLooks_data();
    void stateLooks();
    void overlayIconsOfAStay_data();
    void overlayIconsOfAStay();
    void amountAndGuestLines_data();
    void amountAndGuestLines();
    void tilesOfTheBoard_data();
    void tilesOfTheBoard();
    void filtersAgreeWithPerRoomReading_data();
    void filtersAgreeWithPerRoomReading();
    void fillStopsAtTheBuiltTiles();
    void roomWithABadStateShowsAvailable_data();
    void roomWithABadStateShowsAvailable();
    void firstBuildOfThePool();
    void countsAndOccupancy_data();
    void countsAndOccupancy();
    void countsCoverThePointsRooms();
    void elapsedTimes_data();
    void elapsedTimes();
    void elapsedTimesSkipWhatAStationHolds();
    void findingARoom_data();
    void findingARoom();
    void menuFilterChoice_data();
    void menuFilterChoice();
    void menuFilterIsRemembered();
    void filterMenusKeepTheirOrderAfterASave();
    void layoutStampFollowsWhatThePoolIsBuiltFrom_data();
    void layoutStampFollowsWhatThePoolIsBuiltFrom();
    void refreshFlipsReservedRoomsWithTheSlot();
    void boardOfTheDemonstrationRooms();
};

void TestBoardData::layoutOfTheTilePool_data()
{
    // Tiles stand 106 pixels apart, starting at 18, and a tile needs 118 pixels from its left
    // edge, its margin included. In 500 pixels the fourth ends at 336 + 118 = 454 and a fifth
    // would end at 560, so the fifth room starts the second row at 124.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("lefts");
    QTest::addColumn<QList<int>>("tops");

    // A column fits when its tile and the margin after it end within the width.
    QTest::newRow("eight rooms in 500 pixels") << 8 << 500 << QList<int>{18, 124, 230, 336, 18, 124, 230, 336}
                                               << QList<int>{18, 18, 18, 18, 124, 124, 124, 124};
    // The fifth column starts at 442 and ends at 442 + 118 = 560, exactly the width: ending on the
    // edge still fits.
    QTest::newRow("five fit in 560") << 6 << 560 << QList<int>{18, 124, 230, 336, 442, 18}
                                     << QList<int>{18, 18, 18, 18, 18, 124};
    // One pixel less and the fifth column is gone, which pins the comparison to "not beyond" the
    // width.
    QTest::newRow("four in 559") << 6 << 559 << QList<int>{18, 124, 230, 336, 18, 124}
                                 << QList<int>{18, 18, 18, 18, 124, 124};
    QTest::newRow("the fifth no longer passes the edge at 530") << 6 << 530
                                                                << QList<int>{18, 124, 230, 336, 18, 124}
                                                                << QList<int>{18, 18, 18, 18, 124, 124};
    // The smallest width with a proper column: 18 + 118 = 136. The second room goes below the
    // first.
    QTest::newRow("one tile wide") << 2 << 136 << QList<int>{18, 18} << QList<int>{18, 124};
    // At 135 not even one column fits, yet the rooms are still placed, one per row. The first row
    // stays empty, so the tops begin at 124 and not at 18; the row records that behaviour as it
    // is.
    QTest::newRow("narrower than a tile starts at row 1") << 3 << 135 << QList<int>{18, 18, 18}
                                                          << QList<int>{124, 230, 336};
    QTest::newRow("no rooms") << 0 << 500 << QList<int>{} << QList<int>{};
}

void TestBoardData::layoutOfTheTilePool()
{
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(QList<int>, lefts);
    QFETCH(QList<int>, tops);
    const QList<TilePlace> places = tileLayout(count, width);
    QList<int> l, t;
    // The comma joins two appends into one loop body; left and top positions are collected apart
    // so that a failure names the axis that is wrong.
    for (const TilePlace& p : places) l << p.left, t << p.top;
    QCOMPARE(l, lefts);
    QCOMPARE(t, tops);
}

void TestBoardData::layoutKeepsOutFromUnderTheScrollBar_data()
{
    // The scroll bar and the columns depend on each other: the bar appears when the rows are too
    // high, takes width, and may thereby push out a column, which makes more rows.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("columns");

    // 560 wide holds five columns; a 16-pixel scroll bar leaves room for four.
    QTest::newRow("two rows fit: no bar") << 10 << 242 << 5;
    // At five columns the second row ends at 124 + 118 = 242, one more than the height. The bar
    // then leaves 560 - 16 = 544 pixels, too few for the fifth column's 560, so four remain.
    QTest::newRow("two rows, a pixel short: the bar") << 10 << 241 << 4;
    // Five columns would need 12 rows, the last ending at 18 + 11 * 106 + 118 = 1302, far over
    // 600, so the bar is certain and the width for four columns applies.
    QTest::newRow("many rows: the bar") << 58 << 600 << 4;
    QTest::newRow("no rooms") << 0 << 100 << 0;
}

void TestBoardData::layoutKeepsOutFromUnderTheScrollBar()
{
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(int, columns);
    const int width = 560;
    const int bar = 16;
    const QList<TilePlace> places = tileLayoutInView(count, width, height, bar);
    QCOMPARE(places.size(), count);
    // Counts the tiles that share the top of the first one, which is the number of columns in use.
    // With no rooms the loop does not run, so first() and last() are not called on an empty list
    // and 0 remains.
    int used = 0;
    for (const TilePlace& p : places) {
        if (p.top == places.first().top) ++used;
        // Whether the bar shows is worked out from the finished layout, not from the five-column
        // attempt. For height 241, ten rooms in four columns make three rows ending at 230 + 118 =
        // 348, so the bar is still needed and the result agrees with itself.
        const bool barShown = places.last().top + kTileSize + kTileMargin > height;
        QVERIFY(p.left + kTileSize + kTileMargin <= width - (barShown ? bar : 0));
    }
    QCOMPARE(used, columns);
}

void TestBoardData::stateLooks_data()
{
    // For the ordinary states the selected picture is the one after the normal picture, and the
    // highlight is the selected one.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("highlight");

    QTest::newRow("0 occupied") << "0" << "占用" << 0 << 1 << 1;
    QTest::newRow("1 available") << "1" << "可供" << 2 << 3 << 3;
    QTest::newRow("2 to clean") << "2" << "清理" << 4 << 5 << 5;
    QTest::newRow("3 reserved") << "3" << "预订" << 6 << 7 << 7;
    QTest::newRow("4 out of service") << "4" << "停用" << 8 << 9 << 9;
    // -1 means there is no other picture, so a pre-settled tile looks the same when chosen. Its
    // normal picture 10 is shared with own use, which does have a selected one.
    QTest::newRow("5 pre-settled keeps its picture") << "5" << "预结" << 10 << -1 << -1;
    QTest::newRow("6 own use") << "6" << "自用" << 10 << 11 << 11;
    // This row and the next two take codes outside 0 to 6, an empty one and a letter; all of them
    // fall back to available, so a damaged code still yields a drawable tile.
    QTest::newRow("7 reads available") << "7" << "可供" << 2 << 3 << 3;
    QTest::newRow("empty reads available") << "" << "可供" << 2 << 3 << 3;
    QTest::newRow("a letter reads available") << "x" << "可供" << 2 << 3 << 3;
    QTest::newRow("blanks around a code") << " 2 " << "清理" << 4 << 5 << 5;
}

void TestBoardData::stateLooks()
{
    QFETCH(QString, state);
    QFETCH(QString, text);
    QFETCH(int, normal);
    QFETCH(int, selected);
    QFETCH(int, highlight);
    const RoomStateLook look = roomStateLook(roomStateFromCode(state));
    QCOMPARE(look.text, text);
    QCOMPARE(look.normalImage, normal);
    QCOMPARE(look.selectedImage, selected);
    // The highlight is looked up by the text shown on the tile, not by the state, so changing a
    // state's text also affects this lookup.
    QCOMPARE(highlightImage(look.text), highlight);
}

void TestBoardData::overlayIconsOfAStay_data()
{
    // The order of the icons is that of the slots: the second is shared by overdue (3) and deposit
    // short (4), the third tells the kind of guest, and the fifth marks an hourly stay with 0.
    QTest::addColumn<QString>("zdf");
    QTest::addColumn<QString>("bmf");
    QTest::addColumn<QString>("bklx");
    QTest::addColumn<QString>("pf");
    QTest::addColumn<QDateTime>("departure");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<QString>("spent");
    QTest::addColumn<Icons>("icons");   // slots 1 … 5

    // One second either side of a limit is enough to test it; `past` is the latest overdue
    // departure at whole seconds.
    const QDateTime past = kNow.addSecs(-1), future = kNow.addSecs(3600);
    QTest::newRow("plain guest") << "0" << "N" << "散客" << "N" << future << "300" << "0" << Icons{-1, -1, -1, -1, -1};
    // 100 paid and 100 spent leaves 0, which already counts as short. The stay is overdue as well,
    // and the second slot shows 4 instead of 3.
    QTest::newRow("hourly, deposit short replaces overdue")
        << "1" << "N" << "散客" << "N" << past << "100" << "100" << Icons{-1, 4, -1, -1, 0};
    // A cent is left (100 - 99.99), so the deposit is not short and the overdue icon stays. This
    // needs exact money arithmetic.
    QTest::newRow("overdue alone") << "0" << "N" << "散客" << "N" << past << "100" << "99.99" << Icons{-1, 3, -1, -1, -1};
    // The comparison is strict: a departure equal to now is not overdue yet.
    QTest::newRow("departure now is not overdue") << "0" << "N" << "散客" << "N" << kNow << "1" << "0"
                                                  << Icons{-1, -1, -1, -1, -1};
    // An invalid QDateTime sorts before valid ones in Qt, so a bare comparison with now would call
    // this stay overdue; it needs its own test.
    QTest::newRow("no departure is not overdue") << "0" << "N" << "散客" << "N" << QDateTime() << "1" << "0"
                                                 << Icons{-1, -1, -1, -1, -1};
    QTest::newRow("overspent deposit") << "0" << "N" << "散客" << "N" << future << "100" << "100.01"
                                       << Icons{-1, 4, -1, -1, -1};
    QTest::newRow("member, confidential, shared") << "0" << "Y" << "VIP会员" << "Y" << future << "1" << "0"
                                                  << Icons{5, -1, 2, 1, -1};
    QTest::newRow("agreement unit") << "0" << "N" << "协议单位" << "N" << future << "1" << "0" << Icons{-1, -1, 7, -1, -1};
    // Each mark is close to a valid one but differs in letter case or in the value, "Y" where "1"
    // is expected, and none may give an icon.
    QTest::newRow("flags compare exactly") << "Y" << "y" << "vip会员" << "y" << future << "1" << "0"
                                           << Icons{-1, -1, -1, -1, -1};
}

void TestBoardData::overlayIconsOfAStay()
{
    QFETCH(QString, zdf);
    QFETCH(QString, bmf);
    QFETCH(QString, bklx);
    QFETCH(QString, pf);
    QFETCH(QDateTime, departure);
    QFETCH(QString, deposit);
    QFETCH(QString, spent);
    QFETCH(Icons, icons);
    // The values are matched to the fields by position. Four of them are texts in a row, so
    // swapping two would compile and merely set the wrong marks.
    const OpenStayMarks m{zdf, bmf, bklx, pf, departure, lume::Money::parse(deposit), lume::Money::parse(spent)};
    const auto got = overlayIcons(m, kNow);
    // The result is copied into a QList so that it has the type of the expected column.
    QCOMPARE(Icons(got.begin(), got.end()), icons);
}

void TestBoardData::amountAndGuestLines_data()
{
    // Only an occupied room with an amount other than zero shows one. In the remaining cases the
    // line is a single blank and not an empty text.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("line");

    QTest::newRow("occupied") << "0" << "128.5" << "￥" << "￥128.50";
    // The first build passes no prefix; the two decimals are added all the same.
    QTest::newRow("occupied, first build") << "0" << "128.5" << "" << "128.50";
    QTest::newRow("occupied, nothing spent") << "0" << "0.00" << "￥" << " ";
    QTest::newRow("occupied, no amount") << "0" << "" << "￥" << " ";
    QTest::newRow("pre-settled hides the amount") << "5" << "88.00" << "￥" << " ";
    QTest::newRow("available") << "1" << "3" << "￥" << " ";
    QTest::newRow("no state") << "" << "3" << "￥" << " ";
    // The minus sign goes in front of the prefix, so the prefix cannot simply be put before the
    // formatted number.
    QTest::newRow("negative amount") << "0" << "-3" << "￥" << "-￥3.00";
}

void TestBoardData::amountAndGuestLines()
{
    QFETCH(QString, state);
    QFETCH(QString, amount);
    QFETCH(QString, prefix);
    QFETCH(QString, line);
    QCOMPARE(amountLine(roomStateFromCode(state), amount, prefix), line);
    // These two checks do not depend on the row. A guest name of blanks gives an empty line even
    // though a sex is stored, so no lone bracket appears on the tile.
    QCOMPARE(guestLine("张三", "男"), QString("张三 [男]"));
    QCOMPARE(guestLine("  ", "男"), QString());
}

void TestBoardData::tilesOfTheBoard_data()
{
    QTest::addColumn<QString>("roomNo");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<QString>("label2");
    QTest::addColumn<QString>("label3");
    QTest::addColumn<QString>("label7");
    QTest::addColumn<Icons>("icons");

    const Icons none{-1, -1, -1, -1, -1};
    // The two marks compete for the second slot and the deposit wins, as in the icon test, but
    // here the values have passed through the database.
    QTest::newRow("hourly, deposit used up, overdue")
        << "A101" << "占用" << 0 << 1 << "张三 [男]" << "￥128.50" << "标准间" << "" << Icons{-1, 4, -1, -1, 0};
    QTest::newRow("member, confidential, shared, nothing spent")
        << "A102" << "占用" << 0 << 1 << "李四 [女]" << " " << "标准间" << "" << Icons{5, -1, 2, 1, -1};
    QTest::newRow("agreement unit, overdue") << "A103" << "占用" << 0 << 1 << "王五 [男]" << "￥50.00" << "三人间" << ""
                                             << Icons{-1, 3, 7, -1, -1};
    // The amount comes from the room's own row and is shown regardless of the stays; only the
    // icons need a single open stay.
    QTest::newRow("two open stays give no icons") << "A104" << "占用" << 0 << 1 << "" << "￥20.00" << "三人间" << ""
                                                  << none;
    QTest::newRow("only a closed stay") << "A105" << "占用" << 0 << 1 << "" << "￥10.00" << "标准间" << "" << none;
    // The open stay is marked as shared, yet an available room shows neither its icon nor an
    // amount.
    QTest::newRow("available with an open stay") << "A106" << "可供" << 2 << 3 << "" << " " << "标准间" << "" << none;
    QTest::newRow("to be cleaned") << "A107" << "清理" << 4 << 5 << "" << " " << "三人间" << "" << none;
    // The booking supplies customer, phone and arrival in labels 1, 2 and 7. The one for the
    // evening slot must not count here, or the room would have two and show none.
    QTest::newRow("reserved, one booking in the slot")
        << "A108" << "预订" << 6 << 7 << "陈七" << "13900000008" << "标准间" << "12:45:00" << none;
    QTest::newRow("reserved, two bookings") << "A109" << "预订" << 6 << 7 << "" << " " << "三人间" << "" << none;
    QTest::newRow("out of service") << "A110" << "停用" << 8 << 9 << "" << " " << "标准间" << "" << none;
    // The room's 88 is stored but hidden, and its open stay gives no icons; the guest line is
    // still shown.
    QTest::newRow("pre-settled") << "A111" << "预结" << 10 << -1 << "赵六 [男]" << " " << "标准间" << "" << none;
    QTest::newRow("own use") << "A112" << "自用" << 10 << 11 << "" << " " << "三人间" << "" << none;
    QTest::newRow("unknown state reads available") << "A113" << "可供" << 2 << 3 << "" << " " << "标准间" << "" << none;
    QTest::newRow("no planned departure") << "A114" << "占用" << 0 << 1 << "钱八 [女]" << "￥5.05" << "标准间" << ""
                                          << none;
}

void TestBoardData::tilesOfTheBoard()
{
    QFETCH(QString, roomNo);
    QFETCH(QString, stateText);
    QFETCH(int, normal);
    QFETCH(int, selected);
    QFETCH(QString, label1);
    QFETCH(QString, label2);
    QFETCH(QString, label3);
    QFETCH(QString, label7);
    QFETCH(Icons, icons);

    const BoardFill fill = fillBoard(fixture(), fixtureContext(), BoardFilter{});
    QVERIFY(fill.ok);
    // Looked up by number and not by a fixed index, so the data rows don't depend on the room's
    // place on the board.
    const int i = roomsOf(fill).indexOf(roomNo);
    QVERIFY2(i >= 0, qPrintable(roomNo));
    const BoardTile& t = fill.tiles[i];
    QCOMPARE(t.label(4), stateText);
    QCOMPARE(t.normalImage, normal);
    QCOMPARE(t.selectedImage, selected);
    QCOMPARE(t.label(1), label1);
    QCOMPARE(t.label(2), label2);
    QCOMPARE(t.label(3), label3);
    // In this fixture number and name are equal, so the check holds for either of them.
    QCOMPARE(t.label(5), roomNo);
    // The expected type code is worked back from the type's name in label 3: 标准间 has code 1 and
    // 三人间 has code 2.
    QCOMPARE(t.label(6), label3 == "标准间" ? QString("1") : QString("2"));
    QCOMPARE(t.label(7), label7);
    QCOMPARE(Icons(t.icons.begin(), t.icons.end()), icons);
}

void TestBoardData::filtersAgreeWithPerRoomReading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("rooms");

    // The 14 rooms of point 1001. A115 is missing for its empty type, C301 and C302 because their
    // area belongs to the other point.
    const QStringList all{"A101", "A102", "A103", "A104", "A105", "A106", "A107",
                          "A108", "A109", "A110", "A111", "A112", "A113", "A114"};
    QTest::newRow("all") << "all" << "" << all;
    QTest::newRow("state occupied") << "ctzt" << "0" << QStringList{"A101", "A102", "A103", "A104", "A105", "A114"};
    QTest::newRow("state reserved") << "ctzt" << "3" << QStringList{"A108", "A109"};
    QTest::newRow("area") << "qy" << "12" << QStringList{"A103", "A104", "A107", "A109", "A112"};
    // The area exists and has two rooms, but the restriction to the point applies together with
    // the filter, so the board is empty.
    QTest::newRow("area of another point") << "qy" << "21" << QStringList{};
    QTest::newRow("room type") << "ctxxkf" << "2" << QStringList{"A103", "A104", "A107", "A109", "A112"};
    // A105's stay is hourly but closed, and C302's belongs to the other point. A111 is listed
    // though pre-settled, since its stay is still open.
    QTest::newRow("hourly") << "zdf" << "1" << QStringList{"A101", "A104", "A111"};
    QTest::newRow("confidential") << "bmf" << "Y" << QStringList{"A102", "A104"};
    QTest::newRow("member") << "VIP" << "VIP会员" << QStringList{"A102"};
    QTest::newRow("agreement unit") << "XYDW" << "协议单位" << QStringList{"A103"};
    // Paid less spent is 0 or below: A101 has 100 - 100, and A104 and A111 have paid nothing.
    QTest::newRow("deposit short") << "YJ" << "0" << QStringList{"A101", "A104", "A111"};
    // The value "0" plays no part; the context's time does. A101 was due at 11:00 and A103 at
    // 12:29:59, while A114 has no departure to compare.
    QTest::newRow("overdue") << "CS" << "0" << QStringList{"A101", "A103"};
    QTest::newRow("shared") << "PF" << "Y" << QStringList{"A102", "A106"};
    QTest::newRow("unknown kind shows all") << "zzz" << "x" << all;
    // The value is bound as a parameter, so the quote is part of a state code that no room has.
    // Pasted into the SQL text it would match every room.
    QTest::newRow("quote in the value") << "ctzt" << "0' or '1'='1" << QStringList{};
}

void TestBoardData::filtersAgreeWithPerRoomReading()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QStringList, rooms);
    const BoardContext ctx = fixtureContext();
    const BoardFilter filter{kind, value};
    const BoardFill fill = fillBoard(fixture(), ctx, filter);
    QVERIFY(fill.ok);
    // The written list guards against an error that both readings share; the comparison after it
    // covers all tile fields, icons and booking lines included, which the list does not.
    QCOMPARE(roomsOf(fill), rooms);
    QCOMPARE(fill.tiles, perRoomFill(fixture(), ctx, filter));
}

void TestBoardData::fillStopsAtTheBuiltTiles()
{
    // The last argument caps the number of tiles: the board fills those that exist, in room order,
    // and leaves out the rest.
    const BoardFill three = fillBoard(fixture(), fixtureContext(), BoardFilter{}, 3);
    QCOMPARE(roomsOf(three), QStringList({"A101", "A102", "A103"}));

    // This part destroys a table, so it must not touch the shared fixture.
    if (ownDatabase()) QVERIFY(buildMixedFixture(own()));
    // Only reserved rooms need the bookings, but without the table the whole fill has to fail: it
    // reports ok as false and hands out no half-read tiles.
    QVERIFY(exec(own(), "drop table ydjlkf"));
    const BoardFill fill = fillBoard(own(), fixtureContext(), BoardFilter{});
    QVERIFY(!fill.ok);
    QVERIFY(fill.tiles.isEmpty());
}

void TestBoardData::roomWithABadStateShowsAvailable_data()
{
    QTest::addColumn<QString>("state");   // as an SQL literal
    // The quotes are part of the value because the test pastes it into the SQL; this is what lets
    // the last row set a real NULL.
    QTest::newRow("a letter") << "'x'";
    QTest::newRow("empty") << "''";
    QTest::newRow("a blank") << "' '";
    QTest::newRow("null") << "null";
}

void TestBoardData::roomWithABadStateShowsAvailable()
{
    // An occupied room with an open stay and an amount loses its state: it
    // shows as available, and the rooms after it are still on the board.
    QFETCH(QString, state);
    // The rooms are built for the first row only. Each later row overwrites the same column of the
    // same room, so nothing has to be restored in between.
    if (ownDatabase()) QVERIFY(buildMixedFixture(own()));
    QVERIFY(exec(own(), "update ctxxkf set Ctxx_zt=" + state + " where Ctxx_bh='A104'"));
    // The first build and the later fill are separate readings, and a bad state must not stop
    // either of them.
    for (const bool firstBuild : {false, true}) {
        const BoardFill fill =
            firstBuild ? buildBoard(own(), "1001") : fillBoard(own(), fixtureContext(), BoardFilter{});
        QVERIFY(fill.ok);
        QCOMPARE(fill.tiles.size(), 14);
        // A104 is the fourth room in number order. Its place is checked along with its state, so a
        // room dropped before it would be noticed.
        const BoardTile& a104 = fill.tiles[3];
        QCOMPARE(a104.roomNo, QString("A104"));
        QCOMPARE(a104.stateText, QString("可供"));
        QCOMPARE(a104.normalImage, 2);
        QCOMPARE(a104.label2, QString(" "));
        QCOMPARE(Icons(a104.icons.begin(), a104.icons.end()), Icons({-1, -1, -1, -1, -1}));
        // The rooms behind the damaged one matter as much: the last tile must be A114 with its own
        // state still occupied.
        QCOMPARE(fill.tiles.last().roomNo, QString("A114"));
        QCOMPARE(fill.tiles.last().stateText, QString("占用"));
    }
    QCOMPARE(fillBoard(own(), fixtureContext(), BoardFilter{}).tiles,
             perRoomFill(own(), fixtureContext(), BoardFilter{}));
    // and it counts as available: A106, A113 and A104
    QCOMPARE(countRoomStates(own(), "1001").available, 3);
}

void TestBoardData::firstBuildOfThePool()
{
    const BoardFill built = buildBoard(fixture(), "1001");
    QVERIFY(built.ok);
    QCOMPARE(built.tiles.size(), 14);
    const BoardTile& a101 = built.tiles[0];
    // The same room reads "￥128.50" after a fill; the first build writes the amount without the
    // prefix.
    QCOMPARE(a101.label2, QString("128.50"));
    QCOMPARE(a101.label1, QString("张三 [男]"));
    QCOMPARE(a101.stateText, QString("占用"));
    // A101's stay would give 0 in slot 5 and 4 in slot 2, but the first build leaves the icons
    // out; they come with a later fill.
    QCOMPARE(a101.icon(5), -1);
    QCOMPARE(a101.icon(2), -1);
    const BoardTile& a108 = built.tiles[7];
    QCOMPARE(a108.roomNo, QString("A108"));
    // A108 is reserved and has a booking in the slot, but bookings are not read in the first
    // build. QString() also equals an empty text here, so null and empty both pass.
    QCOMPARE(a108.label1, QString());
    QCOMPARE(a108.label7, QString());
    QCOMPARE(buildBoard(fixture(), "2002").tiles.size(), 2);
    // A point that does not exist gives an empty board.
    QCOMPARE(buildBoard(fixture(), "9999").tiles.size(), 0);
}

void TestBoardData::countsAndOccupancy_data()
{
    // Each pair is a state code and its number of rooms, as a grouped query would return them.
    // Occupied takes in codes 0 and 5, and the total takes every row.
    QTest::addColumn<StateRows>("rows");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("occupied");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("occupancy");

    using Rows = StateRows;
    QTest::newRow("ten rooms, four occupied, one pre-settled")
        << Rows{{"0", 4}, {"1", 5}, {"5", 1}} << 5 << 5 << 10 << "50%";
    QTest::newRow("no rooms") << Rows{} << 0 << 0 << 0 << "0%";
    QTest::newRow("none occupied") << Rows{{"1", 7}} << 7 << 0 << 7 << "0%";
    // 1 of 8 is 12.5 percent and 3 of 8 in the next row is 37.5; halves go to the even neighbour,
    // giving 12 and 38. Ordinary rounding would turn the first into 13.
    QTest::newRow("12.5 rounds down to even") << Rows{{"0", 1}, {"1", 7}} << 7 << 1 << 8 << "12%";
    QTest::newRow("37.5 rounds up to even") << Rows{{"0", 3}, {"1", 5}} << 5 << 3 << 8 << "38%";
    // 1 of 200 is 0.5 percent and gives 0, although a room is occupied; 3 of 200 is 1.5 and gives
    // 2.
    QTest::newRow("0.5 rounds to 0") << Rows{{"0", 1}, {"1", 199}} << 199 << 1 << 200 << "0%";
    QTest::newRow("1.5 rounds to 2") << Rows{{"0", 3}, {"1", 197}} << 197 << 3 << 200 << "2%";
    QTest::newRow("two thirds") << Rows{{"0", 2}, {"2", 1}} << 0 << 2 << 3 << "67%";
    QTest::newRow("other states count in the total") << Rows{{"0", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"6", 1}}
                                                     << 0 << 1 << 5 << "20%";
    QTest::newRow("all occupied") << Rows{{"0", 2}, {"5", 1}} << 0 << 3 << 3 << "100%";
    // The empty text, the letter and the unknown digit are added to available, just as their tiles
    // show, so the figures match what the board displays.
    QTest::newRow("codes shown as available count so") << Rows{{"", 1}, {"x", 1}, {"9", 1}, {"0", 1}}
                                                        << 3 << 1 << 4 << "25%";
}

void TestBoardData::countsAndOccupancy()
{
    QFETCH(StateRows, rows);
    QFETCH(int, available);
    QFETCH(int, occupied);
    QFETCH(int, total);
    QFETCH(QString, occupancy);
    const BoardCounts c = countsFromRows(rows);
    QCOMPARE(c.available, available);
    QCOMPARE(c.occupied, occupied);
    QCOMPARE(c.total, total);
    QCOMPARE(c.occupancy, occupancy);
}

void TestBoardData::countsCoverThePointsRooms()
{
    // The rooms point 1001's board shows: not point 2002's two, nor the one
    // whose type is missing. 6 occupied + 1 pre-settled of 14; A113's
    // unknown state shows and counts as available.
    const BoardCounts c = countRoomStates(fixture(), "1001");
    QVERIFY(c.ok);
    QCOMPARE(c.total, 14);
    // The count and the board are separate queries with the same restrictions; if one of them
    // changed its join, the totals would part here.
    QCOMPARE(c.total, int(fillBoard(fixture(), fixtureContext(), BoardFilter{}).tiles.size()));
    QCOMPARE(c.available, 2);
    // A101 to A105 and A114 are occupied and A111 is pre-settled, 7 of 14 and so 50 percent.
    QCOMPARE(c.occupied, 7);
    QCOMPARE(c.occupancy, QString("50%"));

    const BoardCounts other = countRoomStates(fixture(), "2002");
    QCOMPARE(other.total, 2);
    QCOMPARE(other.available, 1);
    QCOMPARE(other.occupied, 1);
    QCOMPARE(countRoomStates(fixture(), "9999").total, 0);

    // An existing point without rooms, unlike "9999" above: the query succeeds with no rows, and
    // the percentage must come out as 0 without a division by zero.
    if (ownDatabase()) QVERIFY(exec(own(), "delete from ctxxkf"));
    const BoardCounts empty = countRoomStates(own(), "1001");
    QVERIFY(empty.ok);
    QCOMPARE(empty.total, 0);
    QCOMPARE(empty.occupancy, QString("0%"));
}

void TestBoardData::elapsedTimes_data()
{
    // The text is hours and whole minutes, cut and not rounded. The second write comes 61 minutes
    // after the first, so both parts have to change.
    QTest::addColumn<QString>("stayKey");
    QTest::addColumn<QString>("roomNo");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("at1230");   // text after the write at 12:30:00
    QTest::addColumn<QString>("at1331");   // and after the write at 13:31:00

    QTest::newRow("two and a half hours") << "E1" << "E1" << "2024-03-05 10:00:00" << "2小时30分" << "3小时31分";
    // 59 minutes and 59 seconds stay 59 minutes. At 13:31:00 it is 2 hours and 59 seconds, so the
    // minutes are 0.
    QTest::newRow("a second short of an hour") << "E2" << "E2" << "2024-03-05 11:30:01" << "0小时59分" << "2小时0分";
    // Hours run on past 24 instead of turning into days.
    QTest::newRow("over a day") << "E3" << "E3" << "2024-03-04 11:29:00" << "25小时1分" << "26小时2分";
    QTest::newRow("under a minute") << "E4" << "E4" << "2024-03-05 12:29:11" << "0小时0分" << "1小时1分";
    // 14:00 is 90 minutes ahead of 12:30. Hours and minutes are both cut towards zero and each
    // keeps the sign, hence -1 and -30; at 13:31 the hours are 0 and only the minutes stay
    // negative.
    QTest::newRow("opened in the future") << "E5" << "E5" << "2024-03-05 14:00:00" << "-1小时-30分" << "0小时-29分";
    QTest::newRow("whole hours") << "E6" << "E6" << "2024-03-05 09:30:00" << "3小时0分" << "4小时1分";
    QTest::newRow("room of two stays takes the highest key") << "D1b" << "D1" << "2024-03-05 11:00:00" << "1小时30分"
                                                             << "2小时31分";
    // The stay gets its own text, but the room shows that of D1b. The empty room number tells the
    // test to leave the room unchecked for this row.
    QTest::newRow("other stay of that room") << "D1a" << "" << "2024-03-05 10:00:00" << "2小时30分" << "3小时31分";
    QTest::newRow("closed stay untouched") << "X1" << "X1" << "2024-03-05 10:00:00" << "old" << "old";
    QTest::newRow("stay without an opening time untouched") << "X2" << "X2" << "" << "old" << "old";
}

void TestBoardData::elapsedTimes()
{
    QFETCH(QString, stayKey);
    QFETCH(QString, roomNo);
    QFETCH(QString, opened);
    QFETCH(QString, at1230);
    QFETCH(QString, at1331);

    // Built once for all rows. Every row writes the times for 12:30 again, after the row before
    // left those for 13:31; that works because the text is computed from the opening time and not
    // from the previous text.
    if (ownDatabase()) {
        const QSqlDatabase db = own();
        QVERIFY(exec(db, "delete from kfdjxx") && exec(db, "delete from ctxxkf"));
        QVERIFY(lume::test::allowTwoOpenStays(db));
        struct Row { QString key, room, opened, open; };
        const QList<Row> rows = {
            {"E1", "E1", "2024-03-05 10:00:00", "true"},  {"E2", "E2", "2024-03-05 11:30:01", "true"},
            {"E3", "E3", "2024-03-04 11:29:00", "true"},  {"E4", "E4", "2024-03-05 12:29:11", "true"},
            {"E5", "E5", "2024-03-05 14:00:00", "true"},  {"E6", "E6", "2024-03-05 09:30:00", "true"},
            {"D1a", "D1", "2024-03-05 10:00:00", "true"}, {"D1b", "D1", "2024-03-05 11:00:00", "true"},
            {"X1", "X1", "2024-03-05 10:00:00", "false"}, {"X2", "X2", QString(), "true"},
        };
        for (const Row& r : rows) {
            // D1a and D1b share room D1, which is inserted with the first of them; a second insert
            // would repeat the room.
            if (r.key != "D1b") QVERIFY(insertRow(db, "ctxxkf", {{"Ctxx_bh", r.room}, {"Ctxx_zt", "0"}, {"Ctxx_xfsc", "old"}}));
            // Stay and room both start with the text "old", which no computed time can equal, so
            // an untouched row is recognised with certainty. The null opening time of X2 is handed
            // on as a mark.
            QVERIFY(stay(db, r.key, r.room, {{"Ktdjxx_jdsj", r.opened}, {"Ktdjxx_xfsc", "old"}}, r.open));
        }
    }
    const QSqlDatabase db = own();
    const QString stayText = "select Ktdjxx_xfsc from kfdjxx where ktdjxx_xh=:a1";
    const QString roomText = "select Ctxx_xfsc from ctxxkf where Ctxx_bh=:a1";

    QVERIFY(writeElapsedTimes(db, kNow));
    QCOMPARE(text(db, stayText, stayKey), at1230);
    if (!roomNo.isEmpty()) QCOMPARE(text(db, roomText, roomNo), at1230);
    // Rows expecting "old" are left out: X1 has an opening time from which the plain routine would
    // compute a text, and X2 has none to parse.
    if (at1230 != "old")   // the SQL text and the plain routine agree
        QCOMPARE(elapsedText(QDateTime::fromString(opened, "yyyy-MM-dd HH:mm:ss"), kNow), at1230);

    const QDateTime later = kNow.addSecs(61 * 60);
    QVERIFY(writeElapsedTimes(db, later));
    QCOMPARE(text(db, stayText, stayKey), at1331);
    if (!roomNo.isEmpty()) QCOMPARE(text(db, roomText, roomNo), at1331);
}

// A station's work holds a stay and another room, as a settlement or a
// check-in does: the refresh writes every other row without waiting for
// them (a wait would end at the lock timeout and fail the write), and the
// next refresh after the commit writes those two as well.
void TestBoardData::elapsedTimesSkipWhatAStationHolds()
{
    if (ownDatabase()) {
        const QSqlDatabase db = own();
        QVERIFY(exec(db, "delete from kfdjxx") && exec(db, "delete from ctxxkf"));
        // Each stay has the same key as its room, and all open at 10:00, so any written text must
        // read 2 hours 30 and only the locks make a difference.
        for (const QString key : {"E1", "E2", "E3"}) {
            QVERIFY(insertRow(db, "ctxxkf", {{"Ctxx_bh", key}, {"Ctxx_zt", "0"}, {"Ctxx_xfsc", "old"}}));
            QVERIFY(stay(db, key, key, {{"Ktdjxx_jdsj", "2024-03-05 10:00:00"}, {"Ktdjxx_xfsc", "old"}}, "true"));
        }
    }
    const QSqlDatabase db = own();
    // Gives stay and room text of every pair in one string, ordered by key so that it can be
    // compared as a whole. If the query fails, the error text is returned and appears in the
    // failed comparison.
    const auto texts = [&] {
        QSqlQuery q(db);
        return q.exec("select string_agg(ktdjxx_xh||':'||Ktdjxx_xfsc||':'||Ctxx_xfsc, ',' order by ktdjxx_xh) "
                      "from kfdjxx join ctxxkf on Ctxx_bh=ktdjxx_ctbh") && q.next()
                   ? q.value(0).toString()
                   : q.lastError().text();
    };
    // The locks need a session of their own: a transaction is not blocked by its own row locks, so
    // holding them on the tested connection would prove nothing.
    QSqlDatabase holder = m_own->openSecondConnection(QStringLiteral("elapsed_holder"));
    {
        // The query lives in an inner block so that it is gone before holder.close(); Qt wants no
        // query left in use on a connection that is closed.
        QSqlQuery h(holder);
        QVERIFY(h.exec("begin"));
        // The stay of one key and the room of another are locked, so skipping is tested apart for
        // each of the two tables.
        QVERIFY(h.exec("select 1 from kfdjxx where ktdjxx_xh='E1' for update"));
        QVERIFY(h.exec("select 1 from ctxxkf where Ctxx_bh='E2' for update"));
        // Turns an unwanted wait into an error after two seconds. Without it a refresh that waits
        // would hang, because the locks are released further down in this same thread.
        QVERIFY(exec(db, "set lock_timeout='2s'"));
        QVERIFY(writeElapsedTimes(db, kNow));
        // E1's room is written although its stay is locked, so the room's text does not depend on
        // the stay's having been updated. E2 is the reverse case and E3 is free in both tables.
        QCOMPARE(texts(), QString("E1:old:2小时30分,E2:2小时30分:old,E3:2小时30分:2小时30分"));
        QVERIFY(h.exec("commit"));
    }
    holder.close();
    QVERIFY(writeElapsedTimes(db, kNow));
    // The setting belongs to the session and would otherwise stay in force on this connection.
    QVERIFY(exec(db, "reset lock_timeout"));
    QCOMPARE(texts(), QString("E1:2小时30分:2小时30分,E2:2小时30分:2小时30分,E3:2小时30分:2小时30分"));
}

void TestBoardData::findingARoom_data()
{
    // The outcome is passed as an int, so the enumeration needs no registration with Qt's type
    // system for the data table.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filterKind");
    QTest::addColumn<QString>("filterValue");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tileIndex");
    QTest::addColumn<QString>("message");

    // The search ignores letter case and outer blanks, while a message repeats the text as typed,
    // as "a101" in the filtered row shows.
    QTest::newRow("lower case finds the room") << "a101" << "all" << "" << int(FindOutcome::Found) << 0 << "";
    QTest::newRow("blanks around") << " A103 " << "all" << "" << int(FindOutcome::Found) << 2 << "";
    // The index counts within the filtered board, which holds A108 and A109, so the second tile is
    // 1. On the full board the same room would be 8.
    QTest::newRow("on a filtered board") << "a109" << "ctzt" << "3" << int(FindOutcome::Found) << 1 << "";
    // The room exists, but the search covers the tiles on display only, so a filtered-out room
    // gets the same message as an unknown one.
    QTest::newRow("filtered away") << "a101" << "ctzt" << "3" << int(FindOutcome::Missing) << -1
                                   << "房间号 [a101] 不存在!";
    QTest::newRow("room of another point") << "c301" << "all" << "" << int(FindOutcome::Missing) << -1
                                           << "房间号 [c301] 不存在!";
    QTest::newRow("room not on the board") << "A115" << "all" << "" << int(FindOutcome::Missing) << -1
                                           << "房间号 [A115] 不存在!";
    QTest::newRow("no such room") << "Z999" << "all" << "" << int(FindOutcome::Missing) << -1 << "房间号 [Z999] 不存在!";
    QTest::newRow("quote in the text") << "a101' or '1'='1" << "all" << "" << int(FindOutcome::Missing) << -1
                                       << "房间号 [a101' or '1'='1] 不存在!";
    // Nothing typed is an outcome of its own, without a message, and not a room that is missing.
    QTest::newRow("blank text") << "   " << "all" << "" << int(FindOutcome::Empty) << -1 << "";
}

void TestBoardData::findingARoom()
{
    QFETCH(QString, typed);
    QFETCH(QString, filterKind);
    QFETCH(QString, filterValue);
    QFETCH(int, kind);
    QFETCH(int, tileIndex);
    QFETCH(QString, message);
    const BoardFill fill = fillBoard(fixture(), fixtureContext(), BoardFilter{filterKind, filterValue});
    // The list must come from the same fill that is on display, since the returned index is a
    // position in it.
    const FindOutcome found = findRoomOnBoard(fixture(), typed, roomsOf(fill));
    QCOMPARE(int(found.kind), kind);
    QCOMPARE(found.tileIndex, tileIndex);
    QCOMPARE(found.message, message);
}

void TestBoardData::menuFilterChoice_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("captions");   // type, area, state buttons

    // For types and areas the tag is a position in this list, where 0 is the entry for all.
    // Choosing in one menu sets the captions of the other two back to all, so one filter applies
    // at a time.
    const QStringList codes{"all", "1", "2"};
    const QString allType = "显示所有【类型】", allArea = "显示所有【区域】", allState = "显示所有【状态】";
    QTest::newRow("all types") << int(FilterMenu::RoomType) << 0 << "所有类型" << "all" << ""
                               << QStringList{allType, allArea, allState};
    // Tag 2 picks the third code, "2", and the caption given by the menu is put into the button
    // text.
    QTest::newRow("a room type") << int(FilterMenu::RoomType) << 2 << "三人间" << "ctxxkf" << "2"
                                 << QStringList{"显示【三人间】", allArea, allState};
    QTest::newRow("an area") << int(FilterMenu::Area) << 1 << "一楼" << "qy" << "1"
                             << QStringList{allType, "显示【一楼】", allState};
    QTest::newRow("all areas") << int(FilterMenu::Area) << 0 << "所有区域" << "all" << ""
                               << QStringList{allType, allArea, allState};
    // The states use the tag itself as the code. 0 already means occupied, so all states has 9,
    // and the code list plays no part.
    QTest::newRow("all states") << int(FilterMenu::RoomState) << 9 << "所有状态" << "all" << ""
                                << QStringList{allType, allArea, allState};
    QTest::newRow("to be cleaned") << int(FilterMenu::RoomState) << 2 << "清理" << "ctzt" << "2"
                                   << QStringList{allType, allArea, "显示【清理】"};
    // Tag 0 must filter here, whereas in the other two menus it means all; treating the three
    // menus alike would break this row.
    QTest::newRow("occupied, tag 0") << int(FilterMenu::RoomState) << 0 << "占用" << "ctzt" << "0"
                                     << QStringList{allType, allArea, "显示【占用】"};
}

void TestBoardData::menuFilterChoice()
{
    QFETCH(int, menu);
    QFETCH(int, tag);
    QFETCH(QString, caption);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QStringList, captions);
    const MenuFilterChoice c = chooseMenuFilter(FilterMenu(menu), tag, caption, {"all", "1", "2"});
    QCOMPARE(c.filter.kind, kind);
    QCOMPARE(c.filter.value, value);
    QCOMPARE(QStringList({c.typeCaption, c.areaCaption, c.stateCaption}), captions);
}

void TestBoardData::menuFilterIsRemembered()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    lume::IniFile ini(dir.filePath("kfOpen.ini"));
    // The file does not exist yet, so what comes back are the defaults: no filter and the three
    // captions for all.
    const MenuFilterChoice fresh = rememberedMenuFilter(ini);
    QCOMPARE(fresh.filter, BoardFilter{});
    QCOMPARE(fresh.typeCaption, QString("显示所有【类型】"));
    QCOMPARE(fresh.areaCaption, QString("显示所有【区域】"));
    QCOMPARE(fresh.stateCaption, QString("显示所有【状态】"));

    const FilterMenus menus = loadFilterMenus(fixture());
    QCOMPARE(menus.typeCodes, QStringList({"all", "1", "2"}));
    // Area 21 belongs to point 2002 only and is listed nevertheless: the menu offers every area,
    // and choosing a foreign one gives an empty board.
    QCOMPARE(menus.areaCodes, QStringList({"all", "11", "12", "21"}));
    QCOMPARE(menus.areas.at(1).second, QString("二楼"));
    // The code list starts with "all" and the list of names does not, so the name at index 1 goes
    // with tag 2: both stand for area 12.
    const MenuFilterChoice chosen = chooseMenuFilter(FilterMenu::Area, 2, menus.areas.at(1).second, menus.areaCodes);
    rememberMenuFilter(ini, chosen);
    // A second object on the same path shows that the choice reached the disk and was not just
    // kept in the first object.
    lume::IniFile again(dir.filePath("kfOpen.ini"));
    QCOMPARE(again.readString("memory", "ZTXSFS"), QString("qy"));
    QCOMPARE(again.readString("memory", "ZTXSBH"), QString("12"));
    QCOMPARE(again.readString("memory", "ZTXSctqy"), QString("显示【二楼】"));
    const MenuFilterChoice back = rememberedMenuFilter(again);
    QCOMPARE(back.filter, chosen.filter);
    QCOMPARE(back.areaCaption, chosen.areaCaption);
    QCOMPARE(back.typeCaption, chosen.typeCaption);
    // The remembered filter has to work, not only compare equal: it gives the five rooms of area
    // 12.
    QCOMPARE(roomsOf(fillBoard(fixture(), fixtureContext(), back.filter)),
             QStringList({"A103", "A104", "A107", "A109", "A112"}));
}

// A type or an area saved in the settings program (the database then keeps
// its row after the others) stays where it stood in the board's menus.
void TestBoardData::filterMenusKeepTheirOrderAfterASave()
{
    if (ownDatabase()) QVERIFY(buildMixedFixture(own()));
    const QSqlDatabase db = own();
    const FilterMenus before = loadFilterMenus(db);
    // "all" and at least two real entries are needed; with a single one no change of order could
    // be seen.
    QVERIFY(before.typeCodes.size() >= 3);
    QVERIFY(before.areaCodes.size() >= 3);
    QSqlQuery q(db);
    // Setting a column to itself changes no value, but PostgreSQL writes a new version of the row,
    // and a query without a fixed order may then return it last. The smallest code is taken
    // because it stood first.
    QVERIFY(q.exec("update ctlxkf set ctlx_mc=ctlx_mc where ctlx_bh=(select min(ctlx_bh) from ctlxkf)"));
    QVERIFY(q.exec("update ctqykf set ctqy_mc=ctqy_mc where ctqy_bh=(select min(ctqy_bh) from ctqykf)"));
    const FilterMenus after = loadFilterMenus(db);
    QCOMPARE(after.typeCodes, before.typeCodes);
    QCOMPARE(after.types, before.types);
    QCOMPARE(after.areaCodes, before.areaCodes);
    QCOMPARE(after.areas, before.areas);
}

// The digest a refresh compares changes with every room, type and area the
// pool and the menus of the point show, and with nothing else.
void TestBoardData::layoutStampFollowsWhatThePoolIsBuiltFrom_data()
{
    // The rows share one database and build on each other. Area 12 has to be renamed, and the
    // names of A103 and A104 swapped, before the row that takes area 12 from the point; afterwards
    // those changes would touch things the point no longer shows.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changes");
    QTest::newRow("room renamed") << "update ctxxkf set ctxx_mc='甲' where ctxx_bh='A101'" << true;
    QTest::newRow("room of another type") << "update ctxxkf set ctxx_lx='2' where ctxx_bh='A102'" << true;
    QTest::newRow("room in another area") << "update ctxxkf set ctxx_qy='12' where ctxx_bh='A105'" << true;
    // The set of names stays the same and only their rooms change, so the digest has to tie each
    // name to its room.
    QTest::newRow("two rooms swap names")
        << "update ctxxkf set ctxx_mc=case ctxx_bh when 'A103' then 'A104' else 'A103' end"
           " where ctxx_bh in ('A103','A104')"
        << true;
    QTest::newRow("room added") << "insert into ctxxkf (ctxx_bh,ctxx_mc,ctxx_lx,ctxx_qy,ctxx_zt)"
                                   " values ('A199','A199','1','11','0')"
                                << true;
    QTest::newRow("type renamed") << "update ctlxkf set ctlx_mc='大床房' where ctlx_bh='1'" << true;
    QTest::newRow("area renamed") << "update ctqykf set ctqy_mc='三楼' where ctqy_bh='12'" << true;
    QTest::newRow("area taken from the point") << "delete from yydqykf where yydqy_yydbh='1001' and yydqy_qybh='12'"
                                               << true;
    // Point 1001's board is unaffected, so its digest must hold still; otherwise one point's setup
    // would make the others rebuild.
    QTest::newRow("another point's area") << "delete from yydqykf where yydqy_yydbh<>'1001'" << false;
    // States and amounts change all the time and are handled by an ordinary refresh; if they
    // entered the digest, nearly every refresh would rebuild the pool.
    QTest::newRow("room state") << "update ctxxkf set ctxx_zt='3' where ctxx_bh='A101'" << false;
    QTest::newRow("running amount") << "update ctxxkf set ctxx_xfje=99 where ctxx_bh='A101'" << false;
}

void TestBoardData::layoutStampFollowsWhatThePoolIsBuiltFrom()
{
    QFETCH(QString, change);
    QFETCH(bool, changes);
    if (ownDatabase()) QVERIFY(buildMixedFixture(own()));
    const QSqlDatabase db = own();
    const QString before = boardLayoutStamp(db, "1001");
    QVERIFY(!before.isEmpty());
    // The digest can be had alone or together with the layout, and both ways must give the same
    // text, or a refresh would see a difference where nothing changed.
    QCOMPARE(readBoardLayout(db, "1001").stamp, before);
    QVERIFY(exec(db, change));
    // Read again after the change on the same database; each row compares its own before and
    // after, so earlier rows do not disturb it.
    const QString after = boardLayoutStamp(db, "1001");
    QCOMPARE(after != before, changes);
    QCOMPARE(readBoardLayout(db, "1001").stamp, after);
}

void TestBoardData::refreshFlipsReservedRoomsWithTheSlot()
{
    if (ownDatabase()) QVERIFY(buildMixedFixture(own()));
    const QSqlDatabase db = own();
    Session session(db);
    // The point has to be set before the refresh, which finds both its rooms and its bookings
    // through the session.
    session.connection.siteCode = "1001";
    // Both reserved rooms start available; the work of the refresh reserves them.
    QVERIFY(exec(db, "update ctxxkf set Ctxx_zt='1' where Ctxx_zt='3'"));

    BoardRefresh r = refreshBoard(session, BoardFilter{});
    QVERIFY(r.reservationsOk);
    QVERIFY(r.elapsedOk);
    // The refresh works out the slot from the clock and stores it in the session: 12:30 is slot 2.
    // The booking lines below depend on it.
    QCOMPARE(session.currentTimeSlot, QString("2"));
    QCOMPARE(r.counts.available, 2);   // A106, and A113 whose state is unknown
    QCOMPARE(roomsOf(r.fill).size(), 14);
    // Points into r.fill and is valid only until r is assigned again below.
    const BoardTile* a108 = &r.fill.tiles[7];
    QCOMPARE(a108->roomNo, QString("A108"));
    QCOMPARE(a108->stateText, QString("预订"));
    QCOMPARE(a108->label1, QString("陈七"));
    QCOMPARE(a108->label7, QString("12:45:00"));
    // A109 is reserved too: two bookings in the slot are enough to hold the room, although its
    // tile cannot name a customer.
    QCOMPARE(r.fill.tiles[8].stateText, QString("预订"));
    QCOMPARE(r.fill.tiles[0].icon(2), 4);
    // The elapsed texts are written in the same refresh. The stay was made without an opening time
    // of its own, and the fixture's default is 08:00, hence 4 hours 30.
    QCOMPARE(text(db, "select Ctxx_xfsc from ctxxkf where Ctxx_bh=:a1", "A101"), QString("4小时30分"));
    // The context is taken from the session after the refresh, so that the per-room reading uses
    // the slot just determined.
    QCOMPARE(r.fill.tiles, perRoomFill(db, currentBoardContext(session), BoardFilter{}));

    // In the evening slot A108's other booking holds it; A109 is free again.
    Clock::set(QDateTime(kNow.date(), QTime(19, 0)));
    // The filter sees the states as this refresh has just set them; were the board read first,
    // A109 would still be listed as reserved.
    r = refreshBoard(session, BoardFilter{"ctzt", "3"});
    QCOMPARE(session.currentTimeSlot, QString("3"));
    QCOMPARE(roomsOf(r.fill), QStringList{"A108"});
    QCOMPARE(r.fill.tiles[0].label1, QString("旁人"));
    QCOMPARE(r.fill.tiles[0].label7, QString("19:00:00"));
    // A109 joins A106 and A113.
    QCOMPARE(r.counts.available, 3);

    // Past midnight nothing is booked for today's night slot.
    Clock::set(QDateTime(kNow.date().addDays(1), QTime(1, 0)));
    // 01:00 on 6 March belongs to slot 4, which began at 23:00. All bookings are for slots 2 and
    // 3, so A108 is released as well and four rooms are available.
    r = refreshBoard(session, BoardFilter{"ctzt", "3"});
    QCOMPARE(session.currentTimeSlot, QString("4"));
    QVERIFY(r.fill.tiles.isEmpty());
    QCOMPARE(r.counts.available, 4);
}

void TestBoardData::boardOfTheDemonstrationRooms()
{
    // A database left as it was created, with neither buildMixedFixture nor deletes, because this
    // test is about the rooms it already holds.
    TestDatabase tdb("board_demo");
    QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
    const QSqlDatabase db = tdb.db();
    Session session(db);
    session.connection.siteCode = "1001";
    QSqlQuery q = lume::newQuery(db);
    QVERIFY(lume::OpenSQL(q, "select count(*) from ctxxkf"));
    QVERIFY(q.next());
    // The test needs those rooms, and a template without them is no failure, so it is skipped with
    // a message.
    if (q.value(0).toInt() == 0) QSKIP("the template holds no demonstration rooms");

    const BoardRefresh r = refreshBoard(session, BoardFilter{});
    QCOMPARE(session.currentTimeSlot, QString("100"));
    QCOMPARE(r.counts.available, 58);
    QCOMPARE(r.counts.occupancy, QString("0%"));
    QCOMPARE(r.fill.tiles.size(), 58);
    // 29 rooms from B300 to B328 take the indexes 0 to 28 and 29 from S500 to S528 take 29 to 57,
    // which makes the 58.
    QCOMPARE(r.fill.tiles.first().roomNo, QString("B300"));
    QCOMPARE(r.fill.tiles.at(28).roomNo, QString("B328"));
    QCOMPARE(r.fill.tiles.at(29).roomNo, QString("S500"));
    QCOMPARE(r.fill.tiles.last().roomNo, QString("S528"));
    for (const BoardTile& t : r.fill.tiles) {
        QCOMPARE(t.stateText, QString("可供"));
        // The first letter of the number decides the expected type: the B rooms are 标准间 and the S
        // rooms 三人间.
        QCOMPARE(t.label3, t.roomNo.startsWith(u'B') ? QString("标准间") : QString("三人间"));
        QCOMPARE(t.label2, QString(" "));
    }
    QCOMPARE(roomsOf(fillBoard(db, currentBoardContext(session), BoardFilter{"qy", "12"})).size(), 29);
    const FindOutcome found = findRoomOnBoard(db, "s501", roomsOf(r.fill));
    QCOMPARE(found.kind, FindOutcome::Found);
    // The 29 B rooms come first and S500 is at 29, so S501 is at 30.
    QCOMPARE(found.tileIndex, 30);
}

// The class is declared in a .cpp, so the moc output for its Q_OBJECT has to be included at the
// end, after the class definition it refers to.
LUME_TEST_MAIN(TestBoardData)
#include "test_boarddata.moc"
