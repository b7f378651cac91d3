// Deposits during a stay on the demonstration hotel: taken, partly returned
// and over-returned (refused), the payment lines and the stay's deposit
// agreeing after each; the entry's checks; all or nothing.
#include <stdexcept>

#include "checkinfixture.h"
#include "desk/checkin/deposits.h"
#include "foundation/base/clock.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using lume::test::TestDatabase;

namespace {
// A refused deposit is checked by comparing snapshots of these two tables: the stay's row with its
// running deposit, and the payment lines. A write to a table left out of the list would go
// unnoticed.
const QStringList kDepositTables = {"kfdjxx", "zdfkmxkf"};

// The stay's deposit and the sum of its payment lines, which must agree.
QString heldAndLines(const QSqlDatabase& db, const test::StayKeys& keys)
{
    // The two figures are read separately, one by stay number and one by bill number, and joined
    // with a slash. One comparison then checks both the amount and the agreement: 500.00/500.00
    // after 300 is added to 200.
    return scalar(db, "select ktdjxx_yfk from kfdjxx where ktdjxx_xh=:a1", {keys.stay()}) + u'/'
           + scalar(db, "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_zdh=:a1", {keys.billNumber});
}

// The entry is valid apart from what a test changes in it. Its room must be the one checkedIn()
// uses, and the fourth value is the days field: 1 when taking, 0 when returning.
DepositEntry entry(const test::StayKeys& keys, bool take, const QString& amount, const QString& remark = {})
{
    return DepositEntry{keys.stay(), QStringLiteral("B307"), take, take ? QStringLiteral("1") : QStringLiteral("0"),
                        QStringLiteral("现金"), amount, remark};
}

// The starting point of the deposit sums: one open stay in B307 holding 200, with a payment line
// of the same amount.
test::StayKeys checkedIn(const QSqlDatabase& db)
{
    test::StayOptions o;
    o.rooms.first().room = QStringLiteral("B307");
    o.deposit = Money::parse("200");
    return test::registerStay(db, o);
}
} // namespace

class DepositsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this before each test function and each data row. The payment lines' stored time is
    // compared to the minute below, so it must not depend on the real time.
    void init() { Clock::set(kNow); }
    // Runs even when a QVERIFY has left the test early, so the set time does not leak into the
    // next one.
    void cleanup() { Clock::reset(); }

    // The sums build on each other: 200 + 300 = 500, less 150.50 is 349.50. A return of 349.51 is
    // then refused and 349.50 accepted, which pins the limit to the cent.
    void takeReturnAndOverReturn()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const test::StayKeys keys = checkedIn(db);
        QVERIFY(keys.ok);
        QCOMPARE(heldAndLines(db, keys), QStringLiteral("200.00/200.00"));

        QVERIFY(recordDeposit(station(db), entry(keys, true, "300")).ok);
        QCOMPARE(heldAndLines(db, keys), QStringLiteral("500.00/500.00"));
        QVERIFY(recordDeposit(station(db), entry(keys, false, "150.5")).ok);
        QCOMPARE(heldAndLines(db, keys), QStringLiteral("349.50/349.50"));

        // Taken after the two accepted entries, so that the only thing that could make a
        // difference is the refused return.
        const QStringList before = snapshotOf(db, kDepositTables);
        const Outcome over = recordDeposit(station(db), entry(keys, false, "349.51"));
        QVERIFY(!over.ok);
        QCOMPARE(over.message, QStringLiteral("退还金额不能大于已收押金（349.50）！"));
        QCOMPARE(over.focus, QStringLiteral("EtSkje"));
        QCOMPARE(snapshotOf(db, kDepositTables), before);
        // all of it may go back
        QVERIFY(recordDeposit(station(db), entry(keys, false, "349.50", " 退房 ")).ok);
        // Returns add negative lines and leave the earlier ones in place, so the sum also reaches
        // zero: 200 + 300 - 150.50 - 349.50.
        QCOMPARE(heldAndLines(db, keys), QStringLiteral("0.00/0.00"));

        // The line written at check-in is left out by its description. An empty remark gets a
        // default text that depends on the direction, while " 退房 " is stored trimmed. Sorting by
        // amount, largest first, happens to give the order of entry. In PostgreSQL a null in any
        // joined column would make the whole line null and string_agg would skip it, so the text
        // also proves that these columns are filled.
        QCOMPARE(scalar(db,
                        "select string_agg(zdfkmx_lx||':'||zdfkmx_fkje||':'||zdfkmx_fkfs||':'||zdfkmx_fkfsmc||':'||"
                        "zdfkmx_fksm||':'||zdfkmx_fjh||':'||zdfkmx_bkmx||':'||zdfkmx_czy||':'||zdfkmx_hybh||"
                        "zdfkmx_djqh||':'||to_char(zdfkmx_fksj,'HH24:MI'), ',' order by zdfkmx_fkje desc) "
                        "from zdfkmxkf where zdfkmx_zdh=:a1 and zdfkmx_fksm<>'开房预付押金'",
                        {keys.billNumber}),
                 QStringLiteral("收取押金:300.00:现金:现金:续住收取押金:B307:张三:8888:  :12:30,"
                                "退还押金:-150.50:现金:现金:续住退还押金:B307:张三:8888:  :12:30,"
                                "退还押金:-349.50:现金:现金:退房:B307:张三:8888:  :12:30"));
    }

    // Each row spoils one field of an otherwise valid entry (1 day, 现金, 100), so the message and
    // the focus can only come from that field. Which check wins when several fields are wrong is
    // not covered.
    void entryChecks_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("remark");
        QTest::newRow("days no number") << "x" << "现金" << "100" << "续住天数有误！" << "EtXzts" << "";
        QTest::newRow("no days") << " " << "现金" << "100" << "续住天数有误！" << "EtXzts" << "";
        QTest::newRow("no method") << "1" << "" << "100" << "请选择收款方式！" << "CbFkfs" << "";
        QTest::newRow("no amount") << "1" << "现金" << "" << "请输入正确的收款金额！" << "EtSkje" << "";
        // The middle character is the letter O, not a zero.
        QTest::newRow("amount no number") << "1" << "现金" << "1O0" << "请输入正确的收款金额！" << "EtSkje" << "";
        QTest::newRow("nothing to take") << "1" << "现金" << "0" << "请输入正确的收款金额！" << "EtSkje" << "";
        QTest::newRow("less than nothing") << "1" << "现金" << "-100" << "请输入正确的收款金额！" << "EtSkje" << "";
        // A general number parser would read this as 100000; the entry takes plain decimals only.
        QTest::newRow("an exponent") << "1" << "现金" << "1e5" << "请输入正确的收款金额！" << "EtSkje" << "";
        // These are full-width digits for 100. Unicode counts them as digits, so a check by
        // character class alone would let them through.
        QTest::newRow("full-width amount") << "1" << "现金" << "\uFF11\uFF10\uFF10" << "请输入正确的收款金额！"
                                           << "EtSkje" << "";
        // Refused rather than rounded to the cent.
        QTest::newRow("a third decimal") << "1" << "现金" << "100.005" << "请输入正确的收款金额！" << "EtSkje" << "";
        QTest::newRow("more digits than the box takes") << "1" << "现金" << "12345678901" << "请输入正确的收款金额！"
                                                        << "EtSkje" << "";
        QTest::newRow("full-width days") << "\uFF11" << "现金" << "100" << "续住天数有误！" << "EtXzts" << "";
        // The method is filled in but is not one the database offers, which gives a different
        // message from an empty method.
        QTest::newRow("a method deleted meanwhile") << "1" << "微信" << "100" << "付款方式[微信]已被删除，本次操作未执行！"
                                                    << "CbFkfs" << "";
        // PostgreSQL text cannot hold a NUL. It is added as a QChar because a plain literal
        // converted to QString would end there.
        QTest::newRow("remark with a NUL") << "1" << "现金" << "100" << "收款说明含有不能保存的字符！" << "EtSksm"
                                           << QStringLiteral("押金") + QChar(0) + QStringLiteral("说明");
        // 101 characters is the first length over the limit of 100.
        QTest::newRow("remark longer than kept") << "1" << "现金" << "100" << "收款说明不能超过100个字符！" << "EtSksm"
                                                 << QString(101, QChar(u'说'));
    }
    void entryChecks()
    {
        QFETCH(QString, days);
        QFETCH(QString, method);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, remark);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const test::StayKeys keys = checkedIn(db);
        const QStringList before = snapshotOf(db, kDepositTables);
        DepositEntry e = entry(keys, true, amount);
        e.days = days;
        e.method = method;
        e.remark = remark;
        const Outcome r = recordDeposit(station(db), e);
        QCOMPARE(r.message, message);
        QCOMPARE(r.focus, focus);
        QCOMPARE(snapshotOf(db, kDepositTables), before);
    }

    // Once a settlement gave the stay its bill, no deposit is taken on it
    // (the completion would close the stay holding it); one left there may
    // still be given back.
    void settledStayTakesNoDeposit()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const test::StayKeys keys = checkedIn(db);
        QVERIFY(keys.ok);
        QVERIFY(test::settleBill(db, {.stays = keys.stays}).ok);
        // The 50 is written straight into the stay's row, since taking it through recordDeposit
        // would be refused. No payment line matches it, so the final check reads the stay's figure
        // alone instead of using heldAndLines.
        QVERIFY(test::updateStay(db, keys.stay(), {{"Ktdjxx_yfk", "50"}}));
        const QStringList before = snapshotOf(db, kDepositTables);
        const Outcome r = recordDeposit(station(db), entry(keys, true, "300"));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, kSettledStay);
        QCOMPARE(snapshotOf(db, kDepositTables), before);
        QVERIFY(recordDeposit(station(db), entry(keys, false, "50")).ok);
        QCOMPARE(scalar(db, "select ktdjxx_yfk from kfdjxx where ktdjxx_xh=:a1", {keys.stay()}), QStringLiteral("0.00"));
    }

    void allOrNothing_data() { failureKinds(); }
    void allOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const test::StayKeys keys = checkedIn(db);
        // Adding 300 to 200 gives 500, the one value the constraint forbids, so the update of the
        // stay fails inside the database. "not valid" skips the rows already there but still
        // checks new writes.
        if (refusedStatement)
            QVERIFY(exec(db, "alter table kfdjxx add constraint lume_refuse check (ktdjxx_yfk <> 500) not valid"));
        const QStringList before = snapshotOf(db, kDepositTables);
        bool reached = false;
        // The callback runs once the statements are done, and its exception stands for a failure
        // at the last moment. With the constraint in place it must not be reached, and the flag
        // proves that each case failed where it was meant to.
        const Outcome r = recordDeposit(station(db), entry(keys, true, "300"), [&] {
            reached = true;
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        QCOMPARE(r.kind, QStringLiteral("err"));
        QCOMPARE(r.message, QStringLiteral("续住收费失败，请重试！"));
        QCOMPARE(reached, !refusedStatement);
        QCOMPARE(snapshotOf(db, kDepositTables), before);
    }

    // The amount is the price times the days, 3 × 288 = 864. Empty days give 0.00 and not an
    // error.
    void amountForDays_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("amount");
        QTest::newRow("one day") << "1" << "288.00";
        QTest::newRow("three days") << "3" << "864.00";
        QTest::newRow("none") << "" << "0.00";
    }
    void amountForDays()
    {
        QFETCH(QString, days);
        QFETCH(QString, amount);
        QCOMPARE(depositForDays(Money::parse("288"), days).toString(), amount);
    }
};

LUME_TEST_MAIN(DepositsTest)
#include "test_deposits.moc"
