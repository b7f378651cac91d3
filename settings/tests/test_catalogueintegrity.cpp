// The catalogue editors where they meet other stations and the desk: an item
// is not deleted while anything names it, a save naming a row deleted
// meanwhile is refused, two stations editing one item's components never
// lose or double a line, and no typed text or amount a column cannot hold
// is written.
#include <QTest>
#include <barrier>

#include "foundation/db/datacontrol.h"
#include "hotel/catalogue/catalogueedits.h"
#include "hotel/catalogue/materials.h"
#include "hotel/catalogue/periods.h"
#include "settings/tests/catalogueitem.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
namespace cat = lume::hotel::catalogue;
using lume::test::exec;
using lume::test::scalar;
using lume::settings::testing::beer;

namespace {

// The deletions in these tests are made in this editor's name; the saves are not handed it.
const cat::Editor kBy{QStringLiteral("888"), QStringLiteral("1001")};

// Runs a setup script one statement at a time and stops at the first that fails, leaving the
// earlier ones in place. The split knows nothing of quotes, so a semicolon inside a literal would
// cut a statement in two. An empty script runs nothing and counts as success.
bool runAll(const QSqlDatabase& db, const QString& statements)
{
    for (const QString& s : statements.split(u';', Qt::SkipEmptyParts))
        if (!exec(db, s)) return false;
    return true;
}

// Every row the catalogue editors write, counted.
QString catalogueRows(const QSqlDatabase& db)
{
    // Fourteen counts come back as one string joined by slashes, so a single comparison covers
    // every table and a failing one shows by position which count moved. A row changed in place
    // does not show. The log is counted too, so a refused edit must leave no log entry either.
    return scalar(db, "select (select count(*) from cpdl)||'/'||(select count(*) from cpxl)||'/'||"
                      "(select count(*) from cpzl)||'/'||(select count(*) from cpcf)||'/'||"
                      "(select count(*) from cpxx)||'/'||(select count(*) from cpxxmx)||'/'||"
                      "(select count(*) from jjdw)||'/'||(select count(*) from wllx)||'/'||(select count(*) from wl)||'/'||"
                      "(select count(*) from dzfa)||'/'||(select count(*) from Dzfamx)||'/'||"
                      "(select count(*) from cdxx)||'/'||(select count(*) from tjsp)||'/'||(select count(*) from log)");
}

} // namespace

// Qt Test calls init and cleanup around each data row, so every case gets its own database and may
// reuse codes such as T9 or W9. Items 1011, 1012 and 1016 are used without being inserted here, so
// the tests depend on the test database bringing them.
class TestCatalogueIntegrity : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void itemStillNamedIsNotDeleted_data();
    void itemStillNamedIsNotDeleted();
    void itemWithOnlySettledLinesIsDeleted();
    void saveNamingADeletedRowIsRefused_data();
    void saveNamingADeletedRowIsRefused();
    void twoStationsEditingOneItemsComponents();
    void savedAndDeletedAtOnceNeverBoth_data();
    void savedAndDeletedAtOnceNeverBoth();
    void typedFieldsAreCheckedBeforeAnythingIsWritten_data();
    void typedFieldsAreCheckedBeforeAnythingIsWritten();

private:
    // Alive only between init and cleanup. The _data functions run before init and so must not
    // touch it; they only describe their rows as text.
    test::TestDatabase* m_db = nullptr;
};

