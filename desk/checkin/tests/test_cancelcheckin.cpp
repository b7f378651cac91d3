// Cancelling a check-in and making a room available, on the demonstration
// hotel: the rows each writes, every refusal leaving the data as it was, and
// the cancel all or nothing.
#include <stdexcept>

#include "checkinfixture.h"
#include "desk/checkin/cancelcheckin.h"
#include "desk/checkin/deposits.h"
#include "testsupport/stations.h"
#include "foundation/base/clock.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using lume::test::TestDatabase;

namespace {
// Drives cancelCheckIn and makeAvailable through success, refusal, failure and competition with
// another station. Most tests follow one pattern: registerStay writes an occupied room, the test
// changes a row or two, and the call is judged by its Outcome and by the rows left behind. Where
// nothing may change, snapshotOf compares the tables listed here before and after, so a table the
// cancel starts to write must be added to the list or its changes go unnoticed. The two-station
// tests use separate connections to the same database, because locks only show between
// transactions.
const QStringList kCancelTables = {"kfdjxx", "xfxxkf", "ctxxkf", "unionsplit", "zdfkmxkf", "log", "cust", "kfzl"};

// Joins the room's columns into one text so that a single comparison covers them. In SQL a null
// operand makes the whole concatenation null, so the guest name falls back to an empty text and
// the opening time to a dash. An available room reads 1|0.00|0||-.
QString roomRow(const QSqlDatabase& db, const QString& room)
{
    return scalar(db,
                  "select ctxx_zt||'|'||ctxx_xfje||'|'||ctxx_lbrs||'|'||coalesce(ctxx_bkxm,'')||'|'||"
                  "coalesce(to_char(ctxx_ktdate,'HH24:MI'),'-') from ctxxkf where ctxx_bh=:a1",
                  {room});
}
} // namespace

