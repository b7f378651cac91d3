// Moving a stay to another room on the demonstration hotel: the drag's move
// with and without the kitchen notice, the room change within a room type
// and to another type (the old charge taken back by a return line, a settled
// line untouched, the new charge from the chosen moment), the refusals, and
// both moves all or nothing.
#include <stdexcept>

#include "checkinfixture.h"
#include "desk/checkin/staymoves.h"
#include "foundation/base/clock.h"
#include "testsupport/fixtures.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using lume::test::TestDatabase;

namespace {
// Tables whose snapshots are compared before and after a refused or failed move: stays, lines,
// rooms and kitchen notices. If a move starts writing to another table, add it here, or the
// all-or-nothing tests will not notice what it leaves behind.
const QStringList kMoveTables = {"kfdjxx", "xfxxkf", "ctxxkf", "dyjknewkf"};

// Reads a room's state as one text, so that an occupied room's values can be compared with those
// found later under another room number. A free room reads "1|0.00|0||-". The first three columns
// have no coalesce, so a null in one of them turns the whole text null and the comparison fails.
QString movedRoomRow(const QSqlDatabase& db, const QString& room)
{
    return scalar(db,
                  "select ctxx_zt||'|'||ctxx_xfje||'|'||ctxx_lbrs||'|'||coalesce(ctxx_bkxm,'')||'|'||"
                  "coalesce(to_char(ctxx_ktdate,'HH24:MI'),'-') from ctxxkf where ctxx_bh=:a1",
                  {room});
}

// An occupied B300 (standard room at 288) with two guests' worth of lines:
// its room charge, a settled bottle and an open one.
struct Stay {
    // The room charge is not in lines below; it is reached through keys.openingLines.
    test::StayKeys keys;
    QStringList lines;   // settled, open
};
// List price and agreed price differ on purpose: 288 - 268 = 20 is the discount that the return
// line must take back as -20.00. With equal prices that column would be zero and prove nothing.
Stay occupy(const QSqlDatabase& db, const QString& room = QStringLiteral("B300"))
{
    Stay s;
    test::StayOptions o;
    o.rooms.first().room = room;
    o.rooms.first().listPrice = Money::parse("288");
    o.rooms.first().price = Money::parse("268");
    s.keys = test::registerStay(db, o);
    test::Line settled;
    settled.settled = true;
    s.lines = test::addLines(db, s.keys.stay(), {settled, test::Line{}});
    return s;
}

// Hashes the whole row as text, so a change in any column of a line shows up in one comparison,
// including columns that no test names.
QString row(const QSqlDatabase& db, const QString& key)
{
    return scalar(db, "select md5(x::text) from xfxxkf x where xfxx_xh=:a1", {key});
}
} // namespace

class StayMovesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row, not once per class. The fixed times in the expected texts, such
    // as the 12:30 end of a stopped charge, depend on the clock standing still.
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void moveByDrag_data()
    {
        QTest::addColumn<bool>("notice");
        QTest::newRow("without the kitchen notice") << false;
        QTest::newRow("with the kitchen notice") << true;
    }
    void moveByDrag()
    {
        QFETCH(bool, notice);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const Stay s = occupy(db);
        QVERIFY(s.keys.ok && s.lines.size() == 2);
        // Two guests in the old room's row must turn up again in the new room's row and, when a
        // notice is written, in its guest count.
        QVERIFY(exec(db, "update ctxxkf set ctxx_lbrs=2 where ctxx_bh='B300'"));
        const QString occupied = movedRoomRow(db, "B300");

        // Blanks and lower case are part of the test: the stay, its lines and the room must end up
        // under B302, while the notice text keeps the lower-case b302 without the blanks.
        const Outcome r = moveStay(station(db), "B300", " b302 ", notice);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(scalar(db, "select ktdjxx_ctbh||'|'||ktdjxx_ctlx||'|'||coalesce(ktdjxx_thfj,'') from kfdjxx "
                            "where ktdjxx_xh=:a1",
                        {s.keys.stay()}),
                 QStringLiteral("B302|1|"));
        // The distinct list is exactly "B302" only when no line was left behind, so this also
        // proves that the settled line moves along with the open ones.
        QCOMPARE(scalar(db, "select string_agg(distinct xfxx_ctbh, ',') from xfxxkf where xfxx_ktlsh=:a1",
                        {s.keys.stay()}),
                 QStringLiteral("B302"));
        // The new room takes over the old one's whole state, with amount, guests and opening time,
        // and the old room falls back to the values of a free one.
        QCOMPARE(movedRoomRow(db, "B302"), occupied);
        QCOMPARE(movedRoomRow(db, "B300"), QStringLiteral("1|0.00|0||-"));
        // With no notice there are no rows, string_agg gives null, and the scalar helper shows
        // that as "<null>".
        QCOMPARE(scalar(db, "select string_agg(DyjkDJLX||'|'||DyjkZTNR||'|'||DyjkRS||'|'||DyjkCZY||'|'||DyjkYYZD"
                            "||'|'||DyjkRQ, ',') from DyjkNewkf"),
                 notice ? QStringLiteral("zt|房间:B300  转到  房间:b302|2|8888|1001|2024-03-05")
                        : QStringLiteral("<null>"));
        if (notice) QCOMPARE(scalar(db, "select DyjkZTH from DyjkNewkf"), QStringLiteral("B302"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("a room that does not exist") << "X999" << "" << "新房间 [X999] 不存在，请重新输入";
        QTest::newRow("a room to be cleaned") << "B302" << "dirty" << "新房间当前状态不可供，不允许进行调换";
        // B300 is occupied by the stay itself, so it fails the same check as any other room that
        // is not free, and no separate message exists for it.
        QTest::newRow("the stay's own room") << "B300" << "" << "新房间当前状态不可供，不允许进行调换";
        // The target B302 is free here, so the refusal can come only from the state of the old
        // room.
        QTest::newRow("an old room not occupied") << "B302" << "free" << "原房间当前状态非占用，不允许进行调换";
        QTest::newRow("an occupied room without a stay") << "B302" << "no stay"
                                                         << "房间 [B300] 的开房信息丢失,转单失败！";
        QTest::newRow("no room entered") << "  " << "" << "请输入要调换到的新房间名称！";
    }
    void refusals()
    {
        QFETCH(QString, to);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const Stay s = occupy(db);
        if (setup == u"dirty") QVERIFY(exec(db, "update ctxxkf set ctxx_zt='2' where ctxx_bh='B302'"));
        if (setup == u"free") QVERIFY(exec(db, "update ctxxkf set ctxx_zt='1' where ctxx_bh='B300'"));
        // The room row still says occupied while its stay is gone, which gets past both room state
        // checks and reaches the look-up of the stay.
        if (setup == u"no stay") QVERIFY(exec(db, "delete from kfdjxx"));
        // Taken after the setup statements, so that their own changes do not count as something
        // the refused move wrote.
        const QStringList before = snapshotOf(db, kMoveTables);
        // The notice is asked for, so one written ahead of the refusal would show in the snapshot.
        const Outcome r = moveStay(station(db), "B300", to, true);
        QCOMPARE(r.message, message);
        QCOMPARE(snapshotOf(db, kMoveTables), before);
    }

    // Within one type the stay and every line go along, and the history
    // keeps each room left.
    void roomChangeWithinAType()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const Stay s = occupy(db);
        // a stay written before the history column had a value
        QVERIFY(exec(db, "update kfdjxx set ktdjxx_thfj=null"));
        const QString occupied = movedRoomRow(db, "B300");
        // The price and the empty start time matter little here: both rooms are of one type, so no
        // new charge is written from them.
        RoomChange c{"B300", "B301", "288", QDateTime(), false};
        QVERIFY(changeRoom(station(db), c).ok);
        // The second change starts where the first ended. That makes the history grow from a
        // filled value as well as from null.
        c = RoomChange{"B301", "B302", "288", QDateTime(), true};
        const Outcome r = changeRoom(station(db), c);
        QVERIFY2(r.ok, qPrintable(r.message));
        // Each change appends "; " and the room just left: null becomes "; B300", then "; B300;
        // B301". The leading separator is part of the stored value.
        QCOMPARE(scalar(db, "select ktdjxx_ctbh||'|'||ktdjxx_thfj from kfdjxx"), QStringLiteral("B302|; B300; B301"));
        // Three lines are the room charge, the settled bottle and the open one. A count of 3 shows
        // that nothing was returned or charged anew, and the 0 that no charge was stopped.
        QCOMPARE(scalar(db, "select string_agg(distinct xfxx_ctbh, ',')||'|'||count(*)||'|'||"
                            "count(*) filter (where xfxx_stopjf='Y') from xfxxkf"),
                 QStringLiteral("B302|3|0"));
        QCOMPARE(movedRoomRow(db, "B302"), occupied);
        QCOMPARE(movedRoomRow(db, "B301"), QStringLiteral("1|0.00|0||-"));
        QCOMPARE(movedRoomRow(db, "B300"), QStringLiteral("1|0.00|0||-"));
    }

    // To another type: the running charges stop, the newest open room charge
    // is taken back by a return line (a settled one is left as it is), the
    // new type's charge starts at the chosen moment, and the old lines keep
    // their room.
    void roomChangeToAnotherType_data()
    {
        QTest::addColumn<bool>("chargeSettled");
        QTest::newRow("open room charge") << false;
        QTest::newRow("settled room charge") << true;
    }
    void roomChangeToAnotherType()
    {
        QFETCH(bool, chargeSettled);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const Stay s = occupy(db);
        const QString charge = s.keys.openingLines.first();
        // Once the room charge is settled it may no longer be touched, so the change must neither
        // stop it nor write a return against it.
        if (chargeSettled) QVERIFY(exec(db, "update xfxxkf set xfxx_yijie='Y' where xfxx_xh=:a1", {charge}));
        const QString settledLine = row(db, s.lines.first());
        const QString settledCharge = row(db, charge);
        const QString occupied = movedRoomRow(db, "B300");

        // The chosen start, 14:00, differs from the 12:30 at which the old charge is stopped, so a
        // mix-up of the two moments would fail the test. The lower-case room number must be stored
        // as S500.
        RoomChange c{"B300", "s500", "250", QDateTime(QDate(2024, 3, 5), QTime(14, 0)), true};
        const Outcome r = changeRoom(station(db), c);
        QVERIFY2(r.ok, qPrintable(r.message));

        QCOMPARE(scalar(db, "select ktdjxx_ctbh||'|'||ktdjxx_ctlx||'|'||ktdjxx_thfj from kfdjxx"),
                 QStringLiteral("S500|2|; B300"));
        QCOMPARE(row(db, s.lines.first()), settledLine);
        // the open bottle is not charged by time and stays as it was
        QCOMPARE(scalar(db, "select xfxx_ctbh||'|'||xfxx_stopjf from xfxxkf where xfxx_xh=:a1", {s.lines.at(1)}),
                 QStringLiteral("B300|N"));
        // Return lines are recognised by their negative quantity; with none present the text is
        // "<null>".
        const QString returns =
            scalar(db, "select string_agg(xfxx_ctbh||':'||xfxx_xmmc||':'||xfxx_xfsl||':'||xfxx_xfje||':'||xfxx_yfje"
                       "||':'||xfxx_tcbs||':'||xfxx_xmzt||':'||xfxx_tcbz, ',') from xfxxkf where xfxx_xfsl<0");
        if (chargeSettled) {
            QCOMPARE(row(db, charge), settledCharge);
            QCOMPARE(returns, QStringLiteral("<null>"));
        } else {
            // The old charge keeps its 268.00 and records 1.000 as returned. The return line
            // checked next carries -1.000 and -268.00, so the two together come to zero.
            QCOMPARE(scalar(db, "select xfxx_ctbh||'|'||xfxx_xfje||'|'||xfxx_tcsl||'|'||xfxx_stopjf||'|'||"
                                "to_char(xfxx_jstime,'HH24:MI') from xfxxkf where xfxx_xh=:a1",
                            {charge}),
                     QStringLiteral("B300|268.00|1.000|Y|12:30"));
            QCOMPARE(returns, QStringLiteral("B300:房间费:-1.000:-268.00:-20.00:Y:已退:换房退原房费"));
        }
        // The new charge is at the entered 250.00, with 38.00 as the discount from the new type's
        // list price: 288 - 250 = 38. The old lines stay under B300, so filtering on S500 leaves
        // them out.
        QCOMPARE(scalar(db, "select string_agg(xfxx_ctbh||':'||xfxx_xmbh||':'||xfxx_xmlxbh||':'||xfxx_xmlxmc||':'||"
                            "xfxx_xmdj||':'||xfxx_dzdj||':'||xfxx_xfje||':'||xfxx_yfje||':'||xfxx_jjfs||':'||"
                            "xfxx_jffa||':'||to_char(xfxx_dctime,'YYYY-MM-DD HH24:MI')||':'||xfxx_ysbj, ',') "
                            "from xfxxkf where xfxx_xh like 'kfxf%0' and xfxx_ctbh='S500'"),
                 QStringLiteral("S500:S500:2:三人间:250.00:250.00:250.00:38.00:2:JF1002:2024-03-05 14:00:N"));
        QCOMPARE(movedRoomRow(db, "S500"), occupied);
        QCOMPARE(movedRoomRow(db, "B300"), QStringLiteral("1|0.00|0||-"));
    }

    // A change to a room whose type bills by no plan goes through: no plan
    // is looked for.
    void roomChangeToATypeWithoutAPlan_data() { noPlanCodes(); }
    void roomChangeToATypeWithoutAPlan()
    {
        QFETCH(QString, plan);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        occupy(db);
        QVERIFY(billRoomsTypeBy(db, "S500", plan));
        // Guards the test itself: were both rooms of one type, the change would only carry the
        // lines along and would pass without ever reaching the question of a plan.
        QVERIFY(scalar(db, "select ctxx_lx from ctxxkf where ctxx_bh='S500'")
                != scalar(db, "select ctxx_lx from ctxxkf where ctxx_bh='B300'"));
        const Outcome r = changeRoom(station(db), RoomChange{"B300", "S500", "250", QDateTime(), true});
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(scalar(db, "select ktdjxx_ctbh from kfdjxx"), QStringLiteral("S500"));
    }

    void newRoomLookUp_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("result");
        QTest::newRow("a free room of another type") << " s501 " << "S501|2|三人间|288.00|JF1002";
        QTest::newRow("the stay's own room") << "B300" << "此房间处于非可供状态！";
        QTest::newRow("no such room") << "Z1" << "此房间不存在！";
    }
    void newRoomLookUp()
    {
        QFETCH(QString, entry);
        QFETCH(QString, result);
        TestDatabase t;
        QVERIFY(occupy(t.db()).keys.ok);
        const NewRoom n = lookUpNewRoom(t.db(), entry);
        const QStringList found = {n.room, n.typeCode, n.typeName, n.listPrice.toString(), n.plan};
        // One expected text serves both outcomes: the five fields joined when the room is
        // accepted, the message when it is refused.
        QCOMPARE(n.outcome.ok ? found.join(u'|') : n.outcome.message, result);
    }

    void badPriceOnATypeChange_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "" << kMoveFailed;
        // Neither rounded to a fen nor cut: refused as typed.
        QTest::newRow("more places than a fen") << "250.005" << kMoveFailed;
        // One fen above the limit: 9999999999.99 + 0.01. The next row is too large for a 64-bit
        // integer and must get the same message instead of wrapping round to a small, acceptable
        // price.
        QTest::newRow("more than a bill holds") << "10000000000" << "新换房价不能大于9999999999.99！";
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << "新换房价不能大于9999999999.99！";
    }
    void badPriceOnATypeChange()
    {
        QFETCH(QString, price);
        QFETCH(QString, message);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(occupy(db).keys.ok);
        const QStringList before = snapshotOf(db, kMoveTables);
        const Outcome r = changeRoom(station(db), RoomChange{"B300", "S500", price, QDateTime(), true});
        QCOMPARE(r.ok, false);
        QCOMPARE(r.message, message);
        // The refusal also names the input field that the cursor should return to.
        QCOMPARE(r.focus, QStringLiteral("EtNewFj"));
        QCOMPARE(snapshotOf(db, kMoveTables), before);
    }

    void allOrNothing_data()
    {
        QTest::addColumn<bool>("roomChange");
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("drag: a statement the database refuses") << false << true;
        QTest::newRow("drag: an exception after every statement") << false << false;
        QTest::newRow("room change: a statement the database refuses") << true << true;
        QTest::newRow("room change: an exception after every statement") << true << false;
    }
    void allOrNothing()
    {
        QFETCH(bool, roomChange);
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(occupy(db).keys.ok);
        // the last statement of each: the kitchen notice, the new room charge
        if (refusedStatement)
            QVERIFY(exec(db, roomChange ? "alter table xfxxkf add constraint lume_refuse check (xfxx_xfje <> 250)"
                                        : "alter table dyjknewkf add constraint lume_refuse check (dyjkdjlx <> 'zt')"));
        const QStringList before = snapshotOf(db, kMoveTables);
        bool reached = false;
        // The hook runs after the last statement and before the commit. Throwing here shows that
        // finished work is rolled back too, and the flag shows whether the move got this far.
        const lume::BeforeCommit fail = [&] {
            reached = true;
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        };
        const Outcome r = roomChange ? changeRoom(station(db), RoomChange{"B300", "S500", "250", Clock::now(), true},
                                                  fail)
                                     : moveStay(station(db), "B300", "B302", true, fail);
        QCOMPARE(r.kind, QStringLiteral("err"));
        QCOMPARE(r.message, kMoveFailed);
        // A refused statement must end the move before the hook is called. Without this check a
        // constraint that never fired could not be told from one that did.
        QCOMPARE(reached, !refusedStatement);
        QCOMPARE(snapshotOf(db, kMoveTables), before);
    }

    // The stay's lines, held by a station as the night audit or a settlement
    // locks them: the move takes them in key order too.
    void aMoveTakesLinesInKeyOrder_data()
    {
        QTest::addColumn<bool>("roomChange");
        QTest::newRow("drag") << false;
        QTest::newRow("room change") << true;
    }
    // Two stations that lock the same lines in different orders can each wait for the other until
    // the database breaks the deadlock. Taking them in key order on both sides turns that into a
    // plain wait. The helper returns an empty text when all went well.
    void aMoveTakesLinesInKeyOrder()
    {
        QFETCH(bool, roomChange);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const Stay s = occupy(db);
        QVERIFY(s.keys.ok);
        // Includes the opening room charge as well as the two bottles, read before the move
        // starts.
        const QStringList lines = test::stayLineKeys(db, s.keys.stay());
        Outcome moved;
        QCOMPARE(test::holdFirstThenTakeTheRest(t, "xfxxkf", "Xfxx_xh", lines, [&](QSqlDatabase other) {
                     // a room of the same type: the change moves the stay's lines as they are
                     moved = roomChange ? changeRoom(station(other), RoomChange{"B300", "B302", "268", Clock::now(), true})
                                        : moveStay(station(other), "B300", "B302", false);
                 }),
                 QString());
        // The helper's result covers the locking; whether the move itself went through has to be
        // checked separately.
        QVERIFY2(moved.ok, qPrintable(moved.message));
    }
};

LUME_TEST_MAIN(StayMovesTest)
#include "test_staymoves.moc"