void TestCatalogueIntegrity::init()
{
    m_db = new test::TestDatabase;
    // A failed check here keeps the test function from running, so the tests can use the
    // connection without checking it again.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

// Runs after a failed check as well, because QVERIFY and QCOMPARE merely return from the test
// function. By then the test's local connection copies have gone out of scope.
void TestCatalogueIntegrity::cleanup() { delete m_db; }

// Each row gives the SQL that makes something name item 1016, and the exact refusal expected. An
// empty message means the opposite: the deletion must go through.
void TestCatalogueIntegrity::itemStillNamedIsNotDeleted_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // The N in the last column marks the line as not settled. The three consumption tables share
    // these column names, so one template serves them all.
    const QString line = QStringLiteral("insert into %1(Xfxx_xh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_yijie) values('L9','1016','铁观音','N')");
    for (const char* table : {"Xfxxkf", "xfxx", "xfxxxy"})
        QTest::addRow("an open line in %s", table) << line.arg(QLatin1String(table))
                                                 << QStringLiteral("此商品还有未结账的消费，不能删除！");
    // The first statement creates the type and the second hangs the item on it. The type's name
    // has to exist because the refusal quotes it, 测试类型, rather than the code T9.
    const QString type = QStringLiteral("insert into %1(ctlx_Bh,ctlx_mc) values('T9','测试类型');"
                                        "insert into %2(Zdjdsp_bh,Zdjdsp_ctlx,Zdjdsp_sl) values('1016','T9',1)");
    QTest::newRow("a room type's automatic item")
        << type.arg(QLatin1String("ctlxkf"), QLatin1String("zdjdspkf")) << QStringLiteral("此商品是客房类型“测试类型”的自动加单项目，不能删除！");
    QTest::newRow("a table type's automatic item")
        << type.arg(QLatin1String("ctlx"), QLatin1String("zdjdsp")) << QStringLiteral("此商品是餐台类型“测试类型”的自动加单项目，不能删除！");
    QTest::newRow("a hand-tag type's automatic item")
        << type.arg(QLatin1String("ctlxxy"), QLatin1String("zdjdspxy")) << QStringLiteral("此商品是手牌类型“测试类型”的自动加单项目，不能删除！");
    // The second insert names no columns, so it relies on the order of point code, item code and
    // item name in all three item tables.
    const QString point = QStringLiteral("insert into %1(yyd_bh,yyd_mc) values('P9','测试营业点');"
                                         "insert into %2 values('P9','1016','铁观音')");
    // The tables go in pairs, since a point and its items must belong to the same side of the
    // business: yydkf with zdjdkf, yyd with zdjd, yydxy with zdjdxy.
    for (const auto& [points, items] : {std::pair{"yydkf", "zdjdkf"}, std::pair{"yyd", "zdjd"}, std::pair{"yydxy", "zdjdxy"}})
        QTest::addRow("a business point's card-swipe item in %s", items)
            << point.arg(QLatin1String(points), QLatin1String(items))
            << QStringLiteral("此商品是营业点“测试营业点”的刷卡自动加单项目，不能删除！");
    QTest::newRow("a count card's item") << "insert into jsjc(jsjc_bh,jsjc_mc) values('J9','十次茶卡');"
                                            "insert into jsjcmx(jsjcmx_xh,jsjcmx_bh,jsjcmx_cpbh) values('j','J9','1016')"
                                         << QStringLiteral("此商品已用于计次卡“十次茶卡”，不能删除！");
    // The 1 in Bjfsp_xmlx says that the code beside it is an item's. The last row below stores the
    // same code with 0, and there it must not hold the item back.
    QTest::newRow("a points scheme's left-out item")
        << "insert into hyjf(hyjf_bh,Hyjf_mc) values('H9','消费积分');"
           "insert into bjfsp(Bjfsp_xh,Bjfsp_bh,Bjfsp_xmlx,Bjfsp_xmbh) values('b','H9','1','1016')"
        << QStringLiteral("此商品已设为积分方案“消费积分”的不积分项目，不能删除！");
    QTest::newRow("a commission rule's item")
        << "insert into tcfa(tcfa_bh,tcfa_mc) values('C9','茶艺提成');"
           "insert into foodtc(foodtc_bh,foodtc_tcfabh,foodtc_foodbh) values('f','C9','1016')"
        << QStringLiteral("此商品已用于提成方案“茶艺提成”的提成规则，不能删除！");
    // A minor category left out of points is no item of that code.
    QTest::newRow("a left-out category of the same code")
        << "insert into hyjf(hyjf_bh,Hyjf_mc) values('H9','消费积分');"
           "insert into cpxl(cpxl_bh,cpxl_mc,cpxl_dl) values('1016','同码小类','12');"
           "insert into bjfsp(Bjfsp_xh,Bjfsp_bh,Bjfsp_xmlx,Bjfsp_xmbh) values('b','H9','0','1016')" << QString();
}

