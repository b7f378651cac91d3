// The checkout transaction and completion against the demonstration hotel: a
// stay through the desk with a plan discount, service fee, rounding and
// points; all or nothing when the last statement fails; two stations
// settling one stay; held lines; a deposit above the bill.
#include <QSqlQuery>

#include <stdexcept>

#include "desk/settlement/checkout.h"
#include "desk/settlement/payments.h"
#include "hotel/catalogue/paymentmethods.h"
#include "hotel/members/storedvalue.h"
#include "desk/settlement/completion.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "settlementfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/roundtrips.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settlement;
using namespace settlementfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

class CheckoutTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    // Check-in at 288 with 100 deposit, two orders, the room type's plan
    // (0.9, tea undiscounted) and fee, rounding to the yuan; 200 in cash;
    // then the completion.
    void stayThroughTheDesk()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        const auto keys = stayWithTwoOrders(t.db(), "B305", Money::fromFen(10000));
        QVERIFY(keys.ok);
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        session->options.cyxtsz_jz_round = 1;

        LoadResult load = loadSettlement(*session, "B305");
        QVERIFY2(load.ok, qPrintable(load.message));
        SettlementDraft& d = load.draft;
        QCOMPARE(d.stays, QStringList{keys.stay()});
        QCOMPARE(d.planText, QStringLiteral("九折(0.9)"));
        // 288 + 2 × 5 + 12 + the fee 10; discounts 28.80 + 1.00
        QCOMPARE(d.consumption.toString(), QStringLiteral("320.00"));
        QCOMPARE(d.lineDiscounts.toString(), QStringLiteral("29.80"));
        QCOMPARE(d.deposit.toString(), QStringLiteral("100.00"));

        CheckoutRequest req;
        req.cash = Money::fromFen(20000);
        req.memberCard = QStringLiteral("M001");
        req.memberName = QStringLiteral("王会员");
        req.remark = QStringLiteral(" 住店愉快 ");
        const CheckoutResult r = settle(*session, d, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.billNumber, QStringLiteral("ZD202403050001"));
        QVERIFY(messages.shown().isEmpty());

        const QString bill = r.billNumber;
        QCOMPARE(one(t.db(),
                     "select zdjl_ctbh||'|'||zdjl_xfje||'|'||zdjl_yhje||'|'||zdjl_ssje||'|'||zdjl_bkzf||'|'||zdjl_zlje"
                     "||'|'||zdjl_mlje||'|'||zdjl_Allyhje||'|'||zdjl_zdlx_E||'|'||zdjl_hybh||'|'||zdjl_yjzd||'|'"
                     "||zdjl_yhfa||'|'||zdjl_jzbz||'|'||zdjl_rs||'|'||zdjl_bcjf from zdjlkf where zdjl_zdh=:a1",
                     {bill}),
                 QStringLiteral("B305|320.00|29.80|290.00|300.00|10.00|0.20|30.00|yjz|M001|1|九折(0.9),|住店愉快|1|2.00"));
        // the check-in's deposit line and the cash line net of change
        QCOMPARE(one(t.db(),
                     "select string_agg(zdfkmx_fkfs||'/'||zdfkmx_fkje||'/'||zdfkmx_lx||'/'||zdfkmx_bkmx, ',') "
                     "from zdfkmxkf where zdfkmx_zdh=:a1",
                     {bill}),
                 QStringLiteral("现金/190.00/结账收款/王会员"));
        QCOMPARE(one(t.db(), "select count(*) from zdfkmxkftemp"), QStringLiteral("0"));
        QCOMPARE(one(t.db(),
                     "select string_agg(Xfxx_xmbh||'/'||Xfxx_xfje||'/'||Xfxx_yfje||'/'||Xfxx_yijie||'/'||Xfxx_jzdh, ',' "
                     "order by Xfxx_xfje) from Xfxxkf where Xfxx_ktlsh=:a1",
                     {keys.stay()}),
                 QStringLiteral("1012/9.00/1.00/Y/%1,FW001/10.00/0.00/Y/%1,1016/12.00/0.00/Y/%1,B305/259.20/28.80/Y/%1")
                     .arg(bill));
        QCOMPARE(one(t.db(), "select Ktdjxx_jzdh||'|'||Ktdjxx_yfk||'|'||Ktdjxx_xfje||'|'||Ktdjxx_xfzt_e from kfdjxx"),
                 bill + QStringLiteral("|0.00|320.00|true"));
        QCOMPARE(one(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B305'"), QStringLiteral("5"));
        QCOMPARE(one(t.db(), "select hy_jf||'|'||hy_xfje||'|'||hy_xfcs||'|'||hy_kye from hy where hy_bh='M001'"),
                 QStringLiteral("2.00|320.00|1|500.00"));

        // completion: lines moved, stay closed, bill completed, room free
        QCOMPARE(completeCheckout(*session, false, r.settledStays), CompletionOutcome::Completed);
        QCOMPARE(one(t.db(), "select count(*) from Xfxxkf"), QStringLiteral("0"));
        QCOMPARE(one(t.db(), "select count(*) from Xfxxedkf where Xfxx_jzdh=:a1 and Xfxx_ldsj is not null", {bill}),
                 QStringLiteral("4"));
        QCOMPARE(one(t.db(), "select Ktdjxx_xfzt_e||'|'||Ktdjxx_xfzt from kfdjxx"), QStringLiteral("false|已离店"));
        QCOMPARE(one(t.db(), "select zdjl_yjzd||'|'||zdjl_ldrq from zdjlkf"), QStringLiteral("0|2024-03-05"));
        QCOMPARE(one(t.db(), "select ctxx_zt||'|'||ctxx_xfje||'|'||coalesce(ctxx_bkxm,'') from ctxxkf where ctxx_bh='B305'"),
                 QStringLiteral("1|0.00|"));
        QVERIFY(messages.shown().isEmpty());
    }

    // The server goes away before the commit: the operator reads the lost
    // connection's clear text and nothing of the settlement stays.
    void lostConnectionWritesNothing()
    {
        TestDatabase t;
        QVERIFY(stayWithTwoOrders(t.db(), "B306", Money::fromFen(10000)).ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B306");
        QVERIFY(load.ok);
        const QString before = snapshot(t.db());
        CheckoutRequest req;
        req.cash = Money::fromFen(100000);
        req.beforeCommit = [&t](QSqlQuery&) { lume::test::endSession(t.db()); };
        FakeMessages messages;
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, kServerUnreachable);
        QVERIFY(reconnect(t.db()));
        QCOMPARE(snapshot(t.db()), before);
    }

    void failureKinds_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("a statement the database refuses") << true;
        QTest::newRow("an exception after every statement") << false;
    }
    // The last step fails: nothing of the settlement stays, and a retry
    // settles with the number the failed attempt gave back.
    void failureKinds()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B306", Money::fromFen(10000)).ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B306");
        QVERIFY(load.ok);
        QVERIFY(exec(t.db(), "insert into zdfkmxkftemp (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_czy,"
                             "zdfkmx_lx) values ('p1',:a1,'储值卡','50','M001',:a2,'结账收款')",
                     {load.draft.mainStay, session->account.code}));
        const QString before = snapshot(t.db());

        CheckoutRequest req;
        req.cash = Money::fromFen(30000);
        req.memberCard = QStringLiteral("M001");
        req.memberName = QStringLiteral("王会员");
        bool reached = false;
        req.beforeCommit = [&](QSqlQuery& q) {
            reached = true;
            if (refusedStatement)
                mustExec(q, QStringLiteral("insert into zdjlkf (zdjl_zdh) values (null)"));
            else
                throw std::runtime_error("after every statement");
        };
        FakeMessages messages;
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY(reached);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, checkoutMsg::Failed);
        QCOMPARE(snapshot(t.db()), before);

        req.beforeCommit = {};
        const CheckoutResult again = settle(*session, load.draft, req);
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(again.billNumber, QStringLiteral("ZD202403050001"));
        QCOMPARE(one(t.db(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("450.00"));
    }

    // Two stations settle the same stay at once: the first holds its
    // transaction until the second waits on the group's lock; one bill, one
    // cash line, and the second station is told.
    void twoStationsOneBill()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B307", Money()).ok);

        const TwoSettlements run = settleAtOnce(t, {"B307", "B307"});
        QVERIFY(run.ended);
        QVERIFY(run.secondWaited);
        const CheckoutResult& ra = run.first;
        const CheckoutResult& rb = run.second;
        QVERIFY2(ra.ok, qPrintable(ra.message));
        QVERIFY(!rb.ok);
        QCOMPARE(rb.message, checkoutMsg::SettledElsewhere);
        QCOMPARE(one(t.db(), "select count(*) from zdjlkf"), QStringLiteral("1"));
        QCOMPARE(one(t.db(), "select count(*) from zdfkmxkf where zdfkmx_lx='结账收款'"), QStringLiteral("1"));
        QCOMPARE(one(t.db(), "select count(*) from Xfxxkf where Xfxx_xmbh='FW001'"), QStringLiteral("1"));
        QCOMPARE(one(t.db(), "select count(distinct Xfxx_jzdh) from Xfxxkf"), QStringLiteral("1"));
    }

    // A line put on hold after the window opened refuses the settlement.
    void heldLineRefuses()
    {
        TestDatabase t;
        const auto keys = stayWithTwoOrders(t.db(), "B308", Money());
        QVERIFY(keys.ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B308");
        QVERIFY(load.ok);
        QVERIFY(exec(t.db(), "update Xfxxkf set xfxx_xmzt='挂起' where Xfxx_xmbh='1016'"));
        const QString before = snapshot(t.db());
        CheckoutRequest req;
        req.cash = Money::fromFen(100000);
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, checkoutMsg::HeldLines);
        QCOMPARE(snapshot(t.db()), before);
    }

    // What changed at another station after the payment dialog took the
    // payment refuses the settlement, writing nothing: the card reported lost
    // or disabled (however long ago), or the method deleted.
    void paymentGoneMeanwhileRefuses_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("card reported lost") << "储值卡" << "update hy set hy_zt='挂失' where hy_bh='M001'"
                                            << hotel::members::unusableCardMessage("M001", "挂失");
        QTest::newRow("card disabled") << "储值卡" << "update hy set hy_zt='停用' where hy_bh='M001'"
                                       << hotel::members::unusableCardMessage("M001", "停用");
        // the database refuses that delete; a database made before it held its references did not
        QTest::newRow("method deleted") << "微信"
                                        << "set lume.holdmap='off'; delete from fkfs where fkfs_bh='wx'; reset lume.holdmap"
                                        << hotel::catalogue::deletedMethodMessage("微信");
    }
    void paymentGoneMeanwhileRefuses()
    {
        QFETCH(QString, method);
        QFETCH(QString, change);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(exec(t.db(), "insert into fkfs (fkfs_bh,fkfs_mc,fkfs_sx) values ('wx','微信',8)"));
        QVERIFY(stayWithTwoOrders(t.db(), "B306", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B306");
        QVERIFY(load.ok);
        addPaymentLine(t.db(), PaymentTarget{load.draft.mainStay, session->account.code, "B306", "王会员"},
                       PaymentLine{method, Money::fromFen(5000), "M001", {}, {}});
        for (const QString& statement : change.split(QStringLiteral("; "))) QVERIFY(exec(t.db(), statement));
        const QString before = snapshot(t.db());
        CheckoutRequest req;
        req.cash = Money::fromFen(100000);
        req.memberCard = QStringLiteral("M001");
        req.memberName = QStringLiteral("王会员");
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(snapshot(t.db()), before);
        QCOMPARE(one(t.db(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("500.00"));
    }

    // The bill's member card reported lost after the bill was loaded, the
    // bill paid in cash: the settlement goes through, and the card, checked
    // under the member lock the settlement holds, earns no points, spend or
    // visit.
    void lostCardEarnsNoPoints()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money::fromFen(10000)).ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B305");
        QVERIFY(load.ok);
        QVERIFY(exec(t.db(), "update hy set hy_zt='挂失' where hy_bh='M001'"));
        CheckoutRequest req;
        req.cash = Money::fromFen(20000);
        req.memberCard = QStringLiteral("M001");
        req.memberName = QStringLiteral("王会员");
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(one(t.db(), "select (coalesce(hy_jf,0)=0)||'|'||(coalesce(hy_xfje,0)=0)||'|'||(coalesce(hy_xfcs,0)=0)||'|'||"
                             "hy_kye||'|'||hy_zt from hy where hy_bh='M001'"),
                 QStringLiteral("true|true|true|500.00|挂失"));
        QCOMPARE(one(t.db(), "select zdjl_hybh||'|'||(coalesce(zdjl_bcjf,0)=0) from zdjlkf where zdjl_zdh=:a1", {r.billNumber}),
                 QStringLiteral("M001|true"));
    }

    // A deposit of 500 on a bill of 300 with no cash: 200 back in cash.
    void depositAboveTheBill()
    {
        TestDatabase t;
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = "B309", .listPrice = Money::fromFen(30000), .price = Money::fromFen(30000)}};
        o.deposit = Money::fromFen(50000);
        QVERIFY(lume::test::registerStay(t.db(), o).ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B309");
        QVERIFY(load.ok);
        CheckoutRequest req;   // the cash field left blank
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(one(t.db(), "select zdjl_bkzf||'|'||zdjl_zlje||'|'||zdjl_ssje from zdjlkf"),
                 QStringLiteral("500.00|200.00|300.00"));
        QCOMPARE(one(t.db(), "select zdfkmx_fkje||'|'||zdfkmx_lx from zdfkmxkf where zdfkmx_zdh=:a1", {r.billNumber}),
                 QStringLiteral("-200.00|结账退款"));
    }

    // A settlement on a member's account (会员挂账) in a database that holds
    // its references: the bill names the member, whether the database holds
    // the member's row or only the head office does, and is written.
    void memberOnAccountWithTheMapHeld_data()
    {
        QTest::addColumn<bool>("memberHere");
        QTest::newRow("a member of this database") << true;
        QTest::newRow("a member only the head office holds") << false;
    }
    void memberOnAccountWithTheMapHeld()
    {
        QFETCH(bool, memberHere);
        TestDatabase t;
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = "B309", .listPrice = Money::fromFen(30000), .price = Money::fromFen(30000)}};
        QVERIFY(lume::test::registerStay(t.db(), o).ok);
        if (memberHere)
            QVERIFY(insertRow(t.db(), "hy", {{"hy_bh", "M7"}, {"hy_mc", "挂账会员"}, {"hy_zt", "正常"}, {"hy_kye", "0"}}));
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B309");
        QVERIFY(load.ok);
        CheckoutRequest req;
        req.onAccount = Money::fromFen(30000);
        req.memberCard = QStringLiteral("M7");
        req.memberName = QStringLiteral("挂账会员");
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(one(t.db(), "select trim(zdjl_zdlx_e)||'|'||trim(zdjl_hybh)||'|'||zdjl_qkje from zdjlkf"),
                 QStringLiteral("gz|M7|300.00"));
    }

    // The desk's session made ready at login holds the settlement's work
    // tables before its first settlement, which settles on them.
    void workTablesMadeAtLogin()
    {
        TestDatabase t;
        auto session = lume::test::deskSession(t.db());
        const char* tables = "select coalesce(cast(to_regclass('pg_temp.jztemp') as text),'none')||'|'||"
                             "coalesce(cast(to_regclass('pg_temp.jzloaded') as text),'none')";
        QCOMPARE(one(t.db(), tables), QStringLiteral("none|none"));
        prepareDeskSessions(t.db());
        QVERIFY(!one(t.db(), tables).contains(QStringLiteral("none")));
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = QStringLiteral("B309")}};
        o.openingLines = false;
        o.deposit = Money::fromFen(100000);
        const lume::test::StayKeys stay = lume::test::registerStay(t.db(), o);
        QVERIFY(stay.ok);
        QCOMPARE(lume::test::addLines(t.db(), stay.stay(), QList<lume::test::Line>(2)).size(), 2);
        LoadResult load = loadSettlement(*session, QStringLiteral("B309"));
        QVERIFY2(load.ok, qPrintable(load.message));
        QCOMPARE(one(t.db(), "select count(*) from pg_temp.jztemp"), QStringLiteral("2"));
        const CheckoutResult r = settle(*session, load.draft, CheckoutRequest{});
        QVERIFY2(r.ok, qPrintable(r.message));
    }

    // A session's first settlement prepares and plans its write before it
    // draws the bill's number, so the counter every settlement waits for is
    // not held meanwhile; a later settlement sends neither again.
    void writeMadeReadyBeforeTheBillNumber()
    {
        TestDatabase t;
        auto session = lume::test::deskSession(t.db());
        prepareDeskSessions(t.db());
        const auto settleRoom = [&](const QString& room) {
            lume::test::StayOptions o;
            o.rooms = {lume::test::StayRoom{.room = room}};
            o.openingLines = false;
            o.deposit = Money::fromFen(100000);
            if (!lume::test::registerStay(t.db(), o).ok) return QStringList{QStringLiteral("no stay")};
            LoadResult load = loadSettlement(*session, room);
            if (!load.ok) return QStringList{load.message};
            CheckoutResult r;
            const QStringList sent = sentQueries(t.db(), [&] { r = settle(*session, load.draft, CheckoutRequest{}); });
            return r.ok ? sent : QStringList{r.message};
        };
        const auto firstWith = [](const QStringList& sent, const char* text) {
            for (int i = 0; i < sent.size(); ++i)
                if (sent[i].contains(QLatin1String(text), Qt::CaseInsensitive)) return i;
            return -1;
        };
        const QStringList first = settleRoom(QStringLiteral("B309"));
        const int prepared = firstWith(first, "as with bill as (insert into zdjlkf");
        const int planned = firstWith(first, "explain execute");
        const int drawn = firstWith(first, "bhjs");
        QVERIFY2(prepared >= 0 && planned > prepared && drawn > planned, qPrintable(first.join(u'\n')));
        const QStringList later = settleRoom(QStringLiteral("B310"));
        QVERIFY2(firstWith(later, "execute") >= 0, qPrintable(later.join(u'\n')));
        QCOMPARE(firstWith(later, "insert into zdjlkf"), -1);
        QCOMPARE(firstWith(later, "explain"), -1);
    }

    // One session settles a group of many lines, whose work table gets its
    // statistics, then a group of two in the same emptied table, then one of
    // three after the work table has grown past what a delete empties (the
    // load truncates it): every line of each is billed, none of the other's.
    void largeGroupThenSmallOne()
    {
        TestDatabase t;
        auto session = lume::test::deskSession(t.db());
        const QList<std::pair<QString, int>> groups = {{"B309", 600}, {"B310", 2}, {"B311", 3}};
        for (const auto& [room, count] : groups) {
            if (room == u"B311") {
                QVERIFY(exec(t.db(), "insert into pg_temp.jztemp (Xfxx_xh,Xfxx_xmmc) select 'grown'||i,repeat('x',100) "
                                     "from generate_series(1,20000) i"));
                QVERIFY(one(t.db(), "select pg_total_relation_size('pg_temp.jztemp')").toLongLong() > 1048576);
            }
            lume::test::StayOptions o;
            o.rooms = {lume::test::StayRoom{.room = room}};
            o.openingLines = false;
            o.deposit = Money::fromFen(1000000);
            const lume::test::StayKeys stay = lume::test::registerStay(t.db(), o);
            QVERIFY(stay.ok);
            QCOMPARE(lume::test::addLines(t.db(), stay.stay(), QList<lume::test::Line>(count)).size(), count);
            LoadResult load = loadSettlement(*session, room);
            QVERIFY2(load.ok, qPrintable(load.message));
            QCOMPARE(one(t.db(), "select count(*) from pg_temp.jztemp"), QString::number(count));
            if (room == u"B311")
                QVERIFY(one(t.db(), "select pg_total_relation_size('pg_temp.jztemp')").toLongLong() < 1048576);
            const CheckoutResult r = settle(*session, load.draft, CheckoutRequest{});
            QVERIFY2(r.ok, qPrintable(r.message));
            QCOMPARE(one(t.db(), "select count(*)||'|'||sum(Xfxx_xfje+Xfxx_yfje) from Xfxxkf where Xfxx_jzdh=:a1 "
                                 "and Xfxx_yijie='Y' and Xfxx_ktlsh=:a2",
                         {r.billNumber, stay.stay()}),
                     QStringLiteral("%1|%2.00").arg(count).arg(count * 10));
            QCOMPARE(one(t.db(), "select count(*) from Xfxxkf where Xfxx_ktlsh=:a1 and coalesce(Xfxx_yijie,'')<>'Y'",
                         {stay.stay()}),
                     QStringLiteral("0"));
        }
    }

    // A line another station adds while the window is open is neither lost
    // nor closed unbilled: it stays open, and the completion leaves the stay
    // to the checkout. The fee is owed without a plan, and charged once
    // however often the lines are recomputed.
    void lineAddedMeanwhileStaysOpen()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(exec(t.db(), "update ctlxkf set ctlx_yhfa='无'"));
        const auto keys = stayWithTwoOrders(t.db(), "B320", Money());
        QVERIFY(keys.ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B320");
        QVERIFY(load.ok);
        replaceExtraChargeLines(*session, keys.stay());
        refreshSums(t.db(), load.draft);
        QCOMPARE(one(t.db(), "select count(*) from pg_temp.jztemp where Xfxx_xmbh='FW001'"), QStringLiteral("1"));
        QCOMPARE(load.draft.consumption.toString(), QStringLiteral("320.00"));
        QCOMPARE(load.draft.lineDiscounts.toString(), QStringLiteral("0.00"));

        const QStringList late = lume::test::addLines(t.db(), keys.stay(), {lume::test::Line{.item = "1012", .price = Money::fromFen(500)}});
        QCOMPARE(late.size(), 1);
        CheckoutRequest req;
        req.cash = Money::fromFen(32000);
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(one(t.db(), "select Xfxx_yijie||'|'||coalesce(Xfxx_jzdh,'') from Xfxxkf where Xfxx_xh=:a1", {late.first()}),
                 QStringLiteral("N|"));
        QCOMPARE(one(t.db(), "select count(*) from Xfxxkf where Xfxx_jzdh=:a1", {r.billNumber}), QStringLiteral("4"));
        QCOMPARE(one(t.db(), "select zdjl_xfje from zdjlkf"), QStringLiteral("320.00"));
        FakeMessages messages;
        QCOMPARE(completeCheckout(*session, false, r.settledStays), CompletionOutcome::NeedsCheckout);
        QCOMPARE(one(t.db(), "select count(*) from Xfxxkf"), QStringLiteral("5"));
    }

    // A pre-settled stay reopened for one more order: its second settlement
    // adds to the bill it has, and no second bill is written.
    void secondSettlementAddsToTheBill()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        const auto keys = stayWithTwoOrders(t.db(), "B323", Money());
        QVERIFY(keys.ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult first = loadSettlement(*session, "B323");
        QVERIFY(first.ok && !first.draft.billExists);
        CheckoutRequest req;
        req.cash = Money::fromFen(30000);
        const CheckoutResult r1 = settle(*session, first.draft, req);
        QVERIFY2(r1.ok, qPrintable(r1.message));

        // the order window reopens the room and adds a line
        QVERIFY(exec(t.db(), "update ctxxkf set ctxx_zt='0' where ctxx_bh='B323'"));
        QVERIFY(!lume::test::addLines(t.db(), keys.stay(), {lume::test::Line{.item = "1012", .price = Money::fromFen(1000)}}).isEmpty());
        LoadResult second = loadSettlement(*session, "B323");
        QVERIFY(second.ok);
        QVERIFY(second.draft.billExists);
        QCOMPARE(second.draft.billNumber, r1.billNumber);
        // 10.00 at 0.9; the fee was charged by the first bill
        QCOMPARE(second.draft.consumption.toString(), QStringLiteral("10.00"));
        req.cash = Money::fromFen(900);
        const CheckoutResult r2 = settle(*session, second.draft, req);
        QVERIFY2(r2.ok, qPrintable(r2.message));
        QCOMPARE(r2.billNumber, r1.billNumber);
        QCOMPARE(one(t.db(), "select count(*) from zdjlkf"), QStringLiteral("1"));
        QCOMPARE(one(t.db(), "select zdjl_xfje||'|'||zdjl_ssje||'|'||zdjl_yhfa from zdjlkf"),
                 QStringLiteral("330.00|299.20|九折(0.9), | 九折(0.9),"));
        QCOMPARE(one(t.db(), "select Ktdjxx_xfje from kfdjxx"), QStringLiteral("330.00"));
        QCOMPARE(one(t.db(), "select count(*) from Xfxxkf where Xfxx_xmbh='FW001'"), QStringLiteral("1"));
    }

    // A room without an open stay: the load stops with its message.
    void loadStopsWithoutAnOpenStay()
    {
        TestDatabase t;
        auto session = lume::test::deskSession(t.db());
        const LoadResult load = loadSettlement(*session, "B321");
        QVERIFY(!load.ok);
        QVERIFY(!load.message.isEmpty());
        QVERIFY(load.draft.stays.isEmpty());
    }

    void billTransfer_data()
    {
        QTest::addColumn<bool>("tabOpen");
        QTest::newRow("to an open tab") << true;
        QTest::newRow("the tab closed meanwhile: nothing transferred") << false;
    }
    // What is still due goes to the bath department's open tab: a payment
    // line on the bill and the line on the tab, in the settlement's
    // transaction.
    void billTransfer()
    {
        QFETCH(bool, tabOpen);
        TestDatabase t;
        QVERIFY(stayWithTwoOrders(t.db(), "B322", Money::fromFen(5000)).ok);
        QVERIFY(lume::test::openBathTab(t.db()));
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B322");
        QVERIFY(load.ok);
        const auto tab = findOpenTab(t.db(), true, " 88 ");
        QVERIFY(tab && tab->key == u"XY1");
        if (!tabOpen) QVERIFY(exec(t.db(), "update xydjxx set Ktdjxx_xfzt_e='false'"));
        const QString before = snapshot(t.db());
        CheckoutRequest req;
        req.transfer = BillTransfer{true, "88", tab->key};
        const CheckoutResult r = settle(*session, load.draft, req);
        if (!tabOpen) {
            QVERIFY(!r.ok);
            QCOMPARE(r.message, QStringLiteral("此手牌号不存在或尚未开单！"));
            QCOMPARE(snapshot(t.db()), before);
            QCOMPARE(one(t.db(), "select count(*) from xfxxxy"), QStringLiteral("0"));
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.message));
        // 310.00 due (no plan, no fee) less the 50.00 deposit
        QCOMPARE(one(t.db(), "select zdfkmx_fkfs||'|'||zdfkmx_fkje from zdfkmxkf where zdfkmx_zdh=:a1", {r.billNumber}),
                 QStringLiteral("抛单|260.00"));
        QCOMPARE(one(t.db(), "select Xfxx_xh||'|'||Xfxx_ktlsh||'|'||Xfxx_xfje||'|'||Xfxx_xmmc from xfxxxy"),
                 QStringLiteral("pd%1|XY1|260.00|客房消费").arg(r.billNumber));
        QCOMPARE(one(t.db(), "select zdjl_ssje||'|'||zdjl_zlje from zdjlkf"), QStringLiteral("310.00|0.00"));
    }

    // Not enough paid: refused, nothing written.
    void underpaidRefuses()
    {
        TestDatabase t;
        QVERIFY(stayWithTwoOrders(t.db(), "B310", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B310");
        QVERIFY(load.ok);
        const QString before = snapshot(t.db());
        CheckoutRequest req;
        req.cash = Money::fromFen(100);
        const CheckoutResult r = settle(*session, load.draft, req);
        QCOMPARE(r.message, checkoutMsg::Underpaid);
        QCOMPARE(snapshot(t.db()), before);
    }

    // A branch of a chain whose daily counter is behind its bills (restored
    // from a backup): the bills carry the branch's suffix after the number
    // drawn, the counter moves past them and the settlement writes its bill.
    void counterBehindTheBillsInAChain()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(stayWithTwoOrders(t.db(), "B311", Money()).ok);
        QVERIFY(exec(t.db(), "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) select 'ZD20240305' || lpad(i::text, 4, '0') "
                             "|| '_BJ01', '2024-03-05' from generate_series(1, 3) i"));
        QVERIFY(exec(t.db(), "insert into bhjs values ('ZD','2024-03-05',1)"));
        auto session = lume::test::deskSession(t.db());
        session->chain = {QStringLiteral("Y"), QStringLiteral("127.0.0.1/no_head_office"), {}, QStringLiteral("BJ01")};
        LoadResult load = loadSettlement(*session, "B311");
        QVERIFY(load.ok);
        CheckoutRequest req;
        req.cash = Money::fromFen(100000);
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.billNumber, QStringLiteral("ZD202403050004_BJ01"));
        QCOMPARE(one(t.db(), "select count(*) from zdjlkf where zdjl_zdh='ZD202403050004_BJ01'"), QStringLiteral("1"));
    }
};

LUME_TEST_MAIN(CheckoutTest)
#include "test_checkout.moc"
