// Adding rooms to a registration and changing one: the dialog's checks, the
// price as typed, one transaction, and a change that keeps what it is not told.
#include "desk/checkin/addrooms.h"
#include "checkinfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using lume::test::TestDatabase;

namespace {

// A valid whole-day choice that the tests bend in one place at a time. The typed price of 250
// deliberately differs from what the discount gives on the list price (288 x 0.9 = 259.20), so a
// stored 250.00 can only be the typed one.
AddRoomsChoice wholeDay(const QString& reg, const QStringList& rooms)
{
    AddRoomsChoice c;
    c.registrationNo = reg;
    c.rooms = rooms;
    c.planName = QStringLiteral("标准间计费");
    c.planCode = QStringLiteral("JF1001");
    c.discountName = QStringLiteral("90折");
    c.price = QStringLiteral("250");
    c.days = QStringLiteral("2");
    c.deposit = QStringLiteral("300");
    return c;
}

// Renders each row of kfzl_temp as room, list price, rate, price, days, deposit, leaving time,
// mode and plan code. There is no filter by registration, so a stray row of another one shows too.
// Over an empty table string_agg yields null, which scalar gives as "<null>"; the refusal tests
// compare with that to prove nothing was written. The ordering by room keeps the text independent
// of the order of insertion.
QString rows(const QSqlDatabase& db)
{
    return scalar(db,
                  "select string_agg(kfzl_fjh||':'||kfzl_ysfj||':'||kfzl_dzbl||':'||kfzl_zkfj||':'||kfzl_ts||':'||"
                  "kfzl_ygyj||':'||kfzl_ylsj||':'||kfzl_kffs||':'||kfzl_jffsbh, ',' order by kfzl_fjh) from kfzl_temp");
}

} // namespace

// Each test opens its own TestDatabase, which is why registration R1 and room B305 can serve in
// all of them. A slot ending in _data supplies the rows for the slot of the same name, which then
// runs once per row.
class AddRoomsTest : public QObject {
    Q_OBJECT
private slots:
    // Leaving times are counted from the clock, so it is set before each test: from 12:30 on 5
    // March 2024, two days give 2024-03-07 12:30:00. cleanup runs after a failed test as well, so
    // the set time can't leak into the next one.
    void init() { Clock::set(kNow, false); }
    void cleanup() { Clock::reset(); }

    void addsWithThePriceAsTyped()
    {
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        QVERIFY(addRooms(ctx, wholeDay("R1", {"B305", "B306", "B307"})).ok);
        QCOMPARE(rows(t.db()), QStringLiteral("B305:288.00:0.9000:250.00:2:300.00:2024-03-07 12:30:00:2:JF1001,"
                                              "B306:288.00:0.9000:250.00:2:0.00:2024-03-07 12:30:00:2:JF1001,"
                                              "B307:288.00:0.9000:250.00:2:0.00:2024-03-07 12:30:00:2:JF1001"));
        // The deposit is taken once per addition, on the first room, with 0.00 on the others: the
        // total is 300, not 900.
        QCOMPARE(depositTotal(t.db(), "R1").toString(), QStringLiteral("300.00"));
        // Rooms in any work rows are no longer offered.
        for (const FreeRoom& f : freeRoomsOfType(t.db(), "1")) QVERIFY(f.room != u"B305");
    }

    // An hourly room takes its price from the plan, not from the typed 250 that wholeDay leaves in
    // the choice: 60 x 0.9 = 54.00. The plan's 60 also stands in the list price's place, and with
    // 0 days the leaving time equals the moment of adding.
    void hourlyFromThePlan()
    {
        TestDatabase t;
        AddRoomsChoice c = wholeDay("R1", {"B305"});
        c.modeName = QStringLiteral("钟点房");
        c.hourlyAllowed = true;
        c.planPrice = Money::parse("60");
        c.days = QStringLiteral("0");
        QVERIFY(addRooms(station(t.db()), c).ok);
        QCOMPARE(rows(t.db()), QStringLiteral("B305:60.00:0.9000:54.00:0:300.00:2024-03-05 12:30:00:1:JF1001"));
    }