void TestCatalogueIntegrity::itemStillNamedIsNotDeleted()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QSqlDatabase db = m_db->db();
    QVERIFY(runAll(db, setup));
    // The question is asked on its own before the deletion is tried, so both ways in must give the
    // same wording for the same reason.
    QCOMPARE(cat::inUse(db, cat::Named::Item, QStringLiteral("1016")), message);
    // Counted after the setup has run, so the setup's own rows do not look like something the
    // deletion wrote.
    const QString before = catalogueRows(db);
    const cat::EditResult r = cat::deleteItem(db, QStringLiteral("1016"), QStringLiteral("铁观音"), kBy);
    // The row expecting no refusal ends here, since a deletion that succeeds is meant to change
    // the counts compared below.
    if (message.isEmpty()) {
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(scalar(db, "select count(*) from cpzl where Cpzl_bm='1016'"), QStringLiteral("0"));
        return;
    }
    QCOMPARE(int(r.kind), int(cat::EditResult::Refused));
    QCOMPARE(r.message, message);
    QCOMPARE(catalogueRows(db), before);
}

// Settled lines keep the item's code and name as history: they neither hold
// the item back nor are touched by its deletion.
void TestCatalogueIntegrity::itemWithOnlySettledLinesIsDeleted()
{
    QSqlDatabase db = m_db->db();
    // Both lines carry Y, one in Xfxxkf, which also holds open lines, and one in Xfxxedkf. With N
    // the first would be refused, as in the test above.
    QVERIFY(runAll(db, "insert into Xfxxkf(Xfxx_xh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_yijie) values('L1','1016','铁观音','Y');"
                       "insert into Xfxxedkf(Xfxx_xh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_yijie) values('L2','1016','铁观音','Y')"));
    QCOMPARE(cat::inUse(db, cat::Named::Item, QStringLiteral("1016")), QString());
    const cat::EditResult r = cat::deleteItem(db, QStringLiteral("1016"), QStringLiteral("铁观音"), kBy);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select count(*) from cpzl where Cpzl_bm='1016'"), QStringLiteral("0"));
    // One line from each table, 1 + 1 = 2. They are looked up by the stored name, so a deletion
    // that removed or blanked them would lower the sum.
    QCOMPARE(scalar(db, "select (select count(*) from Xfxxkf where Xfxx_xmmc='铁观音')+"
                        "(select count(*) from Xfxxedkf where Xfxx_xmmc='铁观音')"),
             QStringLiteral("2"));
}

// Each row picks a save, the deletion that happens before it, and the refusal. The field is the
// one the result must point at; it is empty where the missing row is named by a component or a
// plan line.
void TestCatalogueIntegrity::saveNamingADeletedRowIsRefused_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("deletion");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::newRow("an item into a deleted minor category")
        << "item" << "delete from cpxl where cpxl_bh='119'" << "此菜品类型已被删除，请重新选择！" << "elx";
    QTest::newRow("an item naming a deleted hourly plan")
        << "timed item" << "delete from jsfa where jsfa_bh='JS9'" << "此计时方案已被删除，请重新选择！" << "CBjffa";
    QTest::newRow("a set menu of a deleted item")
        << "set menu" << "delete from cpzl where Cpzl_bm='B02'" << "成份套餐乙已被删除，请重新添加！" << "";
    QTest::newRow("a material of a deleted type")
        << "material" << "delete from wllx where wllx_bh='T1'" << "此物料类型已被删除，请重新选择！" << "ComboBoxYllx";
    QTest::newRow("a material's item into a deleted minor category")
        << "material with item" << "delete from cpxl where cpxl_bh='119'" << "此菜品类型已被删除，请重新选择！"
        << "ComboBoxCplx";
    QTest::newRow("a discount plan of a deleted meal period")
        << "plan" << "delete from cdxx where cdxx_bh='104'" << "此餐段已被删除，请重新选择！" << "ecd";
    QTest::newRow("a discount plan line of a deleted minor category")
        << "plan" << "delete from cpxl where cpxl_bh='119'" << "打折项目空类已被删除，请重新打开！" << "";
}

