// Checkout completion and what comes before it: the extra charges a stay
// still owes, the plan's reach within a merged group, member points at the
// edges, and the completion's checks (unsettled lines in any stay of a group,
// a stay no longer open, a deposit never deleted as "never consumed").
#include <QSqlQuery>

#include <QThread>

#include <latch>
#include <stdexcept>

#include "desk/checkin/deposits.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/completion.h"
#include "hotel/catalogue/extracharges.h"
#include "hotel/members/memberpoints.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"
#include "settlementfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settlement;
using namespace settlementfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// A stay of `room` without opening lines, `guests` in the room row, and
// `lines` lines of 150.00 (item 1016).
QString stayWithSpend(const QSqlDatabase& db, const QString& room, int guests, int lines, bool settled = false)
{
    // A failure at any step gives an empty key, so callers must check isEmpty() before using it; a
    // half-built stay may remain in the database by then.
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room}};
    // Keeps the added lines the only spend, so the expected amounts can be worked out as lines
    // times 150.00.
    o.openingLines = false;
    const auto keys = lume::test::registerStay(db, o);
    if (!keys.ok) return {};
    QList<lume::test::Line> l;
    for (int i = 0; i < lines; ++i)
        l << lume::test::Line{.item = "1016", .price = Money::fromFen(15000), .settled = settled};
    // A short result counts as a failure too: with one line missing, a minimum or rate test would
    // compare against the wrong total. With 0 lines the call is skipped.
    if (lines > 0 && lume::test::addLines(db, keys.stay(), l).size() != lines) return {};
    // The guest count goes straight into the room row, where the charges per guest find it; 2
    // guests at a fee of 15 give 30.00.
    if (!exec(db, "update ctxxkf set Ctxx_lbrs=:a1 where ctxx_bh=:a2", {QString::number(guests), room})) return {};
    return keys.stay();
}

} // namespace

