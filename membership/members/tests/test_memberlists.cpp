// The member lists: the member window's search and level tree, the balance
// list's range and the advanced query, each with its values bound.
#include "memberfixture.h"
#include "hotel/members/membermoney.h"
#include "membership/members/memberlists.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using namespace memberfixture;
using lume::test::TestDatabase;

namespace {

// Five members over the two levels, with balances that sort differently as
// texts and as numbers.
bool seedMembers(const QSqlDatabase& db)
{
    using lume::test::insertRow;
    // One hy row as C strings. The initialisers in rows fill it by position, so a field added or
    // moved here has to be added or moved in each of them too.
    struct M {
        const char *bh, *mc, *jp, *jb, *jbbh, *zt, *lx, *kye, *dh, *xb, *bate;
    };
    // The values are chosen for edge cases: 张伟 is the start of 张伟强, A001 and B011 share a phone
    // number, and 1000.50 lies just above the bound of 1000 used in the range tests.
    const M rows[] = {
        {"A001", "张伟", "ZW", "金卡", "G1", "正常", "储值卡", "1000", "0571-1234", "男", "2024-01-10"},
        {"A002", "张伟强", "ZWQ", "银卡", "G2", "挂失", "储值卡", "90", "0571-9999", "男", "2024-02-10"},
        {"B010", "李娜", "LN", "银卡", "G2", "正常", "折扣卡", "0", "010-5555", "女", "2024-03-01"},
        {"B011", "王芳", "WF", "金卡", "G1", "停用", "储值卡", "1000.50", "0571-1234", "女", "2023-12-31"},
        {"C100", "赵六", "ZL", "金卡", "G1", "正常", "储值卡", "250", "021-7777", "男", "2024-03-05"},
    };
    // The levels must be seeded before this runs, since each row names a level code. The first
    // insert that fails ends the loop with false, which the tests check.
    for (const M& m : rows)
        if (!insertRow(db, "hy",
                       {{"hy_bh", m.bh}, {"hy_mc", QString::fromUtf8(m.mc)}, {"hy_jp", m.jp}, {"hy_jb", QString::fromUtf8(m.jb)},
                        {"hy_jbbh", m.jbbh}, {"hy_zt", QString::fromUtf8(m.zt)}, {"hy_lx", QString::fromUtf8(m.lx)},
                        {"hy_kye", m.kye}, {"hy_dh", m.dh}, {"hy_xb", QString::fromUtf8(m.xb)}, {"hy_bate", m.bate}}))
            return false;
    return true;
}

QString numbers(const QSqlDatabase& db, const ListQuery& q)
{
    // The numbers are joined in the order the query returned them, so an expected text such as
    // "A001,B011,C100,A002,B010" checks the sorting as well as the choice. No rows give an empty
    // string.
    const ResultRows rows = q.run(db);
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) out << rows.text(i, QStringLiteral("hy_bh"));
    return out.join(u',');
}

} // namespace

