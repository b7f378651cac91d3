// Adding lines against the demonstration hotel: the line, its recipe rows and
// its stock; refused quantities; sold-out items; the ad-hoc item; and two
// stations adding the same item at once.
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <barrier>
#include <latch>
#include <stdexcept>

#include "desk/orders/addline.h"
#include "desk/orders/soldout.h"
#include "foundation/base/clock.h"
#include "hotel/catalogue/catalogueedits.h"
#include "orderfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::orders;
using namespace orderfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

// Lets addColumn and QFETCH carry a CataloguePage in the data table of listMarksTheLine. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(lume::desk::orders::CataloguePage)

namespace {

// Takes the item as the stay's menu lists it. One that is not listed comes back with its code
// alone, so the test still reaches addLine and sees how that answers, instead of stopping in the
// helper.
CatalogueItem itemOf(const OrderContext& ctx, const QString& code)
{
    for (const CatalogueItem& i : loadCatalogue(ctx.db(), ctx.menuCode, CataloguePage::Catalogue))
        if (i.code == code) return i;
    CatalogueItem missing;
    missing.code = code;
    return missing;
}

int count(const QSqlDatabase& db, const QString& sql, const QStringList& p = {}) { return scalar(db, sql, p).toInt(); }

} // namespace

// The tests build their own database and usually open a stay with openStay, whose window opened an
// hour before the fixed clock, so added lines count as new ones. FakeMessages stands in for the
// message boxes, which lets a refusal be checked by its text as well as by the rows and the stock
// it must leave untouched.
class AddLineTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row, not just once per test function, and cleanup runs after it, so a
    // changed clock does not reach the next row.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void addWritesLineRecipeRowsAndStock_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("recipeRows");
        QTest::addColumn<QStringList>("stockAfter");   // W1, W2, W3
        // Two bottles at 5.00 make 10.00 and take two W1, one per bottle: 100 - 2 = 98.
        QTest::newRow("water, one material") << kWater << "2" << "10.00" << 1
                                             << QStringList{"98.000", "100.000", "100.000"};
        // 1.5 sets at 10.00 make 15.00. They hold 1.5 × 2 = 3 towels, which take 3 × 0.5 = 1.5 of
        // W2 and 3 of W3, leaving 98.5 and 97. The tea in the set has no recipe and takes no
        // material, so the fractional quantity has to be carried through both levels of the
        // package.
        QTest::newRow("package of two components") << kSet << "1.5" << "15.00" << 3
                                                   << QStringList{"100.000", "98.500", "97.000"};
        // An item without a recipe is charged like the others but writes no recipe rows and leaves
        // the stock alone.
        QTest::newRow("tea without recipe") << kTea << "1" << "12.00" << 0
                                            << QStringList{"100.000", "100.000", "100.000"};
    }
    void addWritesLineRecipeRowsAndStock()
    {
        QFETCH(QString, item);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        QFETCH(int, recipeRows);
        QFETCH(QStringList, stockAfter);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        QVERIFY(ctx.hasStay());

        const AddResult r = addLine(ctx, itemOf(ctx, item), CataloguePage::Catalogue, quantity);
        QVERIFY2(r.added, qPrintable(messages.texts().join('|')));
        // Reads the stored columns directly, so that a mistake shared by the writing code and
        // loadStayLines could not hide. The values below are taken by their position in this
        // select.
        QSqlQuery q(t.db());
        QVERIFY(q.exec("select Xfxx_ktlsh,Xfxx_ctbh,Xfxx_xmbh,Xfxx_xfsl,Xfxx_xfje,Xfxx_dzbl,Xfxx_yfje,Xfxx_czy,"
                       "Xfxx_cpck,Xfxx_tj,Xfxx_yijie,Xfxx_xmlxmc from Xfxxkf where Xfxx_xh='" + r.lineKey + "'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), ctx.stayKey);
        QCOMPARE(q.value(1).toString(), QStringLiteral("B301"));
        QCOMPARE(q.value(2).toString(), item);
        // Goes through Money so that the comparison is on the two-decimal text of the data row,
        // however the driver delivers the number.
        QCOMPARE(Money::fromVariant(q.value(4)).toString(), amount);
        QCOMPARE(q.value(5).toDouble(), 1.0);
        QCOMPARE(q.value(7).toString(), QStringLiteral("888"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("1001"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("N"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("N"));
        QCOMPARE(count(t.db(), "select count(*) from XfxxCfkf where XfxxCf_xfxx_xh=:a1", {r.lineKey}), recipeRows);
        // The outer parentheses are needed: QCOMPARE is a macro, and the commas inside the braces
        // would otherwise split its arguments.
        QCOMPARE((QStringList{stock(t.db(), "W1"), stock(t.db(), "W2"), stock(t.db(), "W3")}), stockAfter);
        // the totals and the line list see it
        const OrderTotals totals = loadTotals(t.db(), ctx.stayKey);
        QCOMPARE(totals.amount, amount);
        QCOMPARE(loadStayLines(t.db(), ctx.stayKey).size(), 1);
    }

    void refusedQuantities_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        // Blanks and a zero written with decimals both count as no quantity, and get a different
        // message from a negative number.
        QTest::newRow("empty") << "  " << addMsg::NoQuantity;
        QTest::newRow("zero") << "0.0" << addMsg::NoQuantity;
        QTest::newRow("negative: no refund without a return") << "-2" << addMsg::NotPositive;
        // Made of characters that a quantity may contain, yet not a number as a whole; it must not
        // be read as 1 or as -1.
        QTest::newRow("not a number") << "1-2" << addMsg::BadQuantity;
        QTest::newRow("nine characters") << "123456789" << addMsg::Overflow;
    }
    void refusedQuantities()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // A refusal has to come before any write: the line table stays empty and W1 keeps its 100.
        QVERIFY(!addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, quantity).added);
        QCOMPARE(messages.last(), message);
        QCOMPARE(count(t.db(), "select count(*) from Xfxxkf"), 0);
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("100.000"));
    }

    void stockShortageAsksAndMissingStockRefuses()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // One bottle's worth is left while two are ordered, so the add has to ask before it goes
        // on.
        QVERIFY(exec(t.db(), "update ckkc set Ckkc_kcsl=1 where Ckkc_wlbh='W1'"));
        // Queues a single answer, used up by the first add. The second add finds the queue empty
        // and gets the fake's own answer, which must let the sale go on.
        messages.queueAnswers({MsgNo});
        QVERIFY(!addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "2").added);
        QCOMPARE(messages.last(), QStringLiteral("以下物料在仓库[1001]中库存不足: 瓶装水 ,继续销售吗?"));
        // sold into negative stock when the operator says so
        QVERIFY(addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "2").added);
        // 1 - 2 = -1. The refused first attempt took nothing, or the stock would be lower still.
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("-1.000"));

        // A material without a stock row is a different case from one that has run short: the add
        // is refused outright, with no question to answer.
        QVERIFY(exec(t.db(), "delete from ckkc where Ckkc_wlbh='W1'"));
        QVERIFY(!addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "1").added);
        QCOMPARE(messages.last(), QStringLiteral("以下物料在仓库[1001]中不存在: 瓶装水 "));
        // The one line is from the confirmed sale; the attempts before and after it wrote none.
        QCOMPARE(count(t.db(), "select count(*) from Xfxxkf"), 1);
    }

    // The stock cannot be read (a database error inside the check): the line
    // is refused with the add's message and nothing is written.
    void stockCheckErrorRefusesTheLine()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // Renaming the table makes the stock query itself fail, which is not the same as finding
        // no row for the material.
        QVERIFY(exec(t.db(), "alter table ckkc rename to ckkc_away"));
        QVERIFY(!addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "2").added);
        // Compares the whole list of messages, so the failure must be told once and must not also
        // show up as a shortage or a missing material.
        QCOMPARE(messages.texts(), QStringList{addMsg::Failed});
        // The old name has to be back before stock() can read the table and before the add is
        // tried again.
        QVERIFY(exec(t.db(), "alter table ckkc_away rename to ckkc"));
        QCOMPARE(count(t.db(), "select count(*) from Xfxxkf"), 0);
        QCOMPARE(count(t.db(), "select count(*) from XfxxCfkf"), 0);
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("100.000"));
        // the connection goes on working
        QVERIFY(addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "2").added);
        // 100 - 2 = 98: the failed add left no decrement behind.
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("98.000"));
    }

    void missingPlanStopsWithAMessage()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // Cleared after the context was made, so addLine has to read the plan from the session
        // when it runs and not from a copy taken by openStay.
        s->site.productionPlanCode.clear();
        QVERIFY(!addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "1").added);
        QCOMPARE(messages.last(), addMsg::NoWarehouse);
        // a plan line with a blank warehouse stops the same way
        s->site.productionPlanCode = QStringLiteral("1001");
        // 115 is the category of the water, so this blanks the warehouse on the plan line its
        // order depends on. The plan itself exists again, which separates this case from the one
        // above.
        QVERIFY(exec(t.db(), "update cpfamx set Cpfamx_ck=' ' where Cpfamx_cpxl='115'"));
        QVERIFY(!addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "1").added);
        QCOMPARE(messages.last(), addMsg::NoWarehouse);
        QCOMPARE(count(t.db(), "select count(*) from Xfxxkf"), 0);
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("100.000"));
    }

    // The two rows fail at different points: one while the recipe rows are written, the other when
    // the statements have run and just the commit is left. Both must end with the same message and
    // an unchanged database.
    void allOrNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("a statement the database refuses") << true;
        QTest::newRow("an exception after every statement") << false;
    }
    void allOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // The table is still empty, so the constraint can be added; from then on a recipe row that
        // names an item violates it.
        if (refusedStatement)   // the recipe rows cannot be written
            QVERIFY(exec(t.db(), "alter table XfxxCfkf add constraint no_rows check (XfxxCf_xmbh is null)"));
        AddHooks hooks;
        // The exception comes out of a callback and not from the database, so addLine must catch
        // it, roll back and report the failure instead of letting it escape.
        if (!refusedStatement) hooks.beforeCommit = [] { throw std::runtime_error("after every statement"); };
        QVERIFY(!addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "2", {}, hooks).added);
        QCOMPARE(messages.last(), addMsg::Failed);
        QCOMPARE(count(t.db(), "select count(*) from Xfxxkf"), 0);
        QCOMPARE(count(t.db(), "select count(*) from XfxxCfkf"), 0);
        // The stock tells whether the rollback covered the decrement as well as the inserted rows.
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("100.000"));
    }

    void marketPrice()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        // With this flag on, the price and quantity of the tea come from the callback passed to
        // addLine.
        QVERIFY(exec(t.db(), "update cpzl set Cpzl_sjcp='Y' where Cpzl_bm='1016'"));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        const CatalogueItem tea = itemOf(ctx, kTea);
        // An empty optional is the operator giving up the price entry: no line is added.
        QVERIFY(!addLine(ctx, tea, CataloguePage::Catalogue, "1", [](auto&, auto&) { return std::nullopt; }).added);
        // A price of zero is refused although the quantity, 1000 thousandths or 1, is valid.
        QVERIFY(!addLine(ctx, tea, CataloguePage::Catalogue, "1", [](auto&, auto&) {
                    return std::optional<MarketPrice>(MarketPrice{Money(), 1000});
                }).added);
        QCOMPARE(messages.last(), addMsg::BadPrice);
        // 1250 fen are 12.50 and 2000 thousandths are a quantity of 2, so the amount is 25.00. The
        // quantity from the callback replaces the "1" passed to addLine.
        const AddResult r = addLine(ctx, tea, CataloguePage::Catalogue, "1", [](auto&, auto&) {
            return std::optional<MarketPrice>(MarketPrice{Money::fromFen(1250), 2000});
        });
        QVERIFY(r.added);
        // Without a where clause this reads the whole table, which is right as long as the two
        // refused attempts left no line in it.
        QCOMPARE(scalar(t.db(), "select Xfxx_xmdj||'/'||Xfxx_xfsl||'/'||Xfxx_xfje from Xfxxkf"),
                 QStringLiteral("12.50/2.000/25.00"));
    }

    // A line from the specials or the recommended list takes that list's
    // price and says which list it came from.
    void listMarksTheLine_data()
    {
        QTest::addColumn<CataloguePage>("page");
        QTest::addColumn<QString>("expected");   // price/Xfxx_tj/Xfxx_tuiJ
        QTest::newRow("catalogue") << CataloguePage::Catalogue << "10.00/N/N";
        // seedMenuLists puts the towel on the specials at 8.00 with a member price of 7.00; this
        // stay is charged the 8.00.
        QTest::newRow("specials") << CataloguePage::Specials << "8.00/Y/N";
        // The recommended list has no price of its own, so the line keeps the menu's 10.00 and
        // differs from a catalogue line just in its mark.
        QTest::newRow("recommended") << CataloguePage::Recommended << "10.00/N/Y";
    }
    void listMarksTheLine()
    {
        QFETCH(CataloguePage, page);
        QFETCH(QString, expected);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedMenuLists(t.db(), kTowel, kTowel));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // Level 2 with kAllCategories leaves the category open, and "mj" narrows the page to the
        // towel, which is on all three lists.
        const QList<CatalogueItem> list = loadCatalogue(t.db(), ctx.menuCode, page, 2, kAllCategories, "mj");
        // QCOMPARE leaves the test function when it fails, so list[0] below is not reached on an
        // empty list.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].code, kTowel);
        QVERIFY(addLine(ctx, list[0], page, "1").added);
        QCOMPARE(scalar(t.db(), "select Xfxx_xmdj||'/'||Xfxx_tj||'/'||Xfxx_tuiJ from Xfxxkf"), expected);
    }

    void soldOutItemCannotBeOrderedAndCanBeRestored()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // Loaded while still on sale, as in a window that has been open for a while. addLine
        // therefore cannot rely on the item it is handed and has to look up the flag when the line
        // is added.
        const CatalogueItem water = itemOf(ctx, kWater);   // listed before it sold out
        QVERIFY(markSoldOut(t.db(), kWater));
        QVERIFY(!addLine(ctx, water, CataloguePage::Catalogue, "1").added);
        QCOMPARE(messages.last(), addMsg::SoldOut);
        QCOMPARE(count(t.db(), "select count(*) from Xfxxkf"), 0);
        // it leaves the catalogue and the available list for the sold-out list
        const auto codes = [](const auto& rows) {
            QStringList c;
            for (const auto& r : rows) c << r.code;
            return c;
        };
        QVERIFY(!codes(loadCatalogue(t.db(), ctx.menuCode, CataloguePage::Catalogue)).contains(kWater));
        QVERIFY(!codes(availableItems(t.db(), 2, kAllCategories, QString())).contains(kWater));
        // "kq" is part of neither the code nor the Chinese name, so the match must come from the
        // pinyin initials.
        QCOMPARE(codes(soldOutItems(t.db(), "kq")), QStringList{kWater});

        QVERIFY(restoreSupply(t.db(), kWater));
        // An empty search adds no condition, so this shows that no item at all is left sold out.
        QVERIFY(soldOutItems(t.db(), QString()).isEmpty());
        // The same copy of the item that was refused above is accepted now, as the flag in the
        // database decides.
        QVERIFY(addLine(ctx, water, CataloguePage::Catalogue, "1").added);

        // Two items are marked so that restoring everything is told apart from restoring one.
        QVERIFY(markSoldOut(t.db(), kWater) && markSoldOut(t.db(), kTea));
        QVERIFY(restoreAllSupply(t.db()));
        QVERIFY(soldOutItems(t.db(), QString()).isEmpty());
    }

    void adHocItem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("message");   // empty: charged
        QTest::addColumn<QString>("stored");    // cost and note as stored
        // An empty cost is stored as 0.00 and an empty remark as a single space, which is why the
        // expected text ends in a blank.
        QTest::newRow("charged") << "果盘" << "8.5" << "3" << "115" << "" << "" << "" << "0.00/ ";
        // The remark is given with blanks around it and must be stored without them. The amount
        // stays 25.50, since the cost does not enter into what the guest pays.
        QTest::newRow("charged with its remark and cost") << "果盘" << "8.50" << "3" << "115" << "3.25" << " 不要冰 "
                                                          << "" << "3.25/不要冰";
        QTest::newRow("no name") << " " << "8.5" << "3" << "115" << "" << "" << "请输入项目名称！" << "";
        QTest::newRow("no price") << "果盘" << "" << "3" << "115" << "" << "" << "请输入项目单价！" << "";
        QTest::newRow("no category") << "果盘" << "8.5" << "3" << "" << "" << "" << "请选择项目类型！" << "";
        QTest::newRow("price not a number") << "果盘" << "8.5.1" << "3" << "115" << "" << ""
                                            << "请输入合法的项目单价!" << "";
        // A third decimal is refused, not rounded: 8.505 must become neither 8.50 nor 8.51.
        QTest::newRow("price with a third decimal") << "果盘" << "8.505" << "3" << "115" << "" << ""
                                                    << "请输入合法的项目单价!" << "";
        QTest::newRow("cost with a third decimal") << "果盘" << "8.5" << "3" << "115" << "3.255" << ""
                                                   << "请输入合法的成本价!" << "";
        QTest::newRow("negative cost") << "果盘" << "8.5" << "3" << "115" << "-100" << "" << "请输入合法的成本价!" << "";
        // Eleven digits form a valid number, so the refusal must come from the length of the entry
        // and not from parsing it.
        QTest::newRow("cost with more digits than the box takes") << "果盘" << "8.5" << "3" << "115" << "12345678901" << ""
                                                                  << "请输入合法的成本价!" << "";
        QTest::newRow("price with more digits than the box takes") << "果盘" << "12345678901" << "3" << "115" << "" << ""
                                                                   << "请输入合法的项目单价!" << "";
        // A zero is a valid number and so gets its own message, different from that of a missing
        // or malformed price.
        QTest::newRow("zero price") << "果盘" << "0" << "3" << "115" << "" << "" << "项目单价必须大于零！" << "";
        QTest::newRow("negative quantity") << "果盘" << "8.5" << "-1" << "115" << "" << "" << "消费数量必须大于零！"
                                           << "";
    }
    void adHocItem()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, category);
        QFETCH(QString, cost);
        QFETCH(QString, remark);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // The category name is left empty together with its code, as when nothing was chosen. The
        // unit has blanks on both sides to show that it is stored trimmed.
        const AdHocResult r = addAdHocItem(
            ctx, {name, price, quantity, category.isEmpty() ? QString() : "小食品", category, " 盒 ", cost, remark});
        // Rows with a message end here, after checking that the refusal wrote no line.
        if (!message.isEmpty()) {
            QVERIFY(!r.added);
            QCOMPARE(messages.last(), message);
            QCOMPARE(count(t.db(), "select count(*) from Xfxxkf"), 0);
            return;
        }
        QVERIFY(r.added);
        // Joins the columns into one text with ||, which gives null as soon as one of them is
        // null, so an unset column fails the comparison too. The amount is 3 × 8.50 = 25.50, and
        // 9999 is the item code that ad-hoc lines are stored under.
        QCOMPARE(scalar(t.db(),
                        "select Xfxx_xmbh||'/'||Xfxx_xfje||'/'||Xfxx_dzdj||'/'||Xfxx_dzbl||'/'||Xfxx_dw||'/'||Xfxx_cpck"
                        "||'/'||Xfxx_llcb||'/'||Xfxx_kwyq from Xfxxkf where Xfxx_xh=:a1",
                        {r.lineKey}),
                 QStringLiteral("9999/25.50/8.50/1.0000/盒/1001/") + stored);
        QCOMPARE(loadTotals(t.db(), ctx.stayKey).amount, QStringLiteral("25.50"));
    }

    // Two stations add the same item to two rooms at once: both have read the
    // stock before either writes, and both decrements count.
    void twoStationsAddTheSameItemAtOnce()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        {
            // The block ends this session before the threads start; they work on the two stays
            // through sessions and connections of their own.
            auto s = station(t.db());
            openStay(*s, "B301");
            openStay(*s, "B302");
        }
        // Holds each station after its checks until the other has finished its own, so neither can
        // see the other's decrement while checking. Without it the adds might simply run one after
        // the other and prove nothing.
        std::latch bothChecked(2);
        AddResult ra, rb;
        auto stationRun = [&](const QString& name, const QString& room, AddResult& out) {
            // A Qt database connection may be used just in the thread that created it, so each
            // station opens its own here and not before the thread starts.
            QSqlDatabase db = t.openSecondConnection(name);
            {
                // The inner block destroys the session and the context, which use the connection,
                // before it is closed.
                auto s = station(db);
                OrderContext ctx = openOrderContext(*s, room, "1");
                ctx.openedAt = kNow.addSecs(-60);
                // Just the code is filled in, so addLine has to find the price and the recipe
                // itself.
                CatalogueItem water;
                water.code = kWater;
                AddHooks hooks;
                // If a station were refused before this point, the other would stay blocked in the
                // latch; the limited wait below then fails the test instead of hanging it.
                hooks.afterChecks = [&] { bothChecked.arrive_and_wait(); };
                out = addLine(ctx, water, CataloguePage::Catalogue, "3", {}, hooks);
            }
            db.close();
        };
        QThread* a = QThread::create([&] { stationRun("stationA", "B301", ra); });
        QThread* b = QThread::create([&] { stationRun("stationB", "B302", rb); });
        a->start();
        b->start();
        QVERIFY(a->wait(30000));
        QVERIFY(b->wait(30000));
        delete a;
        delete b;
        // The results are plain variables written by the threads, and may be read here because
        // both waits have succeeded.
        QVERIFY(ra.added && rb.added);
        QCOMPARE(count(t.db(), "select count(distinct Xfxx_ctbh) from Xfxxkf where Xfxx_xmbh='1012'"), 2);
        // 100 - 3 - 3 = 94. If both stations wrote back a value worked out from the stock they had
        // read, one decrement would be lost and 97 would remain.
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("94.000"));
    }

    // The settings program deletes an item while a station orders it, round
    // after round: the two meet on the item's row, so exactly one goes
    // through, the station is told when it loses, and no open line names an
    // item that is gone.
    void itemDeletedWhileOrderedNeverBoth()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        {
            auto s = station(t.db());
            openStay(*s, "B301");
        }
        constexpr int kRounds = 30;
        // Creates one item per round, R1 to R30, so that a deletion in one round does not affect
        // the next. The 30 in both statements has to match kRounds.
        QVERIFY(exec(t.db(), "insert into cpzl(Cpzl_bh,Cpzl_bm,cpzl_mc,Cpzl_lx,Cpzl_jjdw,Cpzl_jjfs,Cpzl_dwjg,Cpzl_cb,"
                             "Cpzl_tcbj,Cpzl_sjcp,Cpzl_gqzt,Cpzl_tzgy,Cpzl_cfbj,Cpzl_yclbj) "
                             "select 'RX'||n,'R'||n,'竞争项目'||n,'115','份','0',12,3,'N','N','N','N','N','N' "
                             "from generate_series(1,30) n"));
        // Puts the new items on each menu that lists item 1016, the tea, so that the orderer can
        // find them on the menu of its stay.
        QVERIFY(exec(t.db(), "insert into cpxxmx(Cpxxmx_xh,Cpxxmx_bh,Cpxxmx_cpbh,Cpxxmx_dwjg,Cpxxmx_hyjg) "
                             "select 'RM'||m.Cpxxmx_bh||'_'||n,m.Cpxxmx_bh,'R'||n,12,12 from generate_series(1,30) n, "
                             "(select distinct Cpxxmx_bh from cpxxmx where Cpxxmx_cpbh='1016') m"));
        // Barriers can be used again in each round, which a latch cannot. `checked` releases the
        // deletion once the order has passed its checks, and `done` keeps either thread from
        // starting the next item before the other has finished this one.
        std::barrier checked(2), done(2);
        // Each thread writes its own array, and they are compared after both threads have ended,
        // so no lock is needed.
        bool added[kRounds] = {}, deleted[kRounds] = {};
        auto orderer = [&] {
            QSqlDatabase db = t.openSecondConnection("orderer");
            {
                auto s = station(db);
                OrderContext ctx = openOrderContext(*s, "B301", "1");
                ctx.openedAt = kNow.addSecs(-60);
                for (int i = 0; i < kRounds; ++i) {
                    CatalogueItem item;
                    item.code = QStringLiteral("R%1").arg(i + 1);
                    AddHooks hooks;
                    // Stops the order between its checks and its writes, the moment when a
                    // deletion could slip in unnoticed.
                    hooks.afterChecks = [&] { checked.arrive_and_wait(); };
                    added[i] = addLine(ctx, item, CataloguePage::Catalogue, "1", {}, hooks).added;
                    done.arrive_and_wait();
                }
            }
            db.close();
        };
        auto deleter = [&] {
            QSqlDatabase db = t.openSecondConnection("deleter");
            for (int i = 0; i < kRounds; ++i) {
                // Waits for the order to pass its checks; from here both run freely, and which of
                // them reaches the item's row first is left to chance.
                checked.arrive_and_wait();
                const QString code = QStringLiteral("R%1").arg(i + 1);
                deleted[i] = hotel::catalogue::deleteItem(db, code, code, {QStringLiteral("888"), QStringLiteral("1001")})
                                 .ok();
                done.arrive_and_wait();
            }
            db.close();
        };
        QThread* a = QThread::create(orderer);
        QThread* b = QThread::create(deleter);
        a->start();
        b->start();
        QVERIFY(a->wait(120000));
        QVERIFY(b->wait(120000));
        delete a;
        delete b;
        // Unequal flags mean that exactly one side won. Both true would be a line for a deleted
        // item, both false a round in which each gave way to the other. The round number is
        // printed on failure.
        for (int i = 0; i < kRounds; ++i) QVERIFY2(added[i] != deleted[i], qPrintable(QString::number(i)));
        // Looks for the damage itself, apart from what the two calls reported: lines of the racing
        // items whose catalogue row is gone.
        QCOMPARE(count(t.db(), "select count(*) from Xfxxkf x where Xfxx_xmbh like 'R%' and not exists "
                               "(select 1 from cpzl where Cpzl_bm=x.Xfxx_xmbh)"),
                 0);
        const int lost = int(std::count(std::begin(added), std::end(added), false));
        // Kept in a variable so that cbegin and cend below belong to the same list.
        const QStringList told = messages.texts();
        // Ties the messages to the lost orders one to one. It holds for any split of the rounds,
        // even when the orderer wins them all and both counts are 0.
        QCOMPARE(int(std::count(told.cbegin(), told.cend(), addMsg::NotOnMenu)), lost);
    }

    // Adding costs the same statements whatever the stay already holds.
    void statementsDoNotGrowWithTheStay()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const OrderContext ctx = openStay(*s);
        // The reference is the count for the first line of an empty stay.
        const int first = addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "1").statements;
        QList<lume::test::Line> many(50, lume::test::Line{});
        QVERIFY(!lume::test::addLines(t.db(), ctx.stayKey, many).isEmpty());
        // The stay now holds 51 lines. A query per existing line would raise the count, so it must
        // be equal to the first, not just close to it.
        QCOMPARE(addLine(ctx, itemOf(ctx, kWater), CataloguePage::Catalogue, "1").statements, first);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file
// and not in a header.
LUME_TEST_MAIN(AddLineTest)
#include "test_addline.moc"
