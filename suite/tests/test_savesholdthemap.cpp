// The programs' saves hold what they name through the map of references: a
// record saved naming a row that another station deleted after the editor
// offered it is refused, and nothing is written naming it. The rows come
// from the map: every entry a save may hold (history and free texts hold
// nothing). An entry of a table with no save below fails, unless the table
// is declared as written by no editor's save, with the reason. Each save is
// given a record whose other names all stand.
#include <QRegularExpression>
#include <QSqlQuery>
#include <functional>

#include "desk/bills/agreementunits.h"
#include "desk/guestservices/addressbook.h"
#include "hotel/edits/references.h"
#include "membership/members/memberrecord.h"
#include "membership/members/tests/memberfixture.h"
#include "reservations/bookings/bookingwrite.h"
#include "reservations/domain/runvalues.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/commission/commissionplan.h"
#include "settings/departments/terminals.h"
#include "settings/domain/settingssession.h"
#include "settings/members/membersettings.h"
#include "settings/operators/operators.h"
#include "settings/staff/staff.h"
#include "settings/tests/rightsfixture.h"
#include "settings/tests/settingsfixture.h"
#include "settings/venue/businesspoints.h"
#include "settings/venue/cookingrequests.h"
#include "settings/venue/productionplans.h"
#include "settings/venue/venuelayout.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/referencerows.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using hotel::edits::Holds;
using hotel::edits::Reference;
using lume::test::exec;
using lume::test::scalar;

Q_DECLARE_METATYPE(lume::hotel::edits::Reference)

