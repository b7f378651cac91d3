// The shift handover on the desk's own logic: a shift of check-in with a
// deposit, orders, a settlement in cash and by bank card and a repayment,
// handed to the next operator; what the handover refuses; all or nothing.
#include <QSqlQuery>

#include <latch>
#include <stdexcept>

#include "desk/accounts/repayment.h"
#include "desk/accounts/tests/debtfixture.h"
#include "desk/cashdesk/shiftlists.h"
#include "desk/cashdesk/shiftrecords.h"
#include "desk/domain/rightstable.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "shiftfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::cashdesk;
using lume::test::scalar;
using lume::test::TestDatabase;
using shiftfixture::kPassword;

namespace {

QDateTime shiftAt(int hour, int minute = 0, int second = 0) { return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second)); }

QString oneValue(const QSqlDatabase& db, const char* sql, const QStringList& params = {})
{
    return scalar(db, QString::fromUtf8(sql), params);
}

// What the shift records hold, as one text.
QString records(const QSqlDatabase& db)
{
    return oneValue(db, "select count(*) from kfjb") + u'/' + oneValue(db, "select count(*) from jbmxkf");
}

// Room `room` checked in by `op` at `when` with `deposit`, and two bottles of water.
lume::test::StayKeys stay(const QSqlDatabase& db, const QString& room, Money deposit, const QDateTime& when,
                          const QString& op = QStringLiteral("888"))
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room, .listPrice = Money::fromFen(28800), .price = Money::fromFen(28800)}};
    o.deposit = deposit;
    o.openedAt = when;
    o.operatorCode = op;
    lume::test::StayKeys keys = lume::test::registerStay(db, o);
    lume::test::Line water{.item = "1012", .name = "矿泉水", .category = "115", .categoryName = "小食品",
                           .price = Money::fromFen(500), .quantity = "2", .at = when.addSecs(600)};
    if (keys.ok && lume::test::addLines(db, keys.stay(), {water}).isEmpty()) keys.ok = false;
    return keys;
}

// The desk's settlement of `room` by the session's operator: `card` by bank card, the rest in cash.
settlement::CheckoutResult settleRoom(Session& session, const QString& room, Money card)
{
    settlement::LoadResult load = settlement::loadSettlement(session, room);
    if (!load.ok) {
        settlement::CheckoutResult refused;
        refused.message = load.message;
        return refused;
    }
    if (!card.isZero()) {
        settlement::PaymentTarget target;
        target.billKey = load.draft.mainStay;
        target.operatorCode = session.account.code;
        target.room = room;
        target.guest = QStringLiteral("张三");
        settlement::PaymentLine line;
        line.method = settlement::kBankCardMethod;
        line.amount = card;
        settlement::addPaymentLine(session.db, target, line);
    }
    settlement::CheckoutRequest req;
    req.cash = settlement::currentTotals(session, load.draft, req).stillDue;
    return settlement::settle(session, load.draft, req);
}

// 888's shift: a check-in at 08:00 with 200 deposit, water, settled at 10:00
// with 50 by bank card and the rest (48) in cash, and completed; a debt bill of 09:00 repaid
// with 80 in cash at 11:00. Another operator's deposit meanwhile.
bool shiftOf888(const TestDatabase& t, Session& session)
{
    if (!debtfixture::seedMembers(t.db())) return false;
    const QString debt = debtfixture::debtBill(t.db(), "B301", Money::fromFen(8000), Money::fromFen(8000));
    if (debt.isEmpty()) return false;
    if (!stay(t.db(), "B305", Money::fromFen(20000), shiftAt(8)).ok) return false;
    if (!stay(t.db(), "B306", Money::fromFen(5000), shiftAt(8, 30), QStringLiteral("805")).ok) return false;
    Clock::set(shiftAt(10));
    const settlement::CheckoutResult settled = settleRoom(session, "B305", Money::fromFen(5000));
    // the main window's completion moves the settled lines and frees the room
    if (!settled.ok
        || settlement::completeCheckout(session, false, settled.settledStays)
               != settlement::CompletionOutcome::Completed)
        return false;
    Clock::set(shiftAt(11));
    const accounts::RepaymentOpening o = accounts::openRepayment(session, {debt});
    if (!o.ok) return false;
    accounts::RepaymentRequest req;
    req.bills = {debt};
    req.workKey = o.workKey;
    req.owedShown = o.owed;
    req.cash = Money::fromFen(8000);
    if (!accounts::repayDebts(session, req).ok) return false;
    Clock::set(shiftfixture::kNow);
    return true;
}

} // namespace

class ShiftHandoverTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(shiftfixture::kNow); }
    void cleanup() { Clock::reset(); }

    void shiftHandedToTheNextOperator()
    {
        TestDatabase t;
        test::FakeMessages messages;
        QVERIFY(shiftfixture::seedOperators(t.db()));
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        QVERIFY(shiftOf888(t, *session));

        const DutyPeriod period = dutyPeriod(t.db(), "888", Clock::now());
        QCOMPARE(period.start, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        const QList<MethodMoney> shown = moneyInHand(t.db(), "888", period);
        // the deposit, the settlement's cash and card, the repayment's cash: every method listed
        QCOMPARE(oneValue(t.db(), "select string_agg(zdfkmx_fkfs||':'||s, ',' order by zdfkmx_fkfs) from (select "
                             "zdfkmx_fkfs,sum(zdfkmx_fkje) as s from zdfkmxkf where zdfkmx_czy='888' group by "
                             "zdfkmx_fkfs) t"),
                 QStringLiteral("现金:328.00,银行卡:50.00"));

        const ShiftWrite w = handOver(*session, HandoverRequest{"801", kPassword, shown});
        QVERIFY2(w.ok, qPrintable(w.message));
        QCOMPARE(w.at, shiftfixture::kNow);

        // one handover row whose takings are the sum of the shift's payment lines
        QCOMPARE(oneValue(t.db(), "select count(*) from kfjb"), QStringLiteral("1"));
        QCOMPARE(oneValue(t.db(), "select kcjb_yg1||'|'||kcjb_yg2||'|'||to_char(kcjb_date,'YYYY-MM-DD HH24:MI:SS')||'|'"
                             "||kcjb_yyje||'|'||kcjb_sjje||'|'||kcjb_xbje||'|'||kcjb_lx||'|'||kcjb_bh from kfjb"),
                 QStringLiteral("888|801|2024-03-05 12:30:00|378.00|378.00|0.00|交班|") + w.recordKey);
        QCOMPARE(oneValue(t.db(), "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_czy='888'"), QStringLiteral("378.00"));
        // one line per method
        QCOMPARE(oneValue(t.db(), "select string_agg(jbmx_fkfs||':'||jbmx_fkje||':'||jbmx_jkje||':'||jbmx_czy||':'||jbmx_lx"
                             "||':'||(jbmx_bh=:a1), ',' order by jbmx_fkfs) from jbmxkf",
                     {w.recordKey}),
                 QStringLiteral("现金:328.00:0.00:888:上交营业款:true,银行卡:50.00:0.00:888:上交营业款:true"));

        // the session now acts as 801: his name, password, rights and limits
        QCOMPARE(session->account.code, QStringLiteral("801"));
        QCOMPARE(session->account.name, QStringLiteral("李四"));
        QCOMPARE(session->account.password, kPassword);
        QVERIFY(holdsRight(session->account, GuardedAction::Checkout));
        QVERIFY(!holdsRight(session->account, GuardedAction::ShiftHandover));
        QCOMPARE(session->account.creditLimit.toString(), QStringLiteral("500.00"));

        // and his name goes on the next bill
        QVERIFY(stay(t.db(), "B307", Money(), shiftAt(12)).ok);
        Clock::set(shiftfixture::kNow.addSecs(600));
        const settlement::CheckoutResult next = settleRoom(*session, "B307", Money());
        QVERIFY2(next.ok, qPrintable(next.message));
        QCOMPARE(oneValue(t.db(), "select zdjl_czy||'|'||zdjl_skr from zdjlkf where zdjl_zdh=:a1", {next.billNumber}),
                 QStringLiteral("801|801"));
        // 888's next shift starts at the handover, empty
        QVERIFY(moneyInHand(t.db(), "888", dutyPeriod(t.db(), "888", Clock::now())).isEmpty());
        QVERIFY(messages.shown().isEmpty());
    }

    // What the handover window lists of 888's shift, amounts to the fen.
    void listsOfTheShift()
    {
        TestDatabase t;
        test::FakeMessages messages;
        QVERIFY(shiftfixture::seedOperators(t.db()));
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        QVERIFY(shiftOf888(t, *session));
        const DutyPeriod period = dutyPeriod(t.db(), "888", Clock::now());
        const QString bill = oneValue(t.db(), "select zdjl_zdh from zdjlkf where zdjl_ctbh='B305'");

        const ResultRows bills = shiftBills(t.db(), "888", period);
        int b305 = -1;
        for (int r = 0; r < bills.size(); ++r)
            if (bills.text(r, "zdjl_zdh") == bill) b305 = r;
        QVERIFY(b305 >= 0);
        QCOMPARE(bills.value(b305, "zdjl_ldsj").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        QCOMPARE(bills.money(b305, "zdjl_xfje"), Money::fromFen(29800));
        QCOMPARE(bills.money(b305, "zdjl_yhje"), Money());
        QCOMPARE(bills.text(b305, "zdjl_skr"), QStringLiteral("888"));
        // another operator's bills are not his
        QVERIFY(shiftBills(t.db(), "805", period).isEmpty());

        const auto rowsOf = [](const ResultRows& rows, const QStringList& fields) {
            QList<QStringList> out;
            for (int r = 0; r < rows.size(); ++r) {
                QStringList row;
                for (const QString& f : fields) row << rows.text(r, f);
                out << row;
            }
            return out;
        };
        const ResultRows summary = shiftSalesSummary(t.db(), "888", period);
        QVERIFY(rowsOf(summary, {"xfxx_xmbh", "xfxx_xmmc"}).contains(QStringList{"1012", "矿泉水"}));
        const int water = int(rowsOf(summary, {"xfxx_xmbh"}).indexOf(QStringList{"1012"}));
        QCOMPARE(summary.value(water, "xfxx_xfsl").toDouble(), 2.0);
        QCOMPARE(summary.money(water, "xfxx_xfje"), Money::fromFen(1000));
        const ResultRows lines = shiftSalesLines(t.db(), "888", period);
        QVERIFY(rowsOf(lines, {"xfxx_xmbh", "xfxx_xmmc", "xfxx_dw"}).contains(QStringList{"1012", "矿泉水", "瓶"}));

        // B306 of 805 is still in the house with its deposit
        const ResultRows guests = guestsInHouse(t.db());
        QCOMPARE(guests.size(), 1);
        QCOMPARE(guests.text(0, "ktdjxx_ctbh"), QStringLiteral("B306"));
        QCOMPARE(guests.money(0, "ktdjxx_yfk"), Money::fromFen(5000));
        QVERIFY(shiftDebtBills(t.db(), period).column("hkje") >= 0);
    }

    void handoverRefused_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("no next operator") << "" << kPassword << false << shiftMsg::ChooseNext;
        QTest::newRow("himself") << "888" << "" << false << shiftMsg::ChooseNext;
        QTest::newRow("empty box") << "801" << "" << false << shiftMsg::WrongPassword;
        QTest::newRow("blank box") << "801" << "   " << false << shiftMsg::WrongPassword;
        QTest::newRow("a password typed for one without") << "802" << "x" << false << shiftMsg::WrongPassword;
        QTest::newRow("wrong password") << "801" << "abd" << false << shiftMsg::WrongPassword;
        QTest::newRow("the digest typed") << "801" << PasswordDigest(kPassword) << false << shiftMsg::WrongPassword;
        QTest::newRow("unknown operator") << "899" << kPassword << false << shiftMsg::WrongPassword;
        QTest::newRow("disabled") << "803" << kPassword << false << shiftMsg::Disabled;
        QTest::newRow("no rights group") << "804" << kPassword << false << shiftMsg::NoRightsGroup;
        QTest::newRow("takings changed since shown") << "801" << kPassword << true << shiftMsg::Changed;
    }
    void handoverRefused()
    {
        QFETCH(QString, next);
        QFETCH(QString, password);
        QFETCH(bool, changedMeanwhile);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(shiftfixture::seedOperators(t.db()));
        QVERIFY(stay(t.db(), "B305", Money::fromFen(20000), shiftAt(8)).ok);
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        const OperatorAccount before = session->account;
        const QList<MethodMoney> shown = moneyInHand(t.db(), "888", dutyPeriod(t.db(), "888", Clock::now()));
        QCOMPARE(shown.size(), 1);
        // a deposit taken after the window showed its takings
        if (changedMeanwhile) QVERIFY(stay(t.db(), "B306", Money::fromFen(100), shiftAt(12, 29)).ok);

        const ShiftWrite w = handOver(*session, HandoverRequest{next, password, shown});
        QVERIFY(!w.ok);
        QCOMPARE(w.message, message);
        QCOMPARE(records(t.db()), QStringLiteral("0/0"));
        QCOMPARE(session->account.code, before.code);
        QCOMPARE(session->account.rightFlags, before.rightFlags);
    }

    // A statement the database refuses halfway, and an exception after the
    // last statement: nothing written, the desk still 888's.
    void handoverAllOrNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("refused statement") << true;
        QTest::newRow("exception before the commit") << false;
    }
    void handoverAllOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        test::FakeMessages messages;
        QVERIFY(shiftfixture::seedOperators(t.db()));
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        QVERIFY(shiftOf888(t, *session));
        const QList<MethodMoney> shown = moneyInHand(t.db(), "888", dutyPeriod(t.db(), "888", Clock::now()));
        QCOMPARE(shown.size(), 2);
        // the second method's line is refused, after the record and the first line
        if (refusedStatement)
            QVERIFY(test::exec(t.db(), "alter table jbmxkf add constraint no_card check (jbmx_fkfs<>'银行卡')"));
        HandoverRequest req{"801", kPassword, shown};
        bool reached = false;
        if (!refusedStatement)
            req.beforeCommit = [&] {
                reached = true;
                QCOMPARE(oneValue(t.db(), "select count(*) from jbmxkf"), QStringLiteral("2"));
                throw std::runtime_error("injected");
            };
        const ShiftWrite w = handOver(*session, req);
        QVERIFY(!w.ok);
        QCOMPARE(reached, !refusedStatement);
        QCOMPARE(w.message, shiftMsg::HandoverFailed);
        QCOMPARE(records(t.db()), QStringLiteral("0/0"));
        QCOMPARE(session->account.code, QStringLiteral("888"));
    }

    // [shift start, handover): a line in the handover's second belongs to
    // the next shift only; a later handover starts where the last one ended.
    void periodIsHalfOpen()
    {
        TestDatabase t;
        QVERIFY(shiftfixture::seedOperators(t.db()));
        QVERIFY(shiftfixture::grantHandover(t.db()));   // 801 hands back
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        QVERIFY(stay(t.db(), "B305", Money::fromFen(20000), shiftAt(8)).ok);
        QVERIFY(stay(t.db(), "B306", Money::fromFen(3000), shiftfixture::kNow).ok);   // in the handover's second
        const DutyPeriod first = dutyPeriod(t.db(), "888", Clock::now());
        QList<MethodMoney> shown = moneyInHand(t.db(), "888", first);
        QCOMPARE(totalInHand(shown).toString(), QStringLiteral("200.00"));
        // 50 handed in within the handover's second, just before it: netted in this shift only
        shown[0].moved = Money::fromFen(5000);
        QVERIFY(handInTakings(*session, TakingsRequest{"801", kPassword, shown}).ok);
        shown = moneyInHand(t.db(), "888", first);
        QCOMPARE(totalInHand(shown).toString(), QStringLiteral("150.00"));
        QVERIFY(handOver(*session, HandoverRequest{"801", kPassword, shown}).ok);
        QCOMPARE(oneValue(t.db(), "select kcjb_yyje from kfjb where kcjb_lx='交班'"), QStringLiteral("150.00"));

        // 801 hands back to 888 an hour later: 888's next shift starts at the first handover
        Clock::set(shiftAt(13, 30));
        // 888 has no password: he takes over with an empty box, as he logs in
        QVERIFY(handOver(*session, HandoverRequest{"888", "x", {}}).message == shiftMsg::WrongPassword);
        QVERIFY2(handOver(*session, HandoverRequest{"888", "", {}}).ok, "801 had no takings");
        QCOMPARE(session->account.code, QStringLiteral("888"));
        const DutyPeriod second = dutyPeriod(t.db(), "888", Clock::now());
        QCOMPARE(second.start, shiftfixture::kNow);
        QCOMPARE(second.text(), QStringLiteral("2024-03-05 12:30:00 至 2024-03-05 13:30:00"));
        const QList<MethodMoney> next = moneyInHand(t.db(), "888", second);
        QCOMPARE(next.size(), 1);
        QCOMPARE(next[0].inHand.toString(), QStringLiteral("30.00"));
    }

    // 888 hands over twice: his third shift starts at the latest handover
    // and counts nothing either earlier shift handed over.
    void aSecondHandoverStartsTheNextShift()
    {
        TestDatabase t;
        QVERIFY(shiftfixture::seedOperators(t.db()));
        QVERIFY(shiftfixture::grantHandover(t.db()));   // 801 hands back
        QVERIFY(test::exec(t.db(), "update czy set czy_mm=:a1 where czy_bh='888'", {PasswordDigest(kPassword)}));
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        const auto handOverAt = [&](const QDateTime& at, const QString& next) {
            Clock::set(at);
            const QList<MethodMoney> shown = moneyInHand(t.db(), session->account.code,
                                                         dutyPeriod(t.db(), session->account.code, at));
            return handOver(*session, HandoverRequest{next, kPassword, shown});
        };
        QVERIFY(stay(t.db(), "B305", Money::fromFen(20000), shiftAt(8)).ok);
        QVERIFY(handOverAt(shiftAt(9), "801").ok);
        QVERIFY(handOverAt(shiftAt(9, 30), "888").ok);
        QVERIFY(stay(t.db(), "B306", Money::fromFen(3000), shiftAt(10)).ok);
        QVERIFY(handOverAt(shiftAt(11), "801").ok);
        QVERIFY(handOverAt(shiftAt(11, 30), "888").ok);
        QVERIFY(stay(t.db(), "B307", Money::fromFen(1000), shiftAt(12)).ok);
        const DutyPeriod third = dutyPeriod(t.db(), "888", shiftAt(13));
        QCOMPARE(third.start, shiftAt(11));
        const QList<MethodMoney> inHand = moneyInHand(t.db(), "888", third);
        QCOMPARE(totalInHand(inHand).toString(), QStringLiteral("10.00"));
        const ShiftWrite w = handOverAt(shiftAt(13), "801");
        QVERIFY2(w.ok, qPrintable(w.message));
        QCOMPARE(oneValue(t.db(), "select string_agg(kcjb_yyje::text,',' order by kcjb_date) from kfjb "
                                  "where kcjb_yg1='888'"),
                 QStringLiteral("200.00,30.00,10.00"));
    }

    // 888's settlement, loaded before his handover, commits after it at
    // another station: its payment lands in exactly one shift, whatever the
    // order of the commits.
    void aSettlementCommittingAroundTheHandoverIsCountedOnce()
    {
        TestDatabase t;
        QVERIFY(shiftfixture::seedOperators(t.db()));
        QVERIFY(stay(t.db(), "B305", Money(), shiftAt(8)).ok);
        Clock::set(shiftAt(10));
        std::latch loaded(2);
        settlement::CheckoutResult settled;
        ShiftWrite handed;
        QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase db) {
            auto session = test::deskSession(db);
            session->account.code = QStringLiteral("888");
            if (i == 0) {
                settlement::LoadResult load = settlement::loadSettlement(*session, "B305");
                settlement::CheckoutRequest req;
                req.cash = load.ok ? settlement::currentTotals(*session, load.draft, req).stillDue : Money();
                // the handover starts while the settlement has yet to commit
                req.beforeCommit = [&](QSqlQuery&) {
                    Clock::set(shiftAt(10, 5));
                    loaded.arrive_and_wait();
                    test::holdUntilAnotherWaits(db);
                };
                if (load.ok) settled = settlement::settle(*session, load.draft, req);
            } else {
                loaded.arrive_and_wait();
                const QList<MethodMoney> shown = moneyInHand(db, "888", dutyPeriod(db, "888", Clock::now()));
                handed = handOver(*session, HandoverRequest{"801", kPassword, shown});
                // a handover that found the takings changed is made again on what stands now
                if (!handed.ok && handed.message == shiftMsg::Changed)
                    handed = handOver(*session, HandoverRequest{"801", kPassword,
                                                                moneyInHand(db, "888", dutyPeriod(db, "888", Clock::now()))});
            }
        }));
        QVERIFY2(settled.ok, qPrintable(settled.message));
        QVERIFY2(handed.ok, qPrintable(handed.message));
        const QString paid = oneValue(t.db(), "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_czy='888'");
        QVERIFY(Money::parse(paid) > Money());
        // what the handover counted and what 888's next shift holds make every payment once
        Clock::set(shiftAt(12));
        const Money next = totalInHand(moneyInHand(t.db(), "888", dutyPeriod(t.db(), "888", Clock::now())));
        QCOMPARE((Money::parse(oneValue(t.db(), "select kcjb_yyje from kfjb")) + next).toString(), paid);
    }
};

LUME_TEST_MAIN(ShiftHandoverTest)
#include "test_shifthandover.moc"
