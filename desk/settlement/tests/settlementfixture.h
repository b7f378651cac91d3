// Shared fixtures of the settlement tests: the plan, service fee and member
// the demonstration hotel lacks, a stay with two orders, and a snapshot of
// every table a settlement writes.
#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <latch>

#include "desk/settlement/checkout.h"
#include "testsupport/desksession.h"

#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"

namespace settlementfixture {

using lume::Money;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

inline const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// The standard room type ("1") gets plan P9: 0.9 on the whole stay, tea
// (item 1016) undiscounted; and service fee F1: 10.00 per stay. Member M001
// earns 1 point per 100.00 at discounted prices.
inline bool seedPlanFeeAndMember(const QSqlDatabase& db)
{
    return insertRow(db, "dzfa", {{"Dzfa_bh", "P9"}, {"Dzfa_mc", "九折"}, {"Dzfa_dzbl", "0.9"}, {"Dzfa_zt", "Y"}, {"Dzfa_ts", "Y"}}) &&
           insertRow(db, "Dzfamx",
                     {{"Dzfamx_bh", "1"}, {"Dzfamx_dzfa", "P9"}, {"Dzfamx_dzlxbh", "2"}, {"Dzfamx_dzxm", "1016"},
                      {"Dzfamx_dzbl", "1"}}) &&
           insertRow(db, "fwfy", {{"fwfy_bh", "F1"}, {"fwfy_mc", "服务费"}, {"fwfy_jsfs", "0"}, {"fwfy_je", "10"}}) &&
           exec(db, "update ctlxkf set ctlx_yhfa='P9', Ctlx_fwffs='F1' where ctlx_bh='1'") &&
           insertRow(db, "hyjf",
                     {{"hyjf_bh", "JF1"}, {"Hyjf_mc", "折后积分"}, {"Hyjf_zt", "Y"}, {"Hyjf_jffs", "Z"}, {"Hyjf_je", "100"},
                      {"Hyjf_cs", "1"}}) &&
           insertRow(db, "hyjb", {{"hyjb_bh", "J1"}, {"hyjb_mc", "金卡"}, {"hyjb_jffa", "JF1"}}) &&
           insertRow(db, "hy",
                     {{"hy_bh", "M001"}, {"hy_mc", "王会员"}, {"hy_jbbh", "J1"}, {"hy_zt", "正常"}, {"hy_sj", "13900000000"},
                      {"hy_kye", "500"}});
}

// Room `room` checked in at 288.00 with `deposit`, then two orders: two
// bottles of water (5.00, minor category 115) and a tea (12.00).
inline lume::test::StayKeys stayWithTwoOrders(const QSqlDatabase& db, const QString& room, Money deposit)
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room, .listPrice = Money::fromFen(28800), .price = Money::fromFen(28800)}};
    o.deposit = deposit;
    lume::test::StayKeys keys = lume::test::registerStay(db, o);
    if (!keys.ok) return keys;
    lume::test::Line water{.item = "1012", .name = "矿泉水", .category = "115", .categoryName = "小食品",
                           .price = Money::fromFen(500), .quantity = "2"};
    lume::test::Line tea{.item = "1016", .name = "铁观音", .category = "115", .categoryName = "小食品",
                         .unit = "包", .price = Money::fromFen(1200)};
    if (lume::test::addLines(db, keys.stay(), {water}).isEmpty() || lume::test::addLines(db, keys.stay(), {tea}).isEmpty())
        keys.ok = false;
    return keys;
}

// The first value of a query written in the test (UTF-8).
inline QString one(const QSqlDatabase& db, const char* sql, const QStringList& params = {})
{
    return scalar(db, QString::fromUtf8(sql), params);
}

// Every row a settlement writes, as one text.
inline QString snapshot(const QSqlDatabase& db)
{
    QStringList parts;
    for (const char* sql : {
             "select string_agg(zdjl_zdh||'/'||zdjl_ssje, ',' order by zdjl_zdh) from zdjlkf",
             "select string_agg(zdfkmx_zdh||'/'||zdfkmx_fkje||'/'||zdfkmx_lx, ',' order by zdfkmx_bh) from zdfkmxkf",
             "select count(*) from zdfkmxkftemp",
             "select string_agg(Xfxx_xh||'/'||Xfxx_yijie||'/'||coalesce(Xfxx_jzdh,'')||'/'||Xfxx_xfje, ',' order by Xfxx_xh) from Xfxxkf",
             "select string_agg(ktdjxx_xh||'/'||coalesce(Ktdjxx_jzdh,'')||'/'||Ktdjxx_yfk||'/'||Ktdjxx_xfje, ',') from kfdjxx",
             "select string_agg(ctxx_bh||'/'||ctxx_zt, ',' order by ctxx_bh) from ctxxkf",
             "select string_agg(hy_bh||'/'||hy_kye||'/'||hy_jf||'/'||hy_xfcs, ',') from hy",
             "select count(*) from bhjs",
         })
        parts << one(db, sql);
    return parts.join(u'\n');
}

// Runs `station(0, db)` and `station(1, db)` at once, each on a thread of
// its own with its own connection to the test's database; false when one
// did not end within thirty seconds.
inline bool runTwoStations(const lume::test::TestDatabase& t, const std::function<void(int, QSqlDatabase)>& station)
{
    return lume::test::runStations(t, 2, station);
}

// The second station's wait for the first to hold its transaction.
inline void waitUntil(const std::atomic<bool>& flag)
{
    QDeadlineTimer deadline(20000);
    while (!flag && !deadline.hasExpired()) QThread::msleep(2);
}

// The first station's hold before its commit (testsupport/stations.h).
using lume::test::holdUntilAnotherWaits;

struct TwoSettlements {
    bool ended = false;          // both stations ended in time
    bool secondWaited = false;   // the second waited on a lock the first held
    lume::desk::settlement::CheckoutResult first, second;
};

// Operators 801 and 802 load `rooms[0]` and `rooms[1]` on two stations,
// `prepare` readies each load, and both settle with 400.00 in cash at once:
// the first holds its transaction before the commit until the second waits
// on a lock.
inline TwoSettlements settleAtOnce(
    const lume::test::TestDatabase& t, const QStringList& rooms,
    const std::function<void(lume::desk::Session&, lume::desk::settlement::LoadResult&)>& prepare = {})
{
    using namespace lume::desk::settlement;
    TwoSettlements out;
    std::latch bothReady(2);
    std::atomic<bool> firstHolds{false};
    std::atomic<bool> secondWaited{false};
    CheckoutResult* results[2] = {&out.first, &out.second};
    out.ended = runTwoStations(t, [&](int i, QSqlDatabase db) {
        auto session = lume::test::deskSession(db);
        session->account.code = i == 0 ? QStringLiteral("801") : QStringLiteral("802");
        LoadResult load = loadSettlement(*session, rooms[i]);
        if (load.ok && prepare) prepare(*session, load);
        bothReady.arrive_and_wait();
        if (i == 1) waitUntil(firstHolds);
        CheckoutRequest req;
        req.cash = Money::fromFen(40000);
        if (i == 0)
            req.beforeCommit = [&](QSqlQuery&) {
                firstHolds = true;
                secondWaited = holdUntilAnotherWaits(db);
            };
        if (load.ok)
            *results[i] = settle(*session, load.draft, req);
        else
            results[i]->message = load.message;
    });
    out.secondWaited = secondWaited;
    return out;
}

} // namespace settlementfixture
