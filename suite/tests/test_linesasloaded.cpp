// Every editor of a record's lines, found from the map of references: the
// lines are its entries that a record owns. Two stations open the same
// record, each adds a line and both save behind a barrier: one is saved,
// the other is told, and the stored lines are the winner's, none lost or
// doubled. A record saved whole compares the lines it loaded; lines added
// one at a time (special prices, commission rules) are checked under the
// record's lock, so both stations add the same line and one is told it is
// there. A line table the map gains is a failing row until an editor of
// it is added below or it is declared not edited as lines, with the reason.
#include <QRegularExpression>
#include <QSqlQuery>
#include <barrier>
#include <functional>

#include "desk/bills/agreementunits.h"
#include "hotel/edits/references.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/commission/commissionplan.h"
#include "settings/domain/settingssession.h"
#include "settings/members/membersettings.h"
#include "settings/tests/rightsfixture.h"
#include "settings/tests/settingsfixture.h"
#include "settings/venue/businesspoints.h"
#include "settings/venue/productionplans.h"
#include "settings/venue/venuelayout.h"
#include "testsupport/desksession.h"
#include "testsupport/referencerows.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using hotel::edits::Holds;
using hotel::edits::Reference;
using lume::test::exec;

namespace {

// Called inside the save lambdas, so a session is built for one save on the connection of the
// station that saves, and the two racing threads share none.
settings::SettingsSession settingsSession(const QSqlDatabase& db) { return settings::testing::adminSession(db); }

// A station's save, opened before the barrier: the refusal, empty when saved.
using Save = std::function<QString()>;

// One editor of a record's lines.
struct LineEditor {
    // The split is a plain one at each semicolon, so no text inside these statements may hold one.
    // Empty parts are skipped, which lets an editor leave this empty and work on a record the test
    // database already has.
    QString prepare;   // the record with its lines, statements split at ';'
    // It has two readers. storedLines runs it and takes the first column, so that column must tell
    // the record's lines apart; recordOf takes the record's key out of its `where column='key'`,
    // so the condition has to keep that form, with a quoted value.
    QString lines;     // the record's stored lines, one text per line
    // What station `station` (0 or 1) opens and adds, and its save.
    std::function<Save(const QSqlDatabase& db, int station)> open;
    // Compared with the message of the save as a whole text, so a change of wording in the program
    // has to be made here too.
    QString refusal;   // what the later station is told
    // Lines added one at a time: a save writes only its own line, so a line
    // changed elsewhere is not overwritten.
    bool addsOneAtATime = false;
    // Statements after `prepare` giving the record a line when it has none.
    QString aLine = QString();
};

// A map entry's name: its line table and the column naming the record.
QString entryName(const Reference& r) { return r.table.toLower() + u'.' + r.column.toLower(); }

// One department's share of the tables that exist once per department. The suffix goes behind the
// table name, so `zdjdsp` with `kf` gives `zdjdspkf`, while dining's empty suffix leaves the plain
// name; the column names stay the same in all three. The noun is what that department's unit type
// is called in the refusal.
struct DepartmentTables {
    lume::Department department;
    QString suffix;
    QString typeNoun;
};

const QList<DepartmentTables>& departments()
{
    static const QList<DepartmentTables> all{{lume::Department::Dining, QString(), QStringLiteral("餐台类型")},
                                             {lume::Department::Rooms, QStringLiteral("kf"), QStringLiteral("客房类型")},
                                             {lume::Department::Recreation, QStringLiteral("xy"), QStringLiteral("手牌类型")}};
    return all;
}

// The refusal of the editors that save a record whole; those that add one line at a time carry
// their own text. For the menu it gives 此菜单已被其他站点修改，请重新打开后再修改！.
QString changed(const QString& what) { return QStringLiteral("此") + what + QStringLiteral("已被其他站点修改，请重新打开后再修改！"); }

// The editors of lines, by the map entry of their lines.
QHash<QString, LineEditor> lineEditors()
{
    using namespace settings;
    namespace cat = hotel::catalogue;
    // The keys must have the form entryName gives, lower-case table and column with a dot between,
    // because the tests look an editor up by that text. The hash is built anew on each call, and
    // nothing in it touches a database until an `open` is called.
    QHash<QString, LineEditor> e;
    e[QStringLiteral("cpcf.cpcf_cpbh")] = {
        "insert into cpzl(cpzl_bh,cpzl_bm,cpzl_mc,cpzl_lx,cpzl_jjdw,cpzl_dwjg,cpzl_hyjg,cpzl_cb,cpzl_sc,cpzl_jsts,"
        "cpzl_tcbj,cpzl_cfbj) values('S1','S1','双人套餐','101','份',10,10,0,0,0,'Y','Y');"
        "insert into cpcf(cpcf_bh,cpcf_cpbh,cpcf_cfbh,cpcf_sl) values('CF1','S1','1016',1)",
        "select cpcf_cfbh from cpcf where cpcf_cpbh='S1' order by 1",
        [](const QSqlDatabase& station, int i) {
            // The fields of the item repeat by hand what the insert above stored; the components
            // are what is read from the station. The stations then add different codes, 1012 and
            // 1011, so the later one cannot be refused for a duplicate line: the refusal has to
            // come from comparing the loaded lines with the stored ones.
            cat::ItemRecord it;
            it.category = QStringLiteral("101");
            it.code = QStringLiteral("S1");
            it.name = QStringLiteral("双人套餐");
            it.unit = QStringLiteral("份");
            it.price = it.memberPrice = QStringLiteral("10");
            it.cost = it.processMinutes = it.reminderMinutes = QStringLiteral("0");
            it.setMenu = it.hasComponents = true;
            // The lines as loaded travel inside the record here, where the menu and the discount
            // plan hand them to the save as an argument of their own. They must be read in `open`,
            // before the barrier; read in the save, they would already include the other station's
            // line and nothing would be refused.
            it.loadedComponents = cat::componentLinesAsLoaded(station, it.code);
            it.components = cat::itemComponents(station, it.code, true);
            it.components << cat::ItemComponent{i == 0 ? QStringLiteral("1012") : QStringLiteral("1011"),
                                                QStringLiteral("项目"), QString(), QString(), 1000};
            // The lambda runs after `open` has returned, so it captures by value: the record, and
            // a copy of the station's handle. Copies of a QSqlDatabase refer to the same
            // connection, so the save runs on the one that loaded the lines, and the copy has to
            // be gone before that connection is removed.
            return Save([=] { return cataloguechanges::saveItem(settingsSession(station), false, it).message; });
        },
        changed(QStringLiteral("菜品的组合成份"))};
    // Shared by the menu's editor and the special prices below. The special price both stations
    // add is for 1012, one of the two items this puts on menu M1.
    const QString menu = QStringLiteral("insert into cpxx(cpxx_bh,cpxx_mc,cpxx_dzfa) values('M1','午市菜单','无');"
                                        "insert into cpxxmx(cpxxmx_xh,cpxxmx_bh,cpxxmx_cpbh,cpxxmx_dwjg,cpxxmx_hyjg) "
                                        "values('MX1','M1','1016',10,10),('MX2','M1','1012',12,11)");
    e[QStringLiteral("cpxxmx.cpxxmx_bh")] = {
        menu, "select cpxxmx_cpbh from cpxxmx where cpxxmx_bh='M1' order by 1",
        [](const QSqlDatabase& station, int i) {
            // One read serves both purposes: the editable lines are made from the same rows the
            // save later compares, so the two cannot differ by a change that came between two
            // reads.
            const LineRows loaded = cat::menuLinesAsLoaded(station, QStringLiteral("M1"));
            cat::MenuRecord m{QStringLiteral("M1"), QStringLiteral("午市菜单"), QString(), cat::menuLines(loaded)};
            m.lines << cat::MenuLine{QString(), i == 0 ? QStringLiteral("1003") : QStringLiteral("1011"),
                                     Money::fromFen(800), Money::fromFen(700)};
            return Save([=] { return cataloguechanges::saveMenu(settingsSession(station), false, m, loaded).message; });
        },
        changed(QStringLiteral("菜单"))};
    // Added one at a time: both stations add the same item's.
    e[QStringLiteral("tjsp.tjsp_cpbh")] = {
        menu + QStringLiteral(";insert into tjsp(tjsp_xh,tjsp_bh,tjsp_dwjg,tjsp_hyjg,tjsp_cpbh) values('TJ1','1016',8,7,'M1')"),
        "select tjsp_bh from tjsp where tjsp_cpbh='M1' order by 1",
        [](const QSqlDatabase& station, int) {
            // There is nothing to load beforehand, so the whole work happens after the barrier and
            // the station's number is not used. Stored is 1016; both add 1012, the first save
            // makes it 1012 and 1016, and the second finds 1012 there.
            return Save([=] {
                return cataloguechanges::addSpecialPrice(settingsSession(station), QStringLiteral("1012"),
                                                         QStringLiteral("M1"), QStringLiteral("9"), QStringLiteral("8"))
                    .message;
            });
        },
        QStringLiteral("此项商品已经设置过特价菜！"), true};
    e[QStringLiteral("dzfamx.dzfamx_dzfa")] = {
        "insert into dzfa(dzfa_bh,dzfa_mc,dzfa_dzbl,dzfa_zt,dzfa_cd,dzfa_ts) values('P1','周末优惠','1','Y','***','Y');"
        "insert into dzfamx(dzfamx_bh,dzfamx_dzfa,dzfamx_dzlx,dzfamx_dzlxbh,dzfamx_dzxm,dzfamx_dzxmmc,dzfamx_dzbl,"
        "dzfamx_checkje,dzfamx_xfje,dzfamx_checkxm,dzfamx_xfxm,dzfamx_bj) "
        "values('D1','P1','对单个菜品打折','2','1016','茶','0.9','0','0','0','','Y')",
        "select dzfamx_dzxm from dzfamx where dzfamx_dzfa='P1' order by 1",
        [](const QSqlDatabase& station, int i) {
            // These rows go to the save unchanged as the state to compare with, while the plan's
            // own list, made from them, gets the added line.
            const LineRows loaded = cat::planLinesAsLoaded(station, QStringLiteral("P1"));
            cat::PlanRecord p;
            p.key = QStringLiteral("P1");
            p.name = QStringLiteral("周末优惠");
            p.rateText = QStringLiteral("1");
            p.lines = cat::planLines(station, loaded);
            cat::PlanLine l;
            l.kind = 2;
            l.target = i == 0 ? QStringLiteral("1012") : QStringLiteral("1011");
            l.targetName = QStringLiteral("项目");
            l.rate = 9000;
            p.lines << l;
            return Save([=] { return cataloguechanges::saveDiscountPlan(settingsSession(station), false, p, loaded).message; });
        },
        changed(QStringLiteral("优惠方案"))};
    e[QStringLiteral("cpfamx.cpfamx_bh")] = {
        "insert into cpxl(cpxl_bh,cpxl_mc,cpxl_dl) values('190','新类一','10'),('191','新类二','10')",
        "select cpfamx_cpxl from cpfamx where cpfamx_bh='1001' order by 1",
        [](const QSqlDatabase& station, int i) {
            // The plan keeps its loaded state within itself, so the save takes no separate rows.
            // The loop below appends nothing: it fills in the kitchen and warehouse of a line the
            // loaded plan must already have for the new category, 190 for station 0 and 191 for
            // station 1. That is why the categories are inserted before the stations open the
            // plan, and why a category missing from it would leave the save with no line to add.
            ProductionPlan p = loadProductionPlan(station, QStringLiteral("1001"));
            for (settings::PlanLine& l : p.lines)
                if (l.category == (i == 0 ? u"190" : u"191")) l.kitchen = l.warehouse = QStringLiteral("1001");
            return Save([=] { return saveProductionPlan(settingsSession(station), EditMode::Edit, p).message; });
        },
        changed(QStringLiteral("出品方案"))};
    // Three entries for each of the three departments, nine in all: the items of a unit type, the
    // areas of a business point and the point's card-swipe item.
    for (const DepartmentTables& d : departments()) {
        // A copy for the lambdas to capture by value, as they are called long after this loop has
        // ended.
        const lume::Department dep = d.department;
        e[QStringLiteral("zdjdsp") + d.suffix + QStringLiteral(".zdjdsp_ctlx")] = {
            QString(), QStringLiteral("select zdjdsp_bh from zdjdsp%1 where zdjdsp_ctlx='1' order by 1").arg(d.suffix),
            [dep](const QSqlDatabase& station, int i) {
                // Nothing is prepared for the race: unit type 1 comes with the test database and
                // may have no items yet. The race counts from whatever is there, but a column can
                // be changed only in a line that exists, so the statement given as `aLine` below
                // adds item 1016 for that test.
                UnitTypeFields f = loadUnitType(station, dep, QStringLiteral("1")).fields;
                f.items << catalogueItem(station, i == 0 ? QStringLiteral("1001") : QStringLiteral("1002"));
                return Save([=] { return saveUnitType(settingsSession(station), dep, EditMode::Edit, f).message; });
            },
            changed(d.typeNoun), false,
            QStringLiteral("insert into zdjdsp%1(zdjdsp_bh,zdjdsp_mc,zdjdsp_sl,zdjdsp_dw,zdjdsp_cplx,zdjdsp_ctlx,zdjdsp_mrjd) "
                           "select cpzl_bm,cpzl_mc,1,cpzl_jjdw,cpzl_lx,'1','N' from cpzl where cpzl_bm='1016'")
                .arg(d.suffix)};
        e[QStringLiteral("yydqy") + d.suffix + QStringLiteral(".yydqy_yydbh")] = {
            QStringLiteral("insert into ctqy%1(ctqy_bh,ctqy_mc) values('93','九三区'),('94','九四区')").arg(d.suffix),
            QStringLiteral("select yydqy_qybh from yydqy%1 where yydqy_yydbh='1001' order by 1").arg(d.suffix),
            [dep](const QSqlDatabase& station, int i) {
                // The two areas are inserted above without a link to the point, so whichever
                // station wins adds an area the point did not have, and the stored links grow by
                // one.
                BusinessPoint p = loadBusinessPoint(station, dep, QStringLiteral("1001"));
                p.areas << (i == 0 ? QStringLiteral("93") : QStringLiteral("94"));
                return Save([=] { return saveBusinessPoint(settingsSession(station), dep, EditMode::Edit, p).message; });
            },
            changed(QStringLiteral("营业点"))};
        // The point's one card-swipe item: none stored, each station chooses one.
        e[QStringLiteral("zdjd") + d.suffix + QStringLiteral(".zdjd_yyd")] = {
            QStringLiteral("delete from zdjd%1 where zdjd_yyd='1001'").arg(d.suffix),
            QStringLiteral("select zdjd_xmbm from zdjd%1 where zdjd_yyd='1001' order by 1").arg(d.suffix),
            [dep](const QSqlDatabase& station, int i) {
                // A point has one such item, so the race can show one line more than before only
                // when it starts from none; hence the delete above, 0 lines before and 1 after.
                // The save is the same as for the areas: one save of the point guards both tables,
                // with the same refusal.
                BusinessPoint p = loadBusinessPoint(station, dep, QStringLiteral("1001"));
                p.itemCode = i == 0 ? QStringLiteral("1003") : QStringLiteral("1004");
                p.itemName = QStringLiteral("项目");
                return Save([=] { return saveBusinessPoint(settingsSession(station), dep, EditMode::Edit, p).message; });
            },
            changed(QStringLiteral("营业点")), false,
            QStringLiteral("insert into zdjd%1(zdjd_yyd,zdjd_xmbm,zdjd_xmmc) values('1001','1016','茶')").arg(d.suffix)};
    }
    // Rules are added one at a time under the plan's key: both stations add the same.
    const QString plan = QStringLiteral("insert into tcfa(tcfa_bh,tcfa_mc) values('T1','提成');"
                                        "insert into yglb(yglb_bh,yglb_mc) values('YA','服务员'),('YB','技师')");
    // The rule stored first is for employee type YA and both stations add YB, so the stored types
    // go from YA to YA and YB, and the second YB is refused.
    e[QStringLiteral("billtc.billtc_tcfabh")] = {
        plan + QStringLiteral(";insert into billtc(billtc_bh,billtc_tcfabh,billtc_yglx,billtc_fsmc,billtc_fsbh,billtc_je,"
                              "billtc_bcbs) values('B1','T1','YA','按消费次数','C',5,'N')"),
        "select billtc_yglx from billtc where billtc_tcfabh='T1' order by 1",
        [](const QSqlDatabase& station, int) {
            return Save([=] {
                return addBillRule(settingsSession(station), QStringLiteral("T1"),
                                   RuleEntry{QStringLiteral("YB"), 0, QStringLiteral("5"), QString(), 0})
                    .message;
            });
        },
        QStringLiteral("此员工类型的提成已添加！"), true};
    // Here the rules share the employee type YA and differ by item, 1016 stored and 1012 added.
    // The stored lines are therefore read by item: read by type they would give YA twice, and the
    // check for doubled lines would fail on a correct save.
    e[QStringLiteral("foodtc.foodtc_tcfabh")] = {
        plan + QStringLiteral(";insert into foodtc(foodtc_bh,foodtc_tcfabh,foodtc_yglx,foodtc_fsmc,foodtc_fsbh,foodtc_je,"
                              "foodtc_foodbh,foodtc_bcbs,foodtc_ldfs,foodtc_ldfsmc) "
                              "values('F1','T1','YA','按消费次数','C',5,'1016','N','lz','轮钟')"),
        "select foodtc_foodbh from foodtc where foodtc_tcfabh='T1' order by 1",
        [](const QSqlDatabase& station, int) {
            return Save([=] {
                return addItemRule(settingsSession(station), QStringLiteral("T1"),
                                   RuleEntry{QStringLiteral("YA"), 0, QStringLiteral("5"), QStringLiteral("1012"), 0})
                    .message;
            });
        },
        QStringLiteral("此菜品相应的员工提成已添加！"), true};
    // The key is in lower case although the statements write `Bjfsp_`: entryName lowers the map's
    // names, and PostgreSQL folds unquoted names to lower case, so both mean the same column.
    e[QStringLiteral("bjfsp.bjfsp_bh")] = {
        "insert into hyjf(hyjf_bh,hyjf_mc,hyjf_zt,hyjf_jffs,hyjf_jffsmc,hyjf_je,hyjf_cs) "
        "values('F1','积分','Y','J','按消费金额','100','1');"
        "insert into bjfsp(Bjfsp_xh,Bjfsp_bh,Bjfsp_xmlx,Bjfsp_jflx,Bjfsp_xmbh) values('X1','F1','0','对菜类不积分','101')",
        "select Bjfsp_xmbh from bjfsp where Bjfsp_bh='F1' order by 1",
        [](const QSqlDatabase& station, int i) {
            // All three reads belong before the barrier. The save gets the scheme's own fields as
            // they were loaded, the list with one more exclusion, and the untouched rows to
            // compare.
            const LineRows loaded = excludedLinesAsLoaded(station, QStringLiteral("F1"));
            QList<ExcludedItem> lines = excludedItems(station, QStringLiteral("F1"));
            const PointsScheme s = loadPointsScheme(station, QStringLiteral("F1"));
            lines << ExcludedItem{QString(), 0, i == 0 ? QStringLiteral("102") : QStringLiteral("111"), QString()};
            return Save([=] { return savePointsScheme(settingsSession(station), EditMode::Edit, s, lines, loaded).message; });
        },
        changed(QStringLiteral("积分方式"))};
    e[QStringLiteral("jsjcmx.jsjcmx_bh")] = {
        "insert into jsjc(jsjc_bh,jsjc_mc,jsjc_kkje,jsjc_zt,jsjc_ztbj) values('C1','次卡','300','可用','0');"
        "insert into jsjcmx(jsjcmx_xh,jsjcmx_bh,jsjcmx_cpbh,jsjcmx_cpmc,jsjcmx_jsjc,jsjcmx_xsxc,jsjcmx_dcsl,"
        "jsjcmx_zsl,jsjcmx_ts,jsjcmx_dcxz) values('L1','C1','1016','茶','JC','Y','0','10','30','N')",
        "select jsjcmx_cpbh from jsjcmx where jsjcmx_bh='C1' order by 1",
        [](const QSqlDatabase& station, int i) {
            // The rows for the comparison and the items to edit are read separately, which is
            // sound because no station saves before both have opened. The card's name and amount
            // in the save below repeat the inserted ones.
            const LineRows loaded = countCardLinesAsLoaded(station, QStringLiteral("C1"));
            QList<CountCardItem> items = countCardItems(station, QStringLiteral("C1"));
            CountCardItem item;
            item.itemCode = i == 0 ? QStringLiteral("1012") : QStringLiteral("1011");
            item.itemName = QStringLiteral("项目");
            item.quantity = QStringLiteral("5");
            item.days = QStringLiteral("30");
            items << item;
            return Save([=] {
                return saveCountCard(settingsSession(station), EditMode::Edit,
                                     {QStringLiteral("C1"), QStringLiteral("次卡"), QStringLiteral("300"), 0}, items, loaded)
                    .message;
            });
        },
        changed(QStringLiteral("计次计时卡"))};
    // The one editor here that belongs to the desk: it saves through a desk session, and the save
    // returns the refusal itself rather than a result with a message. Room type 3 is inserted for
    // station 1 to add a price for; station 0 uses type 2.
    e[QStringLiteral("xyfj.xyfj_xybh")] = {
        "insert into dwlx(dwlx_bh,dwlx_mc) values('UT','公司');"
        "insert into ctlxkf(ctlx_bh,ctlx_mc) values('3','协议房型');"
        "insert into xydw(xydw_xh,xydw_bh,xydw_dwlxbh,xydw_dwlxmc,xydw_dwmc,xydw_lxr,xydw_zt) "
        "values('K1','U1','UT','公司','一号单位','张三','正常');"
        "insert into xyfj(xyfj_xybh,xyfj_fjlxbh,xyfj_fjlxmc,xyfj_yfj,xyfj_xyfj,xyfj_dzbl) values('U1','1','标准间',288,200,1)",
        "select xyfj_fjlxbh from xyfj where xyfj_xybh='U1' order by 1",
        [](const QSqlDatabase& station, int i) {
            const hotel::edits::LineRows loaded = desk::bills::unitPricesAsLoaded(station, QStringLiteral("U1"));
            QList<desk::bills::UnitPrice> prices = desk::bills::unitPrices(station, QStringLiteral("U1"));
            prices << desk::bills::UnitPrice{i == 0 ? QStringLiteral("2") : QStringLiteral("3"), QStringLiteral("房"),
                                             Money(), Money(), QStringLiteral("1")};
            desk::bills::AgreementUnit u;
            u.number = QStringLiteral("U1");
            u.typeCode = QStringLiteral("UT");
            u.typeName = QStringLiteral("公司");
            u.name = QStringLiteral("一号单位");
            u.contact = QStringLiteral("张三");
            u.state = QStringLiteral("正常");
            return Save([=] { return desk::bills::saveUnit(*test::deskSession(station), u, prices, false, loaded); });
        },
        changed(QStringLiteral("协议单位"))};
    return e;
}

// Owned rows no editor edits as a list of lines, and why.
QHash<QString, QString> notEditedAsLines()
{
    // The reasons are for the reader: the tests look at the keys alone. A key listed here takes
    // its entry out of both data tables, so a declaration stops the checking of that entry. The
    // area tables appear twice in the map, once by area, declared below, and once by business
    // point, which has an editor.
    QHash<QString, QString> out{
        {QStringLiteral("cpxxmx.cpxxmx_cpbh"),
         QStringLiteral("an item's side of the menus' lines: the item's save writes only its own line of the default "
                        "menu, under the item's lock; the menus' editor edits the lines")},
        {QStringLiteral("hyjcmx.hyjcmx_hybh"),
         QStringLiteral("a member's count-card balances: made from the card's lines when the member is added, then "
                        "moved a row at a time by top-ups and the desk's use")},
        {QStringLiteral("hyzp.hyzp_bh"), QStringLiteral("a member's one photo, replaced whole with the member")},
        {QStringLiteral("zdjd_temp.zdjd_yyd"), QStringLiteral("a work table no program writes")},
    };
    // the first business point's side of the areas: its row is written with
    // each new area and taken along when the area goes; the point's editor
    // edits them as its own lines (yydqy.yydqy_yydbh)
    for (const char* suffix : {"", "kf", "xy"})
        out.insert(QStringLiteral("yydqy%1.yydqy_qybh").arg(QLatin1String(suffix)),
                   QStringLiteral("the first business point's areas, written with each area and gone with it"));
    return out;
}

// The record an editor's lines belong to, as its statement of the stored lines names it.
QString recordOf(const LineEditor& editor)
{
    // From `select cpcf_cfbh from cpcf where cpcf_cpbh='S1' order by 1` it takes S1. A statement
    // of another form gives an empty text, for which no lines should be found, so the test that
    // uses it stops at its check for a line to change.
    static const QRegularExpression named(QStringLiteral("where \\w+='([^']*)'"));
    return named.match(editor.lines).captured(1);
}

// The table's columns, as the database lists them.
QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    // The table is bound as a text to compare, not written as a name, so no case folding applies
    // and the caller has to pass it in lower case. A failing query gives an empty list, which the
    // caller turns into a failure.
    q.prepare(QStringLiteral("select column_name from information_schema.columns where table_schema=current_schema() "
                             "and table_name=:a1 order by ordinal_position"));
    q.bindValue(QStringLiteral(":a1"), table);
    QStringList out;
    if (q.exec())
        while (q.next()) out << q.value(0).toString();
    return out;
}

