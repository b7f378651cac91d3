// Reverse checkout of bills the desk's own settlement and completion wrote:
// everything the settlement changed comes back, all or nothing, once only
// when two stations reverse at the same time; the refusals; the reprint's
// deposit.
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <latch>
#include <stdexcept>

#include "desk/bills/billreprint.h"
#include "desk/bills/reversecheckout.h"
#include "desk/checkin/checkincontext.h"
#include "desk/checkin/deposits.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/completion.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::bills;
using namespace settlementfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// How a case pays: stored value and a voucher of member M001, a bank card,
// the cash tendered.
struct Paying {
    // When set, the request names M001 and the payment lines carry that member's name as guest. It
    // does not gate the two amounts below: a stored-value or voucher line always goes to M001's
    // card or V1, whatever this flag says.
    bool member = false;
    // Zero means that settleRoom writes no payment line of that kind.
    Money storedValue{}, voucher{}, bankCard{};
    // Handed to the checkout request unchanged, so a case that leaves it out passes no value at
    // all, which stays distinct from a tendered 0.00.
    std::optional<Money> cash{};
};

// M001 a stored-value card with 500.00; voucher V1 of 20.00 usable.
bool seedCardAndVoucher(const QSqlDatabase& db)
{
    // Only the card's type is set here, so M001 must already be in hy. An update that matches no
    // row is no error in SQL, which is why the cases run seedPlanFeeAndMember first.
    return exec(db, "update hy set hy_lxbh='cz' where hy_bh='M001'")
           && insertRow(db, "Djqgl",
                        {{"Djqglbh", "V1"}, {"Djqglzt", "1"}, {"Djqglyxrq", "2024-12-31"}, {"Djqglmz", "20"}});
}

// What a settlement changes and a reversal must give back.
QString before(const QSqlDatabase& db, const QString& room)
{
    // Each query folds a table into one string, so two snapshots can be compared with a single
    // QCOMPARE and a difference shows in the failure text. The tables are read whole, not by room,
    // so a change to another stay shows as well. A null operand turns a whole || expression null
    // and string_agg skips nulls, hence the coalesce on columns that may be empty; without it such
    // a row would vanish from the snapshot. Settled lines and bills are only counted, so cases
    // that care about their content compare it separately.
    QStringList parts;
    for (const char* sql : {
             "select string_agg(hy_bh||'/'||hy_kye||'/'||hy_jf||'/'||hy_xfje||'/'||hy_xfcs, ',' order by hy_bh) from hy",
             "select string_agg(Djqglbh||'/'||Djqglzt||'/'||coalesce(cast(Djqglsyrq as text),'-'), ',') from Djqgl",
             "select string_agg(coalesce(Ktdjxx_jzdh,'')||'/'||Ktdjxx_yfk||'/'||Ktdjxx_xfzt_e||'/'||Ktdjxx_xfzt, ',') "
             "from kfdjxx",
             "select string_agg(Xfxx_xh||'/'||Xfxx_yijie, ',' order by Xfxx_xh) from Xfxxkf",
             "select count(*) from Xfxxedkf",
             "select count(*) from zdjlkf",
             "select string_agg(zdfkmx_zdh||'/'||zdfkmx_fkje, ',' order by zdfkmx_bh) from zdfkmxkf",
             "select string_agg(coalesce(Ydjl_xfje,0)::text, ',') from Ydjlkf",
         })
        parts << one(db, sql);
    // The room's own state is the one part filtered by `room`; it comes last, after the table-wide
    // parts.
    parts << one(db, "select ctxx_zt||'/'||coalesce(ctxx_bkxm,'') from ctxxkf where ctxx_bh=:a1", {room});
    return parts.join(u'\n');
}

