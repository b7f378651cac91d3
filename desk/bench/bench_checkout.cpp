// Benchmark of the checkout transaction: a stay of 5 lines and one of 50
// lines settled in cash by the settlement logic and by the bare SQL that
// writes the same rows, among a year of settled stays, bills, payment lines
// and lines (built once by set-based SQL into a template of their own).
//
// bench_checkout [--iterations N] [--bills N]
//   --bills: the year's bills (500,000 when not given), each with its stay,
//   its payment line and two lines.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <vector>

#include "hotel/numbering/numbers.h"
#include "desk/bench/baresettle.h"
#include "desk/bench/benchsql.h"
#include "desk/bench/median.h"
#include "desk/bench/roundtrips.h"

#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"

using namespace lume;
using namespace lume::desk::settlement;

namespace {

const QDateTime kStart(QDate(2024, 3, 5), QTime(12, 30, 0));

// A stay of `room` with `count` lines of 5.00 and no deposit.
QString stayWithLines(const QSqlDatabase& db, const QString& room, int count)
{
    test::StayOptions o;
    o.rooms = {test::StayRoom{.room = room}};
    o.openingLines = false;
    const test::StayKeys keys = test::registerStay(db, o);
    if (!keys.ok) return {};
    QList<test::Line> lines;
    for (int i = 0; i < count; ++i) lines << test::Line{.item = "1012", .price = Money::fromFen(500)};
    if (test::addLines(db, keys.stay(), lines).size() != count) return {};
    return keys.stay();
}

// A year of settled stays before kStart (and the morning of its day), spread
// over the rooms: each with its bill, a cash payment line and two settled
// lines, as completed settlements leave them.
bool fillYear(const QSqlDatabase& db, int bills)
{
    const QString first = kStart.date().addDays(-365).toString(QStringLiteral("yyyy-MM-dd"));
    const QString n = QString::number(bills);
    const QString bill = QStringLiteral("'ZD'||to_char(d,'YYYYMMDD')||lpad(k::text,4,'0')");
    const QStringList steps = {
        "create temp table yb as select i,d,1+i/366 k,r.ctxx_bh r,(20+i%300)::numeric a,"
        "d+time '07:00'+make_interval(secs=>(1+i/366)*10) t from (select i,date '" + first + "'+i%366 d "
        "from generate_series(0," + n + "-1) i) g join (select ctxx_bh,row_number() over (order by ctxx_bh)-1 m "
        "from ctxxkf) r on r.m=g.i%(select count(*) from ctxxkf)",
        "insert into kfdjxx (ktdjxx_xh,ktdjxx_ctbh,Ktdjxx_jdrs,Ktdjxx_zdbj,Ktdjxx_xfzt_e,Ktdjxx_xfzt,Ktdjxx_jdrq,"
        "Ktdjxx_jdsj,Ktdjxx_czy,Ktdjxx_yfk,Ktdjxx_xfje,Ktdjxx_jzdh,Ktdjxx_ldsj) select 'YS'||i,r,1,'','false','已结账',"
        "d-1,t-interval '1 day','888',0,a," + bill + ",t from yb",
        "insert into zdjlkf (zdjl_zdh,zdjl_ctbh,zdjl_jdsj,zdjl_jdrq,zdjl_ldsj,zdjl_ldrq,zdjl_xfje,zdjl_yhje,zdjl_ssje,"
        "zdjl_bkzf,zdjl_zlje,zdjl_qkje,zdjl_mdje,zdjl_fkfs,zdjl_skr,zdjl_zdlx_e,zdjl_zdlx,zdjl_hybh,zdjl_hyxm,zdjl_czy,"
        "zdjl_yjzd,zdjl_rs,zdjl_yhfa,zdjl_allyhje) select " + bill + ",r,t-interval '1 day',d-1,t,d,a,0,a,a,0,0,0,"
        "'现金','888','yjz','已结账单','*','*','888',1,1,',',0 from yb",
        "insert into zdfkmxkf (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,zdfkmx_fksm,"
        "zdfkmx_fksj,zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,zdfkmx_lx) select 'YP'||i," + bill + ",'现金',a,"
        "' ',' ',' ',t,'888',r,'现金','*','结账收款' from yb",
        "insert into xfxxedkf (xfxx_xh,xfxx_ktlsh,xfxx_ctbh,xfxx_xmbh,xfxx_xmmc,xfxx_xmlxbh,xfxx_xmlxmc,xfxx_dw,"
        "xfxx_xmdj,xfxx_dzbl,xfxx_dzdj,xfxx_xfsl,xfxx_xfje,xfxx_yfje,xfxx_dctime,xfxx_yijie,xfxx_jzdh,xfxx_ldsj,"
        "xfxx_jstime,xfxx_czy) select 'YX'||i||'-'||j,'YS'||i,r,'1012','房费','1001','酒水','份',v,1,v,1,v,0,"
        "t-interval '1 hour','Y'," + bill + ",t,t,'888' from yb,lateral (values (1,a-5),(2,5)) l(j,v)",
        "drop table yb",
    };
    QSqlQuery q(db);
    for (const QString& step : steps)
        // run as they stand: the counts are the program's own, and PostgreSQL prepares no DDL
        if (!q.exec(step)) return std::fprintf(stderr, "%s\n%s\n", qPrintable(step), qPrintable(q.lastError().text())), false;
    return true;
}

// Closes the stays and frees the rooms again, outside the timing.
bool reset(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return closeStaysAndFreeRooms(q);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int iterations = benchIterations(app);

    int bills = 500000;
    for (int i = 1; i + 1 < app.arguments().size(); ++i)
        if (app.arguments()[i] == u"--bills") bills = qMax(1, app.arguments()[i + 1].toInt());
    QString error;
    const QString year = test::ensureDataTemplate(QStringLiteral("co1_%1").arg(bills),
                                                  [bills](const QSqlDatabase& db) { return fillYear(db, bills); }, &error);
    if (year.isEmpty()) {
        std::fprintf(stderr, "no template with a year of bills: %s\n", qPrintable(error));
        return 2;
    }
    test::TestDatabase tdb(QStringLiteral("bench_checkout"), year);
    if (!tdb.isValid()) {
        std::fprintf(stderr, "no test database: %s\n", qPrintable(tdb.error()));
        return 2;
    }
    const QSqlDatabase db = tdb.db();
    Clock::set(kStart, true);
    auto session = test::deskSession(db);
    session->account.code = QStringLiteral("888");

    std::vector<double> settleMs, bareMs;
    int statements5 = 0, statements50 = 0;
    const int warmUp = 3;
    for (int i = 0; i < warmUp + iterations; ++i) {
        double settled = 0, bare = 0;
        for (int lines : {5, 50}) {
            const QString room = lines == 5 ? QStringLiteral("B301") : QStringLiteral("B302");
            if (stayWithLines(db, room, lines).isEmpty()) return 1;
            LoadResult load = loadSettlement(*session, room);
            if (!load.ok) {
                std::fprintf(stderr, "load failed: %s\n", qPrintable(load.message));
                return 1;
            }
            CheckoutRequest req;
            req.cash = Money::fromFen(500 * lines);
            QElapsedTimer t;
            t.start();
            const CheckoutResult r = settle(*session, load.draft, req);
            settled += t.nsecsElapsed() / 1e6;
            if (!r.ok) {
                std::fprintf(stderr, "settlement refused: %s\n", qPrintable(r.message));
                return 1;
            }
            (lines == 5 ? statements5 : statements50) = r.statements;
            if (!reset(db)) return 1;

            const QString stay = stayWithLines(db, room, lines);
            if (stay.isEmpty()) return 1;
            t.restart();
            if (!bareSettle(db, stay, room)) return 1;
            bare += t.nsecsElapsed() / 1e6;
            if (!reset(db)) return 1;
        }
        if (i >= warmUp) {
            settleMs.push_back(settled);
            bareMs.push_back(bare);
        }
    }
    const double settled = median(settleMs);
    const double bare = median(bareMs);

    // One more round, untimed, with the round trips counted.
    int trips[2] = {0, 0}, bareTrips[2] = {0, 0}, openingTrips[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const int lines = k == 0 ? 5 : 50;
        const QString room = k == 0 ? QStringLiteral("B301") : QStringLiteral("B302");
        if (stayWithLines(db, room, lines).isEmpty()) return 1;
        LoadResult load;
        openingTrips[k] = roundTrips(db, [&] { load = loadSettlement(*session, room); });
        CheckoutRequest req;
        req.cash = Money::fromFen(500 * lines);
        bool ok = load.ok;
        trips[k] = roundTrips(db, [&] { ok = ok && settle(*session, load.draft, req).ok; });
        if (!ok || !reset(db)) return 1;
        const QString stay = stayWithLines(db, room, lines);
        bareTrips[k] = roundTrips(db, [&] { ok = bareSettle(db, stay, room); });
        if (!ok || !reset(db)) return 1;
    }
    std::printf("a stay of 5 lines, then one of 50, among a year of %d bills; iterations %d, interleaved (medians of "
                "both together)\n",
                bills, iterations);
    std::printf("checkout %.2f ms, bare sql %.2f ms, ratio %.2f, statements %d for 5 lines, %d for 50 lines, "
                "round trips %d and %d (bare sql %d and %d)\n",
                settled, bare, settled / bare, statements5, statements50, trips[0], trips[1], bareTrips[0], bareTrips[1]);
    std::printf("the settlement window's opening: round trips %d and %d\n", openingTrips[0], openingTrips[1]);
    return 0;
}
