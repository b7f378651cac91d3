// A burst of stations, each a thread with its own connection, mixing
// check-ins, orders, returns, moves, settlements and completions through the
// desk's logic for a few seconds: afterwards every bill equals its settled
// lines, no unsettled line is in the history, no open line is on a closed
// stay, the stock equals what its recipe rows took, and no station was shown
// a failure.
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <atomic>

#include "desk/orders/addline.h"
#include "desk/orders/lineedits.h"
#include "desk/orders/movelines.h"
#include "desk/orders/tests/orderfixture.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/completion.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "settlementfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settlement;
using namespace settlementfixture;
using lume::test::TestDatabase;

namespace {

// Runs competing stations over one small set of rooms, then queries the database for broken
// bookkeeping. BurstTest gives each thread a Station, which keeps drawing a random room and action
// until a shared deadline. The helpers look at the room with plain reads before calling the desk's
// logic, so a room can change in between and a refusal is an ordinary outcome. Successes are
// counted in an array of atomics shared by the threads. The books are read after runStations
// returns.
constexpr int kStations = 4;
constexpr int kBurstMs = 4000;
// Twelve rooms for four stations: few enough that stations often meet in the same room, and each
// station has three of its own to check in.
const QStringList kRooms = {"B300", "B301", "B302", "B303", "B304", "B305", "B306", "B307", "B308", "B309", "B310", "B311"};

// Actions is the count of the entries before it: it bounds the random draw and sizes the done
// array, so a new action goes before it and needs a case in run().
enum Action { CheckIn, Order, Return, Move, Settle, Actions };

// One station's work until the burst ends.
class Station {
public:
    // The seed is the index plus one, so a station draws the same sequence of numbers in each run,
    // though how the threads interleave still varies.
    Station(QSqlDatabase db, int index) : m_db(db), m_index(index), m_random(quint32(index + 1))
    {
        m_session = orderfixture::station(db, QStringLiteral("80%1").arg(index + 1));
    }

    // The deadline is tested between actions, so one begun just before it still runs to its end.
    // done points to the first of Actions counters.
    void run(const QDeadlineTimer& end, std::atomic<int>* done)
    {
        while (!end.hasExpired()) {
            const QString room = kRooms[int(m_random.bounded(kRooms.size()))];
            const int action = int(m_random.bounded(int(Actions)));
            bool ok = false;
            switch (action) {
            case CheckIn: ok = checkIn(room); break;
            case Order: ok = order(room); break;
            case Return: ok = returnOne(room); break;
            case Move: ok = move(room, kRooms[int(m_random.bounded(kRooms.size()))]); break;
            case Settle: ok = settleAndComplete(room); break;
            }
            if (ok) ++done[action];
        }
    }

private:
    QString value(const char* sql, const QString& room)
    {
        return lume::test::scalar(m_db, QString::fromUtf8(sql), {room});
    }
    // Compares with exactly one, so a room with two open stays is passed over like an empty one.
    // Nothing is locked: the stay may be closed before the caller acts on the answer.
    bool hasOneOpenStay(const QString& room)
    {
        return value("select count(*) from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e='true'", room) == u"1";
    }

