// Payments other than cash at checkout: the stored-value debit that two
// stations cannot take below zero, vouchers that pay once, the voucher
// check of a bill's payments, and the free discount within the operator's limits.
#include <QSqlQuery>

#include "desk/settlement/checkout.h"
#include "desk/settlement/discounts.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "settlementfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settlement;
using namespace settlementfixture;
using lume::test::TestDatabase;

namespace {

// Stored-value member S1 (password "1234", balance `balance`), discount-card
// member D1 without a password, voucher V1 worth 50.00 valid to kNow's day.
bool seedMembersAndVoucher(const QSqlDatabase& db, const QString& balance)
{
    // The inserts are chained, so the first failure stops the rest and returns false. V1 starts in
    // state "1"; a settlement that uses it sets "2".
    return insertRow(db, "hy",
                     {{"hy_bh", "S1"}, {"hy_mc", "储值会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_id", "CARD-S1"},
                      {"hy_mm", PasswordDigest(QStringLiteral("1234"))}, {"hy_kye", balance}}) &&
           insertRow(db, "hy", {{"hy_bh", "D1"}, {"hy_mc", "折扣会员"}, {"hy_lxbh", "zk"}, {"hy_zt", "正常"}, {"hy_mm", " "}}) &&
           insertRow(db, "Djqgl",
                     {{"Djqglbh", "V1"}, {"Djqglzt", "1"}, {"Djqglyxrq", "2024-03-05"}, {"Djqglmz", "50"}});
}

// Ties a payment row to the bill's main stay, the operator and the room. The operator comes from
// the session, which keeps the pending rows of two stations apart.
PaymentTarget targetOf(const SettlementDraft& d, const Session& s)
{
    return PaymentTarget{d.mainStay, s.account.code, d.room, QStringLiteral("普通宾客")};
}

// A payment from S1's balance; the voucher and note fields stay empty. The amount is given as
// text, so a test can write "150.01" as it stands.
PaymentLine storedValue(const char* amount)
{
    return PaymentLine{kStoredValueMethod, Money::parse(QString::fromLatin1(amount)), QStringLiteral("S1"), {}, {}};
}

} // namespace

// The settlement tests share one path: loadSettlement builds the draft, addPaymentLine puts
// pending rows into zdfkmxkftemp, and settle turns them into the bill's payments in zdfkmxkf while
// it debits the member and uses up the voucher. On a refusal the pending rows stay. The discount
// tests stop before settle and look at the draft and its working lines in pg_temp.jztemp.
class PaymentsTest : public QObject {
    Q_OBJECT
private slots:
    // Voucher validity is checked against Clock::today(), so the clock is fixed before each test
    // and each data row; V1 is valid up to that very day.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    // Stored value, a voucher and a bank card pay the whole bill: the lines
    // reach the bill, the balance falls and the voucher is used.
    void mixedPaymentsSettle()
    {
        TestDatabase t;
        QVERIFY(seedMembersAndVoucher(t.db(), "500"));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B305");
        QVERIFY2(load.ok, qPrintable(load.message));
        // 288 + 10 + 12
        QCOMPARE(load.draft.consumption.toString(), QStringLiteral("310.00"));
        const PaymentTarget target = targetOf(load.draft, *session);
        // The three payments make 200.00 + 50.00 + 60.00 = 310.00, the whole bill, so the
        // settlement below needs no cash in its request.
        addPaymentLine(t.db(), target, storedValue("200"));
        addPaymentLine(t.db(), target, PaymentLine{kVoucherMethod, Money::fromFen(5000), {}, QStringLiteral("V1"), {}});
        addPaymentLine(t.db(), target, PaymentLine{kBankCardMethod, Money::fromFen(6000), {}, {}, QStringLiteral("尾号1234")});

        const CheckoutResult r = settle(*session, load.draft, CheckoutRequest{});
        QVERIFY2(r.ok, qPrintable(r.message));
        // Each payment reads as method/amount/member/voucher/note/room. Blank columns are trimmed
        // to nothing, and the order by amount makes the joined text predictable.
        QCOMPARE(one(t.db(), "select string_agg(zdfkmx_fkfs||'/'||zdfkmx_fkje||'/'||trim(zdfkmx_hybh)||'/'||trim(zdfkmx_djqh)||'/'"
                             "||trim(zdfkmx_fksm)||'/'||zdfkmx_fjh, ',' order by zdfkmx_fkje desc) from zdfkmxkf where zdfkmx_zdh=:a1",
                     {r.billNumber}),
                 QStringLiteral("储值卡/200.00/S1///B305,银行卡/60.00///尾号1234/B305,代金券/50.00//V1//B305"));
        // 500.00 less the 200.00 paid.
        QCOMPARE(one(t.db(), "select hy_kye from hy where hy_bh='S1'"), QStringLiteral("300.00"));
        // The voucher moves from state 1 to 2 and records the day it was used.
        QCOMPARE(one(t.db(), "select Djqglzt||'/'||Djqglsyrq from Djqgl"), QStringLiteral("2/2024-03-05"));
        // The pending rows are gone once they have become payments of the bill.
        QCOMPARE(one(t.db(), "select count(*) from zdfkmxkftemp"), QStringLiteral("0"));
    }