// The record's lines in `table` as text, every column of each.
QString wholeLines(const QSqlDatabase& db, const QString& table, const QString& owner, const QString& record)
{
    // Casting the row itself to text takes in all its columns, so a change to any of them shows.
    // Sorting by that text makes the result independent of where the rows lie, since an update may
    // move one. With no lines string_agg gives null, which becomes an empty text.
    return test::scalar(db,
                        QStringLiteral("select coalesce(string_agg(t::text,'|' order by t::text),'') from %1 t where %2=:a1")
                            .arg(table, owner),
                        {record});
}

// Another station changes `column` of one line of the record in `table`:
// another row's name where the column names one (the first the update
// takes), else a value next to the one stored. False when no update took.
bool changeOneColumn(const QSqlDatabase& db, const QString& table, const QString& owner, const QString& record,
                     const QString& column)
{
    // The row is named by its physical place, which works whatever key the table has and picks one
    // line when the record has several. The condition takes the record as :a1, so the new value in
    // the updates below is :a2.
    const QString line = QStringLiteral("ctid=(select min(ctid) from %1 where %2=:a1)").arg(table, owner);
    const QString current = test::scalar(db, QStringLiteral("select %1 from %2 where ").arg(column, table) + line, {record});
    const QString type = test::scalar(
        db, "select data_type from information_schema.columns where table_schema=current_schema() and table_name=:a1 "
            "and column_name=:a2",
        {table, column});
    QStringList candidates;
    for (const Reference& r : hotel::edits::referencesFrom(table)) {
        if (r.column != column) continue;
        // The keys of the target other than the one stored, highest first as text. With 1016
        // stored and 1003, 1012 and 1016 in the target, this gives 1012, then 1003.
        const QStringList keys = test::scalar(db, QStringLiteral("select coalesce(string_agg(k,',' order by k desc),'') from "
                                                                 "(select distinct cast(%1 as text) k from %2 where %1<>:a1) s")
                                                      .arg(r.key, r.target),
                                              {current})
                                     .split(u',', Qt::SkipEmptyParts);
        // the table holding the name stored first: a kind column may say which it names
        const bool names =
            test::scalar(db, QStringLiteral("select count(*) from %1 where %2=:a1").arg(r.target, r.key), {current}) != u"0";
        // A column may have several entries in the map, each with its own target. Keys of a target
        // that holds the stored value go in front, so the line most likely still names a row of
        // the same kind after the change.
        candidates = names ? keys + candidates : candidates + keys;
    }
    // An update may be refused, for instance by a unique key the line would then share with
    // another; the next candidate is tried until one is taken.
    for (const QString& other : candidates)
        if (test::exec(db, QStringLiteral("update %1 set %2=:a2 where ").arg(table, column) + line, {record, other}))
            return true;
    // else a column the map holds names a row made for it
    for (const Reference& r : hotel::edits::referencesFrom(table)) {
        if (r.column != column || r.holds == Holds::Never) continue;
        // Reached when the targets offered no other key the line could take, for example a table
        // whose one row is already named. The row is made first and the line pointed at it second,
        // since a foreign key would refuse the reverse order.
        test::ReferenceRows make(db);
        QString error;
        if (make.insertTarget(r, QStringLiteral("ZL1"), &error)
            && test::exec(db, QStringLiteral("update %1 set %2=:a2 where ").arg(table, column) + line, {record, "ZL1"}))
            return true;
        // One entry that may hold a row is tried, no more; if it fails, the plain values below get
        // their turn.
        break;
    }
    // else a value next to the one stored, the first a key or a unique name leaves free
    QStringList next;
    // For text the first form swaps the last character and keeps the length, so it fits a column
    // already full: 1016 becomes 1011, 1001 becomes 1002, and an empty or null value becomes X. If
    // that value is taken, the second form appends a Z, 1016Z, and the third puts it in front and
    // drops the last character, Z101.
    if (type.contains(u"char") || type == u"text")
        next = {QStringLiteral("case when coalesce(%1,'')='' then 'X' else left(%1,length(%1)-1)||case when "
                               "right(%1,1)='1' then '2' else '1' end end"),
                QStringLiteral("coalesce(%1,'')||'Z'"), QStringLiteral("'Z'||left(coalesce(%1,''),length(coalesce(%1,''))-1)")};
    else if (type == u"numeric" || type.contains(u"int") || type == u"double precision" || type == u"real")
        next = {QStringLiteral("coalesce(%1,0)+1"), QStringLiteral("coalesce(%1,0)+97")};
    else if (type == u"date") next = {QStringLiteral("coalesce(%1,current_date)+1")};
    else if (type.startsWith(u"timestamp")) next = {QStringLiteral("coalesce(%1,localtimestamp(0))+interval '1 minute'")};
    else if (type == u"boolean") next = {QStringLiteral("not coalesce(%1,false)")};
    else if (type == u"bytea") next = {QStringLiteral("coalesce(%1,'')||'\\x01'::bytea")};
    // These are expressions the database works out from the stored value, so they are spliced into
    // the statement and the record is all that is bound. The coalesce in them matters: null plus
    // one is null again, which would be no change.
    for (const QString& value : next)
        if (test::exec(db, QStringLiteral("update %1 set %2=").arg(table, column) + value.arg(column) + QStringLiteral(" where ") + line,
                       {record}))
            return true;
    // Also the end for a column type not listed above; the test then reports that the change
    // failed.
    return false;
}

