// A timed item's hourly plan changed in the settings program and the old
// plan deleted while the desk charges the item: by an order, and by a
// check-in whose room type adds the item. The desk holds the plan its line
// names until its commit, so either the line is written and the delete is
// refused, or the plan is gone first and the desk is told: never an open
// line on a plan that is gone.
#include <QThread>
#include <atomic>
#include <barrier>

#include "desk/checkin/checkincommit.h"
#include "desk/checkin/tests/checkinfixture.h"
#include "desk/orders/addline.h"
#include "desk/orders/orderentry.h"
#include "desk/orders/tests/orderfixture.h"
#include "foundation/base/clock.h"
#include "hotel/rooms/roomstates.h"
#include "settings/domain/settingssession.h"
#include "settings/tests/rightsfixture.h"
#include "settings/venue/billingplans.h"
#include "testsupport/fakemessages.h"
#include "testsupport/roomsandstays.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::scalar;

namespace {

const QString kTimed = QStringLiteral("1016");   // made a timed item for the test

// Open lines naming a plan that is gone.
QString danglingLines(const QSqlDatabase& db)
{
    return scalar(db, "select count(*) from Xfxxkf where trim(coalesce(Xfxx_jffa,'')) not in ('','*','无') and "
                      "Xfxx_jffa not in (select jsfa_bh from jsfa union all select qtjf_bh from qtjf)");
}

// The plan `code`, a copy of the hourly plan the demonstration hotel has.
bool addPlan(const QSqlDatabase& db, const QString& code)
{
    return exec(db, "insert into jsfa(jsfa_bh,jsfa_mc,jsfa_zt,Jsfa_zgxf,Jsfa_fz1,Jsfa_fz2,Jsfa_je1,Jsfa_je2,Jsfa_dw,"
                    "Jsfa_jg,Jsfa_jbdw,Jsfa_bzjf,Jsfa_xhjf,Jsfa_xhfz,Jsfa_fdje,Jsfa_zqtbj,Jsfa_zqttj,Jsfa_zqtfz,"
                    "Jsfa_zqtsj) values(:a1,:a1,0,0,0,0,0,0,60,10,60,'N','N',0,0,'N','N',0,'00:00:00')",
                {code});
}

// The settings program's part: the item moved to another plan, then the old plan's delete.
settings::EditOutcome movePlanAndDelete(const QSqlDatabase& station, const QString& oldPlan, const QString& newPlan)
{
    static ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    settings::SettingsSession s(station, values);
    s.account.code = QStringLiteral("888");
    settings::testing::grantAllPages(s.account);
    exec(station, "update cpzl set Cpzl_jffa=:a1 where Cpzl_bm=:a2", {newPlan, kTimed});
    return settings::deleteHourlyPlan(s, oldPlan, oldPlan);
}

} // namespace