// Each test and each data row makes its own TestDatabase, so the constraint added in allOrNothing
// or the stay deleted in refusals cannot affect another case.
class CancelCheckInTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    // A check-in nothing was consumed on: the stay and the lines the check-in
    // wrote for the room go, the room is available again, the log row says so;
    // the guests and the room list of the registration stay.
    void cancelsAFreshCheckIn()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        const QSqlDatabase db = t.db();
        test::StayOptions o;
        o.rooms.first().room = QStringLiteral("B303");
        o.rooms.first().price = Money::parse("288");
        o.rooms.first().extraBed = true;
        o.rooms.first().extraBedCharge = Money::parse("50");
        const test::StayKeys keys = test::registerStay(db, o);
        QVERIFY(keys.ok);
        QCOMPARE(roomRow(db, "B303"), QStringLiteral("0|288.00|0|张三|08:00"));

        // The bill number has to be read now, since the cancel deletes the stay row that holds it.
        // The cancel must report the same number through its last argument.
        const QString number = scalar(db, "select Ktdjxx_bh from kfdjxx where ktdjxx_xh=:a1", {keys.stay()});
        QVERIFY(!number.isEmpty());
        QString cancelled;
        const Outcome r = cancelCheckIn(station(db), "B303", {}, &cancelled);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(cancelled, number);
        QCOMPARE(scalar(db, "select count(*) from kfdjxx where ktdjxx_xh=:a1", {keys.stay()}), QStringLiteral("0"));
        QCOMPARE(scalar(db, "select count(*) from xfxxkf where xfxx_ktlsh=:a1", {keys.stay()}), QStringLiteral("0"));
        // State 1 with no amount, guest name or opening time: each trace of the stay on the room
        // row is reset, not just the state.
        QCOMPARE(roomRow(db, "B303"), QStringLiteral("1|0.00|0||-"));
        QCOMPARE(scalar(db, "select log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'||log_nr||'|'||log_xtbj "
                            "from log where log_lx='取消开房'"),
                 QStringLiteral("8888|取消开房|1001|前台营业|房间[B303]取消开房|N"));
        QCOMPARE(scalar(db, "select count(*) from cust where cust_khbh=:a1", {keys.registration}), QStringLiteral("1"));
        QCOMPARE(checkInCancelledMessage("B303"), QStringLiteral("房间[B303]取消开房成功"));
    }

    // The setup text picks the one change that refusals makes to a fresh stay of B304, so a new
    // row here needs a matching branch there.
    void refusals_data()
    {
        QTest::addColumn<QString>("setup");     // what the stay of B304 has
        QTest::addColumn<QString>("message");
        QTest::newRow("a consumption line") << "line" << "房间[B304]已存在消费,不允许取消开房";
        // No line is added in this case. Marking the check-in's own lines as settled is enough to
        // count as consumption, hence the same message as the row above.
        QTest::newRow("a settled room charge") << "settled charge" << "房间[B304]已存在消费,不允许取消开房";
        QTest::newRow("a merged bill") << "merged" << "房间[B304]已合并账单,不允许取消开房";
        QTest::newRow("a deposit held") << "deposit" << "房间[B304]已收押金,请先退还押金再取消开房";
        QTest::newRow("pre-settled room") << "pre-settled" << "房间[B304]非占用状态";
        // The room row still says occupied while the stay row is gone, so the room's state passes
        // and the lookup of its stay is what fails.
        QTest::newRow("occupied without a stay") << "no stay" << "房间[B304]操作异常";
    }
    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        test::StayOptions o;
        o.rooms.first().room = QStringLiteral("B304");
        if (setup == u"deposit") o.deposit = Money::parse("100");
        const test::StayKeys keys = test::registerStay(db, o);
        QVERIFY(keys.ok);
        if (setup == u"line") QVERIFY(!test::addLines(db, keys.stay(), {test::Line{}}).isEmpty());
        if (setup == u"settled charge")
            QVERIFY(exec(db, "update xfxxkf set xfxx_yijie='Y' where xfxx_ktlsh=:a1", {keys.stay()}));
        // The stay is entered as Us_Cong under another main stay; the merge must be noticed from
        // that side too.
        if (setup == u"merged")
            QVERIFY(insertRow(db, "UnionSplit", {{"Us_Xh", "U1"}, {"Us_Main", "other"}, {"Us_Cong", keys.stay()}}));
        if (setup == u"pre-settled") QVERIFY(exec(db, "update ctxxkf set ctxx_zt='5' where ctxx_bh='B304'"));
        if (setup == u"no stay") QVERIFY(exec(db, "delete from kfdjxx where ktdjxx_xh=:a1", {keys.stay()}));
        // Taken after the setup, so the comparison covers only what the cancel itself does.
        const QStringList before = snapshotOf(db, kCancelTables);

        const Outcome r = cancelCheckIn(station(db), "B304");
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(snapshotOf(db, kCancelTables), before);
    }

    void allOrNothing_data() { failureKinds(); }
    void allOrNothing()
    {
        // For a refused statement, a check constraint bars B305 from state 1, so the room reset
        // fails inside the database. The constraint is added as not valid, which skips the
        // existing rows but still applies to later updates.
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        test::StayOptions o;
        o.rooms.first().room = QStringLiteral("B305");
        const test::StayKeys keys = test::registerStay(db, o);
        QVERIFY(keys.ok);
        // the room reset is the last statement that matters
        if (refusedStatement)
            QVERIFY(exec(db, "alter table ctxxkf add constraint lume_refuse "
                             "check (not (ctxx_bh='B305' and ctxx_zt='1')) not valid"));
        const QStringList before = snapshotOf(db, kCancelTables);
        bool reached = false;
        // The callback runs once the statements have succeeded but before the commit. With the
        // constraint in place it is never reached; without it, the exception thrown here must undo
        // work that had already gone through. Both ways end in the same message.
        const Outcome r = cancelCheckIn(station(db), "B305", [&] {
            reached = true;
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        QVERIFY(!r.ok);
        QCOMPARE(r.kind, QStringLiteral("err"));
        QCOMPARE(r.message, QStringLiteral("房间[B305]取消开房失败"));
        QCOMPARE(reached, !refusedStatement);
        QCOMPARE(snapshotOf(db, kCancelTables), before);
    }

    // A deposit taken at another station while the cancel runs: the cancel
    // sees it and refuses, so no deposit is left without its stay.
    void depositTakenDuringTheCancel()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        test::StayOptions o;
        o.rooms.first().room = QStringLiteral("B307");
        const test::StayKeys keys = test::registerStay(db, o);
        QVERIFY(keys.ok);
        // Tells the second thread that the deposit is under way. It is atomic because one
        // station's thread sets it while the other polls it.
        QAtomicInt depositWriting = 0;
        Outcome deposit, cancel;
        QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase conn) {
            if (i == 0) {
                // holds the stay's lock until the cancel waits for a lock of its own
                deposit = recordDeposit(station(conn), {keys.stay(), "B307", true, "1", "现金", "300", ""}, [&] {
                    depositWriting = 1;
                    QSqlQuery w(conn);
                    for (int tries = 0; tries < 500; ++tries) {
                        // Looks for a session of this database waiting on a lock, which shows that
                        // the cancel has run into the deposit's transaction. Sessions of other
                        // databases are left out, as they would end the wait too early. After 500
                        // tries of 10 ms, about 5 seconds, the deposit goes on regardless.
                        w.exec("select count(*) from pg_stat_activity where wait_event_type='Lock' and "
                               "datname=current_database()");
                        if (w.next() && w.value(0).toInt() > 0) return;
                        QThread::msleep(10);
                    }
                });
                depositWriting = 1;   // refused: the cancel need not wait
            } else {
                // Waits up to 1000 times 5 ms for the deposit to hold its lock. Started earlier,
                // the cancel could finish first and the two would never meet.
                for (int tries = 0; tries < 1000 && !depositWriting; ++tries) QThread::msleep(5);
                cancel = cancelCheckIn(station(conn), "B307");
            }
        }));
        QVERIFY2(deposit.ok, qPrintable(deposit.message));
        QCOMPARE(cancel.message, QStringLiteral("房间[B307]已收押金,请先退还押金再取消开房"));
        // The deposit is kept on a stay that still exists, and the room is still occupied.
        QCOMPARE(scalar(db, "select ktdjxx_yfk from kfdjxx where ktdjxx_xh=:a1", {keys.stay()}), QStringLiteral("300.00"));
        QCOMPARE(scalar(db, "select ctxx_zt from ctxxkf where ctxx_bh='B307'"), QStringLiteral("0"));
    }

    // The stay's opening lines, held by a station as the night audit or a
    // settlement locks them: the cancel takes them in key order too.
    void aCancelTakesLinesInKeyOrder()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        test::StayOptions o;
        o.rooms.first().room = QStringLiteral("B303");
        // A single line has no order to get wrong, so the extra bed is there to give the stay more
        // than its room charge.
        o.rooms.first().extraBed = true;
        o.rooms.first().extraBedCharge = Money::parse("50");
        const test::StayKeys keys = test::registerStay(db, o);
        QVERIFY(keys.ok);
        const QStringList lines = test::stayLineKeys(db, keys.stay());
        Outcome cancelled;
        // Two transactions that take the same rows in different orders can each wait for the
        // other, and PostgreSQL then aborts one of them. An empty text from the helper is the
        // expected result.
        QCOMPARE(test::holdFirstThenTakeTheRest(t, "xfxxkf", "Xfxx_xh", lines,
                                                [&](QSqlDatabase other) { cancelled = cancelCheckIn(station(other), "B303"); }),
                 QString());
        QVERIFY2(cancelled.ok, qPrintable(cancelled.message));
        QCOMPARE(scalar(db, "select count(*) from xfxxkf where xfxx_ktlsh=:a1", {keys.stay()}), QStringLiteral("0"));
    }

    void makeAvailable_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("openStay");
        // An empty refusal means the room is made available.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("to be cleaned") << "2" << false << "";
        QTest::newRow("out of service") << "4" << false << "";
        QTest::newRow("pre-settled with its stay open") << "5" << true << "房间 [B306] 已开房，不能重复开房！";
    }
    void makeAvailable()
    {
        QFETCH(QString, state);
        QFETCH(bool, openStay);
        QFETCH(QString, refusal);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        if (openStay) {
            test::StayOptions o;
            o.rooms.first().room = QStringLiteral("B306");
            QVERIFY(test::registerStay(db, o).ok);
        }
        // The remark is set to see what becomes of it: success clears it along with the state,
        // giving 1|, while a refusal keeps both, giving 5|脏.
        QVERIFY(exec(db, "update ctxxkf set ctxx_zt=:a1, ctxx_bz='脏' where ctxx_bh='B306'", {state}));
        const Outcome check = checkMakeAvailable(db, "B306");
        QCOMPARE(check.message, refusal);
        // The full name is needed because the test slot makeAvailable hides the function of the
        // same name. It is called even after checkMakeAvailable has refused, as it must give the
        // same refusal by itself.
        const Outcome done = lume::desk::checkin::makeAvailable(db, "B306");
        QCOMPARE(done.ok, refusal.isEmpty());
        QCOMPARE(done.message, refusal);
        QCOMPARE(scalar(db, "select ctxx_zt||'|'||coalesce(ctxx_bz,'') from ctxxkf where ctxx_bh='B306'"),
                 refusal.isEmpty() ? QStringLiteral("1|") : state + QStringLiteral("|脏"));
    }
};

LUME_TEST_MAIN(CancelCheckInTest)
#include "test_cancelcheckin.moc"