// The values are trimmed because a fixed-width character column comes back padded with blanks.
QStringList storedLines(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    QStringList out;
    // A failing query becomes one odd line instead of an empty list, so it cannot pass for a
    // record without lines. Failing both before and after a race it gives 1 and 1, where the test
    // expects 1 and 2.
    if (!q.exec(sql)) return {QStringLiteral("error: ") + sql};
    while (q.next()) out << q.value(0).toString().trimmed();
    return out;
}

} // namespace

// Needed for a LineEditor to be a column of the test data and to be fetched from it. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(LineEditor)

class TestLinesAsLoaded : public QObject {
    Q_OBJECT
private slots:
    void linesAreNeitherLostNorDoubled_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<LineEditor>("editor");
        const QHash<QString, LineEditor> editors = lineEditors();
        const QHash<QString, QString> declared = notEditedAsLines();
        for (const Reference& r : hotel::edits::references()) {
            if (r.holds != Holds::Owned) continue;
            const QString entry = entryName(r);
            if (declared.contains(entry)) continue;
            // An entry without an editor still gets its row, with `known` false and an empty
            // editor, so the test fails under that entry's name instead of passing it over.
            QTest::newRow(qPrintable(entry + QStringLiteral("->") + r.target))
                << editors.contains(entry) << editors.value(entry);
        }
    }
    void linesAreNeitherLostNorDoubled()
    {
        QFETCH(bool, known);
        QFETCH(LineEditor, editor);
        QVERIFY2(known, "lines of a record with no editor in the test, nor declared as not edited as lines");
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        for (const QString& sql : editor.prepare.split(u';', Qt::SkipEmptyParts)) QVERIFY2(exec(db, sql), qPrintable(sql));
        const QStringList before = storedLines(db, editor.lines);
        // Both places exist before the threads start and each station writes its own, so the list
        // needs no lock.
        QStringList told(2);
        // The count must match the stations started below: with fewer arrivals than it expects,
        // the wait would not end.
        std::barrier opened(2);
        QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase station) {
            const Save save = editor.open(station, i);
            // Without this wait one station could save before the other had opened the record; the
            // later one would load the new line and save with nothing to refuse.
            opened.arrive_and_wait();
            told[i] = save();
        }));
        // Exactly one empty message may remain: two would mean both saved, none that both were
        // refused.
        QVERIFY2(int(told[0].isEmpty()) + int(told[1].isEmpty()) == 1, qPrintable(told.join(u'|')));
        const int winner = told[0].isEmpty() ? 0 : 1;
        QCOMPARE(told[1 - winner], editor.refusal);
        // the winner's lines: those loaded and the one it added, once each
        const QStringList after = storedLines(db, editor.lines);
        // The three checks work together: one line more, no two alike, and all the earlier ones
        // still there leave room for exactly one new line. For the menu, 1012 and 1016 become
        // 1003, 1012 and 1016 when station 0 wins, 3 against 2 + 1.
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(QSet<QString>(after.begin(), after.end()).size(), after.size());
        for (const QString& line : before) QVERIFY2(after.contains(line), qPrintable(line));
    }
    // Another station changes one column of a line the editor loaded, each
    // column the line's table has in turn: the save, which writes the record's
    // lines whole, is refused rather than overwrite it, and the line keeps
    // the other station's change.
    void aColumnChangedElsewhereRefusesTheSave_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("column");
        QTest::addColumn<LineEditor>("editor");
        // Opened just to read the column lists; the rows of the test make their own database.
        test::TestDatabase t(QStringLiteral("columns"));
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QHash<QString, LineEditor> editors = lineEditors();
        const QHash<QString, QString> declared = notEditedAsLines();
        for (const Reference& r : hotel::edits::references()) {
            const QString entry = entryName(r);
            if (r.holds != Holds::Owned || declared.contains(entry)) continue;
            // an entry without an editor fails the test above
            if (!editors.contains(entry) || editors.value(entry).addsOneAtATime) continue;
            const QStringList columns = columnsOf(t.db(), r.table.toLower());
            // Without this a table name the database does not know would yield no rows, and its
            // lines would go unchecked with no sign of it.
            QVERIFY2(!columns.isEmpty(), qPrintable(r.table));
            // The line's own key and the column naming the record are among them, so a line that
            // another station moved to a different record has to be noticed as well.
            for (const QString& column : columns)
                QTest::newRow(qPrintable(entry + u'/' + column))
                    << r.table.toLower() << r.column.toLower() << column << editors.value(entry);
        }
    }
    void aColumnChangedElsewhereRefusesTheSave()
    {
        QFETCH(QString, table);
        QFETCH(QString, owner);
        QFETCH(QString, column);
        QFETCH(LineEditor, editor);
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        // Joined with a semicolon so the split below sees one list; either part may be empty, as
        // empty pieces are skipped.
        for (const QString& sql : (editor.prepare + u';' + editor.aLine).split(u';', Qt::SkipEmptyParts))
            QVERIFY2(exec(db, sql), qPrintable(sql));
        const QString record = recordOf(editor);
        QVERIFY2(!wholeLines(db, table, owner, record).isEmpty(), "the record has no line to change");
        // Filled within the block and checked after it, because a failing check returns from the
        // function at once and would leave the station's connection registered for the next row,
        // which uses the same name.
        QString told, changed, after;
        {
            // The block ends the life of the station's handle and of the copies the save has
            // captured; Qt wants none left when a connection is removed.
            const QSqlDatabase station = t.openSecondConnection(QStringLiteral("station"));
            // Opened before the change, so the editor holds the line's old values. The change
            // itself goes through the other connection, `db`.
            const Save save = editor.open(station, 0);
            if (changeOneColumn(db, table, owner, record, column)) {
                // Taken after the change and before the save, so the comparison at the end shows
                // whether the refused save wrote anything at all.
                changed = wholeLines(db, table, owner, record);
                told = save();
                after = wholeLines(db, table, owner, record);
            }
        }
        // Fetched by name without opening it again, closed, and dropped with the statement, so the
        // removal that follows finds no handle in use.
        QSqlDatabase::database(QStringLiteral("station"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("station"));
        // An empty `changed` alone is no failure: when the column naming the record is changed, a
        // record with a single line has none left. The refusal then still gives a text, so three
        // empty ones together are what is taken for a change that failed.
        QVERIFY2(!changed.isEmpty() || !after.isEmpty() || !told.isEmpty(), "the other station's change failed");
        QCOMPARE(told, editor.refusal);
        QCOMPARE(after, changed);
    }

    // The tables of editors and declarations name only entries of the map's lines.
    void everyEditorNamesLinesOfTheMap()
    {
        // The other direction of the check: the data functions walk the map and would not notice a
        // mistyped or outdated key in the two tables, which would just never be looked up.
        QSet<QString> owned;
        for (const Reference& r : hotel::edits::references())
            if (r.holds == Holds::Owned) owned.insert(entryName(r));
        for (const QString& entry : lineEditors().keys()) QVERIFY2(owned.contains(entry), qPrintable(entry));
        const QHash<QString, QString> declared = notEditedAsLines();
        for (auto it = declared.begin(); it != declared.end(); ++it) {
            QVERIFY2(owned.contains(it.key()), qPrintable(it.key()));
            // An entry in both tables would be skipped as declared before its editor was looked
            // up, so the editor would sit there unused.
            QVERIFY2(!lineEditors().contains(it.key()), qPrintable(it.key()));
        }
    }
};

LUME_TEST_MAIN(TestLinesAsLoaded)
#include "test_linesasloaded.moc"