class TestTimedItemRace : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(orderfixture::kNow, true); }
    void cleanup() { Clock::reset(); }

    // The order reads the item with its plan, then the settings program
    // moves the item to another plan and deletes the old one: a little later
    // round by round while the order writes its line, or while the written
    // line waits for its commit (decided in one round: the delete finishes
    // first or waits for the commit).
    void anOrderNeverLeavesALineOnADeletedPlan_data()
    {
        QTest::addColumn<bool>("heldBeforeCommit");
        QTest::addColumn<int>("rounds");
        QTest::newRow("delete a little later each round") << false << 16;
        QTest::newRow("delete while the line waits for its commit") << true << 3;
    }
    void anOrderNeverLeavesALineOnADeletedPlan()
    {
        QFETCH(bool, heldBeforeCommit);
        QFETCH(int, rounds);
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        test::FakeMessages messages;
        auto desk = orderfixture::station(db);
        orderfixture::openStay(*desk);
        QVERIFY(exec(db, "update cpzl set Cpzl_jjfs='1' where Cpzl_bm=:a1", {kTimed}));
        int added = 0, refused = 0;
        for (int round = 0; round < rounds; ++round) {
            const QString oldPlan = QStringLiteral("JO%1").arg(round), newPlan = QStringLiteral("JN%1").arg(round);
            QVERIFY(addPlan(db, oldPlan) && addPlan(db, newPlan));
            QVERIFY(exec(db, "update cpzl set Cpzl_jffa=:a1 where Cpzl_bm=:a2", {oldPlan, kTimed}));
            std::barrier read(2);
            std::atomic_bool deleteEnded = false;
            desk::orders::AddResult line;
            settings::EditOutcome deleted;
            QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase station) {
                if (i == 0) {
                    auto s = orderfixture::station(station);
                    desk::orders::OrderContext ctx = desk::orders::openOrderContext(*s, QStringLiteral("B301"), "1");
                    desk::orders::CatalogueItem item;
                    for (const auto& it : desk::orders::loadCatalogue(station, ctx.menuCode, desk::orders::CataloguePage::Catalogue))
                        if (it.code == kTimed) item = it;
                    desk::orders::AddHooks hooks;
                    if (heldBeforeCommit)
                        hooks.beforeCommit = [&] {
                            read.arrive_and_wait();
                            test::holdUntilAnotherWaitsOrEnds(station, deleteEnded);
                        };
                    else
                        hooks.afterChecks = [&] { read.arrive_and_wait(); };
                    line = desk::orders::addLine(ctx, item, desk::orders::CataloguePage::Catalogue, "1", {}, hooks);
                } else {
                    read.arrive_and_wait();
                    if (!heldBeforeCommit) QThread::usleep(1500 * round);
                    deleted = movePlanAndDelete(station, oldPlan, newPlan);
                    deleteEnded = true;
                }
            }));
            QCOMPARE(danglingLines(db), QStringLiteral("0"));
            // never both: a line on the old plan keeps it
            QVERIFY(!(line.added && deleted.ok())
                    || scalar(db, "select count(*) from Xfxxkf where Xfxx_xh=:a1 and Xfxx_jffa=:a2", {line.lineKey, oldPlan})
                           == u"0");
            if (line.added && scalar(db, "select Xfxx_jffa from Xfxxkf where Xfxx_xh=:a1", {line.lineKey}) == oldPlan) {
                QVERIFY(!deleted.ok());
                ++added;
            }
            if (!line.added) ++refused;
        }
        qInfo("line on the old plan, its delete refused: %d; order refused: %d", added, refused);
    }

    // The same at a check-in: the room type adds the timed item, whose plan
    // the check-in reads inside its transaction; the delete a little later
    // round by round, or while the check-in waits for its commit.
    void aCheckInNeverLeavesALineOnADeletedPlan_data()
    {
        QTest::addColumn<bool>("heldBeforeCommit");
        QTest::addColumn<int>("rounds");
        QTest::newRow("delete a little later each round") << false << 12;
        QTest::newRow("delete while the check-in waits for its commit") << true << 3;
    }
    void aCheckInNeverLeavesALineOnADeletedPlan()
    {
        QFETCH(bool, heldBeforeCommit);
        QFETCH(int, rounds);
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        test::FakeMessages messages;
        const QString room = QStringLiteral("B301");
        const QString type = scalar(db, "select ctxx_lx from ctxxkf where ctxx_bh=:a1", {room});
        QVERIFY(exec(db, "update cpzl set Cpzl_jjfs='1' where Cpzl_bm=:a1", {kTimed}));
        QVERIFY(exec(db, "update ctlxkf set Ctlx_zdjdbj='Y',Ctlx_zdjd='按桌',Ctlx_zdjdfs='Z' where ctlx_bh=:a1", {type}));
        QVERIFY(exec(db, "insert into zdjdspkf(Zdjdsp_bh,Zdjdsp_mc,Zdjdsp_sl,Zdjdsp_dw,zdjdsp_cplx,Zdjdsp_ctlx,Zdjdsp_mrjd) "
                         "select Cpzl_bm,cpzl_mc,1,Cpzl_jjdw,Cpzl_lx,:a1,'1' from cpzl where Cpzl_bm=:a2",
                     {type, kTimed}));
        for (int round = 0; round < rounds; ++round) {
            const QString oldPlan = QStringLiteral("JO%1").arg(round), newPlan = QStringLiteral("JN%1").arg(round);
            QVERIFY(addPlan(db, oldPlan) && addPlan(db, newPlan));
            QVERIFY(exec(db, "update cpzl set Cpzl_jffa=:a1 where Cpzl_bm=:a2", {oldPlan, kTimed}));
            const desk::checkin::CheckInContext ctx = checkinfixture::station(db);
            const desk::checkin::RegistrationFields fields = checkinfixture::prepare(ctx, {room}, 1);
            std::barrier both(2);
            std::atomic_bool deleteEnded = false;
            desk::checkin::CommitResult checkedIn;
            settings::EditOutcome deleted;
            QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase station) {
                if (i == 0) {
                    desk::checkin::CheckInContext stationCtx = ctx;
                    stationCtx.db = station;
                    if (heldBeforeCommit)
                        checkedIn = desk::checkin::commitNewCheckIn(stationCtx, fields, [&] {
                            both.arrive_and_wait();
                            test::holdUntilAnotherWaitsOrEnds(station, deleteEnded);
                        });
                    else {
                        both.arrive_and_wait();
                        checkedIn = desk::checkin::commitNewCheckIn(stationCtx, fields);
                    }
                } else {
                    both.arrive_and_wait();
                    if (!heldBeforeCommit) QThread::usleep(2000 * round);
                    deleted = movePlanAndDelete(station, oldPlan, newPlan);
                    deleteEnded = true;
                }
            }));
            QCOMPARE(danglingLines(db), QStringLiteral("0"));
            if (checkedIn.outcome.ok
                && scalar(db, "select count(*) from Xfxxkf where Xfxx_ktlsh=:a1 and Xfxx_jffa=:a2",
                          {checkedIn.stayKeys.value(0), oldPlan}) != u"0")
                QVERIFY(!deleted.ok());
            // the next round's check-in takes the room again
            QVERIFY(exec(db, "delete from Xfxxkf where Xfxx_ktlsh in (select ktdjxx_xh from kfdjxx where ktdjxx_ctbh=:a1)",
                         {room}));
            QVERIFY(exec(db, "delete from kfdjxx where ktdjxx_ctbh=:a1", {room}));
            QVERIFY(exec(db, "update ctxxkf set ctxx_zt=:a1 where ctxx_bh=:a2", {roomStateCode(RoomState::Available), room}));
        }
    }
};

LUME_TEST_MAIN(TestTimedItemRace)
#include "test_timeditemrace.moc"