// The dialog chose the row while it was there; another station deleted it
// before the save. What the deletion tests (rows naming it) would not have
// seen yet, the save sees under its lock.
void TestCatalogueIntegrity::saveNamingADeletedRowIsRefused()
{
    QFETCH(QString, save);
    QFETCH(QString, deletion);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QSqlDatabase db = m_db->db();
    // All five rows are inserted in every case and a single one is then deleted, so the refusal
    // can only be about that one. The discount plan, for example, names both period 104 and
    // category 119, and its two cases each remove one of them.
    QVERIFY(runAll(db, "insert into cpxl values('119','空类','12');"
                       "insert into jsfa(jsfa_bh,jsfa_mc) values('JS9','按小时');"
                       "insert into cpzl(Cpzl_bh,Cpzl_bm,cpzl_mc,Cpzl_lx) values('B02x','B02','套餐乙','116');"
                       "insert into wllx values('T1','干货','');"
                       "insert into cdxx(cdxx_bh,cdxx_mc,cdxx_begin) values('104','下午茶','15:00')"));
    QVERIFY(exec(db, deletion));
    // Taken after the deletion, whose missing row would otherwise count as a change made by the
    // save.
    const QString before = catalogueRows(db);
    cat::EditResult r;
    if (save == u"item" || save == u"timed item" || save == u"set menu") {
        // A complete, valid item to start from; each case changes just the part that names the
        // deleted row.
        cat::ItemRecord it = beer();
        if (save == u"item") it.category = QStringLiteral("119");
        if (save == u"timed item") {
            it.timed = true;
            it.plan = QStringLiteral("JS9");
        }
        if (save == u"set menu") {
            it.setMenu = it.hasComponents = true;
            // The component carries its own name because the refusal quotes 套餐乙, and by then the
            // item's row can no longer supply it. The 1000 is a quantity in thousandths, so one
            // whole unit.
            it.components = {{QStringLiteral("B02"), QStringLiteral("套餐乙"), {}, {}, 1000}};
        }
        r = cat::saveItem(db, true, it);
    } else if (save.startsWith(u"material")) {
        cat::MaterialRecord m;
        m.code = QStringLiteral("W9");
        m.name = QStringLiteral("面粉");
        m.type = QStringLiteral("T1");
        m.unit = QStringLiteral("袋");
        // Only with this set does the save also create an item, and only then does category 119
        // matter. The item fields are filled in both cases, but in the plain one the missing type
        // is what must be refused.
        m.withItem = save == u"material with item";
        m.itemCode = QStringLiteral("W9X");
        m.itemCategory = QStringLiteral("119");
        r = cat::saveMaterial(db, true, m);
    } else {
        cat::PlanRecord p;
        p.key = QStringLiteral("P9");
        p.name = QStringLiteral("下午茶九折");
        p.rateText = QStringLiteral("1");
        p.mealPeriod = QStringLiteral("104");
        cat::PlanLine l;
        // Kind 1 makes the target a minor category, here 119. The line also carries the category's
        // name, which the refusal quotes once the row is gone.
        l.kind = 1;
        l.target = QStringLiteral("119");
        l.targetName = QStringLiteral("空类");
        l.rate = 9000;
        p.lines = {l};
        r = cat::saveDiscountPlan(db, true, p, {});
    }
    QCOMPARE(int(r.kind), int(cat::EditResult::Refused));
    QCOMPARE(r.message, message);
    QCOMPARE(r.field, field);
    QCOMPARE(catalogueRows(db), before);
}

