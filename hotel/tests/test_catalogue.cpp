// Catalogue and plans: the menu's items by category and search, room prices
// by guest type, discount plans as their dialog lists them, and member prices of a room's menu on consumption lines.
#include <QSqlQuery>
#include <QtTest>

#include "foundation/db/datacontrol.h"
#include "hotel/catalogue/catalogue.h"
#include "hotel/catalogue/discountplans.h"
#include "hotel/catalogue/memberprices.h"
#include "hotel/catalogue/roomprices.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::catalogue;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

Q_DECLARE_METATYPE(lume::hotel::catalogue::PriceTerms)

namespace {

PriceTerms member(const QString& rate)
{
    PriceTerms t;
    t.type = GuestType::Member;
    t.memberRate = rate;
    return t;
}

PriceTerms unit(bool byPrice)
{
    PriceTerms t;
    t.type = GuestType::Unit;
    t.unitByPrice = byPrice;
    t.unitTerms << UnitTerm{"A", Money::parse("150"), "0.9"};
    return t;
}

} // namespace

class CatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void priceByGuestType_data()
    {
        QTest::addColumn<PriceTerms>("terms");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rateName");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("price");
        // The room was priced at 90% before; every guest type starts again from the list price 200.
        QTest::newRow("walk-in restores the list price") << walkInTerms() << "A" << "系统折扣" << "1" << "200.00";
        QTest::newRow("member 0.8 regardless of earlier discounts") << member("0.8000") << "A"
                                                                    << "90折"
                                                                    << "0.8000"
                                                                    << "160.00";
        // Terms that say nothing for the room leave its price and rate as they are.
        QTest::newRow("member without a plan: unchanged") << member("") << "A" << "90折" << "0.9" << "180.00";
        QTest::newRow("member with a plan rate of 0: unchanged") << member("0.0000") << "A"
                                                                 << "90折"
                                                                 << "0.9"
                                                                 << "180.00";
        QTest::newRow("unit by agreed price: the rate stays") << unit(true) << "A" << "90折" << "0.9" << "150.00";
        QTest::newRow("unit by rate") << unit(false) << "A" << "90折" << "0.9" << "180.00";
        QTest::newRow("unit without terms for the type: unchanged") << unit(true) << "B"
                                                                    << "90折"
                                                                    << "0.9"
                                                                    << "180.00";
    }
    void priceByGuestType()
    {
        QFETCH(PriceTerms, terms);
        QFETCH(QString, type);
        QFETCH(QString, rateName);
        QFETCH(QString, rate);
        QFETCH(QString, price);
        const RoomPrice p = priceFor(terms, PricedRoom{type, Money::parse("200"), "90折", "0.9", Money::parse("180")});
        QCOMPARE(p.rateName, rateName);
        QCOMPARE(p.rate, rate);
        QCOMPARE(p.price.toString(), price);
    }

    // The menu's items by category node and typed text.
    void catalogueSearch_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("pinyin initials, any case") << 2 << kAllCategories << "kqs" << QStringList{"1012"};
        QTest::newRow("name") << 2 << kAllCategories << "毛巾" << QStringList{"1011"};
        QTest::newRow("minor category and code") << 1 << "115" << "101" << QStringList{"1010", "1012", "1016"};
        // by Cpzl_bh, a text: "9" after "15"
        QTest::newRow("major category")
            << 0 << "12" << "10" << QStringList{"1010", "1011", "1012", "1013", "1015", "1016", "1009"};
        QTest::newRow("blanks match every item") << 1 << "118" << "  " << QStringList{"1013", "1015"};
    }
    void catalogueSearch()
    {
        QFETCH(int, level);
        QFETCH(QString, node);
        QFETCH(QString, search);
        QFETCH(QStringList, codes);
        TestDatabase t;
        QVERIFY(t.isValid());
        QStringList got;
        for (const CatalogueItem& i : loadCatalogue(t.db(), "1002", CataloguePage::Catalogue, level, node, search))
            got << i.code;
        QCOMPARE(got, codes);
    }

    void generalNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("trailing zeros") << "0.9000" << "0.9";
        QTest::newRow("whole") << "1.0000" << "1";
        QTest::newRow("no fraction kept") << "10" << "10";
        QTest::newRow("blank") << " " << "0";
    }
    void generalNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(hotel::catalogue::generalNumber(text), shown);
    }

    // Only active plans, by code, their ratio as a plan shows it; a plan's
    // rules of one kind in their order, with the required item's name.
    void plansAndRules()
    {
        TestDatabase t;
        QVERIFY(insertRow(t.db(), "dzfa", {{"Dzfa_bh", "P9"}, {"Dzfa_mc", "九折"}, {"Dzfa_dzbl", "0.9"}, {"Dzfa_zt", "Y"}}));
        QVERIFY(insertRow(t.db(), "dzfa", {{"Dzfa_bh", "P1"}, {"Dzfa_mc", "原价"}, {"Dzfa_zt", "Y"}}));
        QVERIFY(insertRow(t.db(), "dzfa", {{"Dzfa_bh", "P0"}, {"Dzfa_mc", "停用"}, {"Dzfa_dzbl", "0.5"}, {"Dzfa_zt", "N"}}));
        QVERIFY(insertRow(t.db(), "Dzfamx",
                          {{"Dzfamx_bh", "2"}, {"Dzfamx_dzfa", "P9"}, {"Dzfamx_dzlxbh", "2"}, {"Dzfamx_dzxm", "1016"},
                           {"Dzfamx_dzxmmc", "铁观音"}, {"Dzfamx_dzbl", "1"}, {"Dzfamx_xfje", "100"},
                           {"Dzfamx_xfxm", "1012"}}));
        QVERIFY(insertRow(t.db(), "Dzfamx",
                          {{"Dzfamx_bh", "1"}, {"Dzfamx_dzfa", "P9"}, {"Dzfamx_dzlxbh", "2"}, {"Dzfamx_dzxm", "1012"},
                           {"Dzfamx_dzxmmc", "矿泉水"}, {"Dzfamx_dzbl", "0.85"}}));
        QVERIFY(insertRow(t.db(), "Dzfamx",
                          {{"Dzfamx_bh", "3"}, {"Dzfamx_dzfa", "P9"}, {"Dzfamx_dzlxbh", "0"}, {"Dzfamx_dzxm", "10"},
                           {"Dzfamx_dzbl", "0.8"}}));
        QStringList plans;
        for (const DiscountPlan& p : activePlans(t.db())) plans << p.code + u'=' + p.ratio;
        QCOMPARE(plans.join(u','), QStringLiteral("P1=1,P9=0.9"));
        const QList<PlanRule> rules = planRules(t.db(), "P9", "2");
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules[0].item + u'/' + rules[0].ratio + u'/' + rules[0].minimumSpend, QStringLiteral("矿泉水/0.85/"));
        QCOMPARE(rules[1].ratio + u'/' + rules[1].minimumSpend, QStringLiteral("1/100.00"));
        QVERIFY(!rules[1].requiredItem.trimmed().isEmpty());
    }

    // Member prices of the room's menu: an item's member price above 0 and a
    // special's member price (0 too) become list and net price, undiscounted;
    // a gift line and an item without a member price keep theirs.
    void memberPricesOfTheMenu()
    {
        TestDatabase t;
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = "B305", .listPrice = Money::fromFen(28800), .price = Money::fromFen(28800)}};
        const lume::test::StayKeys keys = lume::test::registerStay(t.db(), o);
        QVERIFY(keys.ok);
        const QString menu = scalar(t.db(), "select t.Ctlx_cp from ctxxkf c join ctlxkf t on t.Ctlx_bh=c.Ctxx_lx "
                                            "where c.Ctxx_bh='B305'");
        QVERIFY(!menu.startsWith(u'<'));
        lume::test::Line water{.item = "1012", .price = Money::fromFen(500), .quantity = "3"};
        lume::test::Line tea{.item = "1016", .price = Money::fromFen(1200)};
        lume::test::Line gift{.item = "1012", .price = Money::fromFen(500)};
        lume::test::Line other{.item = "1001", .price = Money::fromFen(1000)};
        const QStringList lines = lume::test::addLines(t.db(), keys.stay(), {water, tea, gift, other});
        QCOMPARE(lines.size(), 4);
        QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_zcbs='Y' where Xfxx_xh=:a1", {lines[2]}));
        QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_dzbl=0.9,Xfxx_dzdj=4.5,Xfxx_xfje=13.5,Xfxx_yfje=1.5 "
                             "where Xfxx_xh=:a1", {lines[0]}));
        QVERIFY(exec(t.db(), "update Cpxxmx set Cpxxmx_hyjg=case Cpxxmx_cpbh when '1012' then 4 else 0 end "
                             "where Cpxxmx_bh=:a1", {menu}));
        QVERIFY(exec(t.db(), "delete from tjsp where Tjsp_cpbh=:a1", {menu}));
        QVERIFY(insertRow(t.db(), "tjsp", {{"tjsp_xh", "T1"}, {"Tjsp_cpbh", menu}, {"Tjsp_bh", "1016"}, {"Tjsp_dwjg", "10"}, {"Tjsp_hyjg", "0"}}));
        QVERIFY(exec(t.db(), "create temp table memberlines (like Xfxxkf)"));
        QVERIFY(exec(t.db(), "insert into pg_temp.memberlines select * from Xfxxkf where Xfxx_ktlsh=:a1", {keys.stay()}));
        QSqlQuery q = newQuery(t.db());
        QVERIFY(applyMemberPrices(q, "pg_temp.memberlines", "B305"));
        const auto line = [&](const QString& key) {
            return scalar(t.db(), "select Xfxx_dzbl || '/' || Xfxx_xmdj || '/' || Xfxx_dzdj || '/' || Xfxx_xfje || '/' "
                                  "|| Xfxx_yfje from pg_temp.memberlines where Xfxx_xh=:a1",
                          {key});
        };
        QCOMPARE(line(lines[0]).split(u'/').mid(1), QStringList({"4.00", "4.00", "12.00", "0.00"}));
        QCOMPARE(line(lines[1]).split(u'/').mid(1, 3), QStringList({"0.00", "0.00", "0.00"}));
        QCOMPARE(line(lines[2]).split(u'/').at(1), QStringLiteral("5.00"));
        QCOMPARE(line(lines[3]).split(u'/').at(1), QStringLiteral("10.00"));
        // the recorded lines are not touched
        QCOMPARE(scalar(t.db(), "select Xfxx_xmdj from Xfxxkf where Xfxx_xh=:a1", {lines[0]}), QStringLiteral("5.00"));
        // a room whose type has no menu changes nothing
        QVERIFY(exec(t.db(), "update ctlxkf set Ctlx_cp=null where Ctlx_bh=(select Ctxx_lx from ctxxkf where "
                             "Ctxx_bh='B305')"));
        QVERIFY(!applyMemberPrices(q, "pg_temp.memberlines", "B305"));
    }
};

LUME_TEST_MAIN(CatalogueTest)
#include "test_catalogue.moc"
