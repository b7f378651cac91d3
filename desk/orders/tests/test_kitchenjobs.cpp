// Kitchen jobs of the order window: the job queued on closing names exactly
// the operator's new lines that are neither held nor returned, undoing new
// lines gives their stock back, and hurry and missed tickets name the chosen
// lines; each job is all or nothing.
#include <stdexcept>

#include "desk/orders/kitchenjobs.h"
#include "desk/orders/servingstates.h"
#include "kitchenfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::orders;
using namespace kitchenfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

// Drives closeOrder, undoNewLines and queueTicketJob against a TestDatabase built in each test,
// and judges them by the rows left in the job tables DyjkNewkf and DyjkmxNewkf, the room's amount
// in ctxxkf and the messages shown. A test opens a stay, books lines at a chosen time, calls the
// method and then reads the tables back. A line booked at kNow counts as new to this opening, and
// one booked at kEarlier does not. The failure tests either make the database refuse a write or
// throw from the hook passed as last argument, then look for leftovers in both job tables.
class KitchenJobsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and data row. The job rows are compared as text
    // with their times, so the clock has to stand at a known moment.
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void closingQueuesTheNewLines_data()
    {
        QTest::addColumn<QStringList>("added");   // new items of this opening, in order
        QTest::addColumn<int>("held");            // index of the one put on hold, or -1
        QTest::addColumn<bool>("otherOperator");  // another station orders water meanwhile
        QTest::addColumn<bool>("queue");          // false: the window's "no kitchen ticket" box
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("amount");      // the room's running amount afterwards
        // The line ordered earlier is worth 10.00, so 10 + 5 (water) + 12 (tea) = 27.00: a held
        // line stays off the job but still counts in the amount.
        QTest::newRow("two new, one of them held") << QStringList{kWater, kTea} << 1 << false << true
                                                   << kWater << "27.00";
        QTest::newRow("no new line: no job") << QStringList{} << -1 << false << true << "<none>" << "10.00";
        QTest::newRow("only held lines: no job") << QStringList{kTea} << 0 << false << true << "<none>" << "22.00";
        // Adds 10 + 12 + 5 for this station and 5 for the other one's water: the amount covers the
        // whole stay, while the job covers one operator. Water is expected first although tea was
        // added first, so the list does not follow the order of adding.
        QTest::newRow("another operator's lines stay out") << QStringList{kTea, kWater} << -1 << true << true
                                                           << (kWater + "," + kTea) << "32.00";
        // Without a job the amount must still move, from 10.00 to 15.00.
        QTest::newRow("switched off") << QStringList{kWater} << -1 << false << false << "<none>" << "15.00";
    }
    void closingQueuesTheNewLines()
    {
        QFETCH(QStringList, added);
        QFETCH(int, held);
        QFETCH(bool, otherOperator);
        QFETCH(bool, queue);
        QFETCH(QString, items);
        QFETCH(QString, amount);
        // Declared before the station that uses its connection, so it is destroyed after it.
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        QVERIFY(!lume::test::addLines(t.db(), ctx.stayKey, {lume::test::Line{}}).isEmpty());   // ordered earlier
        QStringList keys;
        for (const QString& item : added) keys << addAt(ctx, item, kNow);
        // A failed addAt shows up as an empty key, which would otherwise slip into the calls
        // below.
        QVERIFY(!keys.contains(QString()));
        if (held >= 0) QVERIFY(setLinesState(ctx, {keys[held]}, serveState::Held));
        if (otherOperator) {
            auto other = station(t.db(), QStringLiteral("777"));
            // The copy keeps the stay and opening time and swaps just the session, so the operator
            // is the one thing that sets this line apart.
            OrderContext theirs = ctx;
            theirs.session = other.get();
            QVERIFY(!addAt(theirs, kWater, kNow).isEmpty());
        }

        QVERIFY(closeOrder(ctx, queue));
        QCOMPARE(jobItems(t.db()), items);
        QCOMPARE(count(t.db(), "DyjkNewkf"), items == "<none>" ? QString("0") : QString("1"));
        if (items != "<none>")
            QCOMPARE(jobs(t.db()), QStringLiteral("zc|B301|%1|888|1001| |0|0| | |2024-03-05 12:30:00|2024-03-05")
                                       .arg(ctx.guestCount));
        QCOMPARE(scalar(t.db(), "select Ctxx_xfje from ctxxkf where Ctxx_bh='B301'"), amount);
        QVERIFY(messages.texts().isEmpty());
    }

    // Answering No on closing: the new lines go with their recipe rows and
    // stock; the line ordered earlier stays.
    void undoingNewLinesGivesTheirStockBack()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        const QString earlier = addAt(ctx, kWater, kEarlier);
        QVERIFY(!addAt(ctx, kWater, kNow, "2").isEmpty());
        QVERIFY(!addAt(ctx, kSet, kNow).isEmpty());
        // From 100, the earlier water takes 1 and the new line of two takes 2.
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("97.000"));
        QCOMPARE(stock(t.db(), "W3"), QStringLiteral("98.000"));

        const QList<OrderLine> fresh = newLinesOfOpening(ctx);
        QCOMPARE(fresh.size(), 2);
        QVERIFY(undoNewLines(ctx, fresh));
        // Aggregating over the whole table also catches a stray extra line, since the result would
        // then hold more than this one key.
        QCOMPARE(scalar(t.db(), "select string_agg(Xfxx_xh, ',') from Xfxxkf"), earlier);
        QCOMPARE(scalar(t.db(), "select count(*) from XfxxCfkf where XfxxCf_xfxx_xh<>:a1", {earlier}),
                 QStringLiteral("0"));
        // Just the 2 of the undone line return, 97 + 2; the earlier water keeps its 1.
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("99.000"));
        QCOMPARE(stock(t.db(), "W3"), QStringLiteral("100.000"));
        QVERIFY(closeOrder(ctx, true));
        QCOMPARE(count(t.db(), "DyjkNewkf"), QStringLiteral("0"));
        QCOMPARE(scalar(t.db(), "select Ctxx_xfje from ctxxkf where Ctxx_bh='B301'"), QStringLiteral("5.00"));
        QVERIFY(messages.texts().isEmpty());
    }

    // A failed job takes its lines with it; the room's amount is still brought up to date.
    void aFailedClosingJobWritesNoRow_data()
    {
        QTest::addColumn<bool>("refusedByDatabase");
        QTest::newRow("refused by the database") << true;
        QTest::newRow("thrown after every write") << false;
    }
    void aFailedClosingJobWritesNoRow()
    {
        QFETCH(bool, refusedByDatabase);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        QVERIFY(!addAt(ctx, kWater, kNow).isEmpty());
        QVERIFY(!addAt(ctx, kTea, kNow).isEmpty());
        // Zeroed so that the 17.00 checked below (5 + 12) can come from nowhere but closeOrder.
        QVERIFY(exec(t.db(), "update ctxxkf set Ctxx_xfje=0 where Ctxx_bh='B301'"));
        // Refuses the table of the job's lines, not that of the job itself, so a job row written
        // in the same attempt must disappear too.
        if (refusedByDatabase) QVERIFY(refuseWrites(t.db(), "DyjkmxNewkf"));
        const auto fail = [refusedByDatabase] {
            if (!refusedByDatabase) throw std::runtime_error("injected");
        };
        // The injected exception must end inside closeOrder as a false result and a message, not
        // reach the test.
        QVERIFY(!closeOrder(ctx, true, fail));
        QCOMPARE(count(t.db(), "DyjkNewkf"), QStringLiteral("0"));
        QCOMPARE(count(t.db(), "DyjkmxNewkf"), QStringLiteral("0"));
        QCOMPARE(messages.texts(), QStringList{kitchenMsg::QueueFailed});
        QCOMPARE(scalar(t.db(), "select Ctxx_xfje from ctxxkf where Ctxx_bh='B301'"), QStringLiteral("17.00"));
        QCOMPARE(count(t.db(), "Xfxxkf"), QStringLiteral("2"));   // the lines stay booked
    }

    void ticketJobsNameTheChosenLines_data()
    {
        // Kept as an int so that the enum need not be a metatype for the data table;
        // TicketKind(kind) turns it back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::newRow("hurry") << int(TicketKind::Hurry) << "cc";
        QTest::newRow("missed ticket") << int(TicketKind::Missed) << "ld";
    }
    void ticketJobsNameTheChosenLines()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // One line per case: A and B are plain, H is held, S gets the state 已上 below, and N is new
        // in this opening. A and B alone may be offered.
        const QStringList keys = lume::test::addLines(
            t.db(), ctx.stayKey, {line("A"), line("H", {}, Mark::Held), line("S"), line("B"), line("N", kNow)});
        QCOMPARE(keys.size(), 5);
        QVERIFY(exec(t.db(), "update Xfxxkf set xfxx_xmzt='已上' where Xfxx_xh=:a1", {keys[2]}));

        QStringList offered;
        for (const OrderLine& l : ticketLines(ctx)) offered << l.item;
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(offered, (QStringList{"A", "B"}));

        // An empty choice is refused with a message and must leave no job without lines.
        QVERIFY(!queueTicketJob(ctx, TicketKind(kind), {}));
        QCOMPARE(messages.texts(), QStringList{kitchenMsg::NoneMarked});
        QCOMPARE(count(t.db(), "DyjkNewkf"), QStringLiteral("0"));

        // Passed in reverse; the check below expects "A,B" all the same.
        QVERIFY(queueTicketJob(ctx, TicketKind(kind), {keys[3], keys[0]}));
        QCOMPARE(jobs(t.db()), QStringLiteral("%1|B301|%2|888|1001| |0|0| | |2024-03-05 12:30:00|2024-03-05")
                                   .arg(code)
                                   .arg(ctx.guestCount));
        QCOMPARE(count(t.db(), "DyjkmxNewkf"), QStringLiteral("2"));
        QCOMPARE(jobItems(t.db()), QStringLiteral("A,B"));
        // the lines themselves are not touched
        QCOMPARE(scalar(t.db(), "select string_agg(xfxx_xmzt, '/' order by Xfxx_xmbh) from Xfxxkf"),
                 QStringLiteral(" / /挂起/ /已上"));
    }

    void aFailedTicketJobWritesNoRow()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        const QStringList keys = lume::test::addLines(t.db(), ctx.stayKey, {lume::test::Line{}, lume::test::Line{}});
        // The same hook as on closing, but the failure has its own message, TicketFailed.
        QVERIFY(!queueTicketJob(ctx, TicketKind::Hurry, keys, [] { throw std::runtime_error("injected"); }));
        QCOMPARE(count(t.db(), "DyjkNewkf"), QStringLiteral("0"));
        QCOMPARE(count(t.db(), "DyjkmxNewkf"), QStringLiteral("0"));
        QCOMPARE(messages.texts(), QStringList{kitchenMsg::TicketFailed});
    }
};

LUME_TEST_MAIN(KitchenJobsTest)
#include "test_kitchenjobs.moc"
