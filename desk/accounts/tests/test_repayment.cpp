// The repayment transaction against the demonstration hotel: debts lowered
// and settled, the repayment bill, its payment lines and log; refusals and
// failures that leave nothing written.
#include <QSqlQuery>

#include <stdexcept>

#include "hotel/numbering/numbers.h"
#include "debtfixture.h"
#include "desk/accounts/debtlist.h"
#include "desk/accounts/repayment.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::accounts;
using namespace debtfixture;
using lume::test::FakeMessages;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// Runs openRepayment and repayDebts against a real test database and reads the written rows back
// as text. Most cases seed two debts of one member, open the repayment to get its number and work
// key, add non-cash payments as work rows under that key, and then repay. Work rows have to follow
// the opening, which clears whatever lies under the key. Refusals and failures are checked by
// comparing a snapshot taken before the call with one taken after it.
QString one(const QSqlDatabase& db, const char* sql, const QStringList& params = {})
{
    return scalar(db, QString::fromUtf8(sql), params);
}

// Every row a repayment writes or changes, as one text.
QString snapshot(const QSqlDatabase& db)
{
    // Each aggregate is ordered by a key, so two snapshots differ only when the data does. The
    // work rows are included, so a refusal that dropped the payments already taken would show, and
    // so is the count of HK numbers, so a number used up by a failed attempt would show too.
    QStringList parts;
    for (const char* sql : {
             "select string_agg(zdjl_zdh||'/'||zdjl_qkje||'/'||zdjl_zdlx_E, ',' order by zdjl_zdh) from zdjlkf",
             "select string_agg(zdfkmx_zdh||'/'||zdfkmx_fkfs||'/'||zdfkmx_fkje, ',' order by zdfkmx_bh) from zdfkmxkf",
             "select string_agg(zdfkmx_zdh||'/'||zdfkmx_fkje, ',' order by zdfkmx_bh) from zdfkmxkftemp",
             "select count(*) from Gzdhkmxkf",
             "select string_agg(hy_bh||'/'||hy_kye, ',' order by hy_bh) from hy",
             "select count(*) from log where log_lx='挂账回款'",
             "select count(*) from bhjs where bhjs_qz='HK'",
         })
        parts << one(db, sql);
    return parts.join(u'\n');
}

// A payment the window's dialogs took: a work row under the repayment's key.
bool addWorkRow(const QSqlDatabase& db, const QString& workKey, const QString& method, const QString& amount,
                const QString& card = QStringLiteral(" "))
{
    // The row carries the same method text as code and as name. The card column holds a single
    // space unless a member's card is given, which the stored-value cases need so that the payment
    // finds its balance.
    return lume::test::insertRow(db, "zdfkmxkftemp",
                                 {{"zdfkmx_bh", NewId(db)}, {"zdfkmx_zdh", workKey}, {"zdfkmx_fkfs", method},
                                  {"zdfkmx_fkje", amount}, {"zdfkmx_hybh", card}, {"zdfkmx_djqh", " "},
                                  {"zdfkmx_fksm", " "}, {"zdfkmx_fksj", "2024-03-05 12:30:00"}, {"zdfkmx_czy", "888"},
                                  {"zdfkmx_fjh", "无"}, {"zdfkmx_fkfsmc", method}, {"zdfkmx_bkmx", "王会员"},
                                  {"zdfkmx_lx", "挂账回款"}});
}

struct TwoDebts {
    QString first, second;   // owing 100.00 and 50.00
};

TwoDebts twoDebts(const QSqlDatabase& db)
{
    // Both numbers stay empty when the members cannot be seeded, and a bill that fails leaves its
    // own number empty.
    TwoDebts d;
    if (!seedMembers(db)) return d;
    d.first = debtBill(db, "B301", Money::fromFen(10000), Money::fromFen(10000));
    // Only 50.00 of the 80.00 price goes on account and the other 30.00 is paid in cash, so a
    // repayment that used the bill's price instead of its debt would give wrong totals.
    d.second = debtBill(db, "B302", Money::fromFen(8000), Money::fromFen(5000));
    return d;
}

} // namespace

class RepaymentTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. The fixed time is what makes
    // the expected number HK202403050001 and the written time 2024-03-05 12:30:00 repeatable.
    void init() { Clock::set(kNow, true); }
    // Runs after failed cases as well, so the fixed clock does not reach whatever runs next.
    void cleanup() { Clock::reset(); }

    void opening()
    {
        TestDatabase t;
        FakeMessages messages;
        const TwoDebts d = twoDebts(t.db());
        QVERIFY(!d.second.isEmpty());
        QVERIFY(lume::test::insertRow(t.db(), "fkfs", {{"fkfs_bh", "91"}, {"fkfs_mc", "支票"}, {"fkfs_sx", "91"}}));
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        // what an unfinished repayment under the same number left
        QVERIFY(addWorkRow(t.db(), "HK202403050001", "银行卡", "20"));

        // The ticked order is the reverse of the order the debts were made in, and the total is
        // still 50.00 + 100.00 = 150.00.
        const RepaymentOpening o = openRepayment(*session, {d.second, d.first});
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.number, QStringLiteral("HK202403050001"));
        QCOMPARE(o.workKey, o.number);
        QCOMPARE(o.owed.toString(), QStringLiteral("150.00"));
        QCOMPARE(o.customer.code, QStringLiteral("M001"));
        QCOMPARE(o.customer.name, QStringLiteral("王会员"));
        // The row of 20 added above lay under the number this opening shows. Left in place, it
        // would count as a payment of the new repayment.
        QCOMPARE(one(t.db(), "select count(*) from zdfkmxkftemp"), QStringLiteral("0"));
        // the number is shown, not taken
        QCOMPARE(one(t.db(), "select count(*) from bhjs where bhjs_qz='HK'"), QStringLiteral("0"));
        bool cheque = false;
        for (const PaymentMethod& m : o.otherMethods) {
            // Cash, bank card and stored value must not turn up among the other methods.
            QVERIFY(m.name != u"现金" && m.name != u"银行卡" && m.name != u"储值卡");
            cheque = cheque || m.name == u"支票";
        }
        QVERIFY(o.otherMethods.size() <= 3);
        Q_UNUSED(cheque);
    }

    void mixedCustomersRefused()
    {
        TestDatabase t;
        FakeMessages messages;
        const TwoDebts d = twoDebts(t.db());
        // A third debt of 30.00, owed by M002, while the two seeded ones belong to M001.
        const QString other = debtBill(t.db(), "B303", Money::fromFen(3000), Money::fromFen(3000), "M002", "李会员");
        QVERIFY(!other.isEmpty());
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");

        const RepaymentOpening o = openRepayment(*session, {d.first, other});
        QVERIFY(!o.ok);
        QCOMPARE(o.message, repaymentMsg::MixedCustomers);

        const QString before = snapshot(t.db());
        // The key is written out because the opening was refused. The amount shown is the true
        // sum, 100.00 + 30.00, and the cash covers it, so the mixed customers are the only ground
        // left for refusing.
        RepaymentRequest req{.bills = {d.first, other}, .workKey = "HK202403050001",
                             .owedShown = Money::fromFen(13000), .cash = Money::fromFen(13000)};
        const RepaymentResult r = repayDebts(*session, req);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, repaymentMsg::MixedCustomers);
        QCOMPARE(snapshot(t.db()), before);
    }

    void repaymentWritten_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");       // a bank-card work row; empty: none
        QTest::addColumn<QString>("waived");
        // Amounts are compared as text with two decimals, joined by slashes in the order the
        // queries below select them.
        QTest::addColumn<QString>("bill");       // ssje/bkzf/zlje/mdje of the repayment bill
        QTest::addColumn<QString>("payments");   // its payment lines
        QTest::addColumn<QString>("debts");      // each debt bill afterwards
        // Each share reads debt before, amount paid, amount waived, so the first two less the
        // third's help show what is left: 50.00/20.00/0.00 leaves 30.00.
        QTest::addColumn<QString>("shares");     // Gzdhkmxkf rows

        // The bill records 200.00 tendered and 50.00 change, but the cash line holds only the
        // 150.00 that stays, because change goes out of the cash.
        QTest::newRow("over-payment: cash 200, change 50")
            << "200" << "" << "0" << "150.00/200.00/50.00/0.00" << "现金/150.00"
            << "0.00/yjz/已结账单,0.00/yjz/已结账单" << "100.00/100.00/0.00,50.00/50.00/0.00";
        // The 120 clears the first debt of 100 and puts 20 on the second, which keeps 30.00 and
        // its on-account type gz, while the cleared bill turns to yjz.
        QTest::newRow("partial: cash 120") << "120" << "" << "0" << "120.00/120.00/0.00/0.00" << "现金/120.00"
                                           << "0.00/yjz/已结账单,30.00/gz/挂账账单"
                                           << "100.00/100.00/0.00,50.00/20.00/0.00";
        // The waiver is used first: the first bill gets 10 waived and 90 paid, the second the
        // remaining 50. The bill's received amount is 140.00, without the waiver.
        QTest::newRow("waiver 10 and cash 140") << "140" << "" << "10" << "140.00/140.00/0.00/10.00" << "现金/140.00"
                                                << "0.00/yjz/已结账单,0.00/yjz/已结账单"
                                                << "100.00/90.00/10.00,50.00/50.00/0.00";
        // Card and cash make one sum of 150 for the shares, which do not tell the methods apart;
        // only the payment lines do.
        QTest::newRow("bank card and cash") << "100" << "50" << "0" << "150.00/150.00/0.00/0.00"
                                            << "现金/100.00,银行卡/50.00"
                                            << "0.00/yjz/已结账单,0.00/yjz/已结账单"
                                            << "100.00/100.00/0.00,50.00/50.00/0.00";
    }
    void repaymentWritten()
    {
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(QString, waived);
        QFETCH(QString, bill);
        QFETCH(QString, payments);
        QFETCH(QString, debts);
        QFETCH(QString, shares);

        TestDatabase t;
        FakeMessages messages;
        const TwoDebts d = twoDebts(t.db());
        QVERIFY(!d.second.isEmpty());
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        // the list's order need not be the bills' order
        const QStringList ticked{d.second, d.first};
        // The partial case depends on this reversed order: walked as ticked, 120 would clear the
        // 50 and leave 30.00 on the first bill, where the expected text leaves it on the second.
        const RepaymentOpening o = openRepayment(*session, ticked);
        QVERIFY(o.ok);
        // Added after the opening, since the opening would have deleted it.
        if (!card.isEmpty()) QVERIFY(addWorkRow(t.db(), o.workKey, "银行卡", card));

        RepaymentRequest req;
        req.bills = ticked;
        req.workKey = o.workKey;
        req.owedShown = o.owed;
        if (!cash.isEmpty()) req.cash = Money::parse(cash);
        req.waived = Money::parse(waived);
        // The spaces around the remark are deliberate: the bill below must hold it trimmed.
        req.remark = QStringLiteral(" 月结 ");
        const RepaymentResult r = repayDebts(*session, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.number, QStringLiteral("HK202403050001"));

        QCOMPARE(one(t.db(), "select zdjl_ssje||'/'||zdjl_bkzf||'/'||zdjl_zlje||'/'||zdjl_mdje from zdjlkf "
                             "where zdjl_zdh=:a1", {r.number}),
                 bill);
        // The repayment bill owes nothing itself, so its zdjl_qkje is 0.00 whatever is still due
        // on the debts. The waived amount appears here again, in zdjl_Allyhje, filled into the
        // expected text with two decimals.
        QCOMPARE(one(t.db(), "select zdjl_zdlx_E||'|'||zdjl_zdlx||'|'||zdjl_hybh||'|'||zdjl_hyxm||'|'||zdjl_jzbz||'|'"
                             "||zdjl_ctbh||'|'||zdjl_Allyhje||'|'||zdjl_qkje||'|'||zdjl_yjzd||'|'||zdjl_czy||'|'"
                             "||zdjl_ldsj from zdjlkf where zdjl_zdh=:a1", {r.number}),
                 QStringLiteral("gzhk|挂账回款|M001|王会员|月结|无|%1|0.00|0|888|2024-03-05 12:30:00")
                     .arg(Money::parse(waived).toString()));
        // Sorting by method gives the lines a fixed order, and coalesce turns a missing result
        // into empty text so that a bill without lines compares plainly.
        QCOMPARE(one(t.db(), "select coalesce(string_agg(zdfkmx_fkfs||'/'||zdfkmx_fkje, ',' order by zdfkmx_fkfs),'') "
                             "from zdfkmxkf where zdfkmx_zdh=:a1", {r.number}),
                 payments);
        // Once the repayment is written, its work rows must be gone; otherwise the card payment
        // would exist both as a work row and as a payment line.
        QCOMPARE(one(t.db(), "select count(*) from zdfkmxkftemp"), QStringLiteral("0"));
        QCOMPARE(one(t.db(), "select string_agg(zdjl_qkje||'/'||zdjl_zdlx_E||'/'||zdjl_zdlx, ',' order by zdjl_zdh) "
                             "from zdjlkf where zdjl_zdh in (:a1,:a2)", {d.first, d.second}),
                 debts);
        QCOMPARE(one(t.db(), "select coalesce(string_agg(Gzdhkmx_qkje||'/'||Gzdhkmx_hkje||'/'||Gzdhkmx_yhdhk, ',' "
                             "order by Gzdhkmx_gzdh),'') from Gzdhkmxkf where Gzdhkmx_hkdh=:a1", {r.number}),
                 shares);
        // Exactly one log row by operator 888 has to mention the repayment's number.
        QCOMPARE(one(t.db(), "select count(*) from log where log_lx='挂账回款' and log_czy='888' and log_nr like :a1",
                     {u'%' + r.number + u'%'}),
                 QStringLiteral("1"));
    }

    // A debt repaid in two parts stays one row of the debt list, with both
    // parts repaid.
    void debtRepaidInTwoPartsIsOneRow()
    {
        TestDatabase t;
        FakeMessages messages;
        const TwoDebts d = twoDebts(t.db());
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        for (const char* part : {"30", "40"}) {
            // The repayment is opened anew for each part because the amount shown must match the
            // current debt: 100.00 the first time, 70.00 after the first 30 is paid. Reusing the
            // first opening would be refused as changed.
            const RepaymentOpening o = openRepayment(*session, {d.first});
            QVERIFY(o.ok);
            const RepaymentResult r = repayDebts(*session, RepaymentRequest{.bills = {d.first}, .workKey = o.workKey,
                                                                            .owedShown = o.owed,
                                                                            .cash = Money::parse(part)});
            QVERIFY2(r.ok, qPrintable(r.message));
        }
        DebtSearch search;
        // The range is wide enough that the dates cannot filter out the bill under test.
        search.from = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        search.to = QDateTime(QDate(2100, 1, 1), QTime(0, 0));
        int rows = 0;
        for (const DebtBillRow& row : searchDebtBills(t.db(), search)) {
            if (row.number != d.first) continue;
            ++rows;
            // 100 less 30 and 40 leaves 30.00 owed and 70.00 repaid. The counter catches a list
            // that shows the bill once per part, which would give 2.
            QCOMPARE(row.owed.toString(), QStringLiteral("30.00"));
            QCOMPARE(Money::parse(row.repaid).toString(), QStringLiteral("70.00"));
        }
        QCOMPARE(rows, 1);
    }

    // A stored-value payment lowers the card's balance with the repayment.
    void storedValuePayment()
    {
        TestDatabase t;
        FakeMessages messages;
        const TwoDebts d = twoDebts(t.db());
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        const RepaymentOpening o = openRepayment(*session, {d.first});
        // The card code on the row names the member whose balance pays. No cash is given, so the
        // 100 must settle the debt alone and take the seeded 500 down to 400.00.
        QVERIFY(addWorkRow(t.db(), o.workKey, "储值卡", "100", "M001"));
        const RepaymentResult r = repayDebts(
            *session, RepaymentRequest{.bills = {d.first}, .workKey = o.workKey, .owedShown = o.owed});
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(one(t.db(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("400.00"));
        QCOMPARE(one(t.db(), "select zdjl_zdlx_E from zdjlkf where zdjl_zdh=:a1", {d.first}), QStringLiteral("yjz"));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("method");   // of a work row
        // With an empty amount no work row is added, and the method column then has no effect.
        QTest::addColumn<QString>("card");     // its amount; empty: none
        QTest::addColumn<QString>("waived");
        QTest::addColumn<bool>("waiverRight");
        QTest::addColumn<QString>("owedShown");
        QTest::addColumn<QString>("message");

        // 100 paid and 10 waived leave 40 of the 150 due, and a waiver is accepted only when
        // nothing stays owed.
        QTest::newRow("waiver while part is owed") << "100" << "银行卡" << "" << "10" << true << "150" << repaymentMsg::WaiverWhileOwing;
        // The amounts balance, 140 + 10 = 150, so only the missing right can refuse this one.
        QTest::newRow("waiver without the right") << "140" << "银行卡" << "" << "10" << false << "150"
                                                  << QStringLiteral("操作权限受限！");
        // Cash already covers the whole 150, which leaves nothing to waive, and even one fen is
        // too much.
        QTest::newRow("waiver beyond what is unpaid") << "150" << "银行卡" << "" << "0.01" << true << "150"
                                                      << repaymentMsg::WaiverTooLarge;
        // The card's 160 exceeds the debt by 10. That cannot be given back as change, which comes
        // out of the cash.
        QTest::newRow("card beyond the debt") << "10" << "银行卡" << "160" << "0" << true << "150"
                                              << repaymentMsg::OtherPaymentsTooLarge;
        // The true debt is 150 but the window showed 140, so the operator would be repaying an
        // amount that no longer holds.
        QTest::newRow("debt changed since the window opened") << "150" << "银行卡" << "" << "0" << true << "140"
                                                              << repaymentMsg::Changed;
        // The payment of 150 equals the debt, so it passes the checks on amounts and fails only on
        // the balance, which the test sets to 100.
        QTest::newRow("stored value above the balance") << "0" << "储值卡" << "150" << "0" << true << "150"
                                                        << repaymentMsg::BalanceTaken;
        // what the window lets through as a partial repayment of nothing
        QTest::newRow("less than a fen of cash") << "0.001" << "银行卡" << "" << "0" << true << "150"
                                                 << repaymentMsg::NothingPaid;
        QTest::newRow("cash of nothing") << "0" << "银行卡" << "" << "0" << true << "150" << repaymentMsg::NothingPaid;
    }
    void refused()
    {
        QFETCH(QString, cash);
        QFETCH(QString, method);
        QFETCH(QString, card);
        QFETCH(QString, waived);
        QFETCH(bool, waiverRight);
        QFETCH(QString, owedShown);
        QFETCH(QString, message);

        TestDatabase t;
        FakeMessages messages;
        const TwoDebts d = twoDebts(t.db());
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        // Replaces the account's flags for kf_skcz before the repayment, for the one case that
        // expects a refusal over rights.
        if (!waiverRight) session->account.rightFlags.insert(QStringLiteral("kf_skcz"), QStringLiteral("2222222212"));
        const RepaymentOpening o = openRepayment(*session, {d.first, d.second});
        if (!card.isEmpty()) QVERIFY(addWorkRow(t.db(), o.workKey, method, card, "M001"));
        // what the member's card holds
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_kye=100 where hy_bh='M001'"));
        const QString before = snapshot(t.db());

        const RepaymentResult r =
            repayDebts(*session, RepaymentRequest{.bills = {d.first, d.second}, .workKey = o.workKey,
                                                  .owedShown = Money::parse(owedShown), .cash = Money::parse(cash),
                                                  .waived = Money::parse(waived)});
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(snapshot(t.db()), before);
    }

    // All or nothing: a statement the database refuses at the end, and an
    // exception after every statement succeeded.
    void allOrNothing_data()
    {
        QTest::addColumn<bool>("sqlError");
        QTest::newRow("refused statement") << true;
        QTest::newRow("exception before the commit") << false;
    }
    void allOrNothing()
    {
        QFETCH(bool, sqlError);
        TestDatabase t;
        FakeMessages messages;
        const TwoDebts d = twoDebts(t.db());
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        const RepaymentOpening o = openRepayment(*session, {d.first, d.second});
        // 50 from the card and 100 in cash settle the whole debt, and the stored-value part means
        // the rollback has to restore the member's balance as well as the bills.
        QVERIFY(addWorkRow(t.db(), o.workKey, "储值卡", "50", "M001"));
        const QString before = snapshot(t.db());

        RepaymentRequest req{.bills = {d.first, d.second}, .workKey = o.workKey, .owedShown = o.owed,
                             .cash = Money::fromFen(10000)};
        // The hook runs inside the transaction, after the repayment's own statements. One case
        // makes the server refuse a cast, the other throws a plain C++ exception, and both must
        // end in the same message with no number returned.
        req.beforeCommit = [sqlError](QSqlQuery& q) {
            if (sqlError)
                mustExec(q, QStringLiteral("update zdjlkf set zdjl_qkje=cast(:a1 as numeric) where zdjl_zdh=:a2"),
                         {QStringLiteral("not a number"), QStringLiteral("x")});
            else
                throw std::runtime_error("fails after every statement");
        };
        const RepaymentResult r = repayDebts(*session, req);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, repaymentMsg::Failed);
        QVERIFY(r.number.isEmpty());
        QCOMPARE(snapshot(t.db()), before);

        // and the same repayment goes through afterwards, under the first number
        req.beforeCommit = {};
        // The request is reused with the work row from before, so this succeeds only if the
        // rollback kept that row, the debts and the unused number.
        const RepaymentResult again = repayDebts(*session, req);
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(again.number, QStringLiteral("HK202403050001"));
    }

    // The server goes away before the commit: the operator reads the lost
    // connection's clear text, nothing is written, and the repayment goes
    // through once the connection is back.
    void lostConnectionWritesNothing()
    {
        TestDatabase t;
        FakeMessages messages;
        const TwoDebts d = twoDebts(t.db());
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        const RepaymentOpening o = openRepayment(*session, {d.first, d.second});
        const QString before = snapshot(t.db());
        RepaymentRequest req{.bills = {d.first, d.second}, .workKey = o.workKey, .owedShown = o.owed,
                             .cash = Money::fromFen(10000)};
        // Cuts the connection while the transaction is still open, so the commit can never reach
        // the server.
        req.beforeCommit = [&t](QSqlQuery&) { lume::test::endSession(t.db()); };
        const RepaymentResult r = repayDebts(*session, req);
        QVERIFY(!r.ok);
        // A lost connection has its own text here, unlike the general failure message of the case
        // above.
        QCOMPARE(r.message, kServerUnreachable);
        // The connection must be restored first, since the snapshot is itself read through it.
        QVERIFY(reconnect(t.db()));
        QCOMPARE(snapshot(t.db()), before);
        req.beforeCommit = {};
        QVERIFY(repayDebts(*session, req).ok);
    }
};

LUME_TEST_MAIN(RepaymentTest)
#include "test_repayment.moc"
