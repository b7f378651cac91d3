// Debt bills for the accounts tests: stays settled on account for a member
// and completed, as the settlement and its completion leave them.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "desk/settlement/completion.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"

namespace debtfixture {

using lume::Money;

inline const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Member M001 王会员 with 500.00 on the card; member M002 李会员.
inline bool seedMembers(const QSqlDatabase& db)
{
    return lume::test::insertRow(db, "hy",
                                 {{"hy_bh", "M001"}, {"hy_mc", "王会员"}, {"hy_jp", "WHY"}, {"hy_xb", "男"},
                                  {"hy_zt", "正常"}, {"hy_kye", "500"}})
           && lume::test::insertRow(db, "hy",
                                    {{"hy_bh", "M002"}, {"hy_mc", "李会员"}, {"hy_jp", "LHY"}, {"hy_xb", "女"},
                                     {"hy_zt", "正常"}, {"hy_kye", "0"}});
}

// A one-night stay in `room` at `price`, settled at `at` with `owed` left on
// account by `member`, the rest in cash, and completed by the desk's own
// completion then (the clock is put back to kNow); the bill's number, empty
// on failure.
inline QString debtBill(const QSqlDatabase& db, const QString& room, Money price, Money owed,
                        const QString& member = QStringLiteral("M001"),
                        const QString& memberName = QStringLiteral("王会员"),
                        const QDateTime& at = QDateTime(QDate(2024, 3, 5), QTime(9, 0)))
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room, .listPrice = price, .price = price}};
    o.openedAt = at.addDays(-1);
    const lume::test::StayKeys stay = lume::test::registerStay(db, o);
    if (!stay.ok) return {};
    lume::test::BillOptions b;
    b.stays = {stay.stay()};
    b.at = at;
    b.onAccount = owed;
    b.memberCode = member;
    b.memberName = memberName;
    const QString number = lume::test::settleBill(db, b).number;
    if (number.isEmpty()) return {};
    lume::Clock::set(at, true);
    auto session = lume::test::deskSession(db);
    const auto outcome = lume::desk::settlement::completeCheckout(*session, false, {stay.stay()});
    lume::Clock::set(kNow, true);
    return outcome == lume::desk::settlement::CompletionOutcome::Completed ? number : QString();
}

} // namespace debtfixture
