// The fixture builders against a real database: a registered stay shows on
// the board as the check-in leaves it, lines add to the room's amount, and a
// settled bill leaves the room pre-settled with its payments.
#include <QSqlQuery>

#include "desk/board/boarddata.h"
#include "foundation/base/clock.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume::test;
using lume::Money;
using lume::desk::BoardTile;

namespace {

// The time all the expected dates below follow from: bill numbers start JZ20240305 or ZD20240305
// and the planned departure falls on 2024-03-06, so another date here means other expected strings
// throughout.
const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Fills the whole board anew from the database and searches it for the room, so a test sees what
// was stored rather than what a builder returned. A room that is not on the board gives a default
// tile, which then fails the caller's comparison of its text.
BoardTile tileOf(const QSqlDatabase& db, const QString& room)
{
    lume::desk::BoardContext c{QStringLiteral("1001"), QStringLiteral("100"), kNow.date(), kNow};
    for (const BoardTile& t : lume::desk::fillBoard(db, c, {}).tiles)
        if (t.roomNo == room) return t;
    return {};
}

// Whole yuan only: yuan(288) is 28800 fen. Amounts with a fraction go through Money::fromFen
// directly, as the 2.50 line does.
Money yuan(int n) { return Money::fromFen(n * 100); }

} // namespace

// Each test function works on a database of its own, which is why the tests can count rows of
// whole tables and expect the day's first bill number to end in 0001.
class TestFixtures : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    // Usable only between init and cleanup, while m_db holds a database.
    QSqlDatabase db() const { return m_db->db(); }