    // Each station checks in only its own rooms: the check-in's own race is
    // the check-in's tests' concern.
    bool checkIn(const QString& room)
    {
        // The position in kRooms decides the owner: station 1 has B301, B305 and B309. With a
        // single owner, no other station can check in between the reads below and registerStay.
        if (kRooms.indexOf(room) % kStations != m_index) return false;
        if (value("select Ctxx_zt from ctxxkf where Ctxx_bh=:a1", room) != u"1"
            || value("select count(*) from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e='true'", room) != u"0")
            return false;
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = room, .listPrice = Money::fromFen(10000), .price = Money::fromFen(10000)}};
        o.deposit = Money::fromFen(5000);
        // the fixture draws no numbers under a lock: each station numbers its own
        ++m_checkIns;
        // Station 2's third check-in gets BJS2N3 and JZS2N3. The counter moves before the attempt,
        // so a failed check-in uses up its number.
        o.registration = QStringLiteral("BJS%1N%2").arg(m_index).arg(m_checkIns);
        o.billNumber = QStringLiteral("JZS%1N%2").arg(m_index).arg(m_checkIns);
        return lume::test::registerStay(m_db, o).ok;
    }

    // Has a side effect: a room in state 5, where a settlement leaves it, goes back to 0 even if
    // the caller then finds nothing to do. The stay is checked again on the opened context because
    // another station may have closed it since the first look.
    std::optional<orders::OrderContext> orderWindow(const QString& room)
    {
        if (!hasOneOpenStay(room)) return std::nullopt;
        // the order window reopens a pre-settled room
        lume::test::exec(m_db, "update ctxxkf set Ctxx_zt='0' where Ctxx_bh=:a1 and Ctxx_zt='5'", {room});
        orders::OrderContext ctx = orders::openOrderContext(*m_session, room, "1");
        if (!ctx.hasStay()) return std::nullopt;
        return ctx;
    }

    bool order(const QString& room)
    {
        const auto ctx = orderWindow(room);
        if (!ctx) return false;
        orders::CatalogueItem item;
        // Tea in one draw of three, otherwise water, the item that returnOne takes back and whose
        // stock is checked at the end.
        item.code = m_random.bounded(3) == 0 ? orderfixture::kTea : orderfixture::kWater;
        return orders::addLine(*ctx, item, orders::CataloguePage::Catalogue, m_random.bounded(2) ? "1" : "2").added;
    }

    bool returnOne(const QString& room)
    {
        const auto ctx = orderWindow(room);
        if (!ctx) return false;
        for (const orders::OrderLine& l : orders::loadStayLines(m_db, ctx->stayKey)) {
            // The 1000 here matches the 1000 passed to takeBack, so a return does not ask for more
            // than the loaded line showed as returnable. The first line that fits decides the
            // result; a refusal is not followed by a try at the next.
            if (l.settled || l.gift || l.held() || l.returnable() < 1000 || l.item != orderfixture::kWater) continue;
            return orders::takeBack(*ctx, l, orders::TakeBack::Return, {1000, QStringLiteral("退"), false, false});
        }
        return false;
    }

    bool move(const QString& room, const QString& target)
    {
        // The target is checked before orderWindow, so a move with nowhere to go does not reopen a
        // pre-settled source room.
        if (room == target || !hasOneOpenStay(target)) return false;
        auto ctx = orderWindow(room);
        if (!ctx) return false;
        // Changed before movableLines and moveLines, so that both work from the same opening time.
        ctx->openedAt = Clock::now().addSecs(1);
        const QList<orders::OrderLine> lines = orders::movableLines(*ctx);
        if (lines.isEmpty()) return false;
        return orders::moveLines(*ctx, {lines.first().key}, target) == orders::MoveOutcome::Moved;
    }

    bool settleAndComplete(const QString& room)
    {
        if (!hasOneOpenStay(room)) return false;
        LoadResult load = loadSettlement(*m_session, room);
        if (!load.ok) return false;
        CheckoutRequest req;
        // The totals are taken while req still has no cash, so stillDue is the exact sum to pay. A
        // 100.00 room with a 50.00 deposit and no orders, discount or fee needs 50.00.
        req.cash = currentTotals(*m_session, load.draft, req).stillDue;
        const CheckoutResult r = settle(*m_session, load.draft, req);
        // Another station may have settled the stay since the load; completion runs only for stays
        // this call settled.
        if (!r.ok) return false;
        // The outcome is not examined: a line ordered meanwhile can leave the stay open for
        // another checkout, and the settlement still counts.
        completeCheckout(*m_session, false, r.settledStays);
        return true;
    }

    QSqlDatabase m_db;
    int m_index;
    QRandomGenerator m_random;
    std::unique_ptr<Session> m_session;
    int m_checkIns = 0;
};

} // namespace

