// Line commands from an order window loaded before another station changed
// the line: each command re-checks the line under its lock and refuses,
// writing nothing; and two stations returning one line at once.
#include <QSqlQuery>

#include <atomic>
#include <latch>

#include "desk/orders/addline.h"
#include "desk/orders/lineedits.h"
#include "foundation/base/clock.h"
#include "orderfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::orders;
using namespace orderfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// Returns the new line's key. Callers take an empty key as a failed add and stop there.
QString addWater(const OrderContext& ctx, const QString& quantity)
{
    CatalogueItem water;
    water.code = kWater;
    return addLine(ctx, water, CataloguePage::Catalogue, quantity).lineKey;
}

// The lines, their recipe rows and the stock, as one text.
QString everything(const QSqlDatabase& db)
{
    // In SQL a null joined with || makes the whole text null, and string_agg leaves nulls out.
    // Without coalesce a line with no note, say, would vanish from the picture and a change to it
    // would go unseen.
    return scalar(db, "select string_agg(Xfxx_xh||'/'||Xfxx_xfsl||'/'||Xfxx_tcsl||'/'||Xfxx_xfje||'/'||Xfxx_yfje||'/'||"
                      "coalesce(Xfxx_zcbs,'')||'/'||coalesce(Xfxx_yijie,'')||'/'||coalesce(Xfxx_kwyq,''), ',' "
                      "order by Xfxx_xh) from Xfxxkf")
           + " " + scalar(db, "select string_agg(XfxxCf_xfsl::text, ',') from XfxxCfkf") + " " + stock(db, "W1");
}

} // namespace

// Both tests load an OrderLine once and pass that same copy to a later command, as an order window
// does with the rows it shows.
class LineRaceTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void staleWindowRefuses_data()
    {
        QTest::addColumn<QString>("change");    // at another station, after the window loaded the line
        QTest::addColumn<QString>("command");
        // The rows come to ten: five commands on a settled line, four on a line whose quantity
        // changed, and one return on a moved line. The note is tried on the settled line alone.
        for (const char* command : {"quantity", "gift", "delete", "return", "note"})
            QTest::newRow(qPrintable(QStringLiteral("settled, then %1").arg(command))) << "settled" << command;
        for (const char* command : {"quantity", "gift", "delete", "return"})
            QTest::newRow(qPrintable(QStringLiteral("quantity changed, then %1").arg(command))) << "quantity"
                                                                                               << command;
        QTest::newRow("moved to another stay, then return") << "moved" << "return";
    }
    void staleWindowRefuses()
    {
        QFETCH(QString, change);
        QFETCH(QString, command);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        const QString key = addWater(ctx, "2");
        QVERIFY(!key.isEmpty());
        // The window's copy. It is deliberately not loaded again after the change below, because
        // its age is what the command has to notice.
        const OrderLine shown = *loadLine(t.db(), key);

        if (change == "settled") {
            QVERIFY(lume::test::settleBill(t.db(), {.stays = {ctx.stayKey}}).ok);
        } else if (change == "quantity") {
            // Water costs 5.00, so quantity 3 goes with amount 15 and the changed line stays
            // consistent in itself.
            QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_xfsl=3, Xfxx_xfje=15 where Xfxx_xh=:a1", {key}));
        } else {
            // The other stay is opened without lines of its own, so the picture still holds the
            // one water line. The move changes the line's stay and keeps its key.
            lume::test::StayOptions o;
            o.rooms = {lume::test::StayRoom{.room = "B302"}};
            o.openingLines = false;
            const QString other = lume::test::registerStay(t.db(), o).stay();
            QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_ktlsh=:a1 where Xfxx_xh=:a2", {other, key}));
        }
        // Taken after the other station's change, so any difference at the end was written by the
        // refused command.
        const QString before = everything(t.db());
        messages.clear();

        // Starts as true so that the check below needs a real refusal.
        bool done = true;
        if (command == "quantity")
            done = changeQuantity(ctx, shown, 1000);
        else if (command == "gift")
            done = toggleGift(ctx, shown);
        else if (command == "delete")
            done = takeBack(ctx, shown, TakeBack::Delete);
        else if (command == "return")
            done = takeBack(ctx, shown, TakeBack::Return, {1000, QStringLiteral("退"), false, false});
        else
            done = writeLineField(t.db(), shown, ctx.stayKey, LineField::Note, QStringLiteral("少辣"), false);
        QVERIFY(!done);
        QCOMPARE(messages.last(), lineMsg::Changed);
        QCOMPARE(everything(t.db()), before);
    }

    // Two stations return the one bottle of a line at once, round after
    // round: one return each round, the stock given back once.
    void twoStationsReturnOneLine()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        lume::test::StationMessages messages;
        // One round could pass by lucky timing. Every round adds a fresh line of one bottle, so
        // there is exactly one return to win.
        for (int round = 0; round < 25; ++round) {
            const QString key = addWater(ctx, "1");
            QVERIFY(!key.isEmpty());
            const OrderLine shown = *loadLine(t.db(), key);
            // A latch can be used once, hence a new one per round. It holds both stations until
            // each has its session, which makes the two returns overlap.
            std::latch ready(2);
            std::atomic<int> returned{0};
            // Each station works on its own connection and session. The context is copied because
            // both threads share the outer one, and the count is atomic because both may raise it.
            QVERIFY(lume::test::runStations(t, 2, [&](int, QSqlDatabase db) {
                auto mine = station(db);
                OrderContext here = ctx;
                here.session = mine.get();
                ready.arrive_and_wait();
                // The quantity is in thousandths: 1000 is one bottle and reads back below as
                // 1.000. The loser must find the bottle already returned and get false.
                if (takeBack(here, shown, TakeBack::Return, {1000, QStringLiteral("退"), false, false})) ++returned;
            }));
            QCOMPARE(returned.load(), 1);
            QCOMPARE(scalar(t.db(), "select Xfxx_tcsl from Xfxxkf where Xfxx_xh=:a1", {key}), QStringLiteral("1.000"));
        }
        // A return is a line of its own with negative quantity. 25 rounds at 5.00 give 25 such
        // lines and -125.00; a double return in any round would raise both numbers.
        QCOMPARE(scalar(t.db(), "select count(*)||'/'||sum(Xfxx_xfje) from Xfxxkf where Xfxx_xfsl<0"),
                 QStringLiteral("25/-125.00"));
        // Each round takes one bottle out and puts one back, so the stock ends where it began. A
        // bottle returned twice would leave more than 100.
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("100.000"));
        // 25 lines of 5.00 against 25 returns of -5.00.
        QCOMPARE(loadTotals(t.db(), ctx.stayKey).amount, QStringLiteral("0.00"));
    }
};

LUME_TEST_MAIN(LineRaceTest)
#include "test_linerace.moc"
