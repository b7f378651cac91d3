// Benchmark of the order window's costly steps: adding one line to a stay
// that already holds 200 lines, and opening the catalogue of a menu of 2,000
// items, each against the bare SQL that does the same work; and closing the
// window, which sends the new line to the kitchen, when the day has queued
// 6,000 kitchen jobs already.
//
// bench_order [--iterations N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <vector>

#include "hotel/numbering/numbers.h"
#include "desk/bench/benchsql.h"
#include "desk/bench/median.h"

#include "desk/orders/addline.h"
#include "desk/orders/kitchenjobs.h"
#include "desk/orders/tests/orderfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"

using namespace lume::desk::orders;
using namespace orderfixture;

namespace {

// One line of water written by hand: the item and its recipe read, then the
// line, its recipe row and the stock in one transaction.
bool bareAdd(const QSqlDatabase& db, const QString& stay)
{
    // One query object serves the statements in turn, so the values of each result are copied out
    // before the next prepare replaces it.
    QSqlQuery q(db);
    if (!run(q, "select Cpzl_bm,cpzl_mc,Cpzl_lx,Cpxl_mc,Cpzl_jjdw,Cpxxmx_dwjg,Cpzl_cb from cpzl,cpxl,cpxxmx "
                "where Cpxxmx_bh='1002' and Cpzl_lx=Cpxl_bh and Cpzl_bm=Cpxxmx_cpbh and Cpzl_bm=:a1",
             {kWater})
        || !q.next())
        return false;
    // Kept by column position: item[0] to item[5] fill :a3 to :a8 of the line's insert and item[6]
    // fills :a10. :a8 is bound once but fills three columns.
    const QStringList item = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                              q.value(6).toString()};
    // Just the first recipe row is used, so the comparison fits an item made of one material. An
    // item without a recipe ends here, before a transaction is open.
    if (!run(q, "select Cpcf_cfbh,Cpcf_sl from cpcf where Cpcf_cpbh=:a1", {kWater}) || !q.next()) return false;
    const QString material = q.value(0).toString();
    const QString now = lume::Clock::now().toString("yyyy-MM-dd HH:mm:ss");
    // transaction(), commit() and rollback() are not const, hence the copy. It stands for the same
    // connection, so the statements of q run inside its transaction.
    QSqlDatabase d = db;
    if (!d.transaction()) return false;
    // The same key goes into the line and its recipe row and ties the two together.
    const QString key = lume::NewId(db);
    // The && chain stops at the first statement that fails, and the rollback below then undoes the
    // ones before it.
    const bool ok =
        run(q,
            "insert into Xfxxkf(Xfxx_xh,Xfxx_ktlsh,Xfxx_ctbh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_dw,"
            "Xfxx_xmdj,Xfxx_dzbl,Xfxx_dzdj,Xfxx_xfsl,Xfxx_xfje,Xfxx_yfje,Xfxx_dctime,Xfxx_zcbs,Xfxx_tcbs,Xfxx_tcsl,"
            "Xfxx_cpck,Xfxx_llcb,Xfxx_czy,Xfxx_yijie) values(:a1,:a2,'B301',:a3,:a4,:a5,:a6,:a7,:a8,1,:a8,1,:a8,0,"
            ":a9,'N','N',0,'1001',:a10,'888','N')",
            {key, stay, item[0], item[1], item[2], item[3], item[4], item[5], now, item[6]})
        && run(q,
               "insert into XfxxCfkf(XfxxCf_xfxx_xh,XfxxCf_ktlsh,XfxxCf_xmbh,XfxxCf_xfsl,XfxxCf_tcbs,XfxxCf_Ynck,"
               "XfxxCf_cfbh,XfxxCf_CfSl,XfxxCf_YlCf,XfxxCf_Ylcfsl) values(:a1,:a2,:a3,1,'N','N',' ',0,:a4,1)",
               {key, stay, kWater, material})
        && run(q, "update ckkc set Ckkc_kcsl=Ckkc_kcsl-1 where Ckkc_wlbh=:a1 and Ckkc_ckbh='1001'", {material});
    return ok ? d.commit() : (d.rollback(), false);
}