    // Each row spoils one thing in an otherwise valid choice. The hourly and midnight rows are
    // refused because the test never sets the choice's permission for them, unlike
    // hourlyFromThePlan.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("rooms");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no room") << QStringList{} << "JF1001" << "全天房" << "请选择要开的房间!";
        QTest::newRow("no plan") << QStringList{"B305"} << "" << "全天房" << "请选择计费方式!";
        QTest::newRow("hourly not allowed") << QStringList{"B305"} << "JF1001"
                                            << "钟点房"
                                            << "当前房间不允许开钟点房!";
        QTest::newRow("midnight not allowed") << QStringList{"B305"} << "JF1001"
                                              << "午夜房"
                                              << "当前房间不允许开午夜房!";
    }
    void refusals()
    {
        QFETCH(QStringList, rooms);
        QFETCH(QString, plan);
        QFETCH(QString, mode);
        QFETCH(QString, message);
        TestDatabase t;
        AddRoomsChoice c = wholeDay("R1", rooms);
        c.planCode = plan;
        c.modeName = mode;
        const Outcome o = addRooms(station(t.db()), c);
        QVERIFY(!o.ok);
        QCOMPARE(o.message, message);
        QCOMPARE(rows(t.db()), QStringLiteral("<null>"));
    }

    // A deposit the one amount parser does not read as a plain amount of
    // nothing or more is refused, adding or changing, and nothing is written.
    void unreadableDepositsAreRefused_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::newRow("a third decimal") << "0.001";
        QTest::newRow("too many digits") << "12345678901";
        QTest::newRow("no number") << "abc";
        QTest::newRow("below zero") << "-5";
    }
    void unreadableDepositsAreRefused()
    {
        QFETCH(QString, deposit);
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        AddRoomsChoice c = wholeDay("R1", {"B305"});
        c.deposit = deposit;
        Outcome o = addRooms(ctx, c);
        QVERIFY(!o.ok);
        QCOMPARE(o.message, QStringLiteral("请输入正确的预收押金！"));
        QCOMPARE(o.focus, QStringLiteral("eyj"));
        QCOMPARE(rows(t.db()), QStringLiteral("<null>"));

        // The refused addition must have left B305 free, since the same room is now added properly
        // to give the change a row to work on.
        QVERIFY(addRooms(ctx, wholeDay("R1", {"B305"})).ok);
        const QString before = rows(t.db());
        // Starting from the stored row leaves the deposit as the only bad value, so the refusal
        // can't come from another check. value(0) gives a default row instead of reading past the
        // end should the list be empty.
        c = choiceFromRow(loadRooms(t.db(), "R1").value(0));
        c.deposit = deposit;
        // This is the changeRoom taking an AddRoomsChoice, which edits a registration's row; the
        // one in staymoves.h takes a RoomChange and moves an open stay.
        o = changeRoom(ctx, c);
        QVERIFY(!o.ok);
        QCOMPARE(o.message, QStringLiteral("请输入正确的预收押金！"));
        QCOMPARE(rows(t.db()), before);
    }

    // The price and extra-bed charge typed are stored exactly or refused at
    // their box, adding or changing: places beyond fen and more digits than
    // any bill holds write nothing.
    void typedChargesReadExactly_data()
    {
        QTest::addColumn<bool>("extraBed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Empty for a refused amount, which the test reads as an empty table.
        QTest::addColumn<QString>("written");   // price, extra bed and its charge
        QTest::newRow("price, places beyond fen") << false << "250.005" << "折后价格有误！" << "ejg" << "";
        // The limit has ten digits before the point, so eleven digits are always above it.
        QTest::newRow("price, eleven digits") << false << "12345678901" << "折后价格不能大于9999999999.99！" << "ejg"
                                              << "";
        QTest::newRow("price, exact") << false << "250.5" << "" << "" << "250.50:N:0.00";
        QTest::newRow("extra bed, places beyond fen") << true << "30.005" << "加床费有误！" << "ejcf" << "";
        QTest::newRow("extra bed, eleven digits") << true << "12345678901" << "加床费不能大于9999999999.99！" << "ejcf"
                                                  << "";
        QTest::newRow("extra bed, exact") << true << "30.5" << "" << "" << "250.00:Y:30.50";
    }
    void typedChargesReadExactly()
    {
        QFETCH(bool, extraBed);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, written);
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        // Covers the extra bed and its charge, which rows() leaves out. No ordering is needed
        // because these tests add a single room.
        const QString charges =
            QStringLiteral("select string_agg(kfzl_zkfj||':'||kfzl_mrf||':'||kfzl_jcf, ',') from kfzl_temp");
        AddRoomsChoice c = wholeDay("R1", {"B305"});
        // The flag also picks which box receives the typed text; the other keeps its valid preset,
        // so message and focus must belong to the box under test.
        c.extraBed = extraBed;
        (extraBed ? c.extraBedCharge : c.price) = typed;
        Outcome o = addRooms(ctx, c);
        QCOMPARE(o.message, message);
        QCOMPARE(o.focus, focus);
        QCOMPARE(scalar(t.db(), charges), written.isEmpty() ? QStringLiteral("<null>") : written);
        // The exact amounts end here. Only refused ones go on, to show that a change turns them
        // down as an addition does.
        if (o.ok) return;

        QVERIFY(addRooms(ctx, wholeDay("R1", {"B305"})).ok);
        // Both texts are joined so that a change to any column either of them covers would show.
        const QString before = rows(t.db()) + scalar(t.db(), charges);
        c = choiceFromRow(loadRooms(t.db(), "R1").value(0));
        c.extraBed = extraBed;
        (extraBed ? c.extraBedCharge : c.price) = typed;
        o = changeRoom(ctx, c);
        QCOMPARE(o.message, message);
        QCOMPARE(o.focus, focus);
        QCOMPARE(rows(t.db()) + scalar(t.db(), charges), before);
    }

    // A room that can't be written stops the whole addition.
    void oneTransaction()
    {
        // NOSUCH stands between two good rooms, so an addition that kept what it wrote before the
        // failure, or carried on after it, would leave a row behind.
        TestDatabase t;
        const Outcome o = addRooms(station(t.db()), wholeDay("R1", {"B305", "NOSUCH", "B306"}));
        QVERIFY(!o.ok);
        QCOMPARE(rows(t.db()), QStringLiteral("<null>"));
    }

    // A change preset from the row keeps its days, plan, price, rate and deposit.
    void changeKeepsWhatItIsNotTold()
    {
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        QVERIFY(addRooms(ctx, wholeDay("R1", {"B305"})).ok);
        // 0.8 no longer agrees with the chosen 90折, so a change that worked the rate out again
        // from the discount name would show up as 0.9.
        QVERIFY(exec(t.db(), "update kfzl_temp set kfzl_dzbl=0.8"));   // a member's rate, as repricing leaves it
        const QString before = rows(t.db());
        const QList<RoomRow> r = loadRooms(t.db(), "R1");
        // QCOMPARE leaves the test on a mismatch, which guards the r[0] below.
        QCOMPARE(r.size(), 1);
        QVERIFY(changeRoom(ctx, choiceFromRow(r[0])).ok);
        QCOMPARE(rows(t.db()), before);
        // The row loaded earlier still holds, as the first change altered nothing. Only the price
        // and the extra bed are set now, and the deposit of 300.00 has to survive.
        AddRoomsChoice c = choiceFromRow(r[0]);
        c.price = QStringLiteral("199.5");
        c.extraBed = true;
        c.extraBedCharge = QStringLiteral("30");
        QVERIFY(changeRoom(ctx, c).ok);
        QCOMPARE(scalar(t.db(), "select kfzl_zkfj||':'||kfzl_mrf||':'||kfzl_jcf||':'||kfzl_ygyj from kfzl_temp"),
                 QStringLiteral("199.50:Y:30.00:300.00"));
    }

    void roomTypeAndPlans()
    {
        TestDatabase t;
        QVERIFY(insertRow(t.db(), "jsfa", {{"jsfa_bh", "H1"}, {"jsfa_mc", "钟点一"}, {"jsfa_jg", "60"}}));
        // Allows hourly rooms for type 1 and names H1 as their plan. Midnight rooms are left
        // alone, and the checks below expect them to stay disallowed.
        QVERIFY(exec(t.db(), "update ctlxkf set ctlx_zdf='允许', ctlx_zdjf='H1' where ctlx_bh='1'"));
        const RoomTypeTerms r = roomTypeTerms(t.db(), "1");
        QVERIFY(r.found);
        QCOMPARE(r.listPrice.toString(), QStringLiteral("288.00"));
        QVERIFY(r.hourlyAllowed);
        QVERIFY(!r.midnightAllowed);
        QCOMPARE(r.dayPlan + u'/' + r.hourlyPlan, QStringLiteral("JF1001/H1"));
        // An unknown type is reported through found, not by an exception.
        QVERIFY(!roomTypeTerms(t.db(), "nosuch").found);
        QCOMPARE(chargingPlans(t.db(), false).size(), 2);
        const QList<ChargingPlan> hourly = chargingPlans(t.db(), true);
        QCOMPARE(hourly.size(), 1);
        QCOMPARE(hourly[0].price.toString(), QStringLiteral("60.00"));
    }

    void discountTable()
    {
        QCOMPARE(discountNames().size(), 22);
        // The name must match to the last character: "75折 " with its trailing blank gives 0.75,
        // while "75折" without it gives 0, the same answer as 免费. Callers therefore can't tell an
        // unmatched name from a free room by the rate alone.
        QCOMPARE(discountRate("75折 "), QStringLiteral("0.75"));
        QCOMPARE(discountRate("75折"), QStringLiteral("0"));
        QCOMPARE(discountRate("免费"), QStringLiteral("0"));
        QCOMPARE(discountRate("系统折扣"), QStringLiteral("1"));
    }
};

// The class has Q_OBJECT inside a .cpp, so the moc output is included after it; without that
// include the test would not link.
LUME_TEST_MAIN(AddRoomsTest)
#include "test_addrooms.moc"