namespace {

settings::SettingsSession settingsSession(const QSqlDatabase& db) { return settings::testing::adminSession(db); }

// The values a save writes, by column; the save of a record named `code`
// with them: its refusal, empty when it was saved.
using Values = QHash<QString, QString>;
using Save = std::function<QString(const QSqlDatabase&, const QString& code, const Values&)>;

struct Saver {
    Values defaults;   // a record whose names all stand, by column (lower case)
    Save save;
    // Columns the save never takes from its editor: a name of the row the
    // same save writes (the record of its lines, the item made with a
    // material), a fixed "none", another department's column.
    QStringList notChosen = {};
    // Columns the save fills anew when the row chosen is gone (a guest found
    // again by phone): no refusal, and nothing names the row gone.
    QStringList foundAgain = {};
};

// The value the map entry's target table is given under, for a save whose
// column may name either of two tables (a component: an item or a material).
const QString kTarget = QStringLiteral("target");

QString v(const Values& values, const char* column) { return values.value(QLatin1String(column)); }

hotel::catalogue::ItemRecord itemRecord(const QString& code, const Values& x)
{
    hotel::catalogue::ItemRecord it;
    it.code = code;
    it.name = code;
    it.category = v(x, "cpzl_lx").isEmpty() ? QStringLiteral("101") : v(x, "cpzl_lx");
    it.unit = v(x, "cpzl_jjdw").isEmpty() ? QStringLiteral("份") : v(x, "cpzl_jjdw");
    it.plan = v(x, "cpzl_jffa");
    it.timed = !it.plan.isEmpty();
    it.price = it.memberPrice = it.cost = QStringLiteral("1");
    it.processMinutes = it.reminderMinutes = QStringLiteral("0");
    return it;
}

QHash<QString, Saver> programSaves()
{
    using namespace settings;
    namespace cat = hotel::catalogue;
    QHash<QString, Saver> s;
    s[QStringLiteral("hyjb")] = {{{"hyjb_jffa", "PF"}, {"hyjb_dzfa", "DP"}}, [](auto db, auto code, auto x) {
        return saveMemberLevel(settingsSession(db), EditMode::Add, {code, code, v(x, "hyjb_jffa"), v(x, "hyjb_dzfa"), false})
            .message;
    }};
    s[QStringLiteral("jsjcmx")] = {{{"jsjcmx_cpbh", "1016"}}, [](auto db, auto code, auto x) {
        CountCardItem item;
        item.itemCode = v(x, "jsjcmx_cpbh");
        item.itemName = QStringLiteral("项目");
        item.quantity = QStringLiteral("10");
        item.days = QStringLiteral("30");
        return saveCountCard(settingsSession(db), EditMode::Add, {code, code, QStringLiteral("300"), 0}, {item}).message;
    }, {QStringLiteral("jsjcmx_bh")}};
    s[QStringLiteral("bjfsp")] = {{{"bjfsp_xmlx", "0"}, {"bjfsp_xmbh", "101"}}, [](auto db, auto code, auto x) {
        PointsScheme scheme;
        scheme.name = code;
        const ExcludedItem line{QString(), v(x, "bjfsp_xmlx").toInt(), v(x, "bjfsp_xmbh"), v(x, "bjfsp_xmbh")};
        return savePointsScheme(settingsSession(db), EditMode::Add, scheme, {line}).message;
    }, {QStringLiteral("bjfsp_bh")}};
    s[QStringLiteral("cpzl")] = {{{"cpzl_lx", "101"}, {"cpzl_jjdw", "份"}, {"cpzl_jffa", ""}}, [](auto db, auto code, auto x) {
        return cataloguechanges::saveItem(settingsSession(db), true, itemRecord(code, x)).message;
    }};
    // A set menu's components are items, another item's are materials.
    s[QStringLiteral("cpcf")] = {{{"cpcf_cfbh", "1016"}}, [](auto db, auto code, auto x) {
        cat::ItemRecord it = itemRecord(code, x);
        it.setMenu = x.value(kTarget) != u"wl";
        it.hasComponents = true;
        it.components = {cat::ItemComponent{v(x, "cpcf_cfbh"), v(x, "cpcf_cfbh"), QString(), QString(), 1000}};
        return cataloguechanges::saveItem(settingsSession(db), true, it).message;
    }, {QStringLiteral("cpcf_cpbh")}};
    s[QStringLiteral("wl")] = {{{"wl_lb", "WT"}, {"wl_jjdw", "份"}}, [](auto db, auto code, auto x) {
        hotel::catalogue::MaterialRecord m;
        m.code = code;
        m.name = code;
        m.type = v(x, "wl_lb");
        m.unit = v(x, "wl_jjdw");
        m.shelfDays = m.unitCost = m.alarmStock = QStringLiteral("0");
        return cataloguechanges::saveMaterial(settingsSession(db), true, m).message;
    }, {QStringLiteral("wl_spbm")}};
    // A menu is saved with "无" for its discount plan: the types choose theirs.
    const Save menu = [](auto db, auto code, auto x) {
        const cat::MenuRecord m{code, code, QString(), {cat::MenuLine{QString(), v(x, "cpxxmx_cpbh"), Money(), Money()}}};
        return cataloguechanges::saveMenu(settingsSession(db), true, m, {}).message;
    };
    s[QStringLiteral("cpxx")] = {{{"cpxxmx_cpbh", "1016"}}, menu, {QStringLiteral("cpxx_dzfa")}};
    s[QStringLiteral("cpxxmx")] = {{{"cpxxmx_cpbh", "1016"}}, menu, {QStringLiteral("cpxxmx_bh")}};
    // A special price is added one at a time; the one stored before goes first.
    s[QStringLiteral("tjsp")] = {{{"tjsp_bh", "1016"}, {"tjsp_cpbh", "1001"}}, [](auto db, auto, auto x) {
        exec(db, QStringLiteral("delete from tjsp where tjsp_bh=:a1 and tjsp_cpbh=:a2"), {v(x, "tjsp_bh"), v(x, "tjsp_cpbh")});
        return cataloguechanges::addSpecialPrice(settingsSession(db), v(x, "tjsp_bh"), v(x, "tjsp_cpbh"), QStringLiteral("1"),
                                                 QStringLiteral("1"))
            .message;
    }};
    const Save plan = [](auto db, auto code, auto x) {
        cat::PlanRecord p;
        p.key = code;
        p.name = code;
        p.rateText = QStringLiteral("1");
        p.mealPeriod = v(x, "dzfa_cd");
        cat::PlanLine l;
        l.kind = v(x, "dzfamx_dzlxbh").toInt();
        l.target = l.targetName = v(x, "dzfamx_dzxm");
        l.requiredItem = l.requiredItemName = v(x, "dzfamx_xfxm");
        l.itemCondition = !l.requiredItem.isEmpty();
        p.lines = {l};
        return cataloguechanges::saveDiscountPlan(settingsSession(db), true, p, {}).message;
    };
    const Values planValues{{"dzfa_cd", "***"}, {"dzfamx_dzlxbh", "2"}, {"dzfamx_dzxm", "1016"}, {"dzfamx_xfxm", ""}};
    s[QStringLiteral("dzfa")] = {planValues, plan};
    s[QStringLiteral("dzfamx")] = {planValues, plan, {QStringLiteral("dzfamx_dzfa")}};
    s[QStringLiteral("cpfamx")] = {{{"cpfamx_cpxl", "101"}, {"cpfamx_cphc", "1001"}, {"cpfamx_ck", "1001"}},
                                   [](auto db, auto code, auto x) {
        ProductionPlan p;
        p.name = code;
        p.lines = {settings::PlanLine{v(x, "cpfamx_cpxl"), QString(), v(x, "cpfamx_cphc"), QString(), v(x, "cpfamx_ck"), QString()}};
        return saveProductionPlan(settingsSession(db), EditMode::Add, p).message;
    }, {QStringLiteral("cpfamx_bh")}};
    s[QStringLiteral("billtc")] = {{{"billtc_yglx", "ST"}}, [](auto db, auto code, auto x) {
        return addBillRule(settingsSession(db), code, RuleEntry{v(x, "billtc_yglx"), 0, QStringLiteral("5"), QString(), 0})
            .message;
    }};
    s[QStringLiteral("foodtc")] = {{{"foodtc_yglx", "ST"}, {"foodtc_foodbh", "1016"}}, [](auto db, auto code, auto x) {
        return addItemRule(settingsSession(db), code,
                           RuleEntry{v(x, "foodtc_yglx"), 0, QStringLiteral("5"), v(x, "foodtc_foodbh"), 0})
            .message;
    }};
    s[QStringLiteral("ygxx")] = {{{"ygxx_lb", "ST"}, {"ygxx_bm", "1001"}}, [](auto db, auto code, auto x) {
        StaffMember m;
        m.number = code;
        m.name = code;
        m.type = v(x, "ygxx_lb");
        m.department = v(x, "ygxx_bm");
        return saveStaffMember(settingsSession(db), EditMode::Add, m).message;
    }};
    s[QStringLiteral("czy")] = {{{"czy_qx", "1001"}}, [](auto db, auto code, auto x) {
        const OperatorFields f{code, code, QStringLiteral("1"), QStringLiteral("1"), v(x, "czy_qx"), QStringLiteral("可用"),
                               QStringLiteral("0"), QStringLiteral("0")};
        return saveOperator(db, settings::Editor{QStringLiteral("888"), QStringLiteral("1001")}, true, f).message;
    }};
    const std::pair<const char*, lume::Department> departments[] = {
        {"", lume::Department::Dining}, {"kf", lume::Department::Rooms}, {"xy", lume::Department::Recreation}};
    for (const auto& [suffix, department] : departments) {
        const lume::Department dep = department;
        const QString sfx = QLatin1String(suffix);
        // A type with its automatic item; only rooms are priced by whole-day and hourly plans.
        const Saver type{{{"ctlx_cp", "1001"}, {"ctlx_fwffs", "无"}, {"ctlx_yhfa", "无"}, {"ctlx_qtjf", "*"},
                          {"ctlx_zdjf", "*"}, {"zdjdsp_bh", "1016"}},
                         [dep](auto db, auto code, auto x) {
            UnitTypeFields f;
            f.name = code;
            f.capacity = QStringLiteral("4");
            f.menu = v(x, "ctlx_cp");
            f.serviceFee = v(x, "ctlx_fwffs");
            f.discount = v(x, "ctlx_yhfa");
            f.wholeDayPlan = v(x, "ctlx_qtjf");
            f.hourlyPlan = v(x, "ctlx_zdjf");
            f.items = {TypeAutoItem{v(x, "zdjdsp_bh"), QStringLiteral("项目"), QStringLiteral("1"), QStringLiteral("份"),
                                    QString(), true}};
            return saveUnitType(settingsSession(db), dep, EditMode::Add, f).message;
        },
                         dep == lume::Department::Rooms ? QStringList{}
                                                        : QStringList{QStringLiteral("ctlx_qtjf"), QStringLiteral("ctlx_zdjf")}};
        s[QStringLiteral("ctlx") + sfx] = type;
        s[QStringLiteral("zdjdsp") + sfx] = type;
        s[QStringLiteral("zdjdsp") + sfx].notChosen = {QStringLiteral("zdjdsp_ctlx")};
        s[QStringLiteral("ctxx") + sfx] = {{{"ctxx_lx", "1"}, {"ctxx_qy", "11"}}, [dep](auto db, auto code, auto x) {
            return saveUnit(settingsSession(db), dep, EditMode::Add, UnitFields{code, code, v(x, "ctxx_lx"), v(x, "ctxx_qy")})
                .message;
        }};
        // A business point with its areas and card-swipe item.
        const Saver point{{{"yyd_bmbh", "1001"}, {"yyd_cpbh", "1001"}, {"yydqy_qybh", "11"}, {"zdjd_xmbm", "1016"}},
                          [dep](auto db, auto code, auto x) {
            BusinessPoint p;
            p.code = code;
            p.name = code;
            p.department = v(x, "yyd_bmbh");
            p.plan = v(x, "yyd_cpbh");
            p.areas = {v(x, "yydqy_qybh")};
            p.itemCode = v(x, "zdjd_xmbm");
            p.itemName = QStringLiteral("项目");
            return saveBusinessPoint(settingsSession(db), dep, EditMode::Add, p).message;
        }};
        s[QStringLiteral("yyd") + sfx] = point;
        s[QStringLiteral("yydqy") + sfx] = point;
        s[QStringLiteral("yydqy") + sfx].notChosen = {QStringLiteral("yydqy_yydbh")};
        s[QStringLiteral("zdjd") + sfx] = point;
        s[QStringLiteral("zdjd") + sfx].notChosen = {QStringLiteral("zdjd_yyd")};
    }
    const std::pair<const char*, lume::Department> terminals[] = {
        {"cydcbset", lume::Department::Dining}, {"kfdcbset", lume::Department::Rooms}, {"xydcbset", lume::Department::Recreation}};
    for (const auto& [table, department] : terminals) {
        const lume::Department dep = department;
        // every department has business point 1001
        s[QLatin1String(table)] = {{{"dcbyyd", "1001"}}, [dep](auto db, auto code, auto x) {
            return saveTerminal(settingsSession(db), dep, true, {code, code, v(x, "dcbyyd")}).message;
        }};
    }
    s[QStringLiteral("zfyq")] = {{{"zfyq_lx", "101"}}, [](auto db, auto code, auto x) {
        CookingRequest r;
        r.code = code;
        r.text = code;
        r.type = v(x, "zfyq_lx");
        return saveCookingRequest(settingsSession(db), EditMode::Add, r).message;
    }};
    s[QStringLiteral("cpxl")] = {{{"cpxl_dl", "10"}}, [](auto db, auto code, auto x) {
        return cataloguechanges::saveMinorCategory(settingsSession(db), true, code, code, v(x, "cpxl_dl")).message;
    }};
    s[QStringLiteral("hy")] = {{{"hy_jbbh", "LV"}, {"hy_gwbh", ""}, {"hy_ckbh", ""}}, [](auto db, auto code, auto x) {
        membership::MemberDraft d = memberfixture::draft(code);
        d.levelCode = v(x, "hy_jbbh");
        d.adviserCode = v(x, "hy_gwbh");
        if (!v(x, "hy_ckbh").isEmpty()) d.countCard = v(x, "hy_ckbh");
        const membership::SaveResult r = membership::addMember(memberfixture::session(db), d);
        return r.saved ? QString() : r.message;
    }};
    // An agreement unit with its room price.
    const Saver unit{{{"xydw_dwlxbh", "UT"}, {"xyfj_fjlxbh", "1"}}, [](auto db, auto code, auto x) {
        desk::bills::AgreementUnit u;
        u.number = code;
        u.name = code;
        u.typeCode = v(x, "xydw_dwlxbh");
        u.typeName = code;
        u.contact = code;
        u.state = QStringLiteral("正常");
        return desk::bills::saveUnit(*test::deskSession(db), u, {{v(x, "xyfj_fjlxbh"), QStringLiteral("标准间"), {}, {}, {}}},
                                     true);
    }};
    s[QStringLiteral("xydw")] = unit;
    s[QStringLiteral("xyfj")] = unit;
    s[QStringLiteral("xyfj")].notChosen = {QStringLiteral("xyfj_xybh")};
    // The desk's address book: a contact's category, a category's parent.
    s[QStringLiteral("phone")] = {{{"phone_lxbh", "PC"}}, [](auto db, auto code, auto x) {
        desk::guestservices::Contact c;
        c.categoryKey = v(x, "phone_lxbh");
        c.category = QStringLiteral("客户");
        c.categoryParent = QStringLiteral("-");
        c.person = code;
        c.birthDate = QDate(1990, 1, 1);
        c.mobile = QStringLiteral("13900000000");
        return desk::guestservices::saveContact(*test::deskSession(db), desk::guestservices::ContactEdit::Add, c).message;
    }};
    s[QStringLiteral("phonelx")] = {{{"phonelx_flbh", "PC"}}, [](auto db, auto code, auto x) {
        return desk::guestservices::saveCategory(db, desk::guestservices::CategoryEdit::AddChild, code,
                                                 {v(x, "phonelx_flbh"), QStringLiteral("-")})
            .message;
    }};
    // Calllume's booking of a room, on a day of its own so that no booking takes the room first.
    s[QStringLiteral("ydjlkf")] = {{{"ydjl_ctid", "B301"}, {"ydjl_ctlxid", "1"}, {"ydjl_khbh", ""}}, [](auto db, auto code, auto x) {
        reservations::RunValues run;
        run.db = db;
        run.operatorCode = QStringLiteral("801");
        run.rights = QStringLiteral("2222222222222");
        reservations::BookingDraft d;
        d.customerNo = v(x, "ydjl_khbh");
        d.phone = QStringLiteral("13900000001");
        d.name = QStringLiteral("李四");
        d.date = QDate(2030, 1, 1).addDays(code.mid(2).toInt() + (code.startsWith(u"ZK") ? 500 : 0));
        d.time = QStringLiteral("12:00");
        d.rooms = {reservations::BookingRoom{v(x, "ydjl_ctid"), v(x, "ydjl_ctid"), v(x, "ydjl_ctlxid")}};
        const reservations::SaveOutcome out = reservations::saveBooking(run, d);
        return out.ok() ? QString() : out.message;
    }, {QStringLiteral("ydjl_sd")}, {QStringLiteral("ydjl_khbh")}};
    return s;
}

// Tables of the map no editor's save writes, and why.
QHash<QString, QString> writtenByNoSave()
{
    QHash<QString, QString> w;
    const auto desk = [&w](const QStringList& tables, const char* why) {
        for (const QString& t : tables) w[t] = QString::fromUtf8(why);
    };
    desk({"ktdjxx", "kfdjxx", "xydjxx"}, "stays: the desk's check-in and moves, which hold what they name in the desk's lock order");
    desk({"xfxx", "xfxxkf", "xfxxxy", "xfxxcfkf"}, "open lines and their materials: the desk's orders");
    desk({"zdjl", "zdjlkf", "zdjlxy", "zdfkmx", "zdfkmxkf", "zdfkmxxy", "zdfkmxkftemp"},
         "bills and payments: the desk's settlement");
    desk({"ckkc"}, "stock: moved by the desk's orders and check-ins, saved by no editor");
    desk({"dwzh"}, "unit conversions: no program writes them (the desk's data maintenance clears them)");
    desk({"hyjcmx"}, "a member's count-card balances: copied from the card's lines at the member's add, which holds them "
                     "through the map; then moved by top-ups and use");
    desk({"hyzp"}, "a member's photo, written with the member it belongs to");
    desk({"zdjd_temp"}, "a work table no program writes");
    return w;
}

// The values an entry's condition asks of the naming row (`c='v'` and'ed).
Values conditionValues(const Reference& r)
{
    Values out;
    static const QRegularExpression equals(QStringLiteral("(\\w+)\\s*=\\s*'([^']*)'"));
    for (auto m = equals.globalMatch(r.when); m.hasNext();) {
        const QRegularExpressionMatch one = m.next();
        out[one.captured(1).toLower()] = one.captured(2);
    }
    return out;
}

} // namespace

class TestSavesHoldTheMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_saves = programSaves();
        // the rows the defaults name that a new database lacks
        const QSqlDatabase db = m_db->db();
        QVERIFY(exec(db, "insert into hyjf(hyjf_bh,hyjf_mc) values('PF','积分')"));
        QVERIFY(exec(db, "insert into dzfa(dzfa_bh,dzfa_mc) values('DP','优惠')"));
        QVERIFY(exec(db, "insert into wllx(wllx_bh,wllx_mc) values('WT','类型')"));
        QVERIFY(exec(db, "insert into yglb(yglb_bh,yglb_mc) values('ST','服务员')"));
        QVERIFY(exec(db, "insert into hyjb(hyjb_bh,hyjb_mc) values('LV','金卡')"));
        QVERIFY(exec(db, "insert into dwlx(dwlx_bh,dwlx_mc) values('UT','公司')"));
        QVERIFY(exec(db, "insert into phonelx(phonelx_bh,phonelx_mc,phonelx_flbh) values('PC','客户','-')"));
    }
    void cleanupTestCase() { m_db.reset(); }

    void aSaveNamingADeletedRowIsRefused_data()
    {
        QTest::addColumn<Reference>("r");
        QTest::addColumn<bool>("known");
        const QHash<QString, QString> declared = writtenByNoSave();
        int n = 0;
        for (const Reference& r : hotel::edits::references()) {
            ++n;
            if (r.holds == Holds::Never || r.freeText) continue;
            const QString table = r.table.toLower();
            if (declared.contains(table)) continue;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2.%3->%4").arg(n).arg(r.table, r.column, r.target)))
                << r << m_saves.contains(table);
        }
    }
    void aSaveNamingADeletedRowIsRefused()
    {
        QFETCH(Reference, r);
        QFETCH(bool, known);
        QVERIFY2(known, "a table with no save in the test, nor declared as written by no editor's save");
        const Saver& saver = m_saves[r.table.toLower()];
        if (saver.notChosen.contains(r.column.toLower())) return;
        QVERIFY2(saver.defaults.contains(r.column.toLower()),
                 qPrintable(QStringLiteral("the save of ") + r.table + QStringLiteral(" does not write ") + r.column));
        test::FakeMessages messages;
        QSqlDatabase db = m_db->db();
        const QString code = QStringLiteral("ZS%1").arg(++m_keys);
        // the row the editor offered, deleted at another station before the save
        const QString named = QStringLiteral("ZN%1").arg(m_keys);
        test::ReferenceRows make(db);
        QString error;
        QVERIFY2(make.insertTarget(r, named, &error), qPrintable(error));
        QVERIFY(exec(db, QStringLiteral("delete from %1 where %2=:a1").arg(r.target, r.key), {named}));
        Values values = saver.defaults;
        const Values condition = conditionValues(r);
        for (auto it = condition.begin(); it != condition.end(); ++it) values[it.key()] = it.value();
        values[r.column.toLower()] = named;
        values[kTarget] = r.target.toLower();
        const QString refusal = saver.save(db, code, values);
        if (saver.foundAgain.contains(r.column.toLower())) {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        } else {
            QVERIFY2(!refusal.isEmpty(), "a save named a row deleted meanwhile");
            // about the name: it is gone, no longer there, or (the editors' own
            // words for a choice that finds no row) none is chosen
            QVERIFY2(refusal.contains(named) || refusal.contains(QStringLiteral("已被删除")) || refusal.contains(QStringLiteral("选择"))
                         || refusal.contains(QStringLiteral("不存在")) || refusal.contains(QStringLiteral("已不在"))
                         || refusal.contains(QStringLiteral("不能为空")),
                     qPrintable(refusal));
        }
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where %2=:a1").arg(r.table, r.column), {named}),
                 QStringLiteral("0"));
        // the same record with every name standing is saved
        const QString kept = saver.save(db, QStringLiteral("ZK%1").arg(m_keys), saver.defaults);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
    }
    // The declarations name tables of the map that no save above writes.
    void everyDeclaredTableIsOneOfTheMap()
    {
        QSet<QString> tables;
        for (const Reference& r : hotel::edits::references()) tables.insert(r.table.toLower());
        const QHash<QString, QString> declared = writtenByNoSave();
        for (auto it = declared.begin(); it != declared.end(); ++it) {
            QVERIFY2(tables.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(!m_saves.contains(it.key()), qPrintable(it.key()));
        }
    }

private:
    std::unique_ptr<test::TestDatabase> m_db;
    QHash<QString, Saver> m_saves;
    int m_keys = 0;
};

LUME_TEST_MAIN(TestSavesHoldTheMap)
#include "test_savesholdthemap.moc"
