// What a settlement was loaded on is compared, under its locks, with what
// stands when it commits: a deposit, a line or the stay group changed at
// another station refuses it and writes nothing; a deposit returned while
// another station settles never lets both through; a load that meets a
// database error midway stops with its message.
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <latch>

#include "desk/checkin/checkincontext.h"
#include "desk/checkin/deposits.h"
#include "desk/settlement/billgroups.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "settlementfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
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

// An open stay of `room` without lines.
QString emptyStay(const QSqlDatabase& db, const QString& room)
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room}};
    o.openingLines = false;
    return lume::test::registerStay(db, o).stay();
}

CheckoutRequest cash(int yuan)
{
    CheckoutRequest r;
    r.cash = Money::fromFen(yuan * 100);
    return r;
}

} // namespace

class LoadedFactsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void changedSinceTheLoadRefuses_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deposit returned") << "deposit returned";
        QTest::newRow("deposit taken") << "deposit taken";
        QTest::newRow("quantity changed") << "quantity";
        QTest::newRow("line moved to another room") << "moved";
        QTest::newRow("line deleted") << "deleted";
        QTest::newRow("line given away") << "given";
        QTest::newRow("line returned") << "returned";
        QTest::newRow("room merged into the group") << "merged in";
        QTest::newRow("room split out of the group") << "split out";
    }
    // B320 (288.00, 100.00 deposit, water ×2 and a tea) is loaded; another
    // station changes one fact; the settlement is refused and writes nothing.
    void changedSinceTheLoadRefuses()
    {
        QFETCH(QString, change);
        TestDatabase t;
        FakeMessages messages;
        const auto keys = stayWithTwoOrders(t.db(), "B320", Money::fromFen(10000));
        QVERIFY(keys.ok);
        const QString other = emptyStay(t.db(), "B321");
        QVERIFY(!other.isEmpty());
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("801");
        const QList<GroupStay> both{*openGroupStay(t.db(), keys.stay()), *openGroupStay(t.db(), other)};
        if (change == "split out") QVERIFY(mergeBills(*session, both, keys.stay()).ok());

        LoadResult load = loadSettlement(*session, "B320");
        QVERIFY2(load.ok, qPrintable(load.message));
        QCOMPARE(load.draft.stays.size(), change == "split out" ? 2 : 1);

        const QString stay = keys.stay();
        const char* tea = "Xfxx_ktlsh=:a1 and Xfxx_xmbh='1016'";
        bool ok = true;
        if (change == "deposit returned")
            ok = exec(t.db(), "update kfdjxx set Ktdjxx_yfk=Ktdjxx_yfk-50 where ktdjxx_xh=:a1", {stay});
        else if (change == "deposit taken")
            ok = exec(t.db(), "update kfdjxx set Ktdjxx_yfk=Ktdjxx_yfk+100 where ktdjxx_xh=:a1", {stay});
        else if (change == "quantity")
            ok = exec(t.db(), "update Xfxxkf set Xfxx_xfsl=3, Xfxx_xfje=15, Xfxx_dzdj=5 where Xfxx_ktlsh=:a1 and Xfxx_xmbh='1012'",
                      {stay});
        else if (change == "moved")
            ok = exec(t.db(), QStringLiteral("update Xfxxkf set Xfxx_ktlsh=:a2 where ") + tea, {stay, other});
        else if (change == "deleted")
            ok = exec(t.db(), QStringLiteral("delete from Xfxxkf where ") + tea, {stay});
        else if (change == "given")
            ok = exec(t.db(), QStringLiteral("update Xfxxkf set Xfxx_zcbs='Y',Xfxx_xfje=0,Xfxx_dzdj=0,Xfxx_dzbl=0,"
                                             "Xfxx_yfje=12 where ") + tea,
                      {stay});
        else if (change == "returned")
            ok = exec(t.db(), QStringLiteral("update Xfxxkf set Xfxx_tcbs='Y',Xfxx_tcsl=1 where ") + tea, {stay});
        else if (change == "merged in")
            ok = mergeBills(*session, both, stay).ok();
        else if (change == "split out")
            ok = splitBills(*session, {stay}, {both[1]}, "B320").ok();
        QVERIFY(ok);

        const QString before = snapshot(t.db());
        const CheckoutResult r = settle(*session, load.draft, cash(1000));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, checkoutMsg::SettledElsewhere);
        QCOMPARE(snapshot(t.db()), before);

        // reloaded, it settles what stands
        LoadResult again = loadSettlement(*session, "B320");
        QVERIFY2(again.ok, qPrintable(again.message));
        const CheckoutResult r2 = settle(*session, again.draft, cash(1000));
        QVERIFY2(r2.ok, qPrintable(r2.message));
        QCOMPARE(one(t.db(), "select count(*) from Xfxxkf x join kfdjxx k on k.ktdjxx_xh=x.Xfxx_ktlsh "
                             "where k.Ktdjxx_jzdh=:a1 and coalesce(x.Xfxx_yijie,'')<>'Y'",
                     {r2.billNumber}),
                 QStringLiteral("0"));
        QCOMPARE(one(t.db(), "select zdjl_xfje from zdjlkf where zdjl_zdh=:a1", {r2.billNumber}),
                 one(t.db(), "select sum(Xfxx_xfje+Xfxx_yfje) from Xfxxkf where Xfxx_jzdh=:a1", {r2.billNumber}));
    }

    // The load read B320's stay, and the stay's room a moment later, after
    // another station had moved it to B322 and checked a new guest into
    // B320. The settlement is refused: settling it would mark B320
    // pre-settled with the new guest's stay open and unbilled.
    void windowRoomTakenByAnotherStayRefuses()
    {
        TestDatabase t;
        FakeMessages messages;
        const auto keys = stayWithTwoOrders(t.db(), "B320", Money::fromFen(10000));
        QVERIFY(keys.ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B320");
        QVERIFY2(load.ok, qPrintable(load.message));

        QVERIFY(exec(t.db(), "update kfdjxx set ktdjxx_ctbh='B322' where ktdjxx_xh=:a1", {keys.stay()}));
        QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_ctbh='B322' where Xfxx_ktlsh=:a1", {keys.stay()}));
        QVERIFY(exec(t.db(), "update ctxxkf set Ctxx_zt=case Ctxx_bh when 'B322' then '0' else '1' end "
                             "where Ctxx_bh in ('B320','B322')"));
        const QString newcomer = emptyStay(t.db(), "B320");
        QVERIFY(!newcomer.isEmpty());
        load.draft.roomOf.insert(keys.stay(), QStringLiteral("B322"));

        const QString before = snapshot(t.db());
        const CheckoutResult r = settle(*session, load.draft, cash(1000));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, checkoutMsg::SettledElsewhere);
        QCOMPARE(snapshot(t.db()), before);
        QCOMPARE(one(t.db(), "select Ctxx_zt from ctxxkf where Ctxx_bh='B320'"), QStringLiteral("0"));
    }

    // A station returns 50.00 of the deposit while another settles the
    // room, round after round: never both; the deposit is either returned
    // or counted by the bill, never zeroed uncounted.
    void depositReturnedWhileSettling()
    {
        TestDatabase t;
        lume::test::StationMessages messages;
        for (int round = 0; round < 20; ++round) {
            const QString room = QStringLiteral("B3%1").arg(round, 2, 10, QLatin1Char('0'));
            const auto keys = stayWithTwoOrders(t.db(), room, Money::fromFen(10000));
            QVERIFY(keys.ok);
            std::latch ready(2);
            std::atomic<bool> settled{false}, returned{false};
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                auto session = lume::test::deskSession(db);
                session->account.code = QStringLiteral("80%1").arg(i + 1);
                if (i == 0) {
                    LoadResult load = loadSettlement(*session, room);
                    ready.arrive_and_wait();
                    // rounds let the return come before, during or after the settlement
                    QThread::usleep(1000 * (round % 8));
                    settled = load.ok && settle(*session, load.draft, cash(400)).ok;
                } else {
                    ready.arrive_and_wait();
                    checkin::DepositEntry e{keys.stay(), room, false, QStringLiteral("1"), QStringLiteral("现金"),
                                            QStringLiteral("50"), QString()};
                    returned = checkin::recordDeposit(checkin::checkInContext(*session), e).ok;
                }
            }));
            QVERIFY2(settled != returned, qPrintable(QStringLiteral("round %1").arg(round)));
            const QString counted = one(t.db(), "select coalesce(max(zdjl_bkzf)-400,0.00) from zdjlkf where zdjl_ctbh=:a1",
                                        {room});
            QCOMPARE(counted, settled ? QStringLiteral("100.00") : QStringLiteral("0.00"));
            QCOMPARE(one(t.db(), "select Ktdjxx_yfk from kfdjxx where ktdjxx_xh=:a1", {keys.stay()}),
                     settled ? QStringLiteral("0.00") : QStringLiteral("50.00"));
        }
    }

    // A database error after the work table was filled stops the load with
    // its message; the window opens on nothing.
    void loadStopsOnAnErrorMidway()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B322", Money()).ok);
        // the plan is read after the lines were copied
        QVERIFY(exec(t.db(), "alter table dzfa rename to dzfa_gone"));
        auto session = lume::test::deskSession(t.db());
        const LoadResult load = loadSettlement(*session, "B322");
        QVERIFY(!load.ok);
        QVERIFY2(load.message.startsWith(QStringLiteral("读取结账信息失败：")), qPrintable(load.message));
        QCOMPARE(one(t.db(), "select count(*) from zdjlkf"), QStringLiteral("0"));
    }
};

LUME_TEST_MAIN(LoadedFactsTest)
#include "test_loadedfacts.moc"