class BurstTest : public QObject {
    Q_OBJECT
private slots:
    // The clock is set before any station thread starts, and cleanup() resets it even when a check
    // fails.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void stationsKeepTheBooks()
    {
        TestDatabase t;
        QVERIFY(orderfixture::seedRecipes(t.db()));
        lume::test::StationMessages messages;
        std::atomic<int> done[Actions] = {};
        // The time starts here, so opening the stations' connections and sessions comes out of the
        // 4000 ms.
        const QDeadlineTimer end(kBurstMs);
        // The lambda captures by reference, so end and done must outlive the threads. Each Station
        // is a temporary that lives on its own thread until run() returns.
        QVERIFY(lume::test::runStations(t, kStations, [&](int i, QSqlDatabase db) {
            Station(db, i).run(end, done);
        }, kBurstMs + 30000));
        qInfo("check-ins %d, orders %d, returns %d, moves %d, settlements %d", done[CheckIn].load(), done[Order].load(),
              done[Return].load(), done[Move].load(), done[Settle].load());
        // An action that was drawn but refused each time fails here too, since run() counts
        // successes. Without this, the checks below could pass on books that were hardly touched.
        for (int a = 0; a < Actions; ++a) QVERIFY2(done[a] > 0, qPrintable(QStringLiteral("action %1 never ran").arg(a)));

        // Bills and stock are summed over the current and the history tables together, because
        // completion moves lines from one to the other. For the stock, a recipe row of 2 for a
        // quantity of 3 takes 6 from the starting 100, leaving 94.
        const QSqlDatabase db = t.db();
        // every bill equals its settled lines
        QCOMPARE(one(db, "select count(*) from zdjlkf z where z.zdjl_xfje<>(select coalesce(sum(l.Xfxx_xfje+l.Xfxx_yfje),0) "
                         "from (select Xfxx_xfje,Xfxx_yfje,Xfxx_jzdh from Xfxxkf union all "
                         "select Xfxx_xfje,Xfxx_yfje,Xfxx_jzdh from Xfxxedkf) l where l.Xfxx_jzdh=z.zdjl_zdh)"),
                 QStringLiteral("0"));
        // every settled line is on a bill
        QCOMPARE(one(db, "select count(*) from (select Xfxx_jzdh,Xfxx_yijie from Xfxxkf union all "
                         "select Xfxx_jzdh,Xfxx_yijie from Xfxxedkf) l where l.Xfxx_yijie='Y' and "
                         "not exists (select 1 from zdjlkf where zdjl_zdh=l.Xfxx_jzdh)"),
                 QStringLiteral("0"));
        // nothing unsettled in the history, nothing open on a closed stay
        QCOMPARE(one(db, "select count(*) from Xfxxedkf where coalesce(Xfxx_yijie,'')<>'Y'"), QStringLiteral("0"));
        // Settled lines count as well: once a stay is closed, completion must have moved all its
        // lines out of Xfxxkf.
        QCOMPARE(one(db, "select count(*) from Xfxxkf x join kfdjxx k on k.ktdjxx_xh=x.Xfxx_ktlsh "
                         "where k.Ktdjxx_xfzt_e<>'true'"),
                 QStringLiteral("0"));
        // the stock of water is what its recipe rows took
        QCOMPARE(one(db, "select 100-coalesce(sum(XfxxCf_Ylcfsl*XfxxCf_xfsl),0) from (select XfxxCf_Ylcfsl,XfxxCf_xfsl,"
                         "XfxxCf_YlCf from XfxxCfkf union all select XfxxCf_Ylcfsl,XfxxCf_xfsl,XfxxCf_YlCf from XfxxCfedkf) r "
                         "where r.XfxxCf_YlCf='W1'")
                     .toDouble(),
                 orderfixture::stock(db, "W1").toDouble());
        // Only failure texts are listed. Refusals such as a stay settled elsewhere are expected
        // when stations compete.
        for (const QString& failure : {checkoutMsg::Failed, orders::addMsg::Failed, orders::lineMsg::TakeBackFailed,
                                       orders::moveMsg::Failed, completionMsg::Failed, completionMsg::DataError})
            QVERIFY2(!messages.texts().contains(failure), qPrintable(failure));
    }
};

LUME_TEST_MAIN(BurstTest)
#include "test_burst.moc"
