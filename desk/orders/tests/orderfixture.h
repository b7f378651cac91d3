// Shared fixtures of the order tests: a station's session, a room's open
// stay on the demonstration hotel, and the recipes and stock its menu's
// items lack there (water from one material, a toiletry set packaging a
// towel of two materials and a tea without a recipe).
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <memory>

#include "desk/domain/session.h"
#include "desk/orders/orderentry.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"

namespace orderfixture {

using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

// The moment the tests run at: after the fixtures' stays were opened.
inline const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

inline const QString kWater = QStringLiteral("1012");     // 矿泉水 5.00, category 115
inline const QString kSet = QStringLiteral("1009");       // 洗漱套装 10.00, a package
inline const QString kTowel = QStringLiteral("1011");     // 毛巾 10.00
inline const QString kTea = QStringLiteral("1016");       // 铁观音 12.00

// The station "1001" of department 1001 with production plan 1001; its
// operator "888" holds every right of the order window.
inline std::unique_ptr<lume::desk::Session> station(const QSqlDatabase& db, const QString& op = QStringLiteral("888"))
{
    auto s = lume::test::deskSession(db);
    s->account.code = op;
    s->account.rightFlags.insert(QStringLiteral("cy_gqgl"), QStringLiteral("2"));
    s->site.departmentCode = QStringLiteral("1001");
    s->site.productionPlanCode = QStringLiteral("1001");
    return s;
}

// Water: one W1 per bottle. The set: two towels and a tea; a towel takes
// 0.5 of W2 and one W3. Warehouse 1001 holds 100 of each material.
inline bool seedRecipes(const QSqlDatabase& db)
{
    bool ok = exec(db, "update cpzl set Cpzl_cfbj='Y' where Cpzl_bm in ('1012','1009','1011')")
              && exec(db, "update cpzl set Cpzl_tcbj='Y' where Cpzl_bm='1009'");
    for (const auto& [code, name] : {std::pair{"W1", "瓶装水"}, std::pair{"W2", "棉纱"}, std::pair{"W3", "包装袋"}}) {
        ok = ok && insertRow(db, "wl", {{"Wl_bh", code}, {"Wl_mc", name}})
             && insertRow(db, "ckkc", {{"Ckkc_ckbh", "1001"}, {"Ckkc_wlbh", code}, {"Ckkc_kcsl", "100"}});
    }
    const QList<QStringList> recipe = {{"1012", "W1", "1"}, {"1009", "1011", "2"}, {"1009", "1016", "1"},
                                       {"1011", "W2", "0.5"}, {"1011", "W3", "1"}};
    int n = 0;
    for (const QStringList& r : recipe)
        ok = ok && insertRow(db, "cpcf", {{"Cpcf_bh", QString::number(++n)}, {"Cpcf_cpbh", r[0]}, {"Cpcf_cfbh", r[1]},
                                          {"Cpcf_sl", r[2]}});
    return ok;
}

inline QString stock(const QSqlDatabase& db, const QString& material)
{
    return scalar(db, "select Ckkc_kcsl from ckkc where Ckkc_ckbh='1001' and Ckkc_wlbh=:a1", {material});
}

// A stay opened at the fixtures' morning on `room` (standard room, menu
// 1002), without opening lines; the order window's context for it, opened
// an hour before now, so lines added now are new ones.
inline lume::desk::orders::OrderContext openStay(lume::desk::Session& s, const QString& room = QStringLiteral("B301"))
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{}};
    o.rooms[0].room = room;
    o.openingLines = false;
    lume::test::registerStay(s.db, o);
    lume::desk::orders::OrderContext ctx = lume::desk::orders::openOrderContext(s, room, QStringLiteral("1"));
    ctx.openedAt = kNow.addSecs(-3600);
    return ctx;
}

// `special` on menu 1002's specials at 8.00 (members 7.00) and `recommended`
// on its recommended list.
inline bool seedMenuLists(const QSqlDatabase& db, const QString& special, const QString& recommended)
{
    return exec(db, "insert into tjsp values('T1',:a1,8,7,'1002')", {special})
           && exec(db, "insert into TuiJCP values('1002',:a1)", {recommended});
}

} // namespace orderfixture
