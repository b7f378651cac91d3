// Moving lines to another room's stay: the lines, their recipe rows and both
// rooms' amounts change together and the move is logged; a failure midway
// changes nothing; a target without exactly one open stay, or on another
// menu, is refused without a write.
#include <stdexcept>

#include "desk/orders/movelines.h"
#include "kitchenfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::orders;
using namespace kitchenfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// B301's stay with water ×1, water ×2 and a tea ordered before the window
// opened; B302 occupied with one 10.00 line.
struct Rooms {
    OrderContext ctx;
    QString target;          // B302's stay
    QStringList lines;       // water 1, water 2, tea
};

Rooms prepare(lume::desk::Session& s)
{
    Rooms r;
    r.ctx = openStay(s);
    r.lines = {addAt(r.ctx, kWater, kEarlier), addAt(r.ctx, kWater, kEarlier, "2"), addAt(r.ctx, kTea, kEarlier)};
    r.target = occupy(s.db, "B302");
    lume::test::addLines(s.db, r.target, {lume::test::Line{}});
    updateRoomAmount(s.db, "B301", r.ctx.stayKey);
    return r;
}

// Where each line ordered in B301 is (stay of B301 "A", of B302 "B"), the
// room it was ordered in and where its recipe rows are, then both amounts.
QString picture(const QSqlDatabase& db, const Rooms& r)
{
    return scalar(db,
                  "select string_agg(case x.Xfxx_ktlsh when :a1 then 'A' when :a2 then 'B' end||'/'||"
                  "x.Xfxx_ctbh||'/'||coalesce((select string_agg(distinct case c.XfxxCf_ktlsh when :a1 then 'A' "
                  "when :a2 then 'B' end, '') from XfxxCfkf c where c.XfxxCf_xfxx_xh=x.Xfxx_xh),'-'), ',' "
                  "order by x.Xfxx_xmbh, x.Xfxx_xfsl) from Xfxxkf x where x.Xfxx_ctbh='B301'",
                  {r.ctx.stayKey, r.target})
           + " " + scalar(db, "select string_agg(Ctxx_xfje::text, ',' order by Ctxx_bh) from ctxxkf "
                              "where Ctxx_bh in ('B301','B302')");
}

} // namespace

class MoveLinesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void twoLinesMoveWithTheirRecipeRowsAndAmounts()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const Rooms r = prepare(*s);
        QVERIFY(!r.lines.contains(QString()));
        QCOMPARE(picture(t.db(), r), QStringLiteral("A/B301/A,A/B301/A,A/B301/- 27.00,10.00"));

        // typed in another case and with blanks, as SQL Server let it
        QCOMPARE(moveLines(r.ctx, {r.lines[0], r.lines[1]}, QStringLiteral(" b302 ")), MoveOutcome::Moved);
        // the lines keep the room they were ordered in
        QCOMPARE(picture(t.db(), r), QStringLiteral("B/B301/B,B/B301/B,A/B301/- 12.00,25.00"));
        QCOMPARE(scalar(t.db(), "select log_lx||'/'||log_czy||'/'||log_nr from log"),
                 QStringLiteral("消费转单/888/房间:B301 转到 房间:B302 项目数:2"));
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("97.000"));   // nothing goes back to stock
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(movableLines(r.ctx).size(), 1);
    }

    void aFailureMidwayChangesNothing_data()
    {
        QTest::addColumn<bool>("refusedByDatabase");
        QTest::newRow("refused by the database") << true;
        QTest::newRow("thrown after every write") << false;
    }
    void aFailureMidwayChangesNothing()
    {
        QFETCH(bool, refusedByDatabase);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const Rooms r = prepare(*s);
        const QString before = picture(t.db(), r);
        // the rooms' amounts are written after the lines and recipe rows
        if (refusedByDatabase) QVERIFY(refuseWrites(t.db(), "ctxxkf"));
        const auto fail = [refusedByDatabase] {
            if (!refusedByDatabase) throw std::runtime_error("injected");
        };
        QCOMPARE(moveLines(r.ctx, {r.lines[0], r.lines[2]}, "B302", fail), MoveOutcome::Failed);
        QCOMPARE(picture(t.db(), r), before);
        QCOMPARE(count(t.db(), "log"), QStringLiteral("0"));
        QCOMPARE(messages.texts(), QStringList{moveMsg::Failed});
    }

    void changedLineCancelsTheMove_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("settled") << "update Xfxxkf set Xfxx_yijie='Y' where Xfxx_xh=:a1";
        QTest::newRow("returned") << "update Xfxxkf set Xfxx_tcbs='Y', Xfxx_tcsl=1 where Xfxx_xh=:a1";
        QTest::newRow("held") << "update Xfxxkf set xfxx_xmzt='挂起' where Xfxx_xh=:a1";
        QTest::newRow("moved elsewhere") << "update Xfxxkf set Xfxx_ktlsh=:a2 where Xfxx_xh=:a1";
        QTest::newRow("deleted") << "delete from Xfxxkf where Xfxx_xh=:a1 and :a2<>''";
    }
    // Another station changes a listed line before the move: the whole
    // move is cancelled with its message, nothing written.
    void changedLineCancelsTheMove()
    {
        QFETCH(QString, change);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const Rooms r = prepare(*s);
        QVERIFY(exec(t.db(), change, change.contains(":a2") ? QStringList{r.lines[0], r.target} : QStringList{r.lines[0]}));
        const QString before = picture(t.db(), r);
        QCOMPARE(moveLines(r.ctx, {r.lines[0], r.lines[1]}, "B302"), MoveOutcome::Changed);
        QCOMPARE(messages.texts(), QStringList{moveMsg::Changed});
        QCOMPARE(picture(t.db(), r), before);
        QCOMPARE(count(t.db(), "log"), QStringLiteral("0"));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing marked") << "B302" << false << int(MoveOutcome::NoneMarked) << moveMsg::NoneMarked;
        QTest::newRow("no target") << "  " << true << int(MoveOutcome::NoTarget) << moveMsg::NoTarget;
        QTest::newRow("available room") << "B303" << true << int(MoveOutcome::NoOpenStay) << moveMsg::NoOpenStay;
        QTest::newRow("unknown room") << "Q' or '1'='1" << true << int(MoveOutcome::NoOpenStay)
                                      << moveMsg::NoOpenStay;
        QTest::newRow("another menu") << "B302" << true << int(MoveOutcome::OtherMenu) << moveMsg::OtherMenu;
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, target);
        QFETCH(bool, marked);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const Rooms r = prepare(*s);
        if (outcome == int(MoveOutcome::OtherMenu))
            QVERIFY(exec(t.db(), "update ctxxkf set Ctxx_lx='2' where Ctxx_bh='B302'")
                    && exec(t.db(), "insert into cpxx (cpxx_bh,cpxx_mc) values ('9001','另一菜单')")
                    && exec(t.db(), "update ctlxkf set ctlx_cp='9001' where ctlx_bh='2'"));
        const QString before = picture(t.db(), r);
        QCOMPARE(int(moveLines(r.ctx, marked ? QStringList{r.lines[0]} : QStringList{}, target)), outcome);
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(picture(t.db(), r), before);
        QCOMPARE(count(t.db(), "log"), QStringLiteral("0"));
    }

    // Held, returned, settled and new lines are not offered.
    void onlyOrderedOpenLinesAreMovable()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        QVERIFY(!lume::test::addLines(t.db(), ctx.stayKey,
                                      {line("P"), line("H", {}, Mark::Held), line("S", {}, Mark::Settled),
                                       line("N", kNow), line("R")})
                     .isEmpty());
        QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_tcbs='Y' where Xfxx_xmbh='R'"));
        const QList<OrderLine> lines = movableLines(ctx);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().item, QStringLiteral("P"));
    }

    void pickerOffersTheOccupiedRoomsOfThePoint()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = station(t.db());
        const Rooms r = prepare(*s);
        QStringList rooms;
        for (const PickerRoom& p : occupiedRooms(t.db(), s->siteCode())) rooms << p.room + "/" + p.amount.toString();
        QCOMPARE(rooms, (QStringList{"B301/27.00", "B302/10.00"}));
        QVERIFY(occupiedRooms(t.db(), "nowhere").isEmpty());
    }
};

LUME_TEST_MAIN(MoveLinesTest)
#include "test_movelines.moc"
