// Where a room's checkout begins: the settlement, the pre-settled mark or the
// removal of a stay that never consumed; and that removal refusing, writing
// nothing, once a line has come in, also from another station at the same
// moment.
#include <QSqlQuery>

#include <latch>

#include "desk/orders/addline.h"
#include "desk/settlement/checkoutstart.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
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

Q_DECLARE_METATYPE(lume::desk::settlement::CheckoutStart)

namespace {

// An open stay of `room` without any line, and its key.
QString emptyStay(const QSqlDatabase& db, const QString& room)
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room}};
    const auto keys = lume::test::registerStay(db, o);
    if (!keys.ok || !exec(db, "delete from Xfxxkf where Xfxx_ktlsh=:a1", {keys.stay()})) return QString();
    return keys.stay();
}

// Lines whose stay is gone: consumption no bill will ever find.
QString orphanLines(const QSqlDatabase& db)
{
    return one(db, "select count(*) from Xfxxkf x where not exists "
                   "(select 1 from kfdjxx k where k.ktdjxx_xh=x.Xfxx_ktlsh)");
}

} // namespace

class CheckoutStartTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void startByLines_data()
    {
        QTest::addColumn<QString>("lines");   // one letter per line of the open stay: Y settled, N not
        QTest::addColumn<bool>("extra");
        QTest::addColumn<bool>("closedUnsettled");   // an earlier, closed stay of the room with an open line
        QTest::addColumn<CheckoutStart>("start");
        QTest::newRow("no line") << "" << false << false << CheckoutStart::NeverConsumed;
        QTest::newRow("no line but an extra charge") << "" << true << false << CheckoutStart::Settle;
        QTest::newRow("every line settled") << "YY" << false << false << CheckoutStart::AllSettled;
        QTest::newRow("settled lines and an extra charge") << "Y" << true << false << CheckoutStart::Settle;
        QTest::newRow("an unsettled line") << "YN" << false << false << CheckoutStart::Settle;
        QTest::newRow("a closed stay's line is not this stay's")
            << "" << false << true << CheckoutStart::NeverConsumed;
    }
    void startByLines()
    {
        QFETCH(QString, lines);
        QFETCH(bool, extra);
        QFETCH(bool, closedUnsettled);
        QFETCH(CheckoutStart, start);
        TestDatabase t;
        if (closedUnsettled) {
            const QString old = emptyStay(t.db(), "B301");
            QVERIFY(!old.isEmpty());
            QCOMPARE(lume::test::addLines(t.db(), old, {lume::test::Line{}}).size(), 1);
            QVERIFY(exec(t.db(), "update kfdjxx set Ktdjxx_xfzt_e='false' where ktdjxx_xh=:a1", {old}));
        }
        const QString stay = emptyStay(t.db(), "B301");
        QVERIFY(!stay.isEmpty());
        QList<lume::test::Line> l;
        for (const QChar c : lines) l << lume::test::Line{.settled = c == u'Y'};
        QCOMPARE(lume::test::addLines(t.db(), stay, l).size(), l.size());
        QCOMPARE(checkoutStart(t.db(), "B301", extra), start);
    }

    // A failed read must not pass for "no lines": that would offer to remove the stay.
    void failedReadIsNotNeverConsumed()
    {
        TestDatabase t;
        QVERIFY(!emptyStay(t.db(), "B301").isEmpty());
        QVERIFY(exec(t.db(), "alter table Xfxxkf rename to XfxxkfGone"));
        QCOMPARE(checkoutStart(t.db(), "B301", false), CheckoutStart::Failed);
    }

    void removal_data()
    {
        QTest::addColumn<QString>("since");   // what changed after the decision
        QTest::addColumn<bool>("removed");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("a line came in") << "line" << false;
        QTest::newRow("the stay was closed") << "closed" << false;
    }
    void removal()
    {
        QFETCH(QString, since);
        QFETCH(bool, removed);
        TestDatabase t;
        const QString stay = emptyStay(t.db(), "B301");
        QVERIFY(!stay.isEmpty());
        QCOMPARE(checkoutStart(t.db(), "B301", false), CheckoutStart::NeverConsumed);
        if (since == u"line") QCOMPARE(lume::test::addLines(t.db(), stay, {lume::test::Line{}}).size(), 1);
        if (since == u"closed")
            QVERIFY(exec(t.db(), "update kfdjxx set Ktdjxx_xfzt_e='false' where ktdjxx_xh=:a1", {stay}));
        const QString before = snapshot(t.db());

        QCOMPARE(removeNeverConsumedStay(t.db(), "B301"), removed);

        if (removed) {
            QCOMPARE(one(t.db(), "select count(*) from kfdjxx where ktdjxx_xh=:a1", {stay}), QStringLiteral("0"));
            QCOMPARE(one(t.db(), "select Ctxx_zt||'|'||Ctxx_xfje from ctxxkf where Ctxx_bh='B301'"),
                     QStringLiteral("1|0.00"));
        } else {
            QCOMPARE(snapshot(t.db()), before);
        }
        QVERIFY(!lume::inTransaction(t.db()));
    }

    // One station removes the never-consumed stay of B301 while another
    // orders a bottle for it: either the stay goes and the order is refused,
    // or the bottle is in and the stay stays; never a line without its stay.
    void removalRacingAnOrder()
    {
        TestDatabase t;
        lume::test::StationMessages messages;
        int removedRounds = 0, addedRounds = 0;
        for (int round = 0; round < 20; ++round) {
            // the rounds' registrations and lines gone, the room free again
            QVERIFY(exec(t.db(), "delete from kfdjxx") && exec(t.db(), "delete from Xfxxkf")
                    && exec(t.db(), "delete from zdfkmxkf") && exec(t.db(), "update ctxxkf set Ctxx_zt='1'"));
            messages.clear();
            QVERIFY(!emptyStay(t.db(), "B301").isEmpty());
            std::latch ready(2);
            bool removed = false;
            orders::AddResult added;
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                auto session = lume::test::deskSession(db);
                session->site.productionPlanCode = QStringLiteral("1001");
                if (i == 0) {
                    ready.arrive_and_wait();
                    removed = removeNeverConsumedStay(db, "B301");
                } else {
                    const orders::OrderContext ctx = orders::openOrderContext(*session, "B301", "1");
                    orders::CatalogueItem water;
                    water.code = QStringLiteral("1012");
                    ready.arrive_and_wait();
                    added = orders::addLine(ctx, water, orders::CataloguePage::Catalogue, "1");
                }
            }));
            QCOMPARE(orphanLines(t.db()), QStringLiteral("0"));
            QVERIFY2(removed != added.added, qPrintable(messages.texts().join(u'|')));
            if (removed) QVERIFY(messages.texts().contains(orders::addMsg::StayClosed));
            removedRounds += removed;
            addedRounds += added.added;
        }
        QVERIFY(!messages.texts().contains(orders::addMsg::Failed));
        qInfo("removed %d, added %d", removedRounds, addedRounds);
    }
};

LUME_TEST_MAIN(CheckoutStartTest)
#include "test_checkoutstart.moc"