    // The whole balance pays (down to 0.00); one fen more is refused and
    // writes nothing, the payment row kept for another try.
    void storedValueUpToTheWholeBalance_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("balance");
        // The limit is inclusive: 150.00 from a balance of 150.00 leaves 0.00.
        QTest::newRow("exactly the balance") << "150.00" << true << "0.00";
        QTest::newRow("one fen more") << "150.01" << false << "150.00";
    }
    void storedValueUpToTheWholeBalance()
    {
        QFETCH(QString, paid);
        QFETCH(bool, settled);
        QFETCH(QString, balance);
        TestDatabase t;
        QVERIFY(seedMembersAndVoucher(t.db(), "150"));
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        LoadResult load = loadSettlement(*session, "B305");
        QVERIFY2(load.ok, qPrintable(load.message));
        // storedValue reads the characters within this statement, while the temporary buffer
        // behind qPrintable still exists.
        addPaymentLine(t.db(), targetOf(load.draft, *session), storedValue(qPrintable(paid)));
        CheckoutRequest cash;
        // Cash covers the rest of the 310.00: 160.00 in the first row, 159.99 in the second. The
        // bill is fully paid in both, so the balance is the only ground for refusal.
        cash.cash = Money::fromFen(31000) - Money::parse(paid);
        const CheckoutResult r = settle(*session, load.draft, cash);
        QCOMPARE(r.ok, settled);
        if (!settled) QCOMPARE(r.message, checkoutMsg::BalanceTooLow);
        QCOMPARE(one(t.db(), "select hy_kye from hy where hy_bh='S1'"), balance);
        // A refusal leaves no bill and keeps its one pending row; a settlement writes the bill and
        // clears the row.
        QCOMPARE(one(t.db(), "select count(*) from zdjlkf"), settled ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(one(t.db(), "select count(*) from zdfkmxkftemp"), settled ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // Two stations pay from one balance of 100.00 at once, 60.00 each: the
    // first holds its transaction until the second waits on the member's
    // row; the second is refused and writes nothing.
    void twoStationsOneBalance()
    {
        TestDatabase t;
        QVERIFY(seedMembersAndVoucher(t.db(), "100"));
        QVERIFY(stayWithTwoOrders(t.db(), "B306", Money()).ok);
        QVERIFY(stayWithTwoOrders(t.db(), "B307", Money()).ok);

        // The callback gives each station its own pending row of 60.00. Each amount alone fits the
        // balance of 100.00, so only the debit during settlement can tell that the two together do
        // not.
        const TwoSettlements run = settleAtOnce(t, {"B306", "B307"}, [](Session& session, LoadResult& load) {
            addPaymentLine(session.db, targetOf(load.draft, session), storedValue("60"));
        });
        QVERIFY(run.ended);
        // Without a real wait the stations would merely have settled one after the other and the
        // race would not have been tested.
        QVERIFY(run.secondWaited);
        const CheckoutResult& ra = run.first;
        const CheckoutResult& rb = run.second;
        QVERIFY2(ra.ok, qPrintable(ra.message));
        QVERIFY(!rb.ok);
        // Once the first has committed, 40.00 is left, less than the 60.00 asked for. The second
        // must judge by that balance and not by the one it could have read before waiting.
        QCOMPARE(rb.message, checkoutMsg::BalanceTooLow);
        QCOMPARE(one(t.db(), "select hy_kye from hy where hy_bh='S1'"), QStringLiteral("40.00"));
        QCOMPARE(one(t.db(), "select count(*) from zdjlkf"), QStringLiteral("1"));
        // The operator code shows whose payment reached a bill: 801 is the first station, 802 the
        // second.
        QCOMPARE(one(t.db(), "select string_agg(zdfkmx_czy, ',') from zdfkmxkf where zdfkmx_fkfs='储值卡'"),
                 QStringLiteral("801"));
        // the refused station keeps its payment row for another try
        QCOMPARE(one(t.db(), "select string_agg(zdfkmx_czy, ',') from zdfkmxkftemp"), QStringLiteral("802"));
        // The lines of B307 must not be marked settled either, or they would be closed without a
        // bill.
        QCOMPARE(one(t.db(), "select count(*) from Xfxxkf where Xfxx_ktlsh in (select ktdjxx_xh from kfdjxx where "
                             "ktdjxx_ctbh='B307') and Xfxx_yijie='Y'"),
                 QStringLiteral("0"));
    }

    // A voucher another settlement used after this one took it refuses this
    // settlement, which writes nothing.
    void voucherUsedTwiceAcrossSettlements()
    {
        TestDatabase t;
        QVERIFY(seedMembersAndVoucher(t.db(), "0"));
        QVERIFY(stayWithTwoOrders(t.db(), "B306", Money()).ok);
        QVERIFY(stayWithTwoOrders(t.db(), "B307", Money()).ok);
        auto first = lume::test::deskSession(t.db());
        QSqlDatabase other = t.openSecondConnection(QStringLiteral("other"));
        {
            // The session lives in an inner block, so that its hold on the connection is gone
            // before the connection is removed below.
            auto second = lume::test::deskSession(other);
            second->account.code = QStringLiteral("802");
            // Both drafts are loaded before either settles, so the second works from a state in
            // which the voucher is still unused.
            LoadResult a = loadSettlement(*first, "B306");
            LoadResult b = loadSettlement(*second, "B307");
            QVERIFY(a.ok && b.ok);
            const PaymentLine v{kVoucherMethod, Money::fromFen(5000), {}, QStringLiteral("V1"), {}};
            // Each station checks the voucher and then adds its payment. The second still finds V1
            // usable although the first already has it pending: a pending row blocks the voucher
            // for its own bill, not for another.
            for (auto [session, load] : {std::pair{first.get(), &a}, std::pair{second.get(), &b}}) {
                const PaymentTarget target = targetOf(load->draft, *session);
                QCOMPARE(checkVoucher(session->db, target, QStringLiteral("V1"), Clock::today()).verdict,
                         VoucherVerdict::Usable);
                addPaymentLine(session->db, target, v);
            }
            CheckoutRequest cash;
            // 400.00 in cash covers the 310.00 without the voucher, so a shortfall cannot be the
            // reason for the refusal.
            cash.cash = Money::fromFen(40000);
            QVERIFY(settle(*first, a.draft, cash).ok);
            // Taken after the first settlement, so any difference later comes from the second one.
            const QString before = snapshot(t.db());
            const CheckoutResult r = settle(*second, b.draft, cash);
            QVERIFY(!r.ok);
            QCOMPARE(r.message, checkoutMsg::VoucherTaken);
            QCOMPARE(snapshot(t.db()), before);
            // The second bill gets InUse, the same verdict as "taken by this bill" in
            // voucherCheck_data.
            QCOMPARE(checkVoucher(other, targetOf(b.draft, *second), QStringLiteral("V1"), Clock::today()).verdict,
                     VoucherVerdict::InUse);
        }
        other.close();
        // Assigning an empty handle drops this function's own reference; Qt warns when a
        // connection is removed while a handle to it still exists.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // The bill's own payments first, then the voucher rules (hotel/members).
    void voucherCheck_data()
    {
        QTest::addColumn<QString>("number");
        // Empty for no preparation, "taken" for a pending payment with V1 on the same bill; other
        // text is run as SQL.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("message");
        QTest::newRow("usable, last valid day today") << "V1" << "" << int(VoucherVerdict::Usable) << "";
        QTest::newRow("number trimmed") << " V1 " << "" << int(VoucherVerdict::Usable) << "";
        // A number made of blanks is trimmed to nothing and gets its own verdict and message,
        // apart from an unknown number.
        QTest::newRow("no number") << "  " << "" << int(VoucherVerdict::Missing) << "请输入代金券号！";
        QTest::newRow("taken by this bill") << "V1" << "taken" << int(VoucherVerdict::InUse) << "此代金券已被使用！";
        QTest::newRow("unknown") << "V9" << "" << int(VoucherVerdict::Unusable) << "代金券不可用";
    }
    void voucherCheck()
    {
        QFETCH(QString, number);
        QFETCH(QString, setup);
        QFETCH(int, verdict);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(seedMembersAndVoucher(t.db(), "0"));
        // No stay is registered: the check needs only the payment rows of this target and the
        // voucher itself.
        const PaymentTarget target{QStringLiteral("stay1"), QStringLiteral("888"), QStringLiteral("B305"), {}};
        if (setup == u"taken")
            addPaymentLine(t.db(), target, PaymentLine{kVoucherMethod, Money::fromFen(100), {}, QStringLiteral("V1"), {}});
        else if (!setup.isEmpty())
            QVERIFY(exec(t.db(), setup));
        const VoucherCheck c = checkVoucher(t.db(), target, number, Clock::today());
        QCOMPARE(int(c.verdict), verdict);
        QCOMPARE(c.message, message);
        // The face value is compared only for a usable voucher; the other verdicts leave it
        // unchecked.
        if (c.verdict == VoucherVerdict::Usable) QCOMPARE(c.faceValue.toString(), QStringLiteral("50.00"));
    }

    void freeDiscount_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("maxDiscount");   // czy_dz
        QTest::addColumn<QString>("creditLimit");   // czy_qd
        QTest::addColumn<QString>("waived");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("amounts");       // water, tea (a gift), room
        // water 2 × 5.00, tea 12.00 given free, room 288.00
        QTest::newRow("half price") << "0.5" << "0" << "1000" << "0" << int(FreeDiscountOutcome::Done)
                                    << "5.00,12.00,144.00";
        // The lowest ratio is itself allowed: 10.00 × 0.8 = 8.00 and 288.00 × 0.8 = 230.40.
        QTest::newRow("ratio equal to the lowest allowed") << "0.8" << "0.80" << "1000" << "0"
                                                            << int(FreeDiscountOutcome::Done) << "8.00,12.00,230.40";
        QTest::newRow("below the lowest allowed") << "0.79" << "0.80" << "1000" << "0"
                                                  << int(FreeDiscountOutcome::BelowOperatorRatio) << "10.00,12.00,288.00";
        // Ratio 0 gives away 10.00 + 288.00 = 298.00, exactly the limit, which still passes. The
        // tea is a gift and adds nothing; with its 12.00 the sum would be 310.00.
        QTest::newRow("ratio 0 within the limit") << "0" << "0" << "298" << "0" << int(FreeDiscountOutcome::Done)
                                                  << "0.00,12.00,0.00";
        QTest::newRow("ratio 0 one fen past the limit") << "0" << "0" << "297.99" << "0"
                                                        << int(FreeDiscountOutcome::OverLimit) << "10.00,12.00,288.00";
        // Half price gives away 149.00; with the 51.01 waived that is 200.01, one fen above 200.
        QTest::newRow("the waiver shares the limit") << "0.5" << "0" << "200" << "51.01" << int(FreeDiscountOutcome::OverLimit)
                                                     << "10.00,12.00,288.00";
        // Nothing is given away at ratio 1, so even a limit of 0 allows it.
        QTest::newRow("ratio 1 restores the list price") << "1" << "0" << "0" << "0" << int(FreeDiscountOutcome::Done)
                                                         << "10.00,12.00,288.00";
        QTest::newRow("above 1") << "1.01" << "0" << "1000" << "0" << int(FreeDiscountOutcome::OutOfRange)
                                 << "10.00,12.00,288.00";
        QTest::newRow("not a number") << "0..5" << "0" << "1000" << "0" << int(FreeDiscountOutcome::BadRatio)
                                      << "10.00,12.00,288.00";
        QTest::newRow("empty") << " " << "0" << "1000" << "0" << int(FreeDiscountOutcome::EmptyRatio)
                               << "10.00,12.00,288.00";
    }
    // Every line chosen, the tea a gift: the gift keeps its price and gives
    // nothing away; the rest is priced at the ratio unless a limit refuses.
    void freeDiscount()
    {
        QFETCH(QString, ratio);
        QFETCH(QString, maxDiscount);
        QFETCH(QString, creditLimit);
        QFETCH(QString, waived);
        QFETCH(int, outcome);
        QFETCH(QString, amounts);
        TestDatabase t;
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money()).ok);
        // Item 1016 is the tea. It becomes a gift before the stay is loaded, so the settlement
        // starts out with the flag set.
        QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_zcbs='Y' where Xfxx_xmbh='1016'"));
        auto session = lume::test::deskSession(t.db());
        // The limits are set on the session's account, where this test takes both from the data
        // row.
        session->account.maxDiscount = Money::parse(maxDiscount);
        session->account.creditLimit = Money::parse(creditLimit);
        LoadResult load = loadSettlement(*session, "B305");
        QVERIFY(load.ok);
        QStringList keys;
        for (const DiscountableLine& l : discountableLines(t.db())) keys << l.key;
        // The gift is among the chosen keys, so it is applyFreeDiscount that leaves it alone, not
        // the selection.
        QCOMPARE(keys.size(), 3);
        const FreeDiscountOutcome o = applyFreeDiscount(*session, load.draft, keys, ratio, Money::parse(waived));
        QCOMPARE(int(o), outcome);
        // Reads water, tea and room from the session's temporary table, which PostgreSQL shows
        // only to the connection that owns it. Each subquery must find a single row; the room is
        // whatever is neither 1012 nor 1016.
        QCOMPARE(one(t.db(), "select (select Xfxx_xfje from pg_temp.jztemp where Xfxx_xmbh='1012')||','||"
                             "(select Xfxx_xfje from pg_temp.jztemp where Xfxx_xmbh='1016')||','||"
                             "(select Xfxx_xfje from pg_temp.jztemp where Xfxx_xmbh not in ('1012','1016'))"),
                 amounts);
        if (o == FreeDiscountOutcome::Done) {
            QCOMPARE(load.draft.freeDiscountText, discountMsg::FreeDiscountMarker);
            // The draft's totals must agree with its lines. At half price both sides are 5.00 +
            // 12.00 + 144.00 = 161.00.
            QCOMPARE(load.draft.consumption - load.draft.lineDiscounts,
                     Money::parse(amounts.section(u',', 0, 0)) + Money::parse(amounts.section(u',', 1, 1))
                         + Money::parse(amounts.section(u',', 2, 2)));
        } else {
            // A refusal leaves no marker on the draft, just as the amounts above keep their list
            // prices.
            QVERIFY(load.draft.freeDiscountText.isEmpty());
        }
    }

    // Two free discounts on different lines add up against the limit.
    void freeDiscountsAddUp()
    {
        TestDatabase t;
        QVERIFY(stayWithTwoOrders(t.db(), "B305", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        // 148.99 lies one fen below 149.00, the sum of half the room and half the water, so each
        // fits alone but not both.
        session->account.creditLimit = Money::fromFen(14899);
        LoadResult load = loadSettlement(*session, "B305");
        QVERIFY(load.ok);
        QStringList room, water;
        // Everything but the water goes into the room list, so the tea is in it at first. It is no
        // gift in this test and counts against the limit.
        for (const DiscountableLine& l : discountableLines(t.db())) (l.item == u"矿泉水" ? water : room) << l.key;
        // the room at half price gives away 144.00, the tea 6.00
        QCOMPARE(applyFreeDiscount(*session, load.draft, room, QStringLiteral("0.5"), Money()), FreeDiscountOutcome::OverLimit);
        // Takes the tea out by its item number in the working table, leaving only the room charge:
        // 144.00 instead of 150.00.
        room.removeIf([&](const QString& k) {
            return one(t.db(), "select Xfxx_xmbh from pg_temp.jztemp where Xfxx_xh=:a1", {k}) == u"1016";
        });
        QCOMPARE(applyFreeDiscount(*session, load.draft, room, QStringLiteral("0.5"), Money()), FreeDiscountOutcome::Done);
        QCOMPARE(load.draft.freeDiscountTotal().toString(), QStringLiteral("144.00"));
        // 5.00 more on the water passes 148.99
        QCOMPARE(applyFreeDiscount(*session, load.draft, water, QStringLiteral("0.5"), Money()), FreeDiscountOutcome::OverLimit);
        // the same room lines again replace their own share
        QCOMPARE(applyFreeDiscount(*session, load.draft, room, QStringLiteral("0.51"), Money()), FreeDiscountOutcome::Done);
        // The share is worked out anew from the list price: 288.00 × 0.51 = 146.88, which gives
        // away 141.12. Added to the earlier 144.00 it would be 285.12 and break the limit. The
        // refused water adds nothing to the total.
        QCOMPARE(load.draft.freeDiscountTotal().toString(), QStringLiteral("141.12"));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
LUME_TEST_MAIN(PaymentsTest)
#include "test_payments.moc"