// Both stations opened the item with one component; each adds another and
// saves at once. One wins; the other is told and writes nothing, so the
// winner's two lines stand, none lost, none doubled.
void TestCatalogueIntegrity::twoStationsEditingOneItemsComponents()
{
    QSqlDatabase db = m_db->db();
    cat::ItemRecord base = beer();
    base.setMenu = base.hasComponents = true;
    // Quantities are whole thousandths: 500 here is stored and read back as 0.500.
    base.components = {{QStringLiteral("1011"), {}, {}, {}, 500}};
    QVERIFY(cat::saveItem(db, true, base).ok());
    // How the two saves overlap is up to the scheduler, so one round proves little; five give the
    // race more chances to go wrong.
    for (int round = 0; round < 5; ++round) {
        base.components = cat::itemComponents(db, QStringLiteral("A01"), true);
        // Shows that the reset at the end of the round before left exactly one line. With more,
        // the expected lists below would no longer fit.
        QCOMPARE(base.components.size(), 1);
        cat::ItemRecord edits[2] = {base, base};
        for (int i = 0; i < 2; ++i) {
            // Both stations take their snapshot before either saves, so the two are equal. The
            // save holds it against the stored lines: the first to get there still matches, the
            // second does not.
            edits[i].loadedComponents = cat::componentLinesAsLoaded(db, QStringLiteral("A01"));
            // Station 0 adds 1016 with 1000 and station 1 adds 1012 with 2000. Item and quantity
            // both differ, so the stored lines tell who won.
            edits[i].components << cat::ItemComponent{i == 0 ? QStringLiteral("1016") : QStringLiteral("1012"), {}, {}, {},
                                                      1000 * (i + 1)};
        }
        // Holds each station until the other has arrived, so that neither save gets a head start.
        // The count must equal the number of stations started, or they would wait for ever.
        std::barrier both(2);
        cat::EditResult results[2];
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase station) {
            both.arrive_and_wait();
            // Each station writes only its own slot, and the slots are read after runStations has
            // returned, so they need no lock.
            results[i] = cat::saveItem(station, false, edits[i]);
        }));
        // A sum of 2 would mean one station overwrote the other unnoticed, and 0 that both were
        // turned away.
        QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
        const int winner = results[0].ok() ? 0 : 1;
        QCOMPARE(results[1 - winner].message, QStringLiteral("此菜品的组合成份已被其他站点修改，请重新打开后再修改！"));
        // Sorted by component code the result is fixed: 1011/0.500 first, then the winner's line,
        // 1016/1.000 or 1012/2.000. A lost line would shorten the list, and a doubled or merged
        // one would lengthen it.
        QCOMPARE(scalar(db, "select string_agg(Cpcf_cfbh||'/'||Cpcf_sl, ',' order by Cpcf_cfbh) from cpcf "
                            "where Cpcf_cpbh='A01'"),
                 winner == 0 ? QStringLiteral("1011/0.500,1016/1.000") : QStringLiteral("1011/0.500,1012/2.000"));
        // Back to the one line for the next round, as an editor that loaded it.
        cat::ItemRecord reset = base;
        // The snapshot has to be read again, because the winner has just changed the lines. With
        // the one from the start of the round this save would be refused just as the loser's was.
        reset.loadedComponents = cat::componentLinesAsLoaded(db, QStringLiteral("A01"));
        QVERIFY(cat::saveItem(db, false, reset).ok());
    }
}

void TestCatalogueIntegrity::savedAndDeletedAtOnceNeverBoth_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("an item into its minor category") << "category";
    QTest::newRow("a material of its type") << "material type";
}

// One station saves a row naming another while a second station deletes
// that one, round after round: they meet on the named row's lock, so either
// the save is refused or the deletion is, never both go through and no row
// is left naming one that is gone.
void TestCatalogueIntegrity::savedAndDeletedAtOnceNeverBoth()
{
    QFETCH(QString, what);
    QSqlDatabase db = m_db->db();
    const bool category = what == u"category";
    for (int round = 0; round < 10; ++round) {
        // Fresh codes in every round, N0 and S0, then N1 and S1, so whatever an earlier round left
        // behind cannot decide this one.
        const QString named = QStringLiteral("N%1").arg(round), saved = QStringLiteral("S%1").arg(round);
        QVERIFY(category ? exec(db, "insert into cpxl values(:a1,:a2,'12')", {named, QStringLiteral("新类") + named})
                         : exec(db, "insert into wllx values(:a1,:a2,'')", {named, QStringLiteral("新类") + named}));
        std::barrier both(2);
        cat::EditResult results[2];
        // Station 0 saves the row that names the other, station 1 deletes the one named. Each
        // works on its own connection, without which there would be no lock to meet on.
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase station) {
            both.arrive_and_wait();
            if (i == 0 && category) {
                cat::ItemRecord it = beer(saved, QStringLiteral("商品") + saved);
                it.category = named;
                results[0] = cat::saveItem(station, true, it);
            } else if (i == 0) {
                cat::MaterialRecord m;
                m.code = saved;
                m.name = QStringLiteral("物料") + saved;
                m.type = named;
                m.unit = QStringLiteral("袋");
                results[0] = cat::saveMaterial(station, true, m);
            } else {
                results[1] = category ? cat::deleteMinorCategory(station, named, named, kBy)
                                      : cat::deleteMaterialType(station, named, named, kBy);
            }
        }));
        // Must come before the count below. A save or deletion broken off by a database error is
        // also not ok, and would otherwise pass for the side that was properly refused.
        for (const cat::EditResult& r : results) QVERIFY2(r.kind != cat::EditResult::Failed, qPrintable(r.message));
        QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
    }
    // Looks over the whole table after all ten rounds, not just at the last pair, so one orphan
    // from any round is enough to fail.
    QCOMPARE(category ? scalar(db, "select count(*) from cpzl where not exists (select 1 from cpxl where cpxl_bh=Cpzl_lx)")
                      : scalar(db, "select count(*) from wl where not exists (select 1 from wllx where wllx_bh=Wl_lb)"),
             QStringLiteral("0"));
}