// Settles `room`'s stay through the desk as `paying` says; the settled
// stays, none when it failed.
QStringList settleRoom(const QSqlDatabase& db, const QString& room, const Paying& paying, QString* bill,
                       QString* error)
{
    // The account code set here is the same one the payment target carries below. The stay must
    // load before any payment line can be written, because the lines are keyed by the draft's main
    // stay.
    auto session = lume::test::deskSession(db);
    session->account.code = QStringLiteral("888");
    settlement::LoadResult load = settlement::loadSettlement(*session, room);
    if (!load.ok) {
        *error = load.message;
        return {};
    }
    const QString guest = paying.member ? QStringLiteral("王会员") : QStringLiteral("*");
    const settlement::PaymentTarget target{load.draft.mainStay, QStringLiteral("888"), room, guest};
    // Stored value, voucher and bank card reach the settlement as payment lines already in the
    // database. They have to be written before settle() runs, since the request itself carries
    // only the cash and the member.
    if (!paying.storedValue.isZero())
        settlement::addPaymentLine(db, target,
                                   {.method = settlement::kStoredValueMethod, .amount = paying.storedValue,
                                    .memberCard = "M001"});
    if (!paying.voucher.isZero())
        settlement::addPaymentLine(db, target,
                                   {.method = settlement::kVoucherMethod, .amount = paying.voucher, .voucher = "V1"});
    if (!paying.bankCard.isZero())
        settlement::addPaymentLine(db, target, {.method = settlement::kBankCardMethod, .amount = paying.bankCard});
    // A request without a member keeps its card and name fields at their defaults.
    settlement::CheckoutRequest req;
    req.cash = paying.cash;
    if (paying.member) {
        req.memberCard = QStringLiteral("M001");
        req.memberName = QStringLiteral("王会员");
    }
    const settlement::CheckoutResult r = settlement::settle(*session, load.draft, req);
    // Both failure paths return an empty list and set `error`; `bill` is written only on success.
    // Callers therefore test the list, not the bill number.
    if (!r.ok) {
        *error = r.message;
        return {};
    }
    *bill = r.billNumber;
    // Completion needs exactly these stays, so a case that pauses between settling and completing
    // keeps the list and passes it to complete() later.
    return r.settledStays;
}

// The stays of `stays` completed as the desk completes them.
bool complete(const QSqlDatabase& db, const QStringList& stays)
{
    auto session = lume::test::deskSession(db);
    session->account.code = QStringLiteral("888");
    // Every outcome other than Completed counts as a failure here, including Nothing.
    return settlement::completeCheckout(*session, false, stays) == settlement::CompletionOutcome::Completed;
}

// Settles `room`'s stay through the desk as `paying` says, then completes it.
QString settleAndComplete(const QSqlDatabase& db, const QString& room, const Paying& paying, QString* error)
{
    // An empty result means failure in either step. `error` holds the settlement's own message
    // when settling failed and the plain word "completion" when the second step did.
    QString bill;
    const QStringList stays = settleRoom(db, room, paying, &bill, error);
    if (stays.isEmpty()) return {};
    if (!complete(db, stays)) {
        *error = QStringLiteral("completion");
        return {};
    }
    return bill;
}

// Deposit lines against what stays hold and what bills used, as the books
// compare them: zero when no deposit went missing.
Money depositsUnaccounted(const QSqlDatabase& db)
{
    // Takes the deposit lines, subtracts what stays still hold, then subtracts the deposit each
    // bill used, which is zdjl_bkzf less the change and less the bill's cash lines. With a 200.00
    // deposit and 200.00 cash on 290.20 due, that is 400.00 - 109.80 - 90.20 = 200.00, which
    // cancels the 200.00 of deposit lines. Each sum is wrapped in coalesce because a sum over no
    // rows is null and would make the whole difference null.
    return Money::parse(one(
        db, "select (select coalesce(sum(zdfkmx_fkje),0) from zdfkmxkf where zdfkmx_lx in ('收取押金','退还押金'))"
            "-(select coalesce(sum(Ktdjxx_yfk),0) from kfdjxx)-(select coalesce(sum(b.zdjl_bkzf-b.zdjl_zlje-"
            "coalesce((select sum(zdfkmx_fkje) from zdfkmxkf c where c.zdfkmx_zdh=b.zdjl_zdh and "
            "c.zdfkmx_fkfs='现金'),0)),0) from zdjlkf b where b.zdjl_zdlx_E<>'gzhk')"));
}

} // namespace

// Declares Paying to Qt's meta-type system so that a test data column can hold it. The macro has
// to stand at global scope, outside the unnamed namespace, and after the type is complete.
Q_DECLARE_METATYPE(Paying)

class ReverseCheckoutTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and each data row, so every settlement is dated
    // at the same fixed moment. The "settled yesterday" refusal depends on that, as it writes a
    // literal date.
    void init() { Clock::set(kNow, true); }
    // Gives the real clock back, so a fixed time does not outlast the case that asked for it.
    void cleanup() { Clock::reset(); }

    void restoresWhatTheSettlementChanged_data()
    {
        // Both rows tender 100.00 against the 90.20 left after the deposit, so each one also
        // covers 9.80 of change.
        QTest::addColumn<Paying>("paying");
        QTest::addColumn<QString>("points");   // the bill's points, as the settlement credited them
        // 320.00 with the fee, 29.80 off: 290.20 due, 200.00 of it the deposit
        QTest::newRow("cash and bank card")
            << Paying{.bankCard = Money::fromFen(5000), .cash = Money::fromFen(5000)} << "";
        // 30.00 + 20.00 + 20.00 + 30.00 makes the 100.00. This row touches every kind of payment
        // at once, and being a member's it also earns points that the reversal must take back.
        QTest::newRow("member's stored value, voucher, bank card and cash")
            << Paying{.member = true, .storedValue = Money::fromFen(3000), .voucher = Money::fromFen(2000),
                      .bankCard = Money::fromFen(2000), .cash = Money::fromFen(3000)}
            << "2.00";
    }
    // Deposit 200, two orders, paid in parts; completed, then reversed: the
    // stay, room, lines, member and voucher as before the settlement, the
    // bill and its payment lines gone; settling again works.
    void restoresWhatTheSettlementChanged()
    {
        QFETCH(Paying, paying);
        QFETCH(QString, points);
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(seedCardAndVoucher(t.db()));
        const auto keys = stayWithTwoOrders(t.db(), "B305", Money::fromFen(20000));
        QVERIFY(keys.ok);
        // Taken after all seeding and before the settlement, this is the state the reversal has to
        // reproduce exactly.
        const QString untouched = before(t.db(), "B305");

        QString error;
        const QString bill = settleAndComplete(t.db(), "B305", paying, &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        // No condition is needed because this is the only bill. A bill without points holds null,
        // which coalesce turns into the empty string the first row expects.
        QCOMPARE(one(t.db(), "select coalesce(zdjl_bcjf::text,'') from zdjlkf"), points);
        const QString settled = before(t.db(), "B305");
        // Guards the later comparison: if the settlement changed nothing that before() can see,
        // finding the old state again would prove nothing.
        QVERIFY(settled != untouched);
        // Has to be read while the bill still exists, since the reversal deletes it.
        QCOMPARE(depositOfBill(t.db(), bill).toString(), QStringLiteral("200.00"));

        auto session = lume::test::deskSession(t.db());
        // An empty string means no objection. This is the check a caller can make before asking
        // the user; reverseCheckout makes its own again.
        QCOMPARE(reversalRefusal(t.db(), bill), QString());
        const ReversalResult r = reverseCheckout(*session, bill);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.stay, keys.stay());
        // The central assertion: card balance, points, spend, visits, voucher, stay, lines, bill
        // count, payment lines and room state are all compared in this one step.
        QCOMPARE(before(t.db(), "B305"), untouched);
        // the room occupied with the stay's running data; no fee line open
        QCOMPARE(one(t.db(), "select ctxx_zt||'|'||ctxx_xfje||'|'||(ctxx_ktdate=ktdjxx_jdsj) from ctxxkf,kfdjxx "
                             "where ctxx_bh='B305'"),
                 QStringLiteral("0|320.00|true"));
        QCOMPARE(one(t.db(), "select count(*) from Xfxxkf where Xfxx_xmbh='FW001'"), QStringLiteral("0"));
        QVERIFY(messages.shown().isEmpty());

        // the stay settles again with its deposit and a new fee line
        QString again;
        // Settling once more shows that the reopened stay is usable and not merely equal in the
        // compared columns.
        const QString second = settleAndComplete(t.db(), "B305", paying, &again);
        QVERIFY2(!second.isEmpty(), qPrintable(again));
        // zdjl_bkzf is the deposit plus the cash tendered: 200.00 + 50.00 gives 250.00 for the
        // first row and 200.00 + 30.00 gives 230.00 for the second. Bank card, voucher and stored
        // value are not part of it.
        QCOMPARE(one(t.db(), "select zdjl_bkzf||'|'||zdjl_xfje from zdjlkf"),
                 (Money::fromFen(20000) + paying.cash.value_or(Money())).toString() + QStringLiteral("|320.00"));
        // One fee line and not two: the first settlement's fee line went with its reversal, and
        // the second settlement added its own.
        QCOMPARE(one(t.db(), "select count(*) from Xfxxedkf where Xfxx_xmbh='FW001'"), QStringLiteral("1"));
    }

    // The reopened lines are open lines again: none still names the bill the
    // reversal deleted, so nothing that reads lines by their bill finds them.
    void reopenedLinesNameNoBill()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money::fromFen(20000)).ok);
        QString error;
        // 200.00 in cash on the 90.20 left to pay, with no member involved, since only the lines
        // matter here.
        const QString bill = settleAndComplete(t.db(), "B305", Paying{.cash = Money::fromFen(20000)}, &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        auto session = lume::test::deskSession(t.db());
        const ReversalResult r = reverseCheckout(*session, bill);
        QVERIFY2(r.ok, qPrintable(r.message));
        // count(*) counts rows while count(Xfxx_jzdh) skips nulls, so "3/0" reads as three open
        // lines of which none has a bill number. An empty string in that column would be counted
        // and fail the test.
        QCOMPARE(one(t.db(), "select count(*)||'/'||count(Xfxx_jzdh) from Xfxxkf where Xfxx_yijie='N'"),
                 QStringLiteral("3/0"));
    }

    // The guest cannot pay more deposit in the pre-settled room (it would
    // leave with the completed stay); the reversal gives the reopened stay
    // the deposit the bill used, and no deposit is lost.
    void depositAfterTheSettlementIsRefused()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        const auto keys = stayWithTwoOrders(t.db(), "B305", Money::fromFen(20000));
        QVERIFY(keys.ok);
        QString bill, error;
        // Settled but deliberately not completed: the deposit attempt below must meet the stay
        // between those two steps.
        const QStringList stays = settleRoom(t.db(), "B305", Paying{.cash = Money::fromFen(20000)}, &bill, &error);
        QVERIFY2(!stays.isEmpty(), qPrintable(error));

        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        // An otherwise ordinary cash deposit of 150.00, so that the settled state of the stay is
        // the reason it is turned down.
        checkin::DepositEntry e;
        e.stayKey = keys.stay();
        e.room = QStringLiteral("B305");
        e.days = QStringLiteral("1");
        e.method = settlement::kCashMethod;
        e.amount = QStringLiteral("150");
        const checkin::Outcome o = checkin::recordDeposit(checkin::checkInContext(*session), e);
        QVERIFY(!o.ok);
        // Comparing the message as well rules out a refusal for some other reason, such as a badly
        // filled entry.
        QCOMPARE(o.message, checkin::kSettledStay);
        // The refused deposit must not hinder the completion, and the books have to balance at
        // this point too, before the reversal runs.
        QVERIFY(complete(t.db(), stays));
        QCOMPARE(depositsUnaccounted(t.db()), Money());

        const ReversalResult r = reverseCheckout(*session, bill);
        QVERIFY2(r.ok, qPrintable(r.message));
        // 200.00 and not 350.00: only the deposit the bill used returns, and nothing of the
        // refused 150.00 was kept.
        QCOMPARE(one(t.db(), "select Ktdjxx_yfk from kfdjxx where ktdjxx_xh=:a1", {keys.stay()}),
                 QStringLiteral("200.00"));
        QCOMPARE(depositsUnaccounted(t.db()), Money());
    }

    // A deposit of 500.00 on 290.20 due: the settlement paid 209.80 back in
    // cash; the reversal gives the stay its whole deposit back.
    void depositAboveTheDueComesBackWhole()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        const auto keys = stayWithTwoOrders(t.db(), "B305", Money::fromFen(50000));
        QVERIFY(keys.ok);
        QString error;
        // An empty Paying means no cash, no payment lines and no member, so the deposit alone
        // covers the bill.
        const QString bill = settleAndComplete(t.db(), "B305", Paying{}, &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        // 500.00 - 290.20 = 209.80, recorded on the bill as change.
        QCOMPARE(one(t.db(), "select zdjl_ssje||'|'||zdjl_zlje from zdjlkf"), QStringLiteral("290.20|209.80"));
        auto session = lume::test::deskSession(t.db());
        const ReversalResult r = reverseCheckout(*session, bill);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(one(t.db(), "select Ktdjxx_yfk from kfdjxx where ktdjxx_xh=:a1", {keys.stay()}),
                 QStringLiteral("500.00"));
        // With the bill gone, this holds only if the remaining deposit lines add up to the same
        // 500.00 the stay holds again. A leftover line for the 209.80 paid out would show here if
        // it were booked as a deposit refund.
        QCOMPARE(depositsUnaccounted(t.db()), Money());
    }

    // A member whose level has no points plan: the settlement credits him
    // nothing, and the reversal takes nothing back (spend and visits).
    void memberWithoutAPointsPlan()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(seedCardAndVoucher(t.db()));
        // Must come before the settlement, which is what looks for the plan when it credits the
        // member.
        QVERIFY(exec(t.db(), "update hyjb set hyjb_jffa=null where hyjb_bh='J1'"));
        // Starting values other than zero, so that a reversal which wrongly took something back
        // would show as a lower number.
        QVERIFY(exec(t.db(), "update hy set hy_xfje=1000,hy_xfcs=3,hy_jf=7 where hy_bh='M001'"));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money::fromFen(20000)).ok);
        const QString member = "select hy_xfje||'|'||hy_xfcs||'|'||hy_jf from hy where hy_bh='M001'";
        QString error;
        const QString bill = settleAndComplete(
            t.db(), "B305", Paying{.member = true, .cash = Money::fromFen(10000)}, &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        // Checked between the two steps as well. Otherwise a settlement that credited and a
        // reversal that took back the same amount would cancel out and pass unnoticed.
        QCOMPARE(one(t.db(), member.toUtf8().constData()), QStringLiteral("1000.00|3|7.00"));
        auto session = lume::test::deskSession(t.db());
        const ReversalResult r = reverseCheckout(*session, bill);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(one(t.db(), member.toUtf8().constData()), QStringLiteral("1000.00|3|7.00"));
    }

    // One station reverses B305's earlier bill while another completes the
    // stay settled since in B305, round after round: the reversal waits for
    // the room or is told it is taken, never a deadlock shown as a failure.
    void reversalRacingACompletionOfTheRoom()
    {
        TestDatabase t;
        lume::test::StationMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        // Only counted for the closing message; no minimum is required, because the winner of each
        // round depends on thread timing.
        int reversed = 0;
        for (int round = 0; round < 10; ++round) {
            // Closes every stay and sets every room back to '1' so that the next round can let
            // B305 again, whichever way the previous round ended.
            QVERIFY(exec(t.db(), "update kfdjxx set Ktdjxx_xfzt_e='false'"));
            QVERIFY(exec(t.db(), "update ctxxkf set Ctxx_zt='1'"));
            QVERIFY(stayWithTwoOrders(t.db(), "B305", Money()).ok);
            QString error;
            // The first bill is finished completely, which leaves the room open to the second stay
            // registered just below.
            const QString earlier = settleAndComplete(t.db(), "B305", Paying{.cash = Money::fromFen(40000)}, &error);
            QVERIFY2(!earlier.isEmpty(), qPrintable(error));
            QVERIFY(stayWithTwoOrders(t.db(), "B305", Money()).ok);
            QString bill;
            // This second stay is settled but left uncompleted. It still holds the room, and the
            // completion that would free it is what races against the reversal of the earlier
            // bill.
            const QStringList stays =
                settleRoom(t.db(), "B305", Paying{.cash = Money::fromFen(40000)}, &bill, &error);
            QVERIFY2(!stays.isEmpty(), qPrintable(error));
            // Both threads wait here until the other has its session, so the two operations start
            // together and not one thread's start-up time apart.
            std::latch ready(2);
            // Each result is written by one station only and read after runTwoStations has
            // returned, so neither needs a lock.
            ReversalResult reversal;
            settlement::CompletionOutcome completion = settlement::CompletionOutcome::Nothing;
            // Each station works on the connection passed to it, because a Qt database connection
            // may be used only from the thread that opened it.
            QVERIFY(runTwoStations(t, [&](int i, QSqlDatabase db) {
                auto session = lume::test::deskSession(db);
                ready.arrive_and_wait();
                if (i == 0) {
                    completion = settlement::completeCheckout(*session, false, stays);
                } else {
                    // Shifts the start of the reversal by 0, 300, 600, 900, 1200 or 1500
                    // microseconds, beginning again at 0 in round 6. This way it meets the
                    // completion at different points of its work.
                    QThread::usleep(300 * (round % 6));
                    reversal = reverseCheckout(*session, earlier);
                }
            }));
            // The completion must succeed in each round, whatever the reversal does; only the
            // reversal has two permitted results.
            QCOMPARE(completion, settlement::CompletionOutcome::Completed);
            QVERIFY2(reversal.ok || reversal.message == reverseMsg::RoomTaken, qPrintable(reversal.message));
            reversed += reversal.ok;
        }
        // A deadlock that reached the user would appear as one of these two failure texts,
        // possibly without changing the results checked in the loop.
        QVERIFY(!messages.texts().contains(reverseMsg::Failed));
        QVERIFY(!messages.texts().contains(settlement::completionMsg::Failed));
        qInfo("reversed in %d of 10 rounds", reversed);
    }

    void failureChangesNothing_data()
    {
        // The column selects where the reversal breaks: inside one of its statements, or in the
        // hook once all of them have run.
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("a statement the database refuses") << true;
        QTest::newRow("an exception after the last statement") << false;
    }
    void failureChangesNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(seedCardAndVoucher(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money::fromFen(20000)).ok);
        QString error;
        // 50.00 + 20.00 + 20.20 is exactly the 90.20 left after the deposit, so no change arises.
        // The member payments put the card and voucher among the things that must stay as they
        // are.
        const QString bill = settleAndComplete(
            t.db(), "B305",
            Paying{.member = true, .storedValue = Money::fromFen(5000), .voucher = Money::fromFen(2000),
                   .cash = Money::fromFen(2020)},
            &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        // Created after the settlement, so only the reversal can meet it. An exception raised in a
        // row trigger makes PostgreSQL abort the transaction, which must also undo the statements
        // that ran before the deletion.
        if (refusedStatement)
            // the payment lines refuse their deletion, halfway through
            QVERIFY(exec(t.db(), "create function refuse() returns trigger language plpgsql as "
                                 "$$ begin raise exception 'refused'; end $$")
                    && exec(t.db(), "create trigger refuse before delete on zdfkmxkf for each row "
                                    "execute function refuse()"));
        const QString settled = before(t.db(), "B305");
        // before() only counts the settled lines, so their keys are kept separately. A line
        // swapped for another would leave the count unchanged.
        const QString lines = one(t.db(), "select string_agg(Xfxx_xh, ',' order by Xfxx_xh) from Xfxxedkf");

        auto session = lume::test::deskSession(t.db());
        FakeMessages messages;
        // The hook throws only in the second row. In the first it does nothing and the trigger is
        // what makes the reversal fail.
        const ReversalResult r = reverseCheckout(*session, bill, [refusedStatement] {
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        QVERIFY(!r.ok);
        // Both causes must end in the same general message, and the exception must not escape from
        // reverseCheckout.
        QCOMPARE(r.message, reverseMsg::Failed);
        QCOMPARE(before(t.db(), "B305"), settled);
        QCOMPARE(one(t.db(), "select string_agg(Xfxx_xh, ',' order by Xfxx_xh) from Xfxxedkf"), lines);
        // The snapshot holds only the number of bills, so this confirms that the one left is the
        // same bill.
        QCOMPARE(one(t.db(), "select count(*) from zdjlkf where zdjl_zdh=:a1", {bill}), QStringLiteral("1"));
    }

    void twoStationsOnOneBill_data()
    {
        QTest::addColumn<bool>("secondSettles");
        QTest::newRow("both reverse") << false;
        QTest::newRow("the second settles the room meanwhile") << true;
    }
    // Two stations at the bill at once, several times: the reversal wins,
    // the other is told, the card is refunded once and no second bill is
    // written.
    void twoStationsOnOneBill()
    {
        QFETCH(bool, secondSettles);
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(seedCardAndVoucher(t.db()));
        const QStringList rooms = {"B305", "B306", "B307"};
        // Each room serves as one round with a stay and bill of its own. Earlier rooms stay
        // reopened, which is why the queries below filter by room.
        for (const QString& room : rooms) {
            QVERIFY(stayWithTwoOrders(t.db(), room, Money::fromFen(20000)).ok);
            QString error;
            // 90.20 from the card is exactly what the 200.00 deposit leaves open, so the refund to
            // expect is 90.20 as well.
            const QString bill = settleAndComplete(
                t.db(), room, Paying{.member = true, .storedValue = Money::fromFen(9020)},
                &error);
            QVERIFY2(!bill.isEmpty(), qPrintable(error));
            // Read after the settlement took its share, so it is the base from which a single
            // refund is measured.
            const Money balance = Money::parse(one(t.db(), "select hy_kye from hy where hy_bh='M001'"));

            std::latch ready(2);
            // Signals between the two threads, hence atomic. firstHolds and secondWaited are set
            // by the first station and secondDone by the second.
            std::atomic<bool> firstHolds{false}, secondWaited{false}, secondDone{false};
            ReversalResult results[2];
            QString settling;
            QVERIFY(runTwoStations(t, [&](int i, QSqlDatabase db) {
                auto session = lume::test::deskSession(db);
                ready.arrive_and_wait();
                if (i == 1) {
                    // The second station starts only when the first has reached its hook, where
                    // its statements have run but its transaction is still open.
                    waitUntil(firstHolds);
                    if (secondSettles) {
                        settlement::LoadResult load = settlement::loadSettlement(*session, room);
                        // The refusal may come from loading or from settling, so whichever message
                        // arises is kept. An empty text would mean that the second settlement went
                        // through.
                        settling = load.ok ? settlement::settle(*session, load.draft, {}).message : load.message;
                    } else {
                        results[1] = reverseCheckout(*session, bill);
                    }
                    secondDone = true;
                    return;
                }
                results[0] = reverseCheckout(*session, bill, [&] {
                    firstHolds = true;
                    // A second station that settles must finish while the first still holds its
                    // transaction, so the hook waits for it and the comma expression then yields
                    // true. One that reverses has to wait for the first one's locks, so waiting
                    // for its end would never return; the hook holds on until it is seen waiting.
                    secondWaited = secondSettles ? (waitUntil(secondDone), true) : holdUntilAnotherWaits(db);
                });
            }));
            // Proves that the stations really overlapped; without it the case could pass with one
            // simply running after the other.
            QVERIFY(secondWaited);
            QVERIFY2(results[0].ok, qPrintable(results[0].message));
            if (secondSettles) {
                QVERIFY(!settling.isEmpty());
                // Zero covers both halves at once: the reversed bill is deleted and the other
                // station wrote none in its place.
                QCOMPARE(one(t.db(), "select count(*) from zdjlkf where zdjl_ctbh=:a1", {room}), QStringLiteral("0"));
            } else {
                QVERIFY(!results[1].ok);
                // The loser is told that the bill changed and does not get the general failure
                // text.
                QCOMPARE(results[1].message, reverseMsg::Changed);
            }
            // One refund of 90.20 on top of the balance; two reversals going through would have
            // added 180.40.
            QCOMPARE(Money::parse(one(t.db(), "select hy_kye from hy where hy_bh='M001'")),
                     balance + Money::fromFen(9020));
            QCOMPARE(one(t.db(), "select count(*) from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e='true'", {room}),
                     QStringLiteral("1"));
        }
    }

    void transferredBill_data()
    {
        QTest::addColumn<bool>("tabOpen");
        QTest::newRow("the tab still open") << true;
        QTest::newRow("the tab settled since") << false;
    }
    // A bill carried to the bath department's tab: the reversal takes the
    // line off the open tab; once the tab is settled it is refused.
    void transferredBill()
    {
        QFETCH(bool, tabOpen);
        TestDatabase t;
        // This case seeds no plan, fee or member. The stay carries a deposit of 50.00, which the
        // open-tab row expects back at the end.
        QVERIFY(stayWithTwoOrders(t.db(), "B322", Money::fromFen(5000)).ok);
        QVERIFY(lume::test::openBathTab(t.db()));
        auto session = lume::test::deskSession(t.db());
        settlement::LoadResult load = settlement::loadSettlement(*session, "B322");
        QVERIFY(load.ok);
        settlement::CheckoutRequest req;
        // Only the transfer is set on the request: no cash and no member, so the bill is carried
        // over and not paid at the desk.
        req.transfer = settlement::BillTransfer{true, "88", "XY1"};
        const settlement::CheckoutResult settled = settlement::settle(*session, load.draft, req);
        QVERIFY2(settled.ok, qPrintable(settled.message));
        QCOMPARE(settlement::completeCheckout(*session, false, settled.settledStays),
                 settlement::CompletionOutcome::Completed);
        // Confirms that the transfer did write a line on the tab, so the later count of zero means
        // it was removed.
        QCOMPARE(one(t.db(), "select count(*) from xfxxxy"), QStringLiteral("1"));
        // Changes only the tab, after the bill is complete, to stand for a tab settled in the
        // meantime.
        if (!tabOpen) QVERIFY(exec(t.db(), "update xydjxx set Ktdjxx_xfzt_e='false'"));
        const QString state = before(t.db(), "B322");

        const ReversalResult r = reverseCheckout(*session, settled.billNumber);
        if (!tabOpen) {
            // On refusal the desk's own tables and the line on the tab must both be unchanged. The
            // return keeps the success checks below from running for this row.
            QCOMPARE(r.message, reverseMsg::TransferSettled);
            QCOMPARE(before(t.db(), "B322"), state);
            QCOMPARE(one(t.db(), "select count(*) from xfxxxy"), QStringLiteral("1"));
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(one(t.db(), "select count(*) from xfxxxy"), QStringLiteral("0"));
        // The deposit is back on the stay and the stay is open again, while the line has left the
        // tab.
        QCOMPARE(one(t.db(), "select Ktdjxx_yfk||'|'||Ktdjxx_xfzt_e from kfdjxx"), QStringLiteral("50.00|true"));
    }

    void refusals_data()
    {
        // Each damage is one SQL statement run after the bill is complete, and `message` is the
        // refusal it must lead to.
        QTest::addColumn<QString>("damage");   // what happened to the bill or its room since
        QTest::addColumn<QString>("message");
        QTest::newRow("settled yesterday") << "update zdjlkf set zdjl_ldsj='2024-03-04 23:59:00'" << reverseMsg::NotToday;
        QTest::newRow("a repayment") << "update zdjlkf set zdjl_zdlx_E='gzhk'" << reverseMsg::Repayment;
        // Makes the other stay name the same bill, so two stays share it.
        QTest::newRow("merged") << "update kfdjxx set Ktdjxx_jzdh=(select zdjl_zdh from zdjlkf) where ktdjxx_xh='kfdjOTHER'"
                                << reverseMsg::Merged;
        QTest::newRow("a debt partly repaid")
            << "insert into Gzdhkmxkf values ('HK1',(select zdjl_zdh from zdjlkf),10,5,0)" << reverseMsg::Repaid;
        // Clears the bill number from every stay, so the bill no longer leads to any.
        QTest::newRow("no stay") << "update kfdjxx set Ktdjxx_jzdh=''" << reverseMsg::BadBill;
        // Opens the other stay in the same room, which leaves no place for the one to be reopened.
        QTest::newRow("room let again") << "update kfdjxx set Ktdjxx_xfzt_e='true' where ktdjxx_xh='kfdjOTHER'"
                                        << reverseMsg::RoomTaken;
    }
    // Each refusal before the question, and again under the locks.
    void refusals()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money::fromFen(20000)).ok);
        QString error;
        const QString bill = settleAndComplete(t.db(), "B305", Paying{.cash = Money::fromFen(10000)}, &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        // an earlier, closed stay of the room
        lume::test::StayOptions o;
        // The fixed key lets the damage statements address this stay by name. It is registered
        // after the bill is complete and closed from the start, so by itself it does not block the
        // reversal.
        o.rooms = {lume::test::StayRoom{.room = "B305", .key = "kfdjOTHER"}};
        o.open = false;
        QVERIFY(lume::test::registerStay(t.db(), o).ok);
        QVERIFY(exec(t.db(), damage));
        // Taken after the damage, so the comparison at the end measures only what the refused
        // reversal did.
        const QString state = before(t.db(), "B305");
        // The same message is expected twice, from the check alone and from the reversal itself.
        // The second matters because the state may change between asking the user and acting.
        QCOMPARE(reversalRefusal(t.db(), bill), message);
        auto session = lume::test::deskSession(t.db());
        const ReversalResult r = reverseCheckout(*session, bill);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(before(t.db(), "B305"), state);
    }

    // The reprint shows the deposit the bill took, not the stay's zero, and
    // the cash counted.
    void reprintKeepsTheDeposit()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(seedCardAndVoucher(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money::fromFen(20000)).ok);
        QString error;
        // 50.00 + 30.00 + 20.00 makes 100.00 on the 90.20 left after the deposit, hence the change
        // of 9.80 expected below.
        const QString bill = settleAndComplete(
            t.db(), "B305",
            Paying{.member = true, .storedValue = Money::fromFen(5000), .bankCard = Money::fromFen(3000),
                   .cash = Money::fromFen(2000)},
            &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        const auto print = reprintOf(t.db(), bill);
        QVERIFY(print);
        QCOMPARE(print->deposit.toString(), QStringLiteral("200.00"));
        // The cash as it was handed over, 20.00, and not the 10.20 that remained after the change.
        QCOMPARE(print->cash.toString(), QStringLiteral("20.00"));
        QCOMPARE(print->change.toString(), QStringLiteral("9.80"));
        QCOMPARE(print->storedValue.toString(), QStringLiteral("50.00"));
        QCOMPARE(print->bankCard.toString(), QStringLiteral("30.00"));
        QCOMPARE(print->memberCard, QStringLiteral("M001"));
        QCOMPARE(print->members.size(), 1);
        QCOMPARE(print->members[0].points, QStringLiteral("2.00"));
        // A number that no bill has gives an empty result, so callers must test it before reading
        // any field.
        QVERIFY(!reprintOf(t.db(), QStringLiteral("ZD-none")));
    }
};

// The class carries Q_OBJECT inside a .cpp file, so its generated moc code has to be included
// here, after the full class definition.
LUME_TEST_MAIN(ReverseCheckoutTest)
#include "test_reversecheckout.moc"