// The menu's whole catalogue read by hand, every column the window shows.
int bareCatalogue(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failure gives -1, which no catalogue size can equal, so the comparison in main ends the
    // run.
    if (!run(q, "select Cpzl_bm,cpzl_mc,Cpzl_lx,Cpxl_mc,Cpzl_jjdw,Cpxxmx_dwjg,Cpxxmx_hyjg,Cpzl_cb,Cpzl_jjfs,Cpzl_jffa,"
                "Cpzl_gqzt,Cpzl_sjcp,Cpzl_cfbj,Cpzl_tcbj,Cpzl_yclbj from cpzl,cpxl,cpxxmx "
                "where Cpxxmx_bh='1002' and Cpzl_lx=Cpxl_bh and Cpzl_bm=Cpxxmx_cpbh and Cpzl_tzgy<>'Y' "
                "and Cpzl_gqzt<>'Y' order by Cpzl_bh"))
        return -1;
    int n = 0;
    QStringList row;
    while (q.next()) {
        row.clear();
        // The 15 is the number of columns in the select above and must change with it. Each value
        // is turned into a string so that the bare side also pays for the conversion.
        for (int c = 0; c < 15; ++c) row << q.value(c).toString();
        ++n;
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int iterations = 30;
    const QStringList args = app.arguments();
    // Stopping one short of the end means that a value always follows the option; an --iterations
    // at the very end is ignored. Text that is no number gives 0, which qMax raises to 1.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == u"--iterations") iterations = qMax(1, args[i + 1].toInt());

    lume::test::TestDatabase tdb(QStringLiteral("bench_order"));
    if (!tdb.isValid()) {
        std::fprintf(stderr, "no test database: %s\n", qPrintable(tdb.error()));
        return 1;
    }
    const QSqlDatabase db = tdb.db();
    lume::test::FakeMessages messages;   // a refusal shows up in the output, never as a dialog
    // The clock is set ahead of the seeding and the adds; bareAdd takes the time of its lines from
    // it.
    lume::Clock::set(kNow, true);
    // bareAdd lowers the stock by one per call, so a stock of 1,000,000 keeps the repeated adds
    // from using it up.
    if (!seedRecipes(db) || !exec(db, "update ckkc set Ckkc_kcsl=1000000")) return 1;
    // 2,000 more items on the hotel menu
    if (!exec(db, "insert into cpzl(Cpzl_bh,Cpzl_bm,cpzl_mc,Cpzl_jp,Cpzl_lx,Cpzl_jjdw,Cpzl_jjfs,Cpzl_dwjg,Cpzl_cb,"
                  "Cpzl_tcbj,Cpzl_sjcp,Cpzl_gqzt,Cpzl_tzgy,Cpzl_cfbj,Cpzl_yclbj) "
                  "select 'X'||n, 'X'||lpad(n::text,5,'0'), '项目'||n, 'XM'||n, '115', '份', '0', 12.5, 3, "
                  "'N','N','N','N','N','N' from generate_series(1,2000) n")
        || !exec(db, "insert into cpxxmx(Cpxxmx_xh,Cpxxmx_bh,Cpxxmx_cpbh,Cpxxmx_dwjg,Cpxxmx_hyjg) "
                     "select 'B'||n, '1002', 'X'||lpad(n::text,5,'0'), 12.5, 12 from generate_series(1,2000) n"))
        return 1;

    // The session stays in scope for the whole run, because openStay receives a reference to the
    // object behind it.
    auto session = station(db);
    OrderContext ctx = openStay(*session);
    if (!ctx.hasStay()) return 1;
    CatalogueItem water;
    water.code = kWater;
    // This add is the first line of the stay and gives the statement count that the exit status is
    // judged by.
    const int emptyStatements = addLine(ctx, water, CataloguePage::Catalogue, "1").statements;
    // 199 lines and the one just added make the 200 that the next count is taken on.
    QList<lume::test::Line> lines(199, lume::test::Line{});
    if (lume::test::addLines(db, ctx.stayKey, lines).isEmpty()) return 1;
    const int fullStatements = addLine(ctx, water, CataloguePage::Catalogue, "1").statements;
    // a busy day's kitchen queue, sent and done, of other stays' lines
    if (!exec(db, "insert into DyjkNewkf(DyjkBH,DyjkSJ,DyjkRQ,DyjkDJLX,DyjkZTH,DyjkCZY) "
                  "select 'J'||n, now(), current_date, 'zc', 'B3'||(n%20), '888' from generate_series(1,3000) n")
        || !exec(db, "insert into DyjkmxNewkf(Dyjkmx_DyjkBH,DyjkmxSJ,DyjkmxRQ,DyjkmxXFXH) "
                     "select 'J'||(n/3+1), now(), current_date, 'L'||n from generate_series(0,8999) n")
        || !exec(db, "insert into DyjkOldkf(DyjkBH,DyjkSJ,DyjkRQ,DyjkDJLX,DyjkZTH,DyjkCZY) "
                     "select 'O'||n, now(), current_date, 'zc', 'B3'||(n%20), '888' from generate_series(1,3000) n")
        || !exec(db, "insert into DyjkmxOldkf(Dyjkmx_DyjkBH,DyjkmxSJ,DyjkmxRQ,DyjkmxXFXH) "
                     "select 'O'||(n/3+1), now(), current_date, 'M'||n from generate_series(0,8999) n"))
        return 1;

    std::vector<double> addMs, bareAddMs, catMs, bareCatMs, closeMs;
    // The first two rounds run in full but are not recorded, so the default of 30 iterations makes
    // 32 rounds.
    const int warmUp = 2;
    int items = 0;
    for (int i = 0; i < warmUp + iterations; ++i) {
        QElapsedTimer t;
        t.start();
        const AddResult r = addLine(ctx, water, CataloguePage::Catalogue, "1");
        const double add = t.nsecsElapsed() / 1e6;
        // The time is read before this check, so the check costs the measurement nothing.
        if (!r.added) {
            std::fprintf(stderr, "add refused: %s\n", qPrintable(messages.texts().join('|')));
            return 1;
        }
        t.restart();
        // Closing has to follow addLine in the same round, as it is the new line that gets sent to
        // the kitchen. The next round goes on with the same ctx.
        if (!closeOrder(ctx, true)) return 1;
        const double close = t.nsecsElapsed() / 1e6;
        t.restart();
        // This line goes to the same stay, which therefore grows by two lines a round, and both
        // kinds of add meet a stay of nearly the same length.
        if (!bareAdd(db, ctx.stayKey)) return 1;
        const double bare = t.nsecsElapsed() / 1e6;
        t.restart();
        items = loadCatalogue(db, ctx.menuCode, CataloguePage::Catalogue).size();
        const double cat = t.nsecsElapsed() / 1e6;
        t.restart();
        // Both sides must come to the same number of items, or the ratio would compare unequal
        // work.
        if (bareCatalogue(db) != items) return 1;
        const double bareCat = t.nsecsElapsed() / 1e6;
        if (i >= warmUp) {
            addMs.push_back(add);
            bareAddMs.push_back(bare);
            catMs.push_back(cat);
            bareCatMs.push_back(bareCat);
            closeMs.push_back(close);
        }
    }
    std::printf("stay of %d lines, catalogue of %d items, iterations %d (medians); statements per add %d on an "
                "empty stay, %d on a stay of 200 lines\n",
                200 + 2 * (warmUp + iterations), items, iterations, emptyStatements, fullStatements);
    const double a = median(addMs), ba = median(bareAddMs), c = median(catMs), bc = median(bareCatMs);
    std::printf("add line %.2f ms, bare sql %.2f ms, ratio %.2f; catalogue %.2f ms, bare sql %.2f ms, ratio %.2f\n", a,
                ba, a / ba, c, bc, c / bc);
    // The 6,000 are 3,000 jobs in DyjkNewkf and 3,000 in DyjkOldkf, each with three lines: n of 0,
    // 1 and 2 give n/3+1 = 1, so they belong to job 1, and 8999 gives job 3000.
    std::printf("closing the window with 6000 kitchen jobs of the day %.2f ms\n", median(closeMs));
    // Status 2 tells that an add needs a different number of statements on a long stay than on an
    // empty one; status 1 is left to failures.
    return emptyStatements == fullStatements ? 0 : 2;
}
