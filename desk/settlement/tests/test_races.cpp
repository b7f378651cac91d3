// Stations racing the settlement and its completion, two connections behind
// a barrier, round after round: a move of lines against the settlement of
// their room ends in one of them and a message, never a deadlock; a line
// ordered while the checkout completes is either refused or left open on an
// open stay for the checkout, never lost or closed unbilled.
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <latch>

#include "desk/orders/addline.h"
#include "desk/orders/movelines.h"
#include "desk/settlement/billgroups.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/completion.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "settlementfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settlement;
using namespace settlementfixture;
using lume::test::TestDatabase;

namespace {

// An open stay of `room` with `lines` lines of 5.00 ordered in the morning.
lume::test::StayKeys stayWithLines(const QSqlDatabase& db, const QString& room, int lines)
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room, .listPrice = Money::fromFen(10000), .price = Money::fromFen(10000)}};
    auto keys = lume::test::registerStay(db, o);
    QList<lume::test::Line> l;
    for (int i = 0; i < lines; ++i) l << lume::test::Line{.item = "1012", .price = Money::fromFen(500)};
    if (keys.ok && lines > 0 && lume::test::addLines(db, keys.stay(), l).size() != lines) keys.ok = false;
    return keys;
}

// Closes every stay, frees the rooms and forgets the lines, for the next round.
bool freeRooms(const QSqlDatabase& db)
{
    return exec(db, "update kfdjxx set Ktdjxx_xfzt_e='false'") && exec(db, "update ctxxkf set Ctxx_zt='1'")
           && exec(db, "delete from Xfxxkf") && exec(db, "delete from Xfxxedkf");
}

// Lines no bill will ever count: unsettled in the history, or left open on
// a closed stay.
QString lostLines(const QSqlDatabase& db)
{
    return one(db, "select (select count(*) from Xfxxedkf where coalesce(Xfxx_yijie,'')<>'Y')||'/'||"
                   "(select count(*) from Xfxxkf x join kfdjxx k on k.ktdjxx_xh=x.Xfxx_ktlsh "
                   "where k.Ktdjxx_xfzt_e<>'true' and coalesce(x.Xfxx_yijie,'')<>'Y')");
}

} // namespace

class StationRacesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    // One station settles B301 while another moves one of its lines to
    // B302: one of them wins, the other is told, and no deadlock is shown
    // as a failure.
    void moveRacingSettlement()
    {
        TestDatabase t;
        lume::test::StationMessages messages;
        int moved = 0, settled = 0;
        for (int round = 0; round < 30; ++round) {
            QVERIFY(freeRooms(t.db()));
            const auto from = stayWithLines(t.db(), "B301", 3);
            const auto to = stayWithLines(t.db(), "B302", 0);
            QVERIFY(from.ok && to.ok);
            const QString line = one(t.db(), "select min(Xfxx_xh) from Xfxxkf where Xfxx_ktlsh=:a1 and Xfxx_xmbh='1012'",
                                     {from.stay()});
            std::latch ready(2);
            CheckoutResult settlement;
            orders::MoveOutcome move = orders::MoveOutcome::Failed;
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                auto session = lume::test::deskSession(db);
                session->account.code = QStringLiteral("80%1").arg(i + 1);
                if (i == 0) {
                    LoadResult load = loadSettlement(*session, "B301");
                    ready.arrive_and_wait();
                    CheckoutRequest req;
                    req.cash = Money::fromFen(100000);
                    if (load.ok)
                        settlement = settle(*session, load.draft, req);
                    else
                        settlement.message = load.message;
                } else {
                    orders::OrderContext ctx = orders::openOrderContext(*session, "B301", "1");
                    ctx.openedAt = Clock::now();
                    ready.arrive_and_wait();
                    // rounds start the move at different points of the settlement's transaction
                    QThread::usleep(1000 * (round % 15));
                    move = orders::moveLines(ctx, {line}, "B302");
                }
            }));
            const bool didMove = move == orders::MoveOutcome::Moved;
            QVERIFY2(settlement.ok != didMove, qPrintable(settlement.message));
            QVERIFY2(settlement.ok || settlement.message == checkoutMsg::SettledElsewhere, qPrintable(settlement.message));
            QVERIFY(didMove || move == orders::MoveOutcome::Changed);
            moved += didMove;
            settled += settlement.ok;
        }
        QVERIFY(!messages.texts().contains(checkoutMsg::Failed));
        QVERIFY(!messages.texts().contains(orders::moveMsg::Failed));
        qInfo("moved %d, settled %d", moved, settled);
    }

    // B303 settled; one station completes its checkout while another orders
    // a bottle: the bottle is refused once the stay is closed, or it stays
    // open on the open stay and the completion goes back to the checkout.
    void orderRacingCompletion()
    {
        TestDatabase t;
        lume::test::StationMessages messages;
        for (int round = 0; round < 25; ++round) {
            QVERIFY(freeRooms(t.db()));
            const auto keys = stayWithLines(t.db(), "B303", 1);
            QVERIFY(keys.ok);
            QVERIFY(lume::test::settleBill(t.db(), {.stays = keys.stays}).ok);
            std::latch ready(2);
            CompletionOutcome completion = CompletionOutcome::Nothing;
            orders::AddResult added;
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                auto session = lume::test::deskSession(db);
                session->site.productionPlanCode = QStringLiteral("1001");
                if (i == 0) {
                    ready.arrive_and_wait();
                    completion = completeCheckout(*session, false, keys.stays);
                } else {
                    const orders::OrderContext ctx = orders::openOrderContext(*session, "B303", "1");
                    orders::CatalogueItem water;
                    water.code = QStringLiteral("1012");
                    ready.arrive_and_wait();
                    added = orders::addLine(ctx, water, orders::CataloguePage::Catalogue, "1");
                }
            }));
            QCOMPARE(lostLines(t.db()), QStringLiteral("0/0"));
            if (added.added) {
                QCOMPARE(completion, CompletionOutcome::NeedsCheckout);
                QCOMPARE(one(t.db(), "select k.Ktdjxx_xfzt_e from Xfxxkf x join kfdjxx k on k.ktdjxx_xh=x.Xfxx_ktlsh "
                                     "where x.Xfxx_xh=:a1",
                             {added.lineKey}),
                         QStringLiteral("true"));
            } else {
                QCOMPARE(completion, CompletionOutcome::Completed);
                QVERIFY(messages.texts().contains(orders::addMsg::StayClosed));
            }
        }
        QVERIFY(!messages.texts().contains(completionMsg::Failed));
        QVERIFY(!messages.texts().contains(orders::addMsg::Failed));
    }

    // Two stations merge B302 into a bill at once, one into B301's and one
    // into B303's: one merge is done, the other refused (not failed) and
    // writing nothing, so B302 belongs to exactly one group.
    void mergesRacingForOneStay()
    {
        TestDatabase t;
        int first = 0;
        for (int round = 0; round < 30; ++round) {
            QVERIFY(freeRooms(t.db()));
            QVERIFY(exec(t.db(), "delete from UnionSplit"));
            const auto a = stayWithLines(t.db(), "B301", 0);
            const auto b = stayWithLines(t.db(), "B302", 0);
            const auto c = stayWithLines(t.db(), "B303", 0);
            QVERIFY(a.ok && b.ok && c.ok);
            std::latch ready(2);
            WriteOutcome merge[2];
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                auto session = lume::test::deskSession(db);
                QList<GroupStay> picked;
                for (const GroupStay& s : mergeableStays(db))
                    if (s.room == u"B302" || s.room == (i == 0 ? u"B301" : u"B303")) picked << s;
                const QString main = i == 0 ? a.stay() : c.stay();
                ready.arrive_and_wait();
                if (i == 1) QThread::usleep(500 * (round % 10));
                merge[i] = mergeBills(*session, picked, main);
            }));
            QVERIFY(merge[0].ok() != merge[1].ok());
            QCOMPARE(merge[merge[0].ok() ? 1 : 0].result, WriteOutcome::Refused);
            QCOMPARE(one(t.db(), "select count(*) from UnionSplit where Us_Cong=:a1", {b.stay()}), QStringLiteral("1"));
            QCOMPARE(one(t.db(), "select string_agg(coalesce(nullif(trim(Ktdjxx_zdbj),''),'-'),'' order by ktdjxx_ctbh) from kfdjxx "
                                 "where Ktdjxx_xfzt_e='true'"),
                     merge[0].ok() ? QStringLiteral("YN-") : QStringLiteral("-NY"));
            first += merge[0].ok();
        }
        qInfo("the first station merged in %d of 30 rounds", first);
    }

    // Member M001 (a level with a points plan) settles B301 on account at
    // one station and B302 from his stored value at another, at once: both
    // settle, one after the other, never a deadlock shown as a failure.
    void onAccountRacingStoredValueOfOneMember()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        lume::test::StationMessages messages;
        for (int round = 0; round < 12; ++round) {
            QVERIFY(freeRooms(t.db()));
            QVERIFY(exec(t.db(), "update hy set hy_kye=5000 where hy_bh='M001'"));
            const auto a = stayWithLines(t.db(), "B301", 2);
            const auto b = stayWithLines(t.db(), "B302", 2);
            QVERIFY(a.ok && b.ok);
            std::latch ready(2);
            CheckoutResult result[2];
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                auto session = lume::test::deskSession(db);
                session->account.code = QStringLiteral("80%1").arg(i + 1);
                LoadResult load = loadSettlement(*session, i == 0 ? "B301" : "B302");
                CheckoutRequest req;
                req.memberCard = QStringLiteral("M001");
                req.memberName = QStringLiteral("王会员");
                req.cash = Money();
                if (load.ok) {
                    const Money due = currentTotals(*session, load.draft, req).stillDue;
                    if (i == 0) {
                        req.onAccount = due;
                    } else {
                        PaymentTarget target{load.draft.mainStay, session->account.code, "B302", "王会员"};
                        addPaymentLine(db, target, PaymentLine{kStoredValueMethod, due, "M001", {}, {}});
                    }
                }
                ready.arrive_and_wait();
                if (i == 1) QThread::usleep(200 * (round % 6));
                if (load.ok)
                    result[i] = settle(*session, load.draft, req);
                else
                    result[i].message = load.message;
            }));
            QVERIFY2(result[0].ok, qPrintable(result[0].message));
            QVERIFY2(result[1].ok, qPrintable(result[1].message));
        }
        QVERIFY(!messages.texts().contains(checkoutMsg::Failed));
    }
};

LUME_TEST_MAIN(StationRacesTest)
#include "test_races.moc"