// Each test builds its own TestDatabase, and many checks count or read a whole table without
// naming the stay. They hold only while that database contains nothing but the rows the test made
// itself. Most tests register a stay, settle it through the fixture or the real settlement, call
// completeCheckout and then compare three things: the outcome, the texts shown to the operator and
// the rows left behind.
class CompletionTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again for every data row, so each row
    // starts at the same fixed time.
    void init() { Clock::set(kNow, true); }
    // Runs after a failed check as well, so the fixed time does not outlive the test.
    void cleanup() { Clock::reset(); }

    // The room has 2 guests in every row. Rows with a fee have a minimum of 0 and rows with a
    // minimum have no fee plan, so each expected amount comes from one charge alone.
    void extraCharges_data()
    {
        // As the rows show, 0 takes the amount as it is, 1 multiplies it by the guests and 2 takes
        // it as a rate of the line total.
        QTest::addColumn<QString>("feeWay");      // fwfy_jsfs; empty: no fee plan
        QTest::addColumn<QString>("feeAmount");
        QTest::addColumn<QString>("minimum");
        // R multiplies the minimum by the guests, Z applies it once to the room.
        QTest::addColumn<QString>("perGuest");    // Ctlx_zdxfbj
        QTest::addColumn<int>("lines");           // of 150.00
        QTest::addColumn<bool>("feeSettled");     // an earlier bill charged the fee
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("shortfall");
        QTest::newRow("fixed fee") << "0" << "10" << "0" << "Z" << 1 << false << "10.00" << "0.00";
        QTest::newRow("fee per guest") << "1" << "15" << "0" << "Z" << 1 << false << "30.00" << "0.00";
        // Two lines make 300.00, and 0.1 of that is 30.00.
        QTest::newRow("fee by rate of the lines") << "2" << "0.1" << "0" << "Z" << 2 << false << "30.00" << "0.00";
        QTest::newRow("fee already charged") << "0" << "10" << "0" << "Z" << 1 << true << "0.00" << "0.00";
        // The minimum is 2 x 300 = 600.00 and three lines make 450.00, which leaves 150.00 owed.
        QTest::newRow("minimum per guest not met") << "" << "" << "300" << "R" << 3 << false << "0.00" << "150.00";
        // Five lines make 750.00, above the 600.00 required: the shortfall stops at 0.00 and does
        // not become -150.00.
        QTest::newRow("minimum per guest met") << "" << "" << "300" << "R" << 5 << false << "0.00" << "0.00";
        // 200.00 less one line of 150.00. Counted per guest the minimum would be 400.00 and the
        // shortfall 250.00, so this row tells Z from R.
        QTest::newRow("minimum per room") << "" << "" << "200" << "Z" << 1 << false << "0.00" << "50.00";
    }
    void extraCharges()
    {
        QFETCH(QString, feeWay);
        QFETCH(QString, feeAmount);
        QFETCH(QString, minimum);
        QFETCH(QString, perGuest);
        QFETCH(int, lines);
        QFETCH(bool, feeSettled);
        TestDatabase t;
        if (!feeWay.isEmpty())
            QVERIFY(insertRow(t.db(), "fwfy", {{"fwfy_bh", "F1"}, {"fwfy_mc", "服务费"}, {"fwfy_jsfs", feeWay}, {"fwfy_je", feeAmount}}));
        // The charges are configured on the room type, not on the stay. The value 无 stands for no
        // fee plan; F1 is the key of the row inserted just above.
        QVERIFY(exec(t.db(), "update ctlxkf set Ctlx_fwffs=:a1, Ctlx_zdxf=:a2, Ctlx_zdxfbj=:a3 where ctlx_bh='1'",
                     {feeWay.isEmpty() ? "无" : "F1", minimum, perGuest}));
        const QString stay = stayWithSpend(t.db(), "B315", 2, lines);
        QVERIFY(!stay.isEmpty());
        // A fee charged earlier is an ordinary consumption line of item FW001 marked as settled.
        // The minimum of this row is 0, so the extra 10.00 cannot disturb the shortfall.
        if (feeSettled)
            QVERIFY(exec(t.db(), "insert into Xfxxkf (Xfxx_xh,Xfxx_ktlsh,Xfxx_xmbh,Xfxx_xfje,Xfxx_dzdj,Xfxx_xfsl,Xfxx_yijie) "
                                 "values ('fw',:a1,'FW001',10,10,1,'Y')",
                         {stay}));
        QSqlQuery q = newQuery(t.db());
        const hotel::catalogue::ExtraCharges owed = hotel::catalogue::owedExtraCharges(q, stay);
        // QTEST compares with the data column of the given name, which is why fee and shortfall
        // have no QFETCH. The texts include both decimals.
        QTEST(owed.serviceFee.toString(), "fee");
        QTEST(owed.minimumShortfall.toString(), "shortfall");
        auto session = lume::test::deskSession(t.db());
        // This one asks by room instead of by stay and answers only yes or no. It has to agree
        // with the amounts in every row, including those where nothing is owed.
        QCOMPARE(owesExtraCharges(*session, "B315"), owed.any());
    }

    // A fee by rate is charged on the recorded net prices: the plan applied
    // at the settlement does not lower it.
    void rateFeeOnRecordedPrices()
    {
        // Two lines of 150.00 give a fee of 0.1 x 300.00 = 30.00. Taken from the discounted lines,
        // 2 x 135.00, it would be 27.00, so the expected text below tells the two apart.
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        // With these rows gone the plan also lowers item 1016, from 150.00 to 135.00. In
        // planReachesOnlyItsStay, where they remain, the same item keeps its price.
        QVERIFY(exec(t.db(), "delete from Dzfamx"));
        QVERIFY(exec(t.db(), "update fwfy set fwfy_jsfs=2, fwfy_je=0.1"));
        const QString stay = stayWithSpend(t.db(), "B325", 2, 2);
        QVERIFY(!stay.isEmpty());
        auto session = lume::test::deskSession(t.db());
        const LoadResult load = loadSettlement(*session, "B325");
        QVERIFY(load.ok);
        // The settlement's working lines are in a PostgreSQL temporary table, visible only to the
        // connection that created it. The check must therefore use the same connection as the
        // session. The fee appears there as a line of its own, FW001.
        QCOMPARE(one(t.db(), "select string_agg(Xfxx_xmbh||'/'||Xfxx_xfje, ',' order by Xfxx_xmbh) from pg_temp.jztemp"),
                 QStringLiteral("1016/135.00,1016/135.00,FW001/30.00"));
    }

    // In a merged group a plan applied to one stay reaches only that stay's lines.
    void planReachesOnlyItsStay()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        // With neither a plan nor a fee on the room type, loading leaves every line at 10.00, and
        // any later change comes from applyPlan.
        QVERIFY(exec(t.db(), "update ctlxkf set ctlx_yhfa='无', Ctlx_fwffs='无'"));
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = "B316"}, lume::test::StayRoom{.room = "B317"}};
        o.openingLines = false;
        const auto keys = lume::test::registerStay(t.db(), o);
        QVERIFY(keys.ok && keys.stays.size() == 2);
        const lume::test::Line tea{.item = "1016", .price = Money::fromFen(1000)};
        const lume::test::Line water{.item = "1012", .price = Money::fromFen(1000)};
        QVERIFY(!lume::test::addLines(t.db(), keys.stays[0], {tea, water}).isEmpty());
        QVERIFY(!lume::test::addLines(t.db(), keys.stays[1], {tea, water}).isEmpty());
        auto session = lume::test::deskSession(t.db());
        // Loading by the second room still brings in the whole group, with the stays in the order
        // of their registration.
        LoadResult load = loadSettlement(*session, "B317");
        QVERIFY(load.ok);
        QCOMPARE(load.draft.stays, keys.stays);
        // The last argument limits the plan to the first stay. Its water falls from 10.00 to 9.00;
        // its tea keeps 10.00 because the plan does not lower that item. The second stay's water
        // at 10.00 is what proves the limit.
        QVERIFY(applyPlan(*session, load.draft, "P9", QString(), keys.stays[0]));
        QCOMPARE(one(t.db(), "select string_agg(Xfxx_ktlsh||'/'||Xfxx_xmbh||'/'||Xfxx_xfje, ',' order by Xfxx_ktlsh,Xfxx_xmbh) "
                             "from pg_temp.jztemp"),
                 QStringLiteral("%1/1012/9.00,%1/1016/10.00,%2/1012/10.00,%2/1016/10.00").arg(keys.stays[0], keys.stays[1]));
        // The draft's total has to follow the working lines: one discounted line gives 1.00, while
        // a plan reaching both stays would give 2.00.
        QCOMPARE(load.draft.lineDiscounts.toString(), QStringLiteral("1.00"));
    }

    void points_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("perStep");
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<QString>("points");
        // 350.00 holds three full steps of 100; the remaining 50.00 earns nothing.
        QTest::newRow("list prices, 1 per 100") << "J" << "100" << "1" << "0" << "3.00";
        // 350.00 - 60.00 = 290.00, which holds two full steps.
        QTest::newRow("voucher lowers the counted amount") << "J" << "100" << "1" << "60" << "2.00";
        // The points do not depend on the step in this mode: it is 0 here and the bill still earns
        // 5.00.
        QTest::newRow("fixed per bill") << "C" << "0" << "5" << "0" << "5.00";
        // Guards the division by the step, which 0 would break.
        QTest::newRow("a step of 0 earns nothing") << "J" << "0" << "1" << "0" << "0.00";
        // The voucher of 400 exceeds the bill, so the counted amount would be negative and the
        // member would lose points; the result has to stop at 0.00.
        QTest::newRow("vouchers above the amount never take points") << "Z" << "100" << "1" << "400" << "0.00";
    }
    // A bill of 350.00 at list prices for member M001 holding 10 points.
    void points()
    {
        QFETCH(QString, mode);
        QFETCH(QString, step);
        QFETCH(QString, perStep);
        QFETCH(QString, voucher);
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(exec(t.db(), "update hyjf set Hyjf_jffs=:a1, Hyjf_je=:a2, Hyjf_cs=:a3", {mode, step, perStep}));
        // Starting values other than 0 show that crediting adds to the member's balance and visit
        // count instead of overwriting them.
        QVERIFY(exec(t.db(), "update hy set hy_jf=10, hy_xfcs=4"));
        QVERIFY(insertRow(t.db(), "zdjlkf", {{"zdjl_zdh", "ZD1"}, {"zdjl_hybh", "M001"}, {"zdjl_xfje", "350"}}));
        QVERIFY(insertRow(t.db(), "Xfxxkf", {{"Xfxx_xh", "l1"}, {"Xfxx_jzdh", "ZD1"}, {"Xfxx_xmbh", "1016"}, {"Xfxx_xmlxbh", "115"},
                                              {"Xfxx_xmdj", "350"}, {"Xfxx_dzdj", "315"}, {"Xfxx_xfsl", "1"}}));
        // The voucher payment exists in every row, with an amount of 0 where no voucher is meant.
        QVERIFY(insertRow(t.db(), "zdfkmxkf", {{"zdfkmx_bh", "v1"}, {"zdfkmx_zdh", "ZD1"}, {"zdfkmx_fkfs", "代金券"},
                                                {"zdfkmx_fkje", voucher}}));
        {
            // The crediting runs on a query inside the caller's transaction, and the test commits
            // it. The values are read after the block, once they are committed.
            Transaction tx(t.db());
            QSqlQuery q = newQuery(t.db());
            hotel::members::creditMemberPoints(q, "ZD1", "Xfxxkf");
            QVERIFY(tx.commit());
        }
        QFETCH(QString, points);
        QCOMPARE(one(t.db(), "select zdjl_bcjf from zdjlkf"), points);
        // The balance must grow by exactly the points stored on the bill, and the visits go from 4
        // to 5. The spend is 350.00 in every row: a voucher lowers the points, not the recorded
        // spend.
        QCOMPARE(one(t.db(), "select hy_jf - 10 || '|' || hy_xfje || '|' || hy_xfcs from hy"), points + "|350.00|5");
    }

    // A line added to the second stay of a merged group after its settlement:
    // the group is not completed, the checkout follows.
    void unsettledLineInAnyStay()
    {
        TestDatabase t;
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = "B318"}, lume::test::StayRoom{.room = "B319"}};
        const auto keys = lume::test::registerStay(t.db(), o);
        QVERIFY(keys.ok);
        // One bill settles both stays, so the line added next is the only unsettled one in the
        // group.
        QVERIFY(lume::test::settleBill(t.db(), {.stays = keys.stays}).ok);
        QVERIFY(!lume::test::addLines(t.db(), keys.stays[1], {lume::test::Line{}}).isEmpty());
        auto session = lume::test::deskSession(t.db());
        QCOMPARE(completeCheckout(*session, false, keys.stays), CompletionOutcome::NeedsCheckout);
        // The first stay has no open line itself, yet it must stay open too: a group completes as
        // a whole or not at all.
        QCOMPARE(one(t.db(), "select count(*) from kfdjxx where Ktdjxx_xfzt_e='true'"), QStringLiteral("2"));
        // Settles the late line directly in the table. The same call then succeeds, which shows
        // that the refused attempt left nothing behind that blocks a second one.
        QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_yijie='Y'"));
        QCOMPARE(completeCheckout(*session, false, keys.stays), CompletionOutcome::Completed);
        QCOMPARE(one(t.db(), "select string_agg(ctxx_zt, ',' order by ctxx_bh) from ctxxkf where ctxx_bh in ('B318','B319')"),
                 QStringLiteral("1,1"));
        // No grouping row may remain once the group's stays are closed.
        QCOMPARE(one(t.db(), "select count(*) from UnionSplit"), QStringLiteral("0"));
    }

    void rollbackIsReported_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("a statement the database refuses") << true;
        QTest::newRow("an exception after every statement") << false;
    }
    // The completion fails: the operator sees its error box, and nothing of
    // it stays (lines, history, stay, bill, room).
    void rollbackIsReported()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        FakeMessages messages;
        const auto keys = lume::test::registerStay(t.db(), {});
        QVERIFY(keys.ok && lume::test::settleBill(t.db(), {.stays = keys.stays}).ok);
        // A statement-level trigger fires even when the insert brings no rows, so the completion
        // fails at this table whatever the stay contains.
        if (refusedStatement)
            QVERIFY(exec(t.db(), "create function refuse() returns trigger language plpgsql as "
                                 "$$ begin raise exception 'refused'; end $$")
                    && exec(t.db(), "create trigger refuse before insert on XfxxCfedkf for each statement "
                                    "execute function refuse()"));
        // Adds to the shared snapshot the history count and the bill flag, which this test also
        // needs unchanged. Each call reads the database again, so the same lambda serves before
        // and after.
        const auto history = [&] {
            return snapshot(t.db()) + one(t.db(), "select count(*) from Xfxxedkf")
                   + one(t.db(), "select string_agg(zdjl_yjzd::text, ',') from zdjlkf");
        };
        const QString before = history();
        // The hook throws when the completion's statements have already run, so everything written
        // up to then has to be undone. The exception must come back as the outcome Failed, not
        // escape to the caller.
        const BeforeCommit fail = [] { throw std::runtime_error("after every statement"); };
        auto session = lume::test::deskSession(t.db());
        QCOMPARE(completeCheckout(*session, false, keys.stays, refusedStatement ? BeforeCommit{} : fail),
                 CompletionOutcome::Failed);
        // Comparing the whole list also rules out a second box: both kinds of failure show the
        // same single text.
        QCOMPARE(messages.texts(), QStringList{completionMsg::Failed});
        QCOMPARE(history(), before);
    }

    // A settled room that gained lines afterwards (ordered meanwhile, or
    // held): the operator is told what blocks the completion, and the
    // checkout follows.
    void blockedCompletionIsShown()
    {
        TestDatabase t;
        FakeMessages messages;
        const auto keys = lume::test::registerStay(t.db(), {});
        QVERIFY(keys.ok && lume::test::settleBill(t.db(), {.stays = keys.stays}).ok);
        // One of the two lines is held. The message expected below counts 2, so a held line blocks
        // the completion like an ordinary one.
        QCOMPARE(lume::test::addLines(t.db(), keys.stay(), {lume::test::Line{}, lume::test::Line{.held = true}}).size(), 2);
        auto session = lume::test::deskSession(t.db());
        QCOMPARE(completeCheckout(*session, false, keys.stays), CompletionOutcome::NeedsCheckout);
        QCOMPARE(messages.texts(), QStringList{linesLeftMessage("B301", 2)});
        // The refusal comes before anything is written: the stay is still open and no line has
        // reached the history table.
        QCOMPARE(one(t.db(), "select count(*) from kfdjxx where Ktdjxx_xfzt_e='true'"), QStringLiteral("1"));
        QCOMPARE(one(t.db(), "select count(*) from Xfxxedkf"), QStringLiteral("0"));
    }

    // With the cleaning option the completed room is to be cleaned.
    void roomToCleanByOption()
    {
        TestDatabase t;
        const auto keys = lume::test::registerStay(t.db(), {});
        QVERIFY(keys.ok && lume::test::settleBill(t.db(), {.stays = keys.stays}).ok);
        auto session = lume::test::deskSession(t.db());
        // Set on this session only. With 1 the room ends in state 2; the other completions here
        // leave the option alone and end in state 1.
        session->options.cyxtsz_jz_ctzt = 1;
        QCOMPARE(completeCheckout(*session, false, keys.stays), CompletionOutcome::Completed);
        QCOMPARE(one(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B301'"), QStringLiteral("2"));
    }

    // A stay no longer open is reported, and its room left alone.
    void closedStayIsReported()
    {
        TestDatabase t;
        FakeMessages messages;
        const auto keys = lume::test::registerStay(t.db(), {});
        QVERIFY(keys.ok);
        // Closes the stay alone and leaves the room row at 0, as registration set it. A completion
        // that still carried out its room step would turn that into 1, which the last check would
        // catch.
        QVERIFY(exec(t.db(), "update kfdjxx set Ktdjxx_xfzt_e='false'"));
        auto session = lume::test::deskSession(t.db());
        QCOMPARE(completeCheckout(*session, false, keys.stays), CompletionOutcome::Nothing);
        // The 0 is the number of stays still found open for the room.
        QCOMPARE(messages.texts(), QStringList{openStaysMessage("B301", 0)});
        QCOMPARE(one(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B301'"), QStringLiteral("0"));
    }

    void neverConsumed_data()
    {
        QTest::addColumn<int>("deposit");
        QTest::newRow("no deposit: removed after the question") << 0;
        QTest::newRow("a deposit: never removed") << 100;
    }
    void neverConsumed()
    {
        QFETCH(int, deposit);
        TestDatabase t;
        FakeMessages messages;
        lume::test::StayOptions o;
        o.openingLines = false;
        // The column holds whole yuan and Money takes fen: 100 becomes 10000 fen, that is 100.00.
        o.deposit = Money::fromFen(deposit * 100);
        const auto keys = lume::test::registerStay(t.db(), o);
        QVERIFY(keys.ok);
        auto session = lume::test::deskSession(t.db());
        const CompletionOutcome outcome = completeCheckout(*session, false, keys.stays);
        if (deposit == 0) {
            QCOMPARE(outcome, CompletionOutcome::RoomFreed);
            // The question is the only text recorded, and the removal follows within the same
            // completeCheckout call.
            QCOMPARE(messages.texts(), QStringList{completionMsg::NeverConsumed});
            QCOMPARE(one(t.db(), "select count(*) from kfdjxx"), QStringLiteral("0"));
            QCOMPARE(one(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B301'"), QStringLiteral("1"));
        } else {
            QCOMPARE(outcome, CompletionOutcome::Nothing);
            // With a deposit the question is not asked at all; the operator sees only the notice,
            // and the stay remains open with its money.
            QCOMPARE(messages.texts(), QStringList{completionMsg::DepositHeld});
            QCOMPARE(one(t.db(), "select count(*) from kfdjxx where Ktdjxx_xfzt_e='true'"), QStringLiteral("1"));
        }
    }

    // A stay that a bill settled is never "never consumed", even when no line
    // is left on it (its lines moved to another room, its deposit paid back
    // by the bill): it completes with its bill instead of being removed.
    void billedStayWithoutLinesCompletes()
    {
        TestDatabase t;
        FakeMessages messages;
        lume::test::StayOptions o;
        o.openingLines = false;
        o.deposit = Money::fromFen(10000);
        const auto keys = lume::test::registerStay(t.db(), o);
        QVERIFY(keys.ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B301");
        QVERIFY2(load.ok, qPrintable(load.message));
        // Settling works without a single line: the bill exists to pay the deposit back. Its
        // number on the stay is what later separates this case from neverConsumed, where the stay
        // is equally without lines.
        const CheckoutResult settled = settle(*session, load.draft, CheckoutRequest{});
        QVERIFY2(settled.ok, qPrintable(settled.message));

        QCOMPARE(completeCheckout(*session, false, settled.settledStays), CompletionOutcome::Completed);
        QCOMPARE(messages.texts(), QStringList());
        // The stay is closed but kept, and it still points to its bill; a removal would have left
        // no row to read.
        QCOMPARE(one(t.db(), "select Ktdjxx_xfzt_e||'|'||Ktdjxx_jzdh from kfdjxx"),
                 QStringLiteral("false|") + settled.billNumber);
        QCOMPARE(one(t.db(), "select zdjl_yjzd||'|'||zdjl_ssje from zdjlkf"), QStringLiteral("0|0.00"));
        QCOMPARE(one(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B301'"), QStringLiteral("1"));
    }

    // A deposit left on a settled stay keeps it open: the completion would
    // close the stay with money no bill gives back.
    void depositOnASettledStayBlocksTheCompletion()
    {
        TestDatabase t;
        FakeMessages messages;
        const auto keys = lume::test::registerStay(t.db(), {});
        QVERIFY(keys.ok && lume::test::settleBill(t.db(), {.stays = keys.stays}).ok);
        // Written after the bill, so the bill knows nothing of this 100.00. Every line is settled,
        // which leaves the deposit as the only thing that can block.
        QVERIFY(lume::test::updateStay(t.db(), keys.stay(), {{"Ktdjxx_yfk", "100"}}));
        auto session = lume::test::deskSession(t.db());
        // The outcome is Nothing, not NeedsCheckout, because no unsettled line calls for another
        // settlement.
        QCOMPARE(completeCheckout(*session, false, keys.stays), CompletionOutcome::Nothing);
        QCOMPARE(messages.texts(), QStringList{completionMsg::DepositHeld});
        QCOMPARE(one(t.db(), "select Ktdjxx_xfzt_e||'|'||Ktdjxx_yfk from kfdjxx"), QStringLiteral("true|100.00"));
        QCOMPARE(one(t.db(), "select count(*) from Xfxxedkf"), QStringLiteral("0"));
    }

    // One station takes a deposit on B301 while another completes its
    // settled checkout: no round ends with a closed stay holding a deposit,
    // and the deposit lines always match what the stays hold.
    void depositRacingTheCompletion()
    {
        TestDatabase t;
        lume::test::StationMessages messages;
        int completed = 0;
        for (int round = 0; round < 15; ++round) {
            // Stays of earlier rounds remain in the table, closed and with no deposit. The deposit
            // lines are deleted as well, so both sums compared below start each round at 0.00.
            QVERIFY(exec(t.db(), "update kfdjxx set Ktdjxx_xfzt_e='false',Ktdjxx_yfk=0"));
            QVERIFY(exec(t.db(), "update ctxxkf set Ctxx_zt='1'"));
            QVERIFY(exec(t.db(), "delete from zdfkmxkf"));
            const auto keys = lume::test::registerStay(t.db(), {});
            QVERIFY(keys.ok && lume::test::settleBill(t.db(), {.stays = keys.stays}).ok);
            // Both stations prepare their session or context first and then wait here, so the race
            // is between the two operations and not their setup. A latch cannot be reused, hence a
            // new one per round.
            std::latch ready(2);
            CompletionOutcome completion = CompletionOutcome::Nothing;
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                if (i == 0) {
                    auto session = lume::test::deskSession(db);
                    ready.arrive_and_wait();
                    completion = completeCheckout(*session, false, keys.stays);
                } else {
                    const checkin::CheckInContext ctx{db, QStringLiteral("888"), QStringLiteral("操作员"),
                                                      QStringLiteral("1001"), QStringLiteral("1001"),
                                                      QStringLiteral("1001"), QStringLiteral("1"),
                                                      QStringLiteral("2024-03-05"),
                                                      lume::test::deskSession(db)->account};
                    ready.arrive_and_wait();
                    // Shifts the deposit by 0 to 2100 microseconds, in steps of 300 that start
                    // again at round 8, so that it meets the completion at different points.
                    QThread::usleep(300 * (round % 8));
                    // Whether the deposit is accepted is not checked, since either station may
                    // win; the tables decide below.
                    checkin::recordDeposit(ctx, checkin::DepositEntry{keys.stay(), QStringLiteral("B301"), true,
                                                                      QStringLiteral("1"), QStringLiteral("现金"),
                                                                      QStringLiteral("100"), QString()});
                }
            }));
            // If the deposit comes first, the stay must remain open with 100.00. If the completion
            // comes first, the stay is closed and must hold 0.
            QCOMPARE(one(t.db(), "select count(*) from kfdjxx where Ktdjxx_xfzt_e<>'true' and Ktdjxx_yfk<>0"),
                     QStringLiteral("0"));
            // The coalesce and the cast make an empty sum read 0.00 on both sides, so a round
            // without a deposit compares equal as text.
            QCOMPARE(one(t.db(), "select cast(coalesce(sum(zdfkmx_fkje),0) as numeric(18,2)) from zdfkmxkf where zdfkmx_lx='收取押金'"),
                     one(t.db(), "select cast(coalesce(sum(Ktdjxx_yfk),0) as numeric(18,2)) from kfdjxx"));
            completed += completion == CompletionOutcome::Completed;
        }
        // Without this the test would pass even if the completion were refused in every round.
        QVERIFY(completed > 0);
        // The messages are collected over all rounds. Losing the race may show as a refusal, but
        // not as a completion that broke off and was rolled back.
        QVERIFY(!messages.texts().contains(completionMsg::Failed));
    }
};

LUME_TEST_MAIN(CompletionTest)
#include "test_completion.moc"
