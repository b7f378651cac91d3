// Clearing business data by period: only what lies inside the half-open
// period goes, a log row tells who did it, a failure leaves everything, and
// no row is left pointing at a deleted one (member top-ups stay).
#include <QThread>
#include <QtTest>

#include <latch>

#include "desk/settings/datamaintenance.h"
#include "desk/settlement/completion.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/stations.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settings;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// The day before the date init() gives the clock, so the cleared period is already over in every
// test that uses it.
const QDate kDay(2024, 3, 4);
// An operator holding the right to initialise the data.
MaintenanceActor administrator()
{
    // The first two values come back in the log row as log_czy and log_czd, which is how a test
    // sees who cleared the data.
    MaintenanceActor a{QStringLiteral("888"), QStringLiteral("1001"), {}};
    a.account.rightFlags.insert(QStringLiteral("kf_xtwh"), QStringLiteral("2222"));
    return a;
}
const MaintenanceActor kActor = administrator();

// A settled, closed stay of `room` that departed at `departure`, with its
// bill, a payment line, a settled line and its registration's room row.
bool departedStay(const QSqlDatabase& db, const QString& room, const QString& key, const QDateTime& departure,
                  const QString& registration = QString())
{
    // Every number is derived from the key, so a test can read from what is left which stay it
    // belonged to. Key S1 gives bill JZS1, deposit number BS1, payment PS1, line XS1 and, unless
    // one is passed in, registration REGS1.
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room, .key = key}};
    o.open = false;
    o.openingLines = false;
    o.openedAt = departure.addDays(-1);
    o.rooms[0].departure = departure;
    o.registration = registration.isEmpty() ? QStringLiteral("REG") + key : registration;
    o.billNumber = QStringLiteral("B") + key;   // the deposit line's number
    const auto keys = lume::test::registerStay(db, o);
    if (!keys.ok) return false;
    const QString bill = QStringLiteral("JZ") + key;
    const QString at = dateTimeText(departure);
    // The stay points to its bill through Ktdjxx_jzdh, and the payment and the line carry the same
    // bill number. The payment row gets no date here, so the bill is what ties it to the period.
    // The chain stops at the first statement that fails and returns false.
    return lume::test::updateStay(db, key, {{"Ktdjxx_jzdh", bill}})
           && insertRow(db, "zdjlkf", {{"zdjl_zdh", bill}, {"zdjl_ldsj", at}})
           && insertRow(db, "zdfkmxkf",
                        {{"zdfkmx_bh", "P" + key}, {"zdfkmx_zdh", bill}, {"zdfkmx_lx", "结账收款"}, {"zdfkmx_fkje", "100"}})
           && insertRow(db, "Xfxxedkf", {{"Xfxx_xh", "X" + key}, {"Xfxx_ktlsh", key}, {"Xfxx_jzdh", bill}});
}

// Lists what remains in five parts split by bars: stays, bills, payment numbers, settled lines,
// registrations. string_agg over no rows gives null, which would turn the whole text null, hence
// the coalesce around each part; five empty tables read "||||". The ordering makes two results
// comparable as text.
QString left(const QSqlDatabase& db)
{
    return scalar(db, "select coalesce((select string_agg(ktdjxx_xh,',' order by ktdjxx_xh) from kfdjxx),'')||'|'||"
                      "coalesce((select string_agg(zdjl_zdh,',' order by zdjl_zdh) from zdjlkf),'')||'|'||"
                      "coalesce((select string_agg(zdfkmx_zdh,',' order by zdfkmx_zdh) from zdfkmxkf),'')||'|'||"
                      "coalesce((select string_agg(Xfxx_xh,',' order by Xfxx_xh) from Xfxxedkf),'')||'|'||"
                      "coalesce((select string_agg(distinct kfzl_khbh,',' order by kfzl_khbh) from kfzl),'')");
}