private slots:
    void init()
    {
        // No date is passed to the builders, so the numbers they draw depend on this clock.
        lume::Clock::set(kNow);
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    // QtTest calls this after a failed test too. The database goes before the next init makes
    // another, because both use the default connection and must not hold it at once.
    void cleanup() { m_db.reset(); }

    void oneRoomCheckIn()
    {
        StayOptions o;
        o.rooms[0].room = QStringLiteral("B305");
        o.rooms[0].price = yuan(288);
        o.deposit = yuan(500);
        // The first guest is the main one; the second keeps the default name 张三, which the guest
        // query below relies on. Two guests also give the head count of 2.
        o.guests = {Guest{.name = QStringLiteral("李四"), .sex = QStringLiteral("女")}, Guest{}};
        const StayKeys keys = registerStay(db(), o);
        QVERIFY(keys.ok);
        QCOMPARE(keys.stays.size(), 1);
        QVERIFY(keys.stay().startsWith(QStringLiteral("kfdj")));
        QVERIFY(keys.stay().endsWith(u'0'));
        QCOMPARE(keys.billNumber, QStringLiteral("JZ202403050001"));

        const BoardTile t = tileOf(db(), QStringLiteral("B305"));
        QCOMPARE(t.stateText, QStringLiteral("占用"));
        QCOMPARE(t.label1, lume::desk::guestLine(QStringLiteral("李四"), QStringLiteral("女")));
        QCOMPARE(t.label2, QStringLiteral("￥288.00"));

        // The stay's row in one string. concat_ws leaves out a NULL column together with its
        // separator, so a column that was not filled shows as a missing field. The "t" is
        // PostgreSQL's text for the comparison with the registration key. The leading blank is the
        // mark of a stay without a group; groups carry Y or N there.
        QCOMPARE(scalar(db(), "select concat_ws('|',Ktdjxx_zdbj,Ktdjxx_xfzt_e,Ktdjxx_jdrs,Ktdjxx_yfk,Ktdjxx_xfje,"
                              "Ktdjxx_detailbh=:a2,Ktdjxx_ylsj) from kfdjxx where ktdjxx_xh=:a1",
                        {keys.stay(), keys.registration}),
                 QStringLiteral(" |true|2|500.00|288.00|t|2024-03-06 08:00:00"));
        // Descending order puts Y before N, so the main guest comes first whatever order the rows
        // were inserted in.
        QCOMPARE(scalar(db(), "select string_agg(cust_xm||cust_main, ',' order by cust_main desc) from cust "
                              "where cust_khbh=:a1",
                        {keys.registration}),
                 QStringLiteral("李四Y,张三N"));
        QCOMPARE(scalar(db(), "select count(*) from kfzl where kfzl_khbh=:a1 and kfzl_fjh='B305'", {keys.registration}),
                 QStringLiteral("1"));
        QCOMPARE(scalar(db(), "select concat_ws('|',Xfxx_xmmc,Xfxx_xfje,Xfxx_yijie) from Xfxxkf where Xfxx_ktlsh=:a1",
                        {keys.stay()}),
                 QStringLiteral("房间费|288.00|N"));
        // The deposit line carries the registration's own JZ number, which ties it to this
        // check-in before there is any settled bill.
        QCOMPARE(scalar(db(), "select concat_ws('|',zdfkmx_zdh,zdfkmx_fkje,zdfkmx_fjh,zdfkmx_lx) from zdfkmxkf "
                              "where zdfkmx_bh=:a1",
                        {keys.depositLine}),
                 QStringLiteral("JZ202403050001|500.00|B305|收取押金"));
        // One room makes no group links, and without a reminder no reminder row is written.
        QCOMPARE(scalar(db(), "select count(*) from UnionSplit"), QStringLiteral("0"));
        QCOMPARE(scalar(db(), "select count(*) from khtx"), QStringLiteral("0"));
    }

    void groupCheckIn()
    {
        // The first room leads the group: it is marked Y and takes the whole 300 deposit, while
        // the other two are marked N with 0.00.
        StayOptions o;
        o.rooms = {StayRoom{.room = QStringLiteral("B310")}, StayRoom{.room = QStringLiteral("B311")},
                   StayRoom{.room = QStringLiteral("B312")}};
        o.deposit = yuan(300);
        o.reminder = QStringLiteral("叫早");
        const StayKeys keys = registerStay(db(), o);
        QVERIFY(keys.ok);
        QCOMPARE(keys.stays.size(), 3);
        QStringList marks;
        for (const QString& k : keys.stays)
            marks << scalar(db(), "select Ktdjxx_zdbj||Ktdjxx_yfk from kfdjxx where ktdjxx_xh=:a1", {k});
        QCOMPARE(marks, (QStringList{"Y300.00", "N0.00", "N0.00"}));
        // One link row for each room other than the leading one. The rows are sorted by key, so
        // the expected text also needs the keys to ascend in the order of the rooms.
        QCOMPARE(scalar(db(), "select string_agg(Us_Cong, ',' order by Us_Cong) from UnionSplit where Us_Main=:a1",
                        {keys.stays[0]}),
                 keys.stays[1] + u',' + keys.stays[2]);
        // The reminder is stored once for the registration, under the last of its rooms.
        QCOMPARE(scalar(db(), "select khtx_txdx||khtx_txnr from khtx where khtx_bh=:a1", {keys.registration}),
                 QStringLiteral("B312叫早"));
        for (const char* room : {"B310", "B311", "B312"})
            QCOMPARE(tileOf(db(), QLatin1String(room)).stateText, QStringLiteral("占用"));
        // a second registration the same day draws the next bill number
        StayOptions next;
        next.rooms[0].room = QStringLiteral("B313");
        QCOMPARE(registerStay(db(), next).billNumber, QStringLiteral("JZ202403050002"));
    }

    void occupiedRoomRefusedAsAWhole()
    {
        // a key that exists already makes the second registration fail: nothing of it stays
        QVERIFY(registerStay(db(), {.rooms = {StayRoom{.room = QStringLiteral("B301"), .key = QStringLiteral("K1")}}}).ok);
        StayOptions o;
        // B302 comes first and has nothing against it; the failure comes from B303's key K1. That
        // order lets the checks below show that a room already handled is undone as well.
        o.rooms = {StayRoom{.room = QStringLiteral("B302")}, StayRoom{.room = QStringLiteral("B303"), .key = QStringLiteral("K1")}};
        // Has to stand before the call that warns. QtTest also fails the test if the announced
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("registerStay failed"));
        QVERIFY(!registerStay(db(), o).ok);
        // Room state 1 is that of a room not taken; a registered room reads 0, as the last test of
        // this class expects for B301.
        QCOMPARE(scalar(db(), "select ctxx_zt from ctxxkf where ctxx_bh='B302'"), QStringLiteral("1"));
        QCOMPARE(scalar(db(), "select count(*) from kfdjxx"), QStringLiteral("1"));
    }

    void linesAddToTheRoom()
    {
        // No room is named, so the stay goes to the default B301, where the tile is looked up at
        // the end.
        const StayKeys keys = registerStay(db(), {.rooms = {StayRoom{.price = yuan(100)}}});
        QVERIFY(keys.ok);
        // Amounts are price times quantity: 10 x 2 = 20, 2.50 x 1.5 = 3.75 and 10 x -1 = -10. The
        // keys come back in the order of the lines, so lines[2] is the negative one.
        const QStringList lines = addLines(db(), keys.stay(),
                                           {Line{.name = QStringLiteral("早餐"), .price = yuan(10), .quantity = "2"},
                                            Line{.price = Money::fromFen(250), .quantity = "1.5"},
                                            Line{.price = yuan(10), .quantity = "-1"}});
        QCOMPARE(lines.size(), 3);
        QCOMPARE(scalar(db(), "select concat_ws('|',Xfxx_xfsl,Xfxx_xfje,Xfxx_tcbs) from Xfxxkf where Xfxx_xh=:a1",
                        {lines[2]}),
                 QStringLiteral("-1.000|-10.00|Y"));
        QCOMPARE(scalar(db(), "select Xfxx_xfje from Xfxxkf where Xfxx_xh=:a1", {lines[1]}), QStringLiteral("3.75"));
        // 100 room charge + 20 + 3.75 - 10
        QCOMPARE(tileOf(db(), QStringLiteral("B301")).label2, QStringLiteral("￥113.75"));
    }

    void settledBill()
    {
        const StayKeys keys = registerStay(db(), {.rooms = {StayRoom{.price = yuan(200)}}, .deposit = yuan(500)});
        QVERIFY(keys.ok);
        // The held line of 50 stays out of the bill, which takes the room charge of 200 and the
        // line of 100: 300 in all. Against the deposit of 500 that leaves 200 to give back.
        const QStringList lines = addLines(db(), keys.stay(),
                                           {Line{.price = yuan(100)}, Line{.price = yuan(50), .held = true}});
        QVERIFY(!lines.isEmpty());
        const BillKeys bill = settleBill(db(), {.stays = {keys.stay()}});
        QVERIFY(bill.ok);
        QCOMPARE(bill.number, QStringLiteral("ZD202403050001"));
        QCOMPARE(bill.consumption, yuan(300));
        QCOMPARE(bill.change, yuan(200));
        QCOMPARE(scalar(db(), "select concat_ws('|',zdjl_xfje,zdjl_ssje,zdjl_bkzf,zdjl_zlje,zdjl_yjzd,zdjl_zdlx) "
                              "from zdjlkf where zdjl_zdh=:a1",
                        {bill.number}),
                 QStringLiteral("300.00|300.00|500.00|200.00|1|已结账单"));
        // a deposit larger than the bill comes back as a negative cash line
        QCOMPARE(bill.paymentLines.size(), 1);
        QCOMPARE(scalar(db(), "select zdfkmx_fkfs||zdfkmx_fkje||zdfkmx_lx from zdfkmxkf where zdfkmx_bh=:a1",
                        {bill.paymentLines[0]}),
                 QStringLiteral("现金-200.00结账退款"));
        // Sorted by amount, the held 50 comes first, still open and without a bill number. The
        // coalesce is needed because joining a NULL makes the whole text NULL, and string_agg
        // would then drop that row unnoticed.
        QCOMPARE(scalar(db(), "select string_agg(Xfxx_yijie||coalesce(Xfxx_jzdh,'-'), ',' order by Xfxx_xfje) "
                              "from Xfxxkf where Xfxx_ktlsh=:a1",
                        {keys.stay()}),
                 QStringLiteral("N-,YZD202403050001,YZD202403050001"));
        // After settling, the stay carries the bill's number, its prepayment is used up to 0.00
        // and its amount is 300.00, without the held 50.
        QCOMPARE(scalar(db(), "select concat_ws('|',Ktdjxx_xfzt_e,Ktdjxx_jzdh,Ktdjxx_yfk,Ktdjxx_xfje) from kfdjxx "
                              "where ktdjxx_xh=:a1",
                        {keys.stay()}),
                 QStringLiteral("true|ZD202403050001|0.00|300.00"));
        QCOMPARE(tileOf(db(), QStringLiteral("B301")).stateText, QStringLiteral("预结"));
    }

    void paymentsShortOfTheBillFail()
    {
        const StayKeys keys = registerStay(db(), {.rooms = {StayRoom{.price = yuan(200)}}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settleBill failed"));
        // Cash of 100 against a room charge of 200. The checks after it show that no bill header
        // is left behind and that the room keeps state 0, still occupied.
        QVERIFY(!settleBill(db(), {.stays = {keys.stay()}, .cash = yuan(100)}).ok);
        QCOMPARE(scalar(db(), "select count(*) from zdjlkf"), QStringLiteral("0"));
        QCOMPARE(scalar(db(), "select ctxx_zt from ctxxkf where ctxx_bh='B301'"), QStringLiteral("0"));
    }
};

LUME_TEST_MAIN(TestFixtures)
#include "test_fixtures.moc"
