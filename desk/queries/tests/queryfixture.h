// Two days of bills for the query tests, written by the desk's own check-in,
// order, settlement, completion and repayment: bank card and cash, stored
// value, on account and its repayment, a returned line, and lines and
// payments stamped at midnight.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "desk/accounts/repayment.h"
#include "desk/settlement/completion.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"

namespace queryfixture {

using lume::Money;

inline const QDate kDay1(2024, 3, 4);
inline const QDate kDay2(2024, 3, 5);
inline const QDateTime kNow(kDay2, QTime(12, 30, 0));

inline lume::test::Line water(const QString& quantity, const QDateTime& at)
{
    return lume::test::Line{.quantity = quantity, .at = at};
}

inline lume::test::Line laundry(const QDateTime& at)
{
    return lume::test::Line{.item = QStringLiteral("2001"), .name = QStringLiteral("洗衣"),
                            .category = QStringLiteral("1002"), .categoryName = QStringLiteral("洗衣"),
                            .unit = QStringLiteral("件"), .price = Money::fromFen(3000), .at = at};
}

// A stay of `room` opened at `opened` with `lines`, settled by `bill` at its
// time and completed then; the bill's number, empty on failure.
inline QString settledStay(const QSqlDatabase& db, const QString& room, const QDateTime& opened,
                           const QList<lume::test::Line>& lines, lume::test::BillOptions bill)
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room}};
    o.openedAt = opened;
    o.openingLines = false;
    const lume::test::StayKeys stay = lume::test::registerStay(db, o);
    if (!stay.ok || lume::test::addLines(db, stay.stay(), lines).size() != lines.size()) return {};
    bill.stays = {stay.stay()};
    const QString number = lume::test::settleBill(db, bill).number;
    if (number.isEmpty()) return {};
    lume::Clock::set(bill.at, true);
    auto session = lume::test::deskSession(db);
    const auto outcome = lume::desk::settlement::completeCheckout(*session, false, {stay.stay()});
    lume::Clock::set(kNow, true);
    return outcome == lume::desk::settlement::CompletionOutcome::Completed ? number : QString();
}

struct TwoDays {
    QString billA;       // day 1, 08:00: bank card 15.00 and cash 25.00
    QString billB;       // day 1, 23:59:59: stored value 60.00
    QString billC;       // day 2, 00:00:00: cash 10.00, 40.00 on account
    QString repayment;   // day 2, 10:00: the 40.00 repaid in cash
    bool ok = false;
};

// Bill A (B301): 2 waters at 20.00 and one of them returned the evening
// before, a laundry at 30.00 at midnight of day 1. Bill B (B302): 3 waters
// and a laundry on day 1. Bill C (B301 again): 5 waters at midnight of day 2.
inline TwoDays twoDays(const QSqlDatabase& db)
{
    using lume::test::BillOptions;
    using lume::test::Payment;
    TwoDays d;
    if (!lume::test::insertRow(db, "hy",
                               {{"hy_bh", "M001"}, {"hy_mc", "王会员"}, {"hy_jp", "WHY"}, {"hy_xb", "男"},
                                {"hy_zt", "正常"}, {"hy_kye", "500"}}))
        return d;
    const QDateTime day0(kDay1.addDays(-1), QTime(15, 0));
    BillOptions a;
    a.at = QDateTime(kDay1, QTime(8, 0));
    a.payments = {Payment{.method = QStringLiteral("银行卡"), .amount = Money::fromFen(1500)}};
    d.billA = settledStay(db, QStringLiteral("B301"), day0,
                          {water("2", day0.addSecs(5 * 3600)), water("-1", day0.addSecs(6 * 3600)),
                           laundry(QDateTime(kDay1, QTime(0, 0)))},
                          a);
    BillOptions b;
    b.at = QDateTime(kDay1, QTime(23, 59, 59));
    b.payments = {Payment{.method = QStringLiteral("储值卡"), .amount = Money::fromFen(6000), .card = QStringLiteral("M001")}};
    d.billB = settledStay(db, QStringLiteral("B302"), QDateTime(kDay1, QTime(10, 0)),
                          {water("3", QDateTime(kDay1, QTime(11, 0))), laundry(QDateTime(kDay1, QTime(23, 59, 59)))}, b);
    BillOptions c;
    c.at = QDateTime(kDay2, QTime(0, 0));
    c.onAccount = Money::fromFen(4000);
    c.memberCode = QStringLiteral("M001");
    c.memberName = QStringLiteral("王会员");
    d.billC = settledStay(db, QStringLiteral("B301"), QDateTime(kDay1, QTime(20, 0)), {water("5", QDateTime(kDay2, QTime(0, 0)))},
                          c);
    if (d.billA.isEmpty() || d.billB.isEmpty() || d.billC.isEmpty()) return d;

    lume::Clock::set(QDateTime(kDay2, QTime(10, 0)), true);
    auto session = lume::test::deskSession(db);
    session->account.code = QStringLiteral("888");
    const auto opening = lume::desk::accounts::openRepayment(*session, {d.billC});
    if (opening.ok) {
        lume::desk::accounts::RepaymentRequest req;
        req.bills = {d.billC};
        req.workKey = opening.workKey;
        req.owedShown = opening.owed;
        req.cash = Money::fromFen(4000);
        const auto r = lume::desk::accounts::repayDebts(*session, req);
        d.repayment = r.ok ? r.number : QString();
    }
    lume::Clock::set(kNow, true);
    d.ok = !d.repayment.isEmpty();
    return d;
}

} // namespace queryfixture