// The day as the window types it: its end at 23:59:59, that second included.
Period theDay() { return Period{QDateTime(kDay, QTime(0, 0)), QDateTime(kDay, QTime(23, 59, 59))}; }

} // namespace

class DataMaintenanceTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each of its data rows. The clock is shared by the whole
    // process, so cleanup() has to reset it.
    void init() { Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    void onlyInsideThePeriodWithItsLastSecond()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        // at the period's first second, inside, and at the next day's first second
        QVERIFY(departedStay(t.db(), "B301", "S1", QDateTime(kDay, QTime(0, 0))));
        // Departs on the very second theDay() names as its end. A plain less-than against that
        // value would keep this stay, so it shows that the last second counts as inside.
        QVERIFY(departedStay(t.db(), "B302", "S2", QDateTime(kDay, QTime(23, 59, 59))));
        // One second later, at midnight, lies outside; this stay must survive with everything
        // attached to it.
        QVERIFY(departedStay(t.db(), "B303", "S3", QDateTime(kDay.addDays(1), QTime(0, 0))));
        // a member's top-up paid the same day stays with the balance it built
        QVERIFY(insertRow(t.db(), "zdfkmxkf",
                          {{"zdfkmx_bh", "T1"}, {"zdfkmx_zdh", "HY1"}, {"zdfkmx_lx", "会员充值"},
                           {"zdfkmx_fksj", "2024-03-04 10:00:00"}}));
        BusinessDataChoice c;
        c.billsIn = true;
        c.bills = theDay();
        QVERIFY(clearBusinessData(t.db(), c, kActor).ok());
        // Only S3 is left. Among the payments, BS3 is its deposit line, HY1 the member's top-up
        // and JZS3 its settlement; the deposits BS1 and BS2 went with their stays although they
        // aren't filed under a bill number.
        QCOMPARE(left(t.db()), QStringLiteral("S3|JZS3|BS3,HY1,JZS3|XS3|REGS3"));
        // Three tables or more are emptied but one log row is written for the whole clearing,
        // naming the actor's 888 and 1001.
        QCOMPARE(scalar(t.db(), "select count(*)||','||max(log_czy)||','||max(log_czd)||','||max(log_lx) from log "
                                "where log_nr like '营业数据维护%'"),
                 QStringLiteral("1,888,1001,删除操作"));
    }

    void aRegistrationKeepsItsRoomsWhileAStayRemains()
    {
        TestDatabase t;
        // Both stays hang on registration REG, and only the first departs within the period.
        QVERIFY(departedStay(t.db(), "B301", "S1", QDateTime(kDay, QTime(10, 0)), "REG"));
        QVERIFY(departedStay(t.db(), "B302", "S2", QDateTime(kDay.addDays(1), QTime(10, 0)), "REG"));
        BusinessDataChoice c;
        c.billsIn = true;
        c.bills = theDay();
        QVERIFY(clearBusinessData(t.db(), c, kActor).ok());
        QCOMPARE(scalar(t.db(), "select string_agg(ktdjxx_xh,',') from kfdjxx"), QStringLiteral("S2"));
        // S2 still refers to REG, so its room rows must stay even though S1 is gone. The test asks
        // for more than none, not for an exact count.
        QVERIFY(scalar(t.db(), "select count(*) from kfzl where kfzl_khbh='REG'").toInt() > 0);
    }

    // The day's settled bills cleared while another station completes a
    // checkout settled that day, round after round: the bill goes whole with
    // its stay, lines and payments, or stays whole; never a part of it.
    void clearingRacingACompletion()
    {
        // One database serves all 15 rounds, so each round has to make room for the next
        // registration itself.
        TestDatabase t;
        lume::test::StationMessages messages;
        const QDate today(2024, 3, 5);
        const Period period{QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))};
        int cleared = 0;
        for (int round = 0; round < 15; ++round) {
            // Stays left over from earlier rounds get a departure outside the period, and the next
            // statement puts every room back to state '1', so that registerStay can start afresh.
            QVERIFY(exec(t.db(), "update kfdjxx set Ktdjxx_xfzt_e='false',Ktdjxx_ldsj='2024-01-01'"));
            QVERIFY(exec(t.db(), "update ctxxkf set Ctxx_zt='1'"));
            // The times follow one another within the day: opened at 01:00, a line at 02:00,
            // settled at 08:00, all before the 09:00 the clock stands at.
            lume::test::StayOptions o;
            o.openedAt = QDateTime(today, QTime(1, 0));
            const auto keys = lume::test::registerStay(t.db(), o);
            QVERIFY(keys.ok);
            QCOMPARE(lume::test::addLines(t.db(), keys.stay(), {lume::test::Line{.at = QDateTime(today, QTime(2, 0))}}).size(), 1);
            const auto bill = lume::test::settleBill(t.db(), {.stays = keys.stays, .at = QDateTime(today, QTime(8, 0))});
            QVERIFY(bill.ok);
            // Holds both threads until each has its connection, so neither gets a head start from
            // connecting. A latch can't be used twice, hence a new one each round.
            std::latch ready(2);
            WriteOutcome clearing;
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                ready.arrive_and_wait();
                if (i == 0) {
                    // The result isn't checked here, as completion may find its bill already
                    // cleared. What must not happen is the failure message, which the end of the
                    // test looks for.
                    auto session = lume::test::deskSession(db);
                    settlement::completeCheckout(*session, false, keys.stays);
                } else {
                    // Shifts the clearing by 0 to 2800 microseconds in steps of 400, so the rounds
                    // hit the completion at different points. Rounds 0 to 7 take each delay once
                    // and 8 to 14 repeat the first seven.
                    QThread::usleep(400 * (round % 8));
                    BusinessDataChoice c;
                    c.billsIn = true;
                    c.bills = period;
                    clearing = clearBusinessData(db, c, kActor);
                }
            }));
            QVERIFY2(clearing.ok(), qPrintable(clearing.error));
            // Counts stays, bills, lines and payments of this bill in one statement. A line may
            // sit in Xfxxedkf or Xfxxkf, so the two counts are added; + binds tighter than ||, so
            // the sum is formed before the text is joined.
            const QString parts = scalar(
                t.db(),
                "select (select count(*) from kfdjxx where Ktdjxx_jzdh=:a1)||'/'||(select count(*) from zdjlkf where "
                "zdjl_zdh=:a1)||'/'||(select count(*) from Xfxxedkf where Xfxx_jzdh=:a1)+(select count(*) from Xfxxkf "
                "where Xfxx_jzdh=:a1)||'/'||(select count(*) from zdfkmxkf where zdfkmx_zdh=:a1)",
                {bill.number});
            // Either all four counts are zero or none is. "1/1/0/1" fails on the "/0/" inside it,
            // while a zero at the front or back is caught by the other two tests. A count of 10
            // does no harm, as "/10" doesn't end in "/0".
            QVERIFY2(parts == QStringLiteral("0/0/0/0") || (!parts.contains(QStringLiteral("/0/")) && !parts.startsWith(u'0')
                                                             && !parts.endsWith(QStringLiteral("/0"))),
                     qPrintable(parts));
            // Counted for the message below and not asserted, since which station wins a round is
            // a matter of timing.
            cleared += parts == QStringLiteral("0/0/0/0");
        }
        qInfo("the bill was cleared in %d of 15 rounds", cleared);
        QVERIFY(!messages.texts().contains(settlement::completionMsg::Failed));
    }

    void aFailureDeletesNothing_data()
    {
        QTest::addColumn<bool>("throwBeforeCommit");
        QTest::newRow("exception after the last statement") << true;
        QTest::newRow("statement refused") << false;
    }
    void aFailureDeletesNothing()
    {
        QFETCH(bool, throwBeforeCommit);
        TestDatabase t;
        QVERIFY(departedStay(t.db(), "B301", "S1", QDateTime(kDay, QTime(10, 0))));
        // A handover on the chosen day gives the clearing a second group to delete, in the table
        // the refusing rule is put on.
        QVERIFY(insertRow(t.db(), "kfjb", {{"kcjb_bh", "J1"}, {"kcjb_date", "2024-03-04 08:00:00"}}));
        const QString before = left(t.db());
        // The rule turns any delete on kfjb into a division by zero, so the database itself
        // refuses that statement while the bill tables work as usual.
        if (!throwBeforeCommit)
            QVERIFY(exec(t.db(), "create rule no_handover_deletes as on delete to kfjb do instead "
                                 "select 1/0"));
        BusinessDataChoice c;
        c.billsIn = true;
        c.bills = theDay();
        c.handoversIn = true;
        c.handovers = theDay();
        // Does nothing in the refused case; otherwise it throws after the deletes have run, and
        // only a rollback can bring the rows back.
        const WriteOutcome out = clearBusinessData(t.db(), c, kActor, [&] {
            if (throwBeforeCommit) throw std::runtime_error("injected");
        });
        QVERIFY(!out.ok());
        QVERIFY(!out.error.isEmpty());
        QCOMPARE(left(t.db()), before);
        QCOMPARE(scalar(t.db(), "select count(*) from kfjb"), QStringLiteral("1"));
        // The log row belongs to the same transaction as the deletes. One that outlived the
        // failure would report a clearing that didn't happen.
        QCOMPARE(scalar(t.db(), "select count(*) from log where log_nr like '营业数据维护%'"), QStringLiteral("0"));
    }

    void everythingResetsTheRoomsAndKeepsMemberMoney()
    {
        TestDatabase t;
        QVERIFY(departedStay(t.db(), "B301", "S1", QDateTime(kDay, QTime(10, 0))));
        QVERIFY(lume::test::registerStay(t.db()).ok);   // B301 occupied by an open stay
        // A second kind of member payment, next to the top-up used in the period test; clearing
        // everything has to keep it as well.
        QVERIFY(insertRow(t.db(), "zdfkmxkf", {{"zdfkmx_bh", "T1"}, {"zdfkmx_zdh", "HY1"}, {"zdfkmx_lx", "次卡续费"}}));
        BusinessDataChoice c;
        // No period is set: this choice alone covers the closed stay and the open one.
        c.everything = true;
        QVERIFY(clearBusinessData(t.db(), c, kActor).ok());
        // Stays, bills, lines and registrations are all empty, and of the payments only the
        // member's HY1 remains.
        QCOMPARE(left(t.db()), QStringLiteral("||HY1||"));
        // The open stay had taken a room. With that stay deleted, a room left in another state
        // would be occupied by nobody.
        QCOMPARE(scalar(t.db(), "select count(*) from ctxxkf where ctxx_zt<>'1'"), QStringLiteral("0"));
    }

    void roomsAreNotClearedUnderAGuest()
    {
        TestDatabase t;
        // The default stay is an open one, so a room still has a guest in it.
        QVERIFY(lume::test::registerStay(t.db()).ok);
        const QString rooms = scalar(t.db(), "select count(*) from ctxxkf");
        QString refusal;
        MasterDataChoice c;
        c.rooms = true;
        const WriteOutcome out = clearMasterData(t.db(), c, kActor, {}, &refusal);
        // Refused is an outcome of its own, apart from a database failure, and comes with a text
        // for the user in the separate refusal argument.
        QCOMPARE(out.result, WriteOutcome::Refused);
        QVERIFY(!refusal.isEmpty());
        QCOMPARE(scalar(t.db(), "select count(*) from ctxxkf"), rooms);
    }
};

LUME_TEST_MAIN(DataMaintenanceTest)
#include "test_datamaintenance.moc"