// The rows are built from two tables, one of text fields and one of amounts, followed by single
// rows for menu prices and empty names. Editor and field must be spelled as the test function
// spells them; otherwise nothing wrong is typed and the save is not refused.
void TestCatalogueIntegrity::typedFieldsAreCheckedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    struct TextField {
        const char* editor;
        const char* field;
        const char* caption;
        // The longest text the field accepts, in characters. It sets the length of the text tried
        // and also appears in the expected message.
        int maxChars;
    };
    const TextField texts[] = {
        {"major category", "code", "大类编号", 20},  {"major category", "name", "大类名称", 100},
        {"minor category", "code", "小类编号", 20},  {"minor category", "name", "小类名称", 100},
        {"item", "code", "项目编号", 20},            {"item", "barcode", "项目条码", 50},
        {"item", "name", "项目名称", 100},           {"item", "alias1", "第一别名", 100},
        {"item", "alias2", "第二别名", 100},         {"item", "pinyin", "拼音简码", 50},
        {"item", "unit", "计量单位", 20},            {"unit", "name", "单位名称", 20},
        {"material type", "code", "类型编号", 20},   {"material type", "name", "类型名称", 100},
        {"material type", "remark", "备注信息", 255},    {"material", "code", "物料编号", 20},
        {"material", "name", "物料名称", 100},       {"material", "barcode", "物料条码", 50},
        {"material", "pinyin", "拼音简码", 50},      {"material", "unit", "基本单位", 20},
        {"material", "remark", "备注信息", 255},         {"material", "item code", "菜品编号", 20},
        {"discount plan", "name", "优惠方案名称", 100}, {"meal period", "code", "餐段编号", 20},
        {"meal period", "name", "餐段名称", 50},     {"menu", "code", "菜单编号", 20},
        {"menu", "name", "菜单名称", 100},           {"menu", "description", "菜单描述", 255},
    };
    for (const TextField& t : texts) {
        const QString caption = QString::fromUtf8(t.caption);
        // One character over the limit: a code limited to 20 gets 21, and the message must say 20.
        QTest::addRow("%s %s too long", t.editor, t.field)
            << t.editor << t.field << QString(t.maxChars + 1, u'汉') << caption + QStringLiteral("不能超过%1个字符！").arg(t.maxChars);
        // The control character sits between two letters, where trimming the ends of the text
        // would not remove it.
        QTest::addRow("%s %s control character", t.editor, t.field)
            << t.editor << t.field << QStringLiteral("A\u0001B") << caption + QStringLiteral("含有不能保存的字符！");
        QTest::addRow("%s %s outside GBK", t.editor, t.field)
            << t.editor << t.field << QStringLiteral("A😀") << caption + QStringLiteral("含有不能保存的字符！");
    }
    struct AmountField {
        const char* editor;
        const char* field;
        const char* message;
        const char* caption = nullptr;   // an amount's, naming it when too large
        const char* tooLarge = nullptr;  // a quantity's own refusal when too large
    };
    const AmountField amounts[] = {
        {"item", "cost", "成本价格有误！", "成本价格"},
        {"item", "price", "标准价格有误！", "标准价格"},
        {"item", "member price", "会员价格有误！", "会员价格"},
        {"item", "minutes", "加工时长有误！"},
        {"item", "reminder", "计时提醒有误！"},
        {"unit", "order", "显示顺序有误！"},
        {"material", "unit cost", "单位成本有误！", "单位成本"},
        {"material", "alarm stock", "报警库存有误！", nullptr, "报警库存不能大于9999999999.999！"},
        {"material", "shelf days", "保质期限有误！"},
        {"material", "item price", "标准价格有误！", "标准价格"},
        {"material", "item member price", "会员价格有误！", "会员价格"},
        {"plan line", "spend", "消费金额有误！", "消费金额"},
        {"special price", "standard", "标准特价有误！", "标准特价"},
        {"special price", "member", "会员特价有误！", "会员特价"},
    };
    for (const AmountField& a : amounts) {
        const QString message = QString::fromUtf8(a.message);
        // Three cases: a quantity has its own sentence, an amount gets its caption plus the limit,
        // and a plain count such as minutes repeats its ordinary message. So 成本价格 becomes
        // 成本价格不能大于9999999999.99！
        const QString tooLarge = a.tooLarge ? QString::fromUtf8(a.tooLarge)
                                 : a.caption ? QString::fromUtf8(a.caption) + QStringLiteral("不能大于9999999999.99！")
                                             : message;
        QTest::addRow("%s %s negative", a.editor, a.field) << a.editor << a.field << "-5" << message;
        QTest::addRow("%s %s too large", a.editor, a.field) << a.editor << a.field << "10000000000000000" << tooLarge;
        QTest::addRow("%s %s no number", a.editor, a.field) << a.editor << a.field << "abc" << message;
        // Counts and the alarm stock stop here, as the two rows below are about money. The stock's
        // own limit runs to three decimal places, so the rule about fen does not apply to it.
        if (!a.caption) continue;
        // An amount is neither rounded to a fen nor kept beyond what a bill holds.
        QTest::addRow("%s %s more places than a fen", a.editor, a.field) << a.editor << a.field << "1.005" << message;
        // One fen above the limit of 9999999999.99, so this tests the edge itself, where the much
        // larger number above would also be caught by a looser check.
        QTest::addRow("%s %s eleven digits", a.editor, a.field) << a.editor << a.field << "10000000000" << tooLarge;
    }
    // The menu window hands the prices over parsed; the logic checks their range.
    QTest::newRow("menu price too large") << "menu" << "price" << "10000000000000000" << "项目1012的标准价格有误！";
    // A menu holds many lines, so the message names the item, 1012, along with the price.
    QTest::newRow("menu member price negative") << "menu" << "member price" << "-5" << "项目1012的会员价格有误！";
    // A single blank has to count as empty. These messages are written out because they do not
    // follow from the captions: the item's says 菜品名称 where its other refusals say 项目名称, and some
    // end without an exclamation mark.
    QTest::newRow("major category empty name") << "major category" << "name" << " " << "大类名称不能为空";
    QTest::newRow("minor category empty name") << "minor category" << "name" << "" << "小类名称不能为空";
    QTest::newRow("item empty name") << "item" << "name" << " " << "菜品名称不能为空";
    QTest::newRow("unit empty name") << "unit" << "name" << "" << "单位名称不能为空";
    QTest::newRow("material type empty name") << "material type" << "name" << "" << "类型名称不能为空";
    QTest::newRow("material empty name") << "material" << "name" << "" << "物料名称不能为空";
    QTest::newRow("discount plan empty name") << "discount plan" << "name" << "" << "优惠方案不能为空！";
    QTest::newRow("meal period empty name") << "meal period" << "name" << "" << "餐段名称不能为空！";
    QTest::newRow("menu empty name") << "menu" << "name" << "" << "菜单名称不能为空";
}

