// Member money outside a bill: the bonus rule, top-ups, count-card renewals,
// transfers (also two at once from one balance), card changes and card
// password changes, each all or nothing.
#include <QSqlQuery>
#include <QtTest>
#include <barrier>

#include "foundation/auth/passworddigest.h"
#include "foundation/db/datacontrol.h"
#include "hotel/members/memberlookup.h"
#include "hotel/members/membermoney.h"
#include "hotel/members/topups.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::members;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// Each request carries this time instead of the clock's, so dates can be compared exactly: 30 days
// from here is 2024-04-04.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 30, 0));

// Stored-value members A1 (balance `balance`, password "123456", count card
// C10) and B1 (balance 0, no password), discount card D1, lost card L1 with
// 80.00. Count card C10: minimum 50.00, item X counted 10 a unit, item Y
// valid 30 days a renewal.
bool seed(const QSqlDatabase& db, const QString& balance = QStringLiteral("100"))
{
    // the rows the members and the card name come first
    return insertRow(db, "hyjb", {{"hyjb_bh", "G"}, {"hyjb_mc", "金卡"}})
           && insertRow(db, "jsjc", {{"jsjc_bh", "C10"}, {"jsjc_mc", "十次卡"}, {"Jsjc_kkje", "50"}})
           && lume::test::insertItem(db, "X") && lume::test::insertItem(db, "Y")
           && insertRow(db, "hy",
                     {{"hy_bh", "A1"}, {"hy_mc", "甲会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                      {"hy_jbbh", "G"}, {"hy_kye", balance}, {"hy_ljcz", "0"}, {"hy_ckbh", "C10"},
                      {"hy_mm", PasswordDigest(QStringLiteral("123456"))}, {"hy_jf", "12"}, {"hy_xfcs", "3"}})
           && insertRow(db, "hy",
                        {{"hy_bh", "B1"}, {"hy_mc", "乙会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_kye", "0"},
                         {"hy_mm", " "}})
           && insertRow(db, "hy", {{"hy_bh", "D1"}, {"hy_mc", "折扣会员"}, {"hy_lxbh", "zk"}, {"hy_zt", "正常"}})
           && insertRow(db, "hy",
                        {{"hy_bh", "L1"}, {"hy_mc", "挂失会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "挂失"}, {"hy_kye", "80"},
                         {"hy_mm", " "}})
           && insertRow(db, "jsjcmx",
                        {{"jsjcmx_xh", "1"}, {"jsjcmx_bh", "C10"}, {"jsjcmx_cpbh", "X"}, {"Jsjcmx_xsxc", "Y"},
                         {"Jsjcmx_zsl", "10"}, {"Jsjcmx_ts", "0"}})
           && insertRow(db, "jsjcmx",
                        {{"jsjcmx_xh", "2"}, {"jsjcmx_bh", "C10"}, {"jsjcmx_cpbh", "Y"}, {"Jsjcmx_xsxc", "N"},
                         {"Jsjcmx_zsl", "0"}, {"Jsjcmx_ts", "30"}})
           && insertRow(db, "hyjcmx",
                        {{"hyjcmx_bh", "H1"}, {"hyjcmx_hybh", "A1"}, {"hyjcmx_xmbm", "X"}, {"hyjcmx_total", "4"},
                         {"hyjcmx_YNcx", "Y"}, {"hyjcmx_bcrq", "2024-01-01"}})
           && insertRow(db, "hyjcmx",
                        {{"hyjcmx_bh", "H2"}, {"hyjcmx_hybh", "A1"}, {"hyjcmx_xmbm", "Y"}, {"hyjcmx_total", "0"},
                         {"hyjcmx_YNcx", "N"}, {"hyjcmx_bcrq", "2024-03-20"}});
}

// A top-up paid in cash by operator 888, with its payment line going to zdfkmxkf. The two amounts
// are separate on purpose: paid is the money taken, credited is what the balance grows by.
TopUpRequest topUp(const QString& member, const QString& paid, const QString& credited)
{
    return TopUpRequest{member, Money::parse(paid), Money::parse(credited), QStringLiteral("现金"),
                        QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow};
}

// All balances in one string, ordered by card number, so one comparison also shows that no other
// member's money moved. The coalesce matters because a null would make the whole piece null, and
// string_agg would then drop that member silently.
QString balances(const QSqlDatabase& db)
{
    return scalar(db, "select string_agg(hy_bh||'='||coalesce(hy_kye,0),',' order by hy_bh) from hy");
}

// Two money changes on their own stations, released together from a third
// station's hold of the rows `lockSql` locks once both wait for them;
// nothing when they did not wait.
std::optional<QList<MoneyResult>> releasedTogether(const TestDatabase& t, const QString& lockSql,
                                                   const std::function<MoneyResult(int, QSqlDatabase)>& change)
{
    test::StationMessages messages;
    // Three parties: the two stations that change money and the one that holds the rows. The
    // holder is handed the barrier as well, and without its arrival neither change could start.
    std::barrier held(3);
    QList<MoneyResult> results(2);
    bool waited = false;
    const bool ended = test::runStations(t, 3, [&](int i, QSqlDatabase db) {
        if (i == 2) {
            // The hold ends only when two other stations wait for its rows, and the answer says
            // whether that came about.
            waited = test::holdRowsUntilOthersWait(db, lockSql, held, 2);
            return;
        }
        // Passing this point means the holder has arrived too, so a change cannot run through
        // before there is anything to wait for.
        held.arrive_and_wait();
        results[i] = change(i, db);
    });
    // Without this, two changes that merely ran one after the other would pass as a test of two at
    // once.
    if (!ended || !waited) return std::nullopt;
    return results;
}

} // namespace

// Each test creates its own TestDatabase, and those that need members call seed() on it, so the
// figures expected below can be worked out from the seed alone.
class MemberMoneyTest : public QObject {
    Q_OBJECT
private slots:
    // The column credited has three kinds of value: an amount, the empty text when readBonusRule()
    // refuses the settings, and "too large" when the rule is read but cannot give an amount for
    // this payment.
    void bonusRule_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("credited");   // empty: the rule is refused
        QTest::newRow("no mode") << "" << "" << "100" << "100.00";
        QTest::newRow("A 1.1") << "A" << "1.1" << "100" << "110.00";
        // 0.10 × 1.05 is 0.105, exactly half a fen over, and goes up to 0.11.
        QTest::newRow("A rounds half up to the fen") << "A" << "1.05" << "0.10" << "0.11";
        // A comma makes the whole ratio unreadable; it must not be taken as 1 or as 11.
        QTest::newRow("A bad ratio") << "A" << "1,1" << "100" << "";
        // written another way than the settings page, which refuses it
        QTest::newRow("A negative ratio") << "A" << "-1.1" << "100" << "";
        // A sign in front of a fraction is refused as well, so the check cannot rest on the whole
        // part, which is 0 here.
        QTest::newRow("A negative fraction") << "A" << "-0.5" << "100" << "";
        // the ratio at its own precision, the credit rounded once at the end
        QTest::newRow("A 1.125") << "A" << "1.125" << "100" << "112.50";
        // 0.04 × 1.125 is 0.045, again half a fen, and gives 0.05.
        QTest::newRow("A 1.125 of 0.04 half up") << "A" << "1.125" << "0.04" << "0.05";
        // A ratio rounded to two decimals before multiplying would give 100.00 or 101.00 here.
        QTest::newRow("A 1.005") << "A" << "1.005" << "100" << "100.50";
        QTest::newRow("A 0.999") << "A" << "0.999" << "100" << "99.90";
        // 0.05 × 0.999 is 0.04995, which rounds back to the 0.05 paid; cutting off the rest would
        // lose a fen.
        QTest::newRow("A 0.999 of 0.05 half up") << "A" << "0.999" << "0.05" << "0.05";
        // The seventh decimal still counts: a ten-millionth of 1,000,000 is 0.10.
        QTest::newRow("A 1.0000001") << "A" << "1.0000001" << "1000000" << "1000000.10";
        // 184467440737095.52 × 1,000.00 is beyond 64 bits of fen: nothing, never a wrapped amount
        QTest::newRow("A very large") << "A" << "184467440737095.52" << "1000" << "too large";
        // The ratio of the row above is accepted when the result fits: a hundredth of it is
        // 1844674407370.9552, rounded to .96. The size of the product decides, not that of the
        // ratio.
        QTest::newRow("A very large of a fen") << "A" << "184467440737095.52" << "0.01" << "1844674407370.96";
        // Mode B looks the payment up in the steps that bonusRule() enters in zdff: 100 gives 120,
        // 200 gives 250, 500 gives 600.
        QTest::newRow("B on a step") << "B" << "" << "200" << "250.00";
        QTest::newRow("B 500 to 600") << "B" << "" << "500" << "600.00";
        // Only an exact step earns a bonus. 150 is neither raised to the step of 100 nor spread
        // between two steps.
        QTest::newRow("B between steps") << "B" << "" << "150" << "150.00";
        // A mode other than A and B credits what was paid, even though a ratio of 2 is set.
        QTest::newRow("other mode") << "C" << "2" << "100" << "100.00";
    }
    void bonusRule()
    {
        QFETCH(QString, mode);
        QFETCH(QString, ratio);
        QFETCH(QString, paid);
        QFETCH(QString, credited);
        TestDatabase t;
        // The rows a new database brings must go first, so that the mode and ratio inserted next
        // are the only ones readBonusRule() can find.
        QVERIFY(exec(t.db(), "delete from param"));
        QVERIFY(insertRow(t.db(), "param", {{"param_zdff", mode}, {"param_zdbl", ratio}, {"param_xg", "N"}}));
        // The steps are entered for each row of the table, also under mode A and with no mode,
        // where they must have no effect.
        for (const auto& [id, p, c] : {std::tuple{"1", "100", "120"}, std::tuple{"2", "200", "250"},
                                       std::tuple{"3", "500", "600"}})
            QVERIFY(insertRow(t.db(), "zdff", {{"zdff_bh", id}, {"zdff_czje", p}, {"zdff_zdjj", c}}));
        QString problem;
        const std::optional<BonusRule> rule = readBonusRule(t.db(), &problem);
        if (credited.isEmpty()) {
            QVERIFY(!rule);
            // The message repeats the ratio as it was stored, so the user can see which setting to
            // correct.
            QCOMPARE(problem, moneyMsg::BadBonus.arg(ratio));
            return;
        }
        QVERIFY(rule);
        // Reading the rule and applying it can fail separately: here the rule is good, and an
        // empty result means that the amount does not fit.
        const std::optional<Money> c = rule->credited(Money::parse(paid));
        QCOMPARE(c ? c->toString() : QStringLiteral("too large"), credited);
    }

    // 500 paid, 600 credited: one record, one payment line of 500, the balance up by 600.
    void topUpWritesRecordLineAndBalance()
    {
        TestDatabase t;
        QVERIFY(seed(t.db()));
        // The bonus is settled by the caller: topUpMember() gets both amounts and does not work
        // out the 600 from the 500.
        const MoneyResult r = topUpMember(t.db(), topUp("A1", "500", "600"));
        QVERIFY2(r.done, qPrintable(r.message));
        // 100 from the seed and the 600 credited. The result brings the new balance along, so the
        // caller need not read it again.
        QCOMPARE(r.balance.toString(), QStringLiteral("700.00"));
        // hycz keeps the credit of 600, the 500 paid and the 100 between them. Since string_agg
        // would join several rows with a semicolon, the comparison also proves there is exactly
        // one.
        QCOMPARE(scalar(t.db(), "select string_agg(hycz_id||'|'||hycz_bh||'|'||hycz_xm||'|'||hycz_jb||'|'||hycz_czje||'|'||"
                                "hycz_ssje||'|'||hycz_yhje||'|'||hycz_name||'|'||hycz_fkfs||'|'||hycz_date,';') from hycz"),
                 r.id + QStringLiteral("|A1|甲会员|金卡|600.00|500.00|100.00|888|现金|2024-03-05 10:30:00"));
        // The payment line is tied to the top-up by r.id in zdfkmx_zdh and carries the 500 taken
        // in, not the 600 credited, as it has to agree with the cash.
        QCOMPARE(scalar(t.db(), "select string_agg(zdfkmx_zdh||'|'||zdfkmx_fkje||'|'||zdfkmx_lx||'|'||zdfkmx_fksm||'|'||"
                                "zdfkmx_hybh||'|'||zdfkmx_czy,';') from zdfkmxkf"),
                 r.id + QStringLiteral("|500.00|会员充值|会员充值|A1|888"));
        // The balance grows by what was credited, but hy_ljcz by what was paid: 100 + 600 and 0 +
        // 500.
        QCOMPARE(scalar(t.db(), "select hy_kye||'/'||hy_ljcz from hy where hy_bh='A1'"), QStringLiteral("700.00/500.00"));
    }

    void topUpRefusals_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("message");
        // An empty number gets the same answer as an unknown one, so a page may pass on an empty
        // field.
        QTest::newRow("nobody found") << "" << "10" << moneyMsg::NotFound;
        QTest::newRow("unknown member") << "ZZ" << "10" << moneyMsg::NotFound;
        QTest::newRow("discount card") << "D1" << "10" << moneyMsg::DiscountCardTopUp;
        QTest::newRow("lost card") << "L1" << "10" << moneyMsg::CardNotUsable;
        // One fen more than the balance of 100.00; negativeTopUpDownToZero() takes the 100.00 that
        // is just allowed.
        QTest::newRow("negative beyond the balance") << "A1" << "-100.01" << moneyMsg::BelowZero;
    }
    void topUpRefusals()
    {
        QFETCH(QString, member);
        QFETCH(QString, paid);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        // Taken from the database rather than written out, so that the comparison holds for
        // whatever seed() puts in.
        const QString before = balances(t.db());
        const MoneyResult r = topUpMember(t.db(), topUp(member, paid, paid));
        QVERIFY(!r.done);
        QCOMPARE(r.message, message);
        QCOMPARE(balances(t.db()), before);
        // The two counts are texts set side by side and not a sum, so "00" means none in either
        // table.
        QCOMPARE(scalar(t.db(), "select count(*) from hycz") + scalar(t.db(), "select count(*) from zdfkmxkf"),
                 QStringLiteral("00"));
    }

    // A negative top-up pays money back. It may empty the balance exactly, and it lowers hy_ljcz
    // too, here below zero: 0 - 100.
    void negativeTopUpDownToZero()
    {
        TestDatabase t;
        QVERIFY(seed(t.db()));
        QVERIFY(topUpMember(t.db(), topUp("A1", "-100", "-100")).done);
        QCOMPARE(scalar(t.db(), "select hy_kye||'/'||hy_ljcz from hy where hy_bh='A1'"), QStringLiteral("0.00/-100.00"));
        QCOMPARE(scalar(t.db(), "select zdfkmx_fkje from zdfkmxkf"), QStringLiteral("-100.00"));
    }

    // A statement the database refuses, or a failure after every statement
    // succeeded, leaves neither record, line nor balance.
    void topUpAllOrNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("payment line refused") << true;
        QTest::newRow("thrown before the commit") << false;
    }
    void topUpAllOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        // The constraint lets lines under 100 in and so refuses the 500 of this top-up. The
        // database itself then fails one of the writes, without any help from the code under test.
        if (refusedStatement)
            QVERIFY(exec(t.db(), "alter table zdfkmxkf add constraint small_lines check (zdfkmx_fkje<100)"));
        // Stays empty when the constraint does the failing, so each row has a single cause of
        // failure.
        BeforeCommit fail;
        if (!refusedStatement) fail = [] { throw std::runtime_error("after the writes"); };
        const MoneyResult r = topUpMember(t.db(), topUp("A1", "500", "600"), fail);
        QVERIFY(!r.done);
        // The user gets the same message for both causes; the exception's own text is not shown as
        // the message.
        QCOMPARE(r.message, moneyMsg::TopUpFailed);
        QCOMPARE(scalar(t.db(), "select hy_kye||'/'||hy_ljcz from hy where hy_bh='A1'"), QStringLiteral("100.00/0.00"));
        QCOMPARE(scalar(t.db(), "select (select count(*) from hycz)+(select count(*) from zdfkmxkf)"), QStringLiteral("0"));
    }

    // A card change that fails leaves every row under the old number.
    void cardChangeAllOrNothing()
    {
        TestDatabase t;
        QVERIFY(seed(t.db()));
        // Leaves a row in hycz under A1, so that the check below covers the history as well as the
        // member.
        QVERIFY(topUpMember(t.db(), topUp("A1", "100", "100")).done);
        // The card and the password are right, so the change goes through up to the hook, whose
        // exception must then undo it.
        const MoneyResult r =
            changeCard(t.db(), CardChangeRequest{QStringLiteral("A1"), QStringLiteral("N9"), QStringLiteral("123456"),
                                                 QStringLiteral("888"), kNow},
                       [] { throw std::runtime_error("after the writes"); });
        QCOMPARE(r.message, moneyMsg::CardChangeFailed);
        // In order: the member under A1, the one top-up, the two count items from the seed, and no
        // record of a change in hyhk.
        QCOMPARE(scalar(t.db(), "select (select count(*) from hy where hy_bh='A1')||'/'||(select count(*) from hycz where "
                                "hycz_bh='A1')||'/'||(select count(*) from hyjcmx where hyjcmx_hybh='A1')||'/'||(select "
                                "count(*) from hyhk)"),
                 QStringLiteral("1/1/2/0"));
    }

    // shownMinimum is the least amount as the page showed it to the clerk. It is compared with the
    // 50.00 stored for the card, so a price changed in the meantime is noticed.
    void renewal_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("shownMinimum");
        QTest::addColumn<QString>("message");   // empty: renewed
        QTest::addColumn<QString>("items");     // X total/bccs/bcrq; Y total/bcrq
        QTest::addColumn<QString>("record");
        // 100 / 50 is two units. X gets 2 × 10 uses on top of its 4, which makes 24. Y runs by
        // date and gets its 30 days once, from 2024-03-20 to 2024-04-19, however many units are
        // bought.
        QTest::newRow("two units") << "100" << "50" << ""
                                   << "X=24.000/20.000/2024-03-05;Y=0.000/2024-04-19" << "102.000|2|100.00";
        // no units, the validity extended once as every renewal does it; no money taken, so no money line
        QTest::newRow("zero paid still extends") << "0" << "50" << ""
                                                 << "X=4.000/0.000/2024-03-05;Y=0.000/2024-04-19" << "100.000|0|0.00";
        // 120 is two units and 20 over. It is not rounded down to two units but refused, and the
        // dates stay as they were.
        QTest::newRow("no multiple") << "120" << "50" << moneyMsg::RenewalMultiple.arg(QStringLiteral("50.00"))
                                     << "X=4.000/0.000/2024-01-01;Y=0.000/2024-03-20" << "";
        // 100 would fit both the 40 shown and the 50 stored, so only the difference between the
        // two can cause the refusal.
        QTest::newRow("minimum changed") << "100" << "40" << moneyMsg::MinimumChanged
                                         << "X=4.000/0.000/2024-01-01;Y=0.000/2024-03-20" << "";
    }
    void renewal()
    {
        QFETCH(QString, paid);
        QFETCH(QString, shownMinimum);
        QFETCH(QString, message);
        QFETCH(QString, items);
        QFETCH(QString, record);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        const MoneyResult r = renewCountCard(
            t.db(), {}, RenewalRequest{QStringLiteral("A1"), Money::parse(paid), Money::parse(shownMinimum),
                                   QStringLiteral("现金"), QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow});
        QCOMPARE(r.message, message);
        QCOMPARE(r.done, message.isEmpty());
        // The uses added, hyjcmx_bccs, are read for X only; Y is compared by its total and date.
        QCOMPARE(scalar(t.db(), "select string_agg(hyjcmx_xmbm||'='||hyjcmx_total||'/'||case when hyjcmx_xmbm='X' then "
                                "hyjcmx_bccs||'/' else '' end||hyjcmx_bcrq,';' order by hyjcmx_xmbm) from hyjcmx"),
                 items);
        // With no row string_agg gives null, which the coalesce turns into the empty text that the
        // refused cases expect.
        QCOMPARE(scalar(t.db(), "select coalesce(string_agg(hyckxf_totcs||'|'||hyckxf_bccz||'|'||hyckxf_bcje,';'),'') from hyckxf"),
                 record);
        // A renewal for nothing is done but takes no money, so it must not leave a line of 0.00 in
        // zdfkmxkf.
        if (r.done && !Money::parse(paid).isZero()) {
            QCOMPARE(scalar(t.db(), "select zdfkmx_zdh||'|'||zdfkmx_fkje||'|'||zdfkmx_lx from zdfkmxkf"),
                     r.id + u'|' + Money::parse(paid).toString() + QStringLiteral("|次卡续费"));
        } else {
            QCOMPARE(scalar(t.db(), "select count(*) from zdfkmxkf"), QStringLiteral("0"));
        }
        // A renewal is paid separately and never out of the stored value: the 100.00 stays whether
        // it was renewed or refused.
        QCOMPARE(scalar(t.db(), "select hy_kye from hy where hy_bh='A1'"), QStringLiteral("100.00"));
    }

    // Units beyond what the record's integer column holds, or uses beyond
    // what the count column holds (alone or with what the card holds
    // already), are refused and nothing is written; the largest that fits
    // goes through whole.
    void renewalBeyondItsColumns_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("quantity");   // uses of item X a unit
        QTest::addColumn<QString>("existing");   // item X before
        QTest::addColumn<QString>("total");      // item X afterwards; empty: refused
        // One more than 2,147,483,647, the largest signed 32-bit integer.
        QTest::newRow("2,147,483,648 units") << "2147483648" << "10" << "4.000" << "";
        // This is 2 to the 32nd, which cut down to 32 bits would be 0. It would then pass for a
        // renewal without units if the check came after the conversion.
        QTest::newRow("4,294,967,296 units") << "4294967296" << "10" << "4.000" << "";
        // The largest number of units that fits: 2,147,483,647 × 10 + 4 gives 21,474,836,474 uses.
        QTest::newRow("2,147,483,647 units") << "2147483647" << "10" << "4.000" << "21474836474.000";
        // The units fit their column here, but 2,000,000,000 × 1,000,000 uses have sixteen digits
        // before the point, one more than the count column holds.
        QTest::newRow("uses beyond the count column") << "2000000000" << "1000000" << "4.000" << "";
        // The ten new uses are harmless alone; added to what the card holds they make
        // 1,000,000,000,000,000, the first value that is too long.
        QTest::newRow("total beyond the count column") << "1" << "10" << "999999999999990.000" << "";
        // Half a use less than in the row above is enough: 999,999,999,999,989.5 + 10 ends in
        // 999.5 and still has fifteen digits before the point.
        QTest::newRow("total to the count column's last use")
            << "1" << "10" << "999999999999989.500" << "999999999999999.500";
    }
    void renewalBeyondItsColumns()
    {
        QFETCH(QString, paid);
        QFETCH(QString, quantity);
        QFETCH(QString, existing);
        QFETCH(QString, total);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        // With a minimum of 1 the units equal the amount paid, so the column paid sets the units
        // directly.
        QVERIFY(exec(t.db(), "update jsjc set Jsjc_kkje='1'"));
        QVERIFY(exec(t.db(), "update jsjcmx set Jsjcmx_zsl=:a1 where jsjcmx_cpbh='X'", {quantity}));
        QVERIFY(exec(t.db(), "update hyjcmx set hyjcmx_total=cast(:a1 as numeric) where hyjcmx_xmbm='X'", {existing}));
        const MoneyResult r = renewCountCard(
            t.db(), {}, RenewalRequest{QStringLiteral("A1"), Money::parse(paid), Money::parse("1"), QStringLiteral("现金"),
                                   QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow});
        QCOMPARE(r.done, !total.isEmpty());
        if (total.isEmpty()) {
            QCOMPARE(r.message, moneyMsg::RenewalTooLarge);
            // The result names the amount field of the page, so the cursor can go to the value
            // that has to be changed.
            QCOMPARE(r.focus, QStringLiteral("eje1"));
            // No record and no payment line, and the items keep both their totals and their dates.
            // The date matters because a renewal extends it even without units.
            QCOMPARE(scalar(t.db(), "select (select count(*) from hyckxf)||'/'||(select count(*) from zdfkmxkf)||'/'||"
                                    "(select string_agg(hyjcmx_total||'@'||hyjcmx_bcrq,',' order by hyjcmx_xmbm) from hyjcmx)"),
                     QStringLiteral("0/0/") + existing + QStringLiteral("@2024-01-01,0.000@2024-03-20"));
            return;
        }
        QCOMPARE(QString::number(r.units), paid);
        QCOMPARE(scalar(t.db(), "select hyjcmx_total from hyjcmx where hyjcmx_xmbm='X'"), total);
        // Units and money are the same number here, because a unit costs 1.00.
        QCOMPARE(scalar(t.db(), "select hyckxf_bccz||'|'||hyckxf_bcje from hyckxf"),
                 paid + u'|' + paid + QStringLiteral(".00"));
    }

    // Two renewals of one card that each fit the count column alone but not
    // together, released at once from a hold on the member: the second
    // re-reads the total the first left and is refused, writing nothing.
    void twoRenewalsBeyondTheCountColumn()
    {
        TestDatabase t;
        QVERIFY(seed(t.db()));
        QVERIFY(exec(t.db(), "update jsjc set Jsjc_kkje='1'"));
        // Room for one renewal of ten uses but not for two: 980 at the end becomes 990, and the
        // next ten would need a sixteenth digit.
        QVERIFY(exec(t.db(), "update hyjcmx set hyjcmx_total=999999999999980 where hyjcmx_xmbm='X'"));
        // Both renewals need the row of member A1, so the hold stops both before either of them
        // has changed the count.
        const auto results = releasedTogether(t, "select 1 from hy where hy_bh='A1' for update", [](int, QSqlDatabase db) {
            return renewCountCard(db, {}, RenewalRequest{QStringLiteral("A1"), Money::parse("1"), Money::parse("1"),
                                                     QStringLiteral("现金"), QStringLiteral("888"),
                                                     QStringLiteral("zdfkmxkf"), kNow});
        });
        QVERIFY(results);
        // Which one gets the lock first is open, so the test asks for exactly one success and then
        // looks at the message of the other.
        QCOMPARE(int(results->at(0).done) + int(results->at(1).done), 1);
        QCOMPARE(results->at(results->at(0).done ? 1 : 0).message, moneyMsg::RenewalTooLarge);
        // One record, one payment line and ten uses more: the refused renewal left no trace beside
        // the one that went through.
        QCOMPARE(scalar(t.db(), "select (select count(*) from hyckxf)||'/'||(select count(*) from zdfkmxkf)||'/'||"
                                "(select hyjcmx_total from hyjcmx where hyjcmx_xmbm='X')"),
                 QStringLiteral("1/1/999999999999990.000"));
    }

    // A top-up whose amounts or resulting balance the amount columns cannot
    // hold is refused with the amount named; nothing is written.
    void topUpBeyondTheAmountColumns_data()
    {
        // The column focus says which field of the page is to blame: eje for the amount paid and
        // ezd for the credit. A balance that would grow too large also points to eje.
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("credited");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // 10,000,000,000,000,000 has seventeen digits before the point; the largest amount that
        // fits is 9,999,999,999,999,999.99.
        QTest::newRow("paid") << "10000000000000000" << "1" << moneyMsg::AmountTooLarge.arg("充值金额") << "eje";
        // Counted in fen this is 9 × 10 to the 18th and still fits a signed 64-bit integer, so the
        // amount arrives whole and it is the column's limit that refuses it.
        QTest::newRow("credited") << "1" << "90000000000000000" << moneyMsg::AmountTooLarge.arg("折兑金额") << "ezd";
        // Both amounts fit by themselves. Only the sum with the 100.00 already on the card goes
        // beyond the column.
        QTest::newRow("balance") << "1" << "9999999999999999.99" << moneyMsg::AmountTooLarge.arg("会员储值") << "eje";
    }
    void topUpBeyondTheAmountColumns()
    {
        QFETCH(QString, paid);
        QFETCH(QString, credited);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        const MoneyResult r = topUpMember(t.db(), topUp("A1", paid, credited));
        QVERIFY(!r.done);
        // QTEST compares with the named column of the current row, so message and focus need no
        // QFETCH.
        QTEST(r.message, "message");
        QTEST(r.focus, "focus");
        QCOMPARE(scalar(t.db(), "select (select count(*) from hycz)||'/'||(select count(*) from zdfkmxkf)"), QStringLiteral("0/0"));
        QCOMPARE(balances(t.db()), QStringLiteral("A1=100.00,B1=0.00,D1=0.00,L1=80.00"));
    }

    void renewalOfAnExpiredPeriodRunsFromToday()
    {
        TestDatabase t;
        QVERIFY(seed(t.db()));
        // Puts the end of Y before the 2024-03-05 of kNow, so the item has already run out when it
        // is renewed.
        QVERIFY(exec(t.db(), "update hyjcmx set hyjcmx_bcrq='2024-02-01' where hyjcmx_xmbm='Y'"));
        // 150 / 50 is three units, yet the period of Y grows by 30 days only once.
        QVERIFY(renewCountCard(t.db(), {}, RenewalRequest{QStringLiteral("A1"), Money::parse("150"), Money::parse("50"),
                                                      QStringLiteral("现金"), QStringLiteral("888"),
                                                      QStringLiteral("zdfkmxkf"), kNow})
                    .done);
        // Thirty days from the renewal give 2024-04-04. Counted from the old end they would give
        // 2024-03-02, which is already past. The old end is kept in hyjcmx_scrq.
        QCOMPARE(scalar(t.db(), "select hyjcmx_bcrq||'/'||hyjcmx_scrq from hyjcmx where hyjcmx_xmbm='Y'"),
                 QStringLiteral("2024-04-04/2024-02-01"));
        // X counts uses and not days, so all three units reach it: 4 + 3 × 10.
        QCOMPARE(scalar(t.db(), "select hyjcmx_total from hyjcmx where hyjcmx_xmbm='X'"), QStringLiteral("34.000"));
    }

    void renewalWithoutCountItemsOrOnALostCard_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("message");
        QTest::newRow("no count items") << "B1" << moneyMsg::NoCountItems;
        // L1 has no count items either, so the message also shows that the state of the card is
        // checked before its items.
        QTest::newRow("lost card") << "L1" << moneyMsg::CardNotUsable;
    }
    void renewalWithoutCountItemsOrOnALostCard()
    {
        QFETCH(QString, member);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        const MoneyResult r = renewCountCard(t.db(), {}, RenewalRequest{member, Money(), Money(), QStringLiteral("现金"),
                                                                    QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow});
        QCOMPARE(r.message, message);
        QCOMPARE(scalar(t.db(), "select count(*) from hyckxf"), QStringLiteral("0"));
    }

    void transfer_data()
    {
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");   // empty: moved
        QTest::addColumn<QString>("balances");
        // What a refused transfer must leave behind. A1 starts with 500 here, because transfer()
        // passes that balance to seed().
        const QString unchanged = QStringLiteral("A1=500.00,B1=0.00,D1=0.00,L1=80.00");
        // The blanks around the receiver's number are dropped before the member is looked up.
        QTest::newRow("400 moves exactly 400") << "A1" << " B1 " << "400" << "123456" << ""
                                               << "A1=100.00,B1=400.00,D1=0.00,L1=80.00";
        // The limit is the balance itself and the card may be emptied. The password too is
        // accepted with blanks around it.
        QTest::newRow("the whole balance") << "A1" << "B1" << "500" << " 123456 " << ""
                                           << "A1=0.00,B1=500.00,D1=0.00,L1=80.00";
        QTest::newRow("a fen beyond") << "A1" << "B1" << "500.01" << "123456" << moneyMsg::TransferAmount << unchanged;
        QTest::newRow("zero") << "A1" << "B1" << "0.00" << "123456" << moneyMsg::TransferAmount << unchanged;
        QTest::newRow("wrong password") << "A1" << "B1" << "10" << "654321" << moneyMsg::WrongTransferPassword
                                        << unchanged;
        // An empty password is not taken as permission when the card has one.
        QTest::newRow("no password typed") << "A1" << "B1" << "10" << "" << moneyMsg::WrongTransferPassword << unchanged;
        QTest::newRow("to nobody") << "A1" << "ZZ" << "10" << "123456" << moneyMsg::ReceiverMissing << unchanged;
        // A number of blanks only counts as none entered and gets its own message, different from
        // that for a number nobody has.
        QTest::newRow("no receiver") << "A1" << " " << "10" << "123456" << moneyMsg::NoReceiver << unchanged;
        // L1 has no password, so nothing but the lost card can be the reason for the refusal.
        QTest::newRow("from a lost card") << "L1" << "B1" << "10" << "" << moneyMsg::CardNotUsable << unchanged;
        // A lost card may not pay, but it may receive: 80 + 10.
        QTest::newRow("to a lost card") << "A1" << "L1" << "10" << "123456" << ""
                                        << "A1=490.00,B1=0.00,D1=0.00,L1=90.00";
        // B1 has no password, stored as a single blank. Typing one is then wrong; such a card pays
        // only when the field is left empty.
        QTest::newRow("without password, typed one") << "B1" << "A1" << "0.01" << "x" << moneyMsg::WrongTransferPassword
                                                      << unchanged;
        // Allowed without any effect on the money. It must not come out as a gain or a loss of 10,
        // as it would if the two new balances were worked out apart and one overwrote the other.
        QTest::newRow("to itself") << "A1" << "A1" << "10" << "123456" << "" << unchanged;
    }
    void transfer()
    {
        QFETCH(QString, payer);
        QFETCH(QString, receiver);
        QFETCH(QString, amount);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, balances);
        TestDatabase t;
        QVERIFY(seed(t.db(), QStringLiteral("500")));
        const MoneyResult r = transferBalance(
            t.db(), TransferRequest{payer, receiver, Money::parse(amount), password, QStringLiteral("888"), kNow});
        QCOMPARE(r.message, message);
        QCOMPARE(::balances(t.db()), balances);
        // A transfer writes two rows, one for each side, and one from a card to itself does so as
        // well.
        QCOMPARE(scalar(t.db(), "select count(*) from hyzz"), QString::number(r.done ? 2 : 0));
        // The receiver is trimmed here as the transfer does it. For a card paying itself the rows
        // are only counted.
        if (r.done && payer != receiver.trimmed()) {
            // Sorting by hyzz_zzfsbj puts zc, the paying side, before zr. For 400 from A1 to B1
            // the rows start A1|B1|-400.00 and B1|A1|400.00: each side stands first in its own
            // row, and the two amounts cancel out.
            QCOMPARE(scalar(t.db(), "select string_agg(hyzz_zzbh||'|'||hyzz_bzzbh||'|'||hyzz_je||'|'||hyzz_bz||'|'||"
                                    "hyzz_zzfs||'|'||hyzz_zzfsbj,';' order by hyzz_zzfsbj) from hyzz"),
                     QStringLiteral("%2|%1|-%3|%1%2|转出|zc;%1|%2|%3|%2%1|转入|zr")
                         .arg(receiver.trimmed(), payer, Money::parse(amount).toString()));
        }
    }

    // Two stations transfer 400 from a balance of 500 at once: the second
    // waits on the payer's row lock and is then refused.
    void twoTransfersFromOneBalance()
    {
        TestDatabase t;
        QVERIFY(seed(t.db(), QStringLiteral("500")));
        test::StationMessages messages;
        QList<MoneyResult> results(2);
        // Set by the first station once its transfer is written but not committed; the second
        // starts only then, so the order of the two is fixed.
        QAtomicInt atBarrier = 0;
        QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase db) {
            // the first holds the payer's lock until the second waits on it
            BeforeCommit hold;
            if (i == 0)
                hold = [&] {
                    // This runs inside the first transfer's transaction, with the payer's row
                    // still locked. The flag must be set before the wait, or the second station
                    // would never come to wait for the lock.
                    atBarrier.storeRelease(1);
                    test::holdUntilAnotherWaits(db);
                };
            else
                while (atBarrier.loadAcquire() == 0) QThread::msleep(2);
            // For the second station hold is empty, so it commits without a stop if it is not
            // refused.
            results[i] = transferBalance(db, TransferRequest{QStringLiteral("A1"), QStringLiteral("B1"),
                                                             Money::parse("400"), QStringLiteral("123456"),
                                                             QStringLiteral("888"), kNow},
                                         hold);
        }));
        QVERIFY(results[0].done);
        QVERIFY(!results[1].done);
        // After its wait it finds 100 left and refuses the 400. A balance read before the lock
        // would still have been 500 and would have let the card go to -300.
        QCOMPARE(results[1].message, moneyMsg::TransferAmount);
        QCOMPARE(::balances(t.db()), QStringLiteral("A1=100.00,B1=400.00,D1=0.00,L1=80.00"));
        // Two rows for the one transfer that went through; the refused one wrote none.
        QCOMPARE(scalar(t.db(), "select count(*) from hyzz"), QStringLiteral("2"));
    }

    // Two opposite transfers between A1 and B1 in a fixed order, while a
    // third station holds B1: the one from B1 starts first and waits for B1,
    // then the one from A1 starts and waits too, and the hold ends. Each
    // takes the payer and the receiver in one ordered statement, so the
    // second waits for the first and both go through. One that took its
    // payer alone would leave the second holding A1 while the first, given
    // B1 first, goes on to A1: a deadlock, and one of them refused.
    void twoOppositeTransfers()
    {
        TestDatabase t;
        QVERIFY(seed(t.db(), QStringLiteral("500")));
        // B1 needs money of its own to pay from; seed() gives it none.
        QVERIFY(exec(t.db(), "update hy set hy_kye=200 where hy_bh='B1'"));
        test::StationMessages messages;
        std::barrier held(3);
        QAtomicInt firstWaits = 0;
        // The first entry says that one transfer came to wait for the hold, the second that both
        // did. The test checks both, since otherwise the order it is about never happened.
        bool waited[2] = {false, false};
        QList<MoneyResult> results(2);
        QVERIFY(test::runStations(t, 3, [&](int i, QSqlDatabase db) {
            if (i == 2) {
                QSqlQuery q(db);
                // The lock lasts as long as the transaction, so it stays in place until the commit
                // further down.
                const bool locked = db.transaction() && q.exec("select 1 from hy where hy_bh='B1' for update");
                // Reached even when the lock failed, since the other two stations would otherwise
                // stand at the barrier for good.
                held.arrive_and_wait();
                waited[0] = locked && test::holdUntilOthersWait(db, 1);
                // Set whether or not a waiter was seen. If it depended on that, station 0 would
                // loop forever and the test would hang instead of failing.
                firstWaits.storeRelease(1);
                waited[1] = waited[0] && test::holdUntilOthersWait(db, 2);
                // Nothing was written; the commit only gives up the lock on B1 and lets the two
                // transfers go on.
                db.commit();
                return;
            }
            held.arrive_and_wait();
            // station 1 pays from B1 first; station 0 from A1 once it waits
            if (i == 0)
                while (firstWaits.loadAcquire() == 0) QThread::msleep(2);
            // B1 has no password, so its request carries an empty one.
            results[i] = transferBalance(db, i ? TransferRequest{QStringLiteral("B1"), QStringLiteral("A1"),
                                                                 Money::parse("50"), QString(), QStringLiteral("888"), kNow}
                                               : TransferRequest{QStringLiteral("A1"), QStringLiteral("B1"),
                                                                 Money::parse("100"), QStringLiteral("123456"),
                                                                 QStringLiteral("888"), kNow});
        }));
        QVERIFY(waited[0] && waited[1]);
        // Both must go through: a deadlock would make the database cancel one of them, and its
        // message is printed here.
        QVERIFY2(results.at(0).done, qPrintable(results.at(0).message));
        QVERIFY2(results.at(1).done, qPrintable(results.at(1).message));
        // A1 has 500 - 100 + 50 and B1 has 200 + 100 - 50, so the 700 in all stays the same.
        QCOMPARE(::balances(t.db()), QStringLiteral("A1=450.00,B1=250.00,D1=0.00,L1=80.00"));
        QCOMPARE(scalar(t.db(), "select count(*) from hyzz"), QStringLiteral("4"));
    }

    // The card number moves everywhere the member's money and history name it.
    void cardChangeMovesTheNumber()
    {
        TestDatabase t;
        QVERIFY(seed(t.db(), QStringLiteral("500")));
        // The top-up and the transfer below give the old number a history in hycz, zdfkmxkf and
        // hyzz, and leave the balance at 500 + 100 - 50.
        QVERIFY(topUpMember(t.db(), topUp("A1", "100", "100")).done);
        QVERIFY(transferBalance(t.db(), TransferRequest{QStringLiteral("A1"), QStringLiteral("B1"), Money::parse("50"),
                                                        QStringLiteral("123456"), QStringLiteral("888"), kNow})
                    .done);
        // A bill and a photo that name the card, entered directly, because no money operation of
        // this test writes them.
        QVERIFY(insertRow(t.db(), "zdjlkf", {{"zdjl_zdh", "Z1"}, {"zdjl_hybh", "A1"}}));
        QVERIFY(insertRow(t.db(), "hyzp", {{"hyzp_bh", "A1"}}));
        const MoneyResult r = changeCard(t.db(), CardChangeRequest{QStringLiteral("A1"), QStringLiteral(" N9 "),
                                                                   QStringLiteral("123456"), QStringLiteral("888"), kNow});
        QVERIFY2(r.done, qPrintable(r.message));
        QCOMPARE(scalar(t.db(), "select count(*) from hy where hy_bh='A1'"), QStringLiteral("0"));
        // The same member with the same money: the number is changed and no second member is
        // opened beside the old one.
        QCOMPARE(scalar(t.db(), "select hy_kye||'/'||hy_mc from hy where hy_bh='N9'"), QStringLiteral("550.00/甲会员"));
        // The record of the change keeps both numbers and the state of the card at that moment:
        // the balance of 550.00, and the 12 and the 3 that seed() put in hy_jf and hy_xfcs.
        QCOMPARE(scalar(t.db(), "select hyhk_newbh||'|'||hyhk_oldbh||'|'||hyhk_kye||'|'||hyhk_kjf||'|'||hyzz_jsr||'|'||"
                                "hyhk_xfcs from hyhk"),
                 QStringLiteral("N9|A1|550.00|12.00|888|3"));
        // In order: one top-up, one payment line, two count items, two transfer rows, one bill and
        // one photo. Both transfer rows count, as the card is the first number in one and the
        // second in the other.
        QCOMPARE(scalar(t.db(), "select (select count(*) from hycz where hycz_bh='N9')||'/'||(select count(*) from "
                                "zdfkmxkf where zdfkmx_hybh='N9')||'/'||(select count(*) from hyjcmx where "
                                "hyjcmx_hybh='N9')||'/'||(select count(*) from hyzz where hyzz_zzbh='N9' or "
                                "hyzz_bzzbh='N9')||'/'||(select count(*) from zdjlkf where zdjl_hybh='N9')||'/'||"
                                "(select count(*) from hyzp where hyzp_bh='N9')"),
                 QStringLiteral("1/1/2/2/1/1"));
        // The old number has to be gone as well; rows copied to N9 and left standing under A1
        // would pass the check above.
        QCOMPARE(scalar(t.db(), "select (select count(*) from hycz where hycz_bh='A1')+(select count(*) from hyjcmx "
                                "where hyjcmx_hybh='A1')+(select count(*) from hyzz where hyzz_zzbh='A1' or "
                                "hyzz_bzzbh='A1')"),
                 QStringLiteral("0"));
        // the member payment finds the card under its new number only
        QVERIFY(!findMember(t.db(), QStringLiteral("A1"), true, false));
        const std::optional<Member> found = findMember(t.db(), QStringLiteral("N9"), true, false);
        QVERIFY(found);
        QCOMPARE(found->balance.toString(), QStringLiteral("550.00"));
    }

    void cardChangeRefusals_data()
    {
        QTest::addColumn<QString>("newNumber");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The card that exists is B1. Numbers that differ only in case count as the same, so b1 is
        // taken.
        QTest::newRow("number taken") << "b1" << "123456" << moneyMsg::NewNumberTaken << "ekh";
        // Only blanks is the same as no number, and the message is the one a transfer without a
        // receiver gives.
        QTest::newRow("no number") << "  " << "123456" << moneyMsg::NoReceiver << "ekh";
        QTest::newRow("wrong password") << "N9" << "111111" << moneyMsg::WrongTransferPassword << "emm";
        // every money table names the member by the number: only what slips and lists can show
        const QString unstorable = QStringLiteral("换卡后卡号含有不能保存的字符！");
        QTest::newRow("control character") << "N\u00019" << "123456" << unstorable << "ekh";
        QTest::newRow("tab") << "N\t9" << "123456" << unstorable << "ekh";
        QTest::newRow("newline") << "N\n9" << "123456" << unstorable << "ekh";
        // This character lies beyond the 16-bit range and takes two units in a QString, so a check
        // that looks at single units has to catch it as well.
        QTest::newRow("emoji") << "N9\U0001F600" << "123456" << unstorable << "ekh";
        // One character more than the 30 allowed; all of them are digits, so only the length can
        // be the reason.
        QTest::newRow("31 characters") << QString(31, u'9') << "123456" << QStringLiteral("换卡后卡号不能超过30个字符！")
                                       << "ekh";
    }
    void cardChangeRefusals()
    {
        QFETCH(QString, newNumber);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        const MoneyResult r = changeCard(
            t.db(), CardChangeRequest{QStringLiteral("A1"), newNumber, password, QStringLiteral("888"), kNow});
        QCOMPARE(r.message, message);
        QCOMPARE(r.focus, focus);
        // The member is still there under the old number, and no record of a change was written.
        QCOMPARE(scalar(t.db(), "select count(*) from hy where hy_bh='A1'"), QStringLiteral("1"));
        QCOMPARE(scalar(t.db(), "select count(*) from hyhk"), QStringLiteral("0"));
    }

    // The column message is filled on success too, unlike that of a transfer, where an empty
    // message means done. The column focus is empty only when the password was changed.
    void passwordChange_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("changed") << "A1" << " 123456 " << "abcdef" << "abcdef" << moneyMsg::PasswordChanged << "";
        // B1 holds a single blank where a password would be, which counts as none, so leaving the
        // old one empty is right for it.
        QTest::newRow("none before, old empty") << "B1" << "" << "654321" << "654321" << moneyMsg::PasswordChanged << "";
        QTest::newRow("none before, old typed") << "B1" << "x" << "654321" << "654321" << moneyMsg::OldPasswordWrong
                                                << "eold";
        // An empty field on a card that has a password gets its own message, so the clerk sees
        // that it was left out and not mistyped.
        QTest::newRow("old missing") << "A1" << "" << "abcdef" << "abcdef" << moneyMsg::OldPasswordMissing << "eold";
        QTest::newRow("old wrong") << "A1" << "12345" << "abcdef" << "abcdef" << moneyMsg::OldPasswordWrong << "eold";
        // The text stored in hy_mm does not work as a password itself. Whoever can read the column
        // cannot use it to change the card.
        QTest::newRow("the digest is no password")
            << "A1" << PasswordDigest(QStringLiteral("123456")) << "abcdef" << "abcdef" << moneyMsg::OldPasswordWrong
            << "eold";
        // Both have six characters, so the difference in the last one is the only thing wrong.
        QTest::newRow("pair differs") << "A1" << "123456" << "abcdef" << "abcdeg" << moneyMsg::NewPasswordsDiffer
                                      << "enew";
        // Exactly six characters are accepted: five are too few and, in the next row, seven too
        // many.
        QTest::newRow("five") << "A1" << "123456" << "abcde" << "abcde" << moneyMsg::NewPasswordLength << "enew";
        QTest::newRow("seven") << "A1" << "123456" << "abcdefg" << "abcdefg" << moneyMsg::NewPasswordLength << "enew";
    }
    void passwordChange()
    {
        QFETCH(QString, member);
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase t;
        QVERIFY(seed(t.db()));
        // The stored text itself is kept, so a refusal can be shown to leave it as it was.
        const QString before = scalar(t.db(), "select hy_mm from hy where hy_bh=:a1", {member});
        const MoneyResult r = changeCardPassword(t.db(), member, old, fresh, confirmation);
        QCOMPARE(r.message, message);
        QCOMPARE(r.focus, focus);
        // After a change the column holds the digest of the trimmed new password and never the
        // password as typed.
        QCOMPARE(scalar(t.db(), "select hy_mm from hy where hy_bh=:a1", {member}),
                 r.done ? PasswordDigest(fresh.trimmed()) : before);
    }
};

// The .moc file is included below because the class with Q_OBJECT is defined in this .cpp file;
// without it the slots would have no meta-object code and the program would not link.
LUME_TEST_MAIN(MemberMoneyTest)
#include "test_membermoney.moc"
