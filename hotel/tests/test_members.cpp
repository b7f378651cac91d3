// Members: finding a usable card and checking its password, the member lists
// of the find panels, the stored value that never goes below zero, vouchers
// that pay once, and the points taken back from an undone settlement.
#include <QSqlQuery>

#include <atomic>
#include <latch>
#include <QtTest>

#include "foundation/auth/passworddigest.h"
#include "foundation/db/datacontrol.h"
#include "hotel/members/memberlookup.h"
#include "hotel/members/memberpoints.h"
#include "hotel/members/storedvalue.h"
#include "hotel/members/vouchers.h"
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

// A fixed day handed to the voucher functions, so results don't depend on the date of the run. It
// equals the last valid day of both seeded vouchers, which puts the tests on the boundary: the
// voucher still pays today, and moving its date to 2024-03-04 makes it expired.
const QDate kToday(2024, 3, 5);

// Stored-value member S1 (password "1234", card id CARD-S1, balance
// `balance`), discount-card member D1 without a password, stored-value
// member S2 (balance 20.00), lost member L1, voucher V1 worth 50.00 and V2
// worth 20.00, both valid to kToday.
bool seedMembers(const QSqlDatabase& db, const QString& balance)
{
    // The && chain stops at the first insert that fails, so callers check the result before
    // testing anything. The rows differ on purpose: D1 stores a single blank as its password, S2
    // and L1 name no password, and D1 and L1 name no balance. Changing a row shifts the expected
    // strings of many tests below, since the lists and balances cover all four members.
    return insertRow(db, "hy",
                     {{"hy_bh", "S1"}, {"hy_mc", "储值会员"}, {"hy_jp", "czhy"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"},
                      {"hy_id", "CARD-S1"}, {"hy_mm", PasswordDigest(QStringLiteral("1234"))}, {"hy_kye", balance}})
           && insertRow(db, "hy",
                        {{"hy_bh", "D1"}, {"hy_mc", "折扣会员"}, {"hy_lxbh", "zk"}, {"hy_zt", "正常"}, {"hy_mm", " "}})
           && insertRow(db, "hy",
                        {{"hy_bh", "S2"}, {"hy_mc", "第二会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_kye", "20"}})
           && insertRow(db, "hy", {{"hy_bh", "L1"}, {"hy_mc", "挂失会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "挂失"}})
           && insertRow(db, "Djqgl", {{"Djqglbh", "V1"}, {"Djqglzt", "1"}, {"Djqglyxrq", "2024-03-05"}, {"Djqglmz", "50"}})
           && insertRow(db, "Djqgl", {{"Djqglbh", "V2"}, {"Djqglzt", "1"}, {"Djqglyxrq", "2024-03-05"}, {"Djqglmz", "20"}});
}

// "S1:60.00,S2:5.00" as amounts.
QList<MemberAmount> amountsOf(const QString& text)
{
    // Skipping empty parts turns "" into an empty list, which the "nothing to take" case needs.
    // Each pair must hold a colon, because p[1] is read without a check. Order, repeated members
    // and blanks around a number are passed on unchanged, so " S1 :5.00" arrives as " S1 " and
    // adding up and trimming are left to the function under test.
    QList<MemberAmount> out;
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList p = pair.split(u':');
        out << MemberAmount{p[0], Money::parse(p[1])};
    }
    return out;
}

// Puts every member's balance into one ordered string, so a comparison also catches a change to a
// member the call should not have touched. Without coalesce a null balance would make the whole
// concatenation null, and string_agg would silently drop that member.
QString balances(const QSqlDatabase& db)
{
    return scalar(db, "select string_agg(hy_bh || '=' || coalesce(hy_kye,0), ',' order by hy_bh) from hy");
}

} // namespace

// Qt Test runs a slot with a matching _data function once per row of its table. Each run creates
// its own TestDatabase and, where members are needed, seeds it again, so no test relies on the
// order or leftovers of another. Functions that change balances get a query whose transaction the
// test opened, and the test itself commits or rolls back before it reads the result.
class MembersTest : public QObject {
    Q_OBJECT
private slots:
    // The matches column counts only where found is filled: with no member the test ends before
    // the password check.
    void memberAndPassword_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("storedValueOnly");
        QTest::addColumn<bool>("cardIdMode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("found");   // empty: none
        QTest::addColumn<bool>("matches");
        QTest::newRow("right password") << " S1 " << false << false << "1234" << "S1" << true;
        QTest::newRow("password trimmed") << "S1" << true << false << " 1234 " << "S1" << true;
        QTest::newRow("wrong password") << "S1" << false << false << "4321" << "S1" << false;
        QTest::newRow("no password typed") << "S1" << false << false << "" << "S1" << false;
        // The typed text is the stored digest itself. It would match if the typed password were
        // compared with the column directly instead of being digested first.
        QTest::newRow("the digest itself is no password")
            << "S1" << false << false << PasswordDigest(QStringLiteral("1234")) << "S1" << false;
        // D1 stores only a blank, which counts as having no password, so typing nothing matches.
        // The "no password typed" row above shows the other side: S1 has a digest, and an empty
        // entry fails.
        QTest::newRow("member without a password") << "D1" << false << false << "" << "D1" << true;
        // D1 is of type "zk" while the stored-value members are "cz"; with storedValueOnly set it
        // is not found at all, rather than found and refused later.
        QTest::newRow("discount card refused for stored value") << "D1" << true << false << "" << "" << false;
        QTest::newRow("card id only in card-id mode") << "CARD-S1" << false << true << "1234" << "S1" << true;
        QTest::newRow("card id not otherwise") << "CARD-S1" << false << false << "1234" << "" << false;
        QTest::newRow("a lost card is not found") << "L1" << false << false << "" << "" << false;
        // Pasted into the SQL text, this would make the condition true for every row. Finding
        // nobody shows that the input is matched as one literal value.
        QTest::newRow("a quote is a character") << "S1' or '1'='1" << false << false << "" << "" << false;
    }
    void memberAndPassword()
    {
        QFETCH(QString, card);
        QFETCH(bool, storedValueOnly);
        QFETCH(bool, cardIdMode);
        QFETCH(QString, password);
        QFETCH(QString, found);
        QFETCH(bool, matches);
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "10"));
        const std::optional<Member> m = findMember(t.db(), card, storedValueOnly, cardIdMode);
        // No member becomes a null QString, which compares equal to the empty text in the table.
        QCOMPARE(m ? m->number : QString(), found);
        if (!m) return;
        QCOMPARE(memberPasswordMatches(t.db(), *m, password, cardIdMode), matches);
    }

    // Two members answering to one card id: neither is taken.
    void sharedCardIdFindsNobody()
    {
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "10"));
        // S1 and S2 now both carry CARD-S1. The last check looks S2 up by its number, still in
        // card-id mode: a number that is unique keeps working although the card id is ambiguous.
        QVERIFY(exec(t.db(), "update hy set hy_id='CARD-S1' where hy_bh='S2'"));
        QVERIFY(!findMember(t.db(), "CARD-S1", false, true));
        QCOMPARE(findMember(t.db(), "S2", false, true)->balance.toString(), QStringLiteral("20.00"));
    }

    // Unlike findMember, memberStanding also returns a lost member, with its state and usable()
    // false, so a caller can tell a lost card from an unknown number.
    void standing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("found");   // empty: none
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("usable");
        QTest::newRow("in any case, trimmed") << " s1 " << "S1" << "正常" << true;
        QTest::newRow("lost") << "L1" << "L1" << "挂失" << false;
        QTest::newRow("unknown") << "X9" << "" << "" << false;
    }
    void standing()
    {
        QFETCH(QString, number);
        QFETCH(QString, found);
        QFETCH(QString, state);
        QFETCH(bool, usable);
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "10"));
        const std::optional<MemberStanding> m = memberStanding(t.db(), number);
        QCOMPARE(m ? m->number : QString(), found);
        if (!m) return;
        QCOMPARE(m->state, state);
        QCOMPARE(m->usable(), usable);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("byCardId");
        QTest::addColumn<bool>("everyStateWhenBlank");
        QTest::addColumn<QString>("numbers");
        // A text of blanks counts as blank. With everyStateWhenBlank set the lost member L1 is
        // listed too; the next row clears the flag and L1 disappears.
        QTest::newRow("blank: every member") << " " << false << true << true << "D1,L1,S1,S2";
        QTest::newRow("blank: usable ones") << "" << true << false << false << "D1,S1,S2";
        // L1's name also contains this text, yet L1 is missing: the flag for every state applies
        // only to a blank search, and a search with text keeps to usable members.
        QTest::newRow("by name, usable only") << "会员" << false << true << true << "D1,S1,S2";
        QTest::newRow("initials, case kept") << "CZHY" << false << true << true << "";
        QTest::newRow("initials, any case") << "CZHY" << true << true << true << "S1";
        QTest::newRow("card id searched") << "card-s1" << true << true << true << "S1";
        QTest::newRow("card id left out") << "card-s1" << true << false << true << "";
        QTest::newRow("a percent is a pattern, a quote a character") << "S1' or '1'='1" << true << true << true << "";
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, byCardId);
        QFETCH(bool, everyStateWhenBlank);
        QFETCH(QString, numbers);
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "10"));
        QStringList found;
        // The three flags are set by position and are all bool, so a swapped pair would still
        // compile. They must stay in the order of the struct's fields. The numbers are joined as
        // they come, so the expected strings also fix the order of the result.
        for (const MemberListing& m : searchMembers(t.db(), text, {ignoreCase, byCardId, everyStateWhenBlank}))
            found << m.number;
        QCOMPARE(found.join(u','), numbers);
    }

    // The debit inside the caller's transaction: every member's balance falls
    // or the caller rolls back; a balance reaches 0.00 and never below.
    void debit_data()
    {
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("after");
        QTest::newRow("the whole balance") << "S1:100.00" << true << "D1=0.00,L1=0.00,S1=0.00,S2=20.00";
        // 60.00 + 40.00 takes S1 from 100.00 to exactly 0.00, and S2 goes from 20.00 to 19.99.
        QTest::newRow("rows of one member add up") << "S1:60.00,S1:40.00,S2:0.01"
                                                   << true << "D1=0.00,L1=0.00,S1=0.00,S2=19.99";
        // 60.00 + 40.01 = 100.01 is more than the 100.00 held. Either row alone would fit, so only
        // adding up the rows of one member before the check refuses this.
        QTest::newRow("one fen more") << "S1:60.00,S1:40.01" << false << "D1=0.00,L1=0.00,S1=100.00,S2=20.00";
        // S1 could pay its 10.00, but S2 holds 20.00 and is asked for 20.01. One short member
        // refuses the whole list.
        QTest::newRow("one member too low") << "S1:10.00,S2:20.01" << false << "D1=0.00,L1=0.00,S1=100.00,S2=20.00";
        QTest::newRow("a member gone") << "S1:10.00,X9:1.00" << false << "D1=0.00,L1=0.00,S1=100.00,S2=20.00";
        QTest::newRow("numbers trimmed") << " S1 :5.00" << true << "D1=0.00,L1=0.00,S1=95.00,S2=20.00";
        QTest::newRow("nothing to take") << "" << true << "D1=0.00,L1=0.00,S1=100.00,S2=20.00";
    }
    void debit()
    {
        QFETCH(QString, amounts);
        QFETCH(bool, ok);
        QFETCH(QString, after);
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "100"));
        QVERIFY(t.db().transaction());
        QSqlQuery q = newQuery(t.db());
        int statements = 0;
        // The number of statements doesn't grow with the list: three rows for two members still
        // take two, and an empty list takes none. The refusals for a low balance also count two,
        // so a shortfall shows only at the update, while an unknown member already ends the call
        // at the lock.
        QCOMPARE(debitStoredValue(q, amountsOf(amounts), &statements), ok);
        // the members' lock, then the update (a member gone ends at the lock)
        QCOMPARE(statements, amounts.isEmpty() ? 0 : amounts.contains(u"X9") ? 1 : 2);
        // A refused debit is undone by the caller's rollback, and the balances are compared after
        // it. A caller that committed after false could keep part of the work.
        QVERIFY(ok ? t.db().commit() : t.db().rollback());
        QCOMPARE(balances(t.db()), after);
    }

    // A card reported lost or disabled is never debited, whatever its
    // balance, also among usable cards; the caller is told why.
    void unusableCardsAreNeverDebited_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("amounts");
        QTest::newRow("lost") << "挂失" << "L1:10.00";
        QTest::newRow("disabled") << "停用" << "L1:10.00";
        QTest::newRow("lost, among usable cards") << "挂失" << "S1:5.00,L1:10.00";
    }
    void unusableCardsAreNeverDebited()
    {
        QFETCH(QString, state);
        QFETCH(QString, amounts);
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "100"));
        // The seed gives L1 no balance. With 50.00 on the card the 10.00 would be covered, so the
        // refusal can only come from the card's state.
        QVERIFY(exec(t.db(), "update hy set hy_kye=50,hy_zt=:a1 where hy_bh='L1'", {state}));
        QVERIFY(t.db().transaction());
        QSqlQuery q = newQuery(t.db());
        QString refusal;
        QVERIFY(!debitStoredValue(q, amountsOf(amounts), nullptr, &refusal));
        QVERIFY(t.db().rollback());
        // The message must name L1 and its state, also in the row where the usable S1 comes first
        // in the list.
        QCOMPARE(refusal, unusableCardMessage("L1", state));
        QCOMPARE(balances(t.db()), QStringLiteral("D1=0.00,L1=50.00,S1=100.00,S2=20.00"));
        // the same check a top-up or a transfer asks
        QVERIFY(t.db().transaction());
        // lockUsableCards answers with an empty string when all cards may be used, otherwise with
        // the message for the card that may not. An unknown number gets a message of its own, so
        // the two reasons stay distinct.
        QCOMPARE(lockUsableCards(q, {"S2", "L1"}), unusableCardMessage("L1", state));
        QCOMPARE(lockUsableCards(q, {"S1", "S2"}), QString());
        QCOMPARE(lockUsableCards(q, {"X9"}), missingCardMessage("X9"));
        QVERIFY(t.db().rollback());
    }

    // A loss reported at another station while a settlement is about to
    // debit the card: the debit waits for the report's commit and refuses.
    void lossReportedMeanwhileRefusesTheDebit()
    {
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "100"));
        std::latch reported(2);
        // Starts as true so that the test fails if the debit is never reached; only a real refusal
        // sets it to false.
        bool debited = true;
        // A failed QVERIFY inside the lambda would only leave the lambda, so each station records
        // trouble here and the test checks it afterwards. It is atomic because both stations may
        // write it.
        std::atomic<bool> ran{true};
        QString refusal;
        QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
            if (i == 0) {
                const bool began = db.transaction() && exec(db, "update hy set hy_zt='挂失' where hy_bh='S1'");
                // The update is done but not committed when the latch opens, so the other station
                // starts its debit against a row that is still locked. The latch is reached even
                // if the update failed, otherwise the other station would wait for ever.
                reported.arrive_and_wait();
                lume::test::holdUntilAnotherWaits(db);
                if (!began || !db.commit()) ran = false;
            } else {
                reported.arrive_and_wait();
                if (!db.transaction()) ran = false;
                QSqlQuery q = newQuery(db);
                // Had the debit judged the state as it was before the report's commit, it would
                // have seen a usable card with 100.00 and taken the money.
                debited = debitStoredValue(q, amountsOf("S1:10.00"), nullptr, &refusal);
                db.rollback();
            }
        }));
        QVERIFY(ran);
        QVERIFY(!debited);
        QCOMPARE(refusal, unusableCardMessage("S1", QStringLiteral("挂失")));
        QCOMPARE(scalar(t.db(), "select hy_kye from hy where hy_bh='S1'"), QStringLiteral("100.00"));
    }

    // Two stations take 60.00 each from one balance of 100.00 at once: the
    // second waits on the first's row and, once it commits, takes nothing.
    void twoStationsOneBalance()
    {
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "100"));
        QSqlDatabase other = t.openSecondConnection(QStringLiteral("other"));
        {
            QVERIFY(t.db().transaction());
            QSqlQuery first = newQuery(t.db());
            QVERIFY(debitStoredValue(first, amountsOf("S1:60.00")));
            QVERIFY(other.transaction());
            QSqlQuery second = newQuery(other);
            // the second station's update waits until the first commits
            QVERIFY(exec(other, "set local lock_timeout = '200ms'"));
            // Both connections are driven from one thread, so without the lock timeout this call
            // would wait for ever on a commit that comes further down. The timeout turns the wait
            // into a DbError. PostgreSQL then accepts nothing more in that transaction until the
            // rollback, which also ends the local timeout.
            QVERIFY_THROWS_EXCEPTION(DbError, debitStoredValue(second, amountsOf("S1:60.00")));
            QVERIFY(other.rollback());
            QVERIFY(t.db().commit());
            QVERIFY(other.transaction());
            // The first commit left 100.00 - 60.00 = 40.00, less than the 60.00 asked for, so this
            // is an ordinary refusal with false and not an exception.
            QVERIFY(!debitStoredValue(second, amountsOf("S1:60.00")));
            QVERIFY(other.rollback());
        }
        QCOMPARE(scalar(t.db(), "select hy_kye from hy where hy_bh='S1'"), QStringLiteral("40.00"));
        // Qt wants no query or handle left on a connection when it is removed. The queries ended
        // with the block above, and assigning an empty QSqlDatabase lets go of the handle held
        // here.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void creditBack_data()
    {
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("after");
        // S1 starts at 0 and gets 0.01 + 10.00 = 10.01 from two separate rows; S2 goes from 20.00
        // to 25.00.
        QTest::newRow("back to each card") << "S1:0.01,S2:5.00,S1:10.00" << true << "D1=0.00,L1=0.00,S1=10.01,S2=25.00";
        // D1 was seeded without naming a balance and is a discount card; the credit still lands
        // and counts from zero.
        QTest::newRow("to a card without a balance") << "D1:3.00" << true << "D1=3.00,L1=0.00,S1=0.00,S2=20.00";
        // One unknown member fails the whole credit, and after the rollback S1 shows nothing of
        // its 1.00.
        QTest::newRow("a member gone") << "S1:1.00,X9:1.00" << false << "D1=0.00,L1=0.00,S1=0.00,S2=20.00";
    }
    void creditBack()
    {
        QFETCH(QString, amounts);
        QFETCH(bool, ok);
        QFETCH(QString, after);
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "0"));
        QVERIFY(t.db().transaction());
        QSqlQuery q = newQuery(t.db());
        QCOMPARE(creditStoredValue(q, amountsOf(amounts)), ok);
        QVERIFY(ok ? t.db().commit() : t.db().rollback());
        QCOMPARE(balances(t.db()), after);
    }

    // The amounts of payment rows per member, as a select returns them.
    void amountsOfPaymentRows()
    {
        TestDatabase t;
        QSqlQuery q = newQuery(t.db());
        int statements = 0;
        // The rows come from a values list, so no members are seeded. The select must give the
        // member first and the amount second. Both ' S1 ' rows form one group, 1.50 + 0.50 = 2.00,
        // and the number comes back trimmed.
        const QList<MemberAmount> got = memberAmounts(
            q, "select c,sum(cast(a as numeric)) from (values (' S1 ','1.50'),('S2','2'),(' S1 ','0.50')) v(c,a) "
               "group by c order by c",
            {}, &statements);
        QCOMPARE(statements, 1);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].member, QStringLiteral("S1"));
        QCOMPARE(got[0].amount.toString(), QStringLiteral("2.00"));
        QCOMPARE(got[1].amount.toString(), QStringLiteral("2.00"));
    }

    void voucherLookUp_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("message");
        QTest::newRow("usable, last valid day today") << "V1" << "" << int(VoucherVerdict::Usable) << "";
        QTest::newRow("number trimmed") << " V1 " << "" << int(VoucherVerdict::Usable) << "";
        // Only blanks count as no number at all and get a verdict and message of their own, apart
        // from a number that is unknown or already used.
        QTest::newRow("no number") << "  " << "" << int(VoucherVerdict::Missing) << "请输入代金券号！";
        QTest::newRow("used") << "V1" << "update Djqgl set Djqglzt='2'" << int(VoucherVerdict::Unusable) << "代金券不可用";
        QTest::newRow("unknown") << "V9" << "" << int(VoucherVerdict::Unusable) << "代金券不可用";
        QTest::newRow("a quote is a character") << "V1' or '1'='1" << "" << int(VoucherVerdict::Unusable) << "代金券不可用";
        QTest::newRow("expired yesterday") << "V1" << "update Djqgl set Djqglyxrq='2024-03-04'"
                                           << int(VoucherVerdict::Expired) << "此代金券已过期作废";
        // A voucher without a last valid day is treated as expired, not as valid without limit.
        QTest::newRow("no last valid day") << "V1" << "update Djqgl set Djqglyxrq=null"
                                           << int(VoucherVerdict::Expired) << "此代金券已过期作废";
    }
    void voucherLookUp()
    {
        QFETCH(QString, number);
        QFETCH(QString, setup);
        QFETCH(int, verdict);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "0"));
        if (!setup.isEmpty()) QVERIFY(exec(t.db(), setup));
        const VoucherCheck c = lookUpVoucher(t.db(), number, kToday);
        QCOMPARE(int(c.verdict), verdict);
        QCOMPARE(c.message, message);
        // 50.00 is the face value of V1, so a new usable row in the table has to be about V1.
        if (c.verdict == VoucherVerdict::Usable) QCOMPARE(c.faceValue.toString(), QStringLiteral("50.00"));
    }

    // A voucher pays once: a second use finds it taken; released, it pays again.
    void voucherUsedOnceAndReleased()
    {
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "0"));
        QSqlQuery q = newQuery(t.db());
        int statements = 0;
        // The list names V1 twice, once with blanks, and holds one blank entry. Neither makes the
        // call refuse: two vouchers are taken with a single statement.
        QVERIFY(useVouchers(q, {" V1 ", "V1", "V2", " "}, kToday, &statements));
        QCOMPARE(statements, 1);
        // State and day of use are joined without a separator, so "22024-03-05" reads as state 2,
        // used on 2024-03-05.
        QCOMPARE(scalar(t.db(), "select string_agg(Djqglzt || to_char(Djqglsyrq,'YYYY-MM-DD'), ',' order by Djqglbh) "
                                "from Djqgl"),
                 QStringLiteral("22024-03-05,22024-03-05"));
        QVERIFY(t.db().transaction());
        QVERIFY(!useVouchers(q, {"V1"}, kToday));
        QVERIFY(t.db().rollback());
        // An empty list succeeds, so a settlement without vouchers needs no special case.
        QVERIFY(useVouchers(q, {}, kToday));

        // Releasing sets the state back to 1 and clears the day of use, which the coalesce shows
        // as "-". V2 is not in the list and stays used.
        releaseVouchers(q, {"V1 "});
        QCOMPARE(scalar(t.db(), "select Djqglzt || coalesce(to_char(Djqglsyrq,'YYYY-MM-DD'),'-') from Djqgl "
                                "where Djqglbh='V1'"),
                 QStringLiteral("1-"));
        QCOMPARE(lookUpVoucher(t.db(), "V1", kToday).verdict, VoucherVerdict::Usable);
        QCOMPARE(lookUpVoucher(t.db(), "V2", kToday).verdict, VoucherVerdict::Unusable);
    }

    // What a settlement credited comes off: points, spend and one visit.
    void pointsWithdrawn()
    {
        TestDatabase t;
        QVERIFY(seedMembers(t.db(), "0"));
        QVERIFY(exec(t.db(), "update hy set hy_jf=30,hy_xfje=500,hy_xfcs=3 where hy_bh='S1'"));
        QSqlQuery q = newQuery(t.db());
        // 30 - 12.50 = 17.50 points, 500 - 120.30 = 379.70 spent and 3 - 1 = 2 visits. The visit
        // takes no argument: each call removes exactly one. S2 is read afterwards to show that
        // only the named member changes.
        withdrawMemberPoints(q, "S1", Money::parse("12.5"), Money::parse("120.30"));
        QCOMPARE(scalar(t.db(), "select hy_jf || '/' || hy_xfje || '/' || hy_xfcs from hy where hy_bh='S1'"),
                 QStringLiteral("17.50/379.70/2"));
        QCOMPARE(scalar(t.db(), "select coalesce(hy_jf,0) || '/' || coalesce(hy_xfcs,0) from hy where hy_bh='S2'"),
                 QStringLiteral("0.00/0"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file; its
// generated code has to be compiled together with the class.
LUME_TEST_MAIN(MembersTest)
#include "test_members.moc"