// Each editor's save with one field as typed: a message naming the field,
// and not a row written.
void TestCatalogueIntegrity::typedFieldsAreCheckedBeforeAnythingIsWritten()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QSqlDatabase db = m_db->db();
    // The material cases need this type to exist, or they would be refused for the missing type
    // instead of for the field being tried.
    QVERIFY(exec(db, "insert into wllx values('T1','干货','')"));
    const QString before = catalogueRows(db);
    // Gives the text under test to the one field the row names and a valid value to every other,
    // so a refusal can only come from that field.
    const auto typed = [&](const char* name, const QString& otherwise) { return field == QLatin1String(name) ? text : otherwise; };
    cat::EditResult r;
    if (editor == u"major category") {
        r = cat::saveMajorCategory(db, true, typed("code", QStringLiteral("D9")), typed("name", QStringLiteral("新大类")));
    } else if (editor == u"minor category") {
        r = cat::saveMinorCategory(db, true, typed("code", QStringLiteral("X9")), typed("name", QStringLiteral("新小类")),
                                   QStringLiteral("12"));
    } else if (editor == u"item") {
        cat::ItemRecord it = beer(typed("code", QStringLiteral("A01")), typed("name", QStringLiteral("测试啤酒")));
        it.barcode = typed("barcode", {});
        it.alias1 = typed("alias1", {});
        it.alias2 = typed("alias2", {});
        it.pinyin = typed("pinyin", {});
        it.unit = typed("unit", it.unit);
        it.cost = typed("cost", {});
        it.price = typed("price", it.price);
        it.memberPrice = typed("member price", it.memberPrice);
        it.processMinutes = typed("minutes", {});
        it.reminderMinutes = typed("reminder", {});
        r = cat::saveItem(db, true, it);
    } else if (editor == u"unit") {
        r = cat::saveUnit(db, true, {}, typed("name", QStringLiteral("箱子")), 0, typed("order", QStringLiteral("1")));
    } else if (editor == u"material type") {
        r = cat::saveMaterialType(db, true, typed("code", QStringLiteral("T2")), typed("name", QStringLiteral("鲜货")),
                                  typed("remark", {}));
    } else if (editor == u"material") {
        cat::MaterialRecord m;
        m.code = typed("code", QStringLiteral("W9"));
        m.name = typed("name", QStringLiteral("面粉"));
        m.type = QStringLiteral("T1");
        m.unit = typed("unit", QStringLiteral("袋"));
        m.barcode = typed("barcode", {});
        m.pinyin = typed("pinyin", {});
        m.remark = typed("remark", {});
        m.unitCost = typed("unit cost", {});
        m.alarmStock = typed("alarm stock", {});
        m.shelfDays = typed("shelf days", {});
        // Set in every material case, so that the item's code and prices are checked along with
        // the material's own fields.
        m.withItem = true;
        m.itemCode = typed("item code", QStringLiteral("W9X"));
        m.itemCategory = QStringLiteral("116");
        m.itemPrice = typed("item price", {});
        m.itemMemberPrice = typed("item member price", {});
        r = cat::saveMaterial(db, true, m);
    } else if (editor == u"discount plan") {
        cat::PlanRecord p;
        p.key = QStringLiteral("P9");
        p.name = typed("name", QStringLiteral("九折"));
        p.rateText = QStringLiteral("0.9");
        r = cat::saveDiscountPlan(db, true, p, {});
    } else if (editor == u"plan line") {
        cat::PlanLine line;
        line.kind = 1;
        line.target = QStringLiteral("116");
        // The spend is typed only for a line that depends on it, so the condition has to be on for
        // the text to be looked at.
        line.spendCondition = true;
        // No database is passed, as this check runs when a line is entered and not when the plan
        // is saved. Spend is the only field tried here, so the text goes in directly.
        r = cat::checkPlanLine(line, QStringLiteral("0.9"), text, {}, true);
    } else if (editor == u"special price") {
        r = cat::addSpecialPrice(db, QStringLiteral("1012"), cat::kDefaultMenu, typed("standard", QStringLiteral("5")),
                                 typed("member", QStringLiteral("5")));
    } else if (editor == u"meal period") {
        r = cat::savePeriod(db, cat::PeriodTable::MealPeriods, true,
                            {typed("code", QStringLiteral("104")), typed("name", QStringLiteral("下午茶")),
                             QStringLiteral("15:00"), {}, false});
    } else if (editor == u"menu") {
        const auto amount = [&](const char* name) {
            // The menu takes Money and not text, so the typed amount is parsed here and must get
            // through with its sign and size for the range check to refuse it. The other price is
            // 500 fen, 5.00.
            return field == QLatin1String(name) ? Money::parse(text) : Money::fromFen(500);
        };
        cat::MenuRecord menu{typed("code", QStringLiteral("M9")), typed("name", QStringLiteral("午市菜单")),
                             typed("description", {}),
                             {cat::MenuLine{{}, QStringLiteral("1012"), amount("price"), amount("member price")}}};
        r = cat::saveMenu(db, true, menu, {});
    }
    // An editor name that matches no branch leaves the result as it was constructed, and the
    // message comparison below would then fail.
    QCOMPARE(int(r.kind), int(cat::EditResult::Refused));
    QCOMPARE(r.message, message);
    QCOMPARE(catalogueRows(db), before);
}

// The test class is declared in this source file and uses Q_OBJECT, so the moc include has to
// follow it here for the slots to be found.
LUME_TEST_MAIN(TestCatalogueIntegrity)
#include "test_catalogueintegrity.moc"