// Each test builds its own TestDatabase, so no rows carry over between data rows. Most run a
// ListQuery through numbers() and compare the member numbers; the rest check refused input or the
// size of a list.
class MemberListsTest : public QObject {
    Q_OBJECT
private slots:
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("found");
        QTest::newRow("blank lists every member") << "  " << false << "A001,A002,B010,B011,C100";
        QTest::newRow("part of a name") << "张伟" << false << "A001,A002";
        QTest::newRow("initials") << "ZW" << false << "A001,A002";
        QTest::newRow("part of a number") << "B01" << false << "B010,B011";
        QTest::newRow("exact: a part finds nothing") << "张" << true << "";
        QTest::newRow("exact name") << "张伟" << true << "A001";
        // Put into the SQL text unbound, this would end the string and add a condition true for
        // each member. Bound, it is just a text that no member has.
        QTest::newRow("a quote is a character") << "A001' or '1'='1" << false << "";
        // Case is ignored, as in the desk's searches; "%" and "_" are characters.
        QTest::newRow("initials in lower case") << "zw" << false << "A001,A002";
        QTest::newRow("number in lower case") << "b01" << false << "B010,B011";
        QTest::newRow("exact number in lower case") << "a001" << true << "A001";
        QTest::newRow("a percent is a character") << "%" << false << "";
        QTest::newRow("an underscore is a character") << "A_01" << false << "";
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        QVERIFY(seedMembers(t.db()));
        QTEST(numbers(t.db(), searchMembers(MemberSource::WithLevels, text, exact)), "found");
    }

    void levels()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        QVERIFY(seedMembers(t.db()));
        QCOMPARE(numbers(t.db(), membersOfLevel(MemberSource::WithLevels, QStringLiteral("银卡"))), QStringLiteral("A002,B010"));
        // An empty level name lists the members of both levels, grouped by level: the three of G1
        // first, then the two of G2, by number within each.
        QCOMPARE(numbers(t.db(), membersOfLevel(MemberSource::WithLevels, QString())), QStringLiteral("A001,B011,C100,A002,B010"));
        QCOMPARE(memberLevels(t.db()).size(), 2);
        QCOMPARE(memberLevels(t.db()).first().openingAmount.toString(), QStringLiteral("500.00"));
    }

    // The balance range compares numbers, both bounds included; a bound
    // that is not a whole number stops the search before any query.
    void balanceRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("level");   // "-" for the search button
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("found");
        QTest::newRow("0 to 1000 includes 1000") << "" << "-" << "0" << "1000" << "A001,A002,B010,C100";
        // Compared as texts, "1000", "1000.50" and "90" would all fall between "100" and "999". As
        // numbers only the 250 of C100 does.
        QTest::newRow("100 to 999, as numbers") << "" << "-" << "100" << "999" << "C100";
        QTest::newRow("with a text") << "张" << "-" << "0" << "500" << "A002";
        QTest::newRow("with a text in lower case") << "zl" << "-" << "0" << "500" << "C100";
        // If the underscore matched any character, "C_00" would find C100, whose 250 is within the
        // range.
        QTest::newRow("with an underscore") << "C_00" << "-" << "0" << "500" << "";
        // B011 is of this level too, but its 1000.50 is above the bound.
        QTest::newRow("a level within the range") << "" << "金卡" << "0" << "1000" << "A001,C100";
        // Bounds the wrong way round are not swapped; the range is simply empty.
        QTest::newRow("low above high") << "" << "-" << "1000" << "0" << "";
    }
    void balanceRange()
    {
        QFETCH(QString, text);
        QFETCH(QString, level);
        QFETCH(QString, low);
        QFETCH(QString, high);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        QVERIFY(seedMembers(t.db()));
        const BalanceRange range{true, low, high};
        // The bounds are checked before the query is built, the same order the lists rely on. 0
        // means that neither bound is at fault.
        QCOMPARE(badBalanceBound(range), 0);
        QTEST(numbers(t.db(), level == "-" ? balanceSearch(MemberSource::WithLevels, text, range) : balanceLevel(MemberSource::WithLevels, level, range)), "found");
    }

    void badBounds_data()
    {
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("bad");
        // The result tells which bound to correct: 1 for the low one, 2 for the high one, 0 for
        // none.
        QTest::newRow("both whole") << "0" << "1000" << true << 0;
        QTest::newRow("empty low") << "" << "1000" << true << 1;
        QTest::newRow("decimal high") << "0" << "10.5" << true << 2;
        QTest::newRow("off: not looked at") << "x" << "y" << false << 0;
    }
    void badBounds()
    {
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(bool, on);
        QTEST(badBalanceBound({on, low, high}), "bad");
    }

    // Each condition of the advanced query, alone.
    void advanced_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("found");
        QTest::newRow("nothing chosen: every member") << "" << "A001,A002,B010,B011,C100";
        QTest::newRow("state") << "state" << "B011";
        QTest::newRow("card type") << "type" << "B010";
        QTest::newRow("level") << "level" << "A002,B010";
        // The phone is typed with blanks around it and trimmed. Equality finds the two members
        // with 0571-1234; with "0571%" the 0571-9999 of A002 comes in as well.
        QTest::newRow("phone without % is equality") << "phone" << "A001,B011";
        QTest::newRow("phone with a pattern") << "phone%" << "A001,A002,B011";
        QTest::newRow("sex") << "sex" << "B010,B011";
        // The range is 90 to 250, and both ends are members' balances, so both must be included.
        // As texts "90" is above "250" and nothing would be found.
        QTest::newRow("balance as numbers") << "balance" << "A002,C100";
        QTest::newRow("balance, low above high") << "balance>" << "";
        // B010 was opened on the first day of the range and C100 on the last, so this row checks
        // that both days count.
        QTest::newRow("opening date") << "opened" << "B010,C100";
    }
    void advanced()
    {
        QFETCH(QString, condition);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        QVERIFY(seedMembers(t.db()));
        // A condition left at its default must not filter. Each row sets one at the most, so a
        // wrong result points at that condition.
        AdvancedConditions c;
        if (condition == "state") c.state = QStringLiteral("停用");
        if (condition == "type") c.cardType = kDiscountCard;
        if (condition == "level") c.level = QStringLiteral("银卡");
        if (condition == "phone") c.phone = QStringLiteral(" 0571-1234 ");
        if (condition == "phone%") c.phone = QStringLiteral("0571%");
        if (condition == "sex") c.sex = QStringLiteral("女");
        if (condition == "balance") c.balance = {true, QStringLiteral("90"), QStringLiteral("250")};
        if (condition == "balance>") c.balance = {true, QStringLiteral("250"), QStringLiteral("90")};
        if (condition == "opened") c.opened = {true, QDate(2024, 3, 1), QDate(2024, 3, 5)};
        const std::optional<ListQuery> q = advancedQuery(MemberSource::WithLevels, c);
        // The query is empty when a bound is refused, so it has to be checked before it is read
        // below.
        QVERIFY(q);
        QTEST(numbers(t.db(), *q), "found");
    }

    // Every member list reads where its source says: joined to the branch's
    // levels, or in a chain the head office's members alone, each with its
    // own level name, whatever levels the head office's database holds.
    void everyListBySource_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QString>("alone");
        // The join drops C100 and X900, which have no level row behind them; read alone, both are
        // listed.
        QTest::newRow("all") << "all" << "A001,A002,B010,B011" << "A001,A002,B010,B011,C100,X900";
        QTest::newRow("one member") << "row" << "" << "X900";
        QTest::newRow("search") << "search" << "A001,A002" << "A001,A002";
        QTest::newRow("level") << "level" << "A001,B011" << "A001,B011,C100";
        QTest::newRow("numbered") << "numbered" << "A001" << "A001,X900";
        // The range runs from 200 to 5000: A002 with 90 and B010 with 0 are out for both sources,
        // and X900 with 500 appears only when the level is not joined.
        QTest::newRow("balance search") << "balanceSearch" << "A001,B011" << "A001,B011,C100,X900";
        QTest::newRow("balance level") << "balanceLevel" << "A001,B011" << "A001,B011,C100";
        QTest::newRow("advanced query") << "advanced" << "A001,B011" << "A001,B011,C100";
    }
    void everyListBySource()
    {
        QFETCH(QString, list);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        QVERIFY(seedMembers(t.db()));
        // a level name with no level of the branch behind it (the map keeps
        // a member from naming a level code the database lacks), and a
        // member without one
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_jbbh='' where hy_bh='C100'"));
        QVERIFY(lume::test::insertRow(t.db(), "hy", {{"hy_bh", "X900"}, {"hy_mc", "无级别"}, {"hy_kye", "500"}}));
        // Builds one list for either source from the same arguments. The advanced query is read
        // without a check because a level alone has no bound that could be refused.
        const auto query = [&](MemberSource source) -> ListQuery {
            const BalanceRange range{true, QStringLiteral("200"), QStringLiteral("5000")};
            if (list == u"all") return allMembers(source);
            if (list == u"row") return memberRow(source, QStringLiteral("X900"));
            if (list == u"search") return searchMembers(source, QStringLiteral("张伟"), false);
            if (list == u"level") return membersOfLevel(source, QStringLiteral("金卡"));
            if (list == u"numbered") return membersNumbered(source, {QStringLiteral("A001"), QStringLiteral("X900")});
            if (list == u"balanceSearch") return balanceSearch(source, QString(), range);
            if (list == u"balanceLevel") return balanceLevel(source, QStringLiteral("金卡"), range);
            AdvancedConditions c;
            c.level = QStringLiteral("金卡");
            return *advancedQuery(source, c);
        };
        // Both sources run on the same database here, so a difference between the two results
        // comes from the join and not from the data.
        QTEST(numbers(t.db(), query(MemberSource::WithLevels)), "joined");
        QTEST(numbers(t.db(), query(MemberSource::HeadOffice)), "alone");
        // the editor finds the level name where it finds it joined
        const ResultRows row = memberRow(MemberSource::HeadOffice, QStringLiteral("C100")).run(t.db());
        QCOMPARE(row.text(0, QStringLiteral("hyjb_mc")), QStringLiteral("金卡"));
    }

    void advancedRefusesTextForNumbers()
    {
        AdvancedConditions c;
        // The high bound is a Chinese numeral, not digits. The query comes back empty and the name
        // of the condition lands in bad, so the caller can tell which one to correct.
        c.visits = {true, QStringLiteral("1"), QStringLiteral("十")};
        QString bad;
        QVERIFY(!advancedQuery(MemberSource::WithLevels, c, &bad));
        QCOMPARE(bad, QStringLiteral("visits"));
    }

    // The editor's lists: count cards with their lines, staff, and the
    // methods a top-up may be paid with.
    void editorLists()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        QCOMPARE(countCards(t.db()).size(), 1);
        QCOMPARE(countCardLines(t.db(), QStringLiteral("C1")).size(), 3);
        QCOMPARE(staffList(t.db()).size(), 2);
        // Cash can pay for a top-up, while the stored-value card and the voucher must not be
        // offered.
        const QStringList methods = hotel::members::topUpMethods(t.db());
        QVERIFY(methods.contains(QStringLiteral("现金")));
        QVERIFY(!methods.contains(QStringLiteral("储值卡")));
        QVERIFY(!methods.contains(QStringLiteral("代金券")));
    }
};

LUME_TEST_MAIN(MemberListsTest)
#include "test_memberlists.moc"
