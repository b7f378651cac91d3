// Every change of the venue, staff and catalogue pages refuses, in its logic,
// an operator who holds every page but its own, with "您无此操作权限！",
// and writes nothing: the page's link is only one way to the change.
#include <QSqlDriver>
#include <QSqlQuery>
#include <functional>

#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"
#include "settings/staff/staff.h"
#include "settings/venue/billingplans.h"
#include "settings/venue/businesspoints.h"
#include "settings/venue/cookingrequests.h"
#include "settings/venue/kitchens.h"
#include "settings/venue/productionplans.h"
#include "settings/venue/servicefees.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
namespace cat = lume::hotel::catalogue;
namespace changes = lume::settings::cataloguechanges;

namespace {

// One change made by `session`: what it was refused with, or "<not refused>".
using Change = std::function<QString(const SettingsSession& session)>;

// Gives the refusal's text, or a marker for any other kind of outcome. A change that went ahead
// and one that failed for another reason both read "<not refused>", so neither can pass for the
// missing-page message.
QString refusal(const EditOutcome& o) { return o.kind == EditOutcome::Refused ? o.message : QStringLiteral("<not refused>"); }
// The catalogue logic answers with its own result type; this overload lets the rows below call
// refusal() whichever type comes back.
QString refusal(const cat::EditResult& r)
{
    return r.kind == cat::EditResult::Refused ? r.message : QStringLiteral("<not refused>");
}

// Every table of the database with every row, in one digest.
QString everyRow(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // The table names are read from the server at run time, so a new table is covered without
    // touching this test. The fixed order matters: the digests of two calls can be compared only
    // if the tables are joined in the same sequence.
    if (!q.exec(QStringLiteral("select table_name from information_schema.tables where table_schema=current_schema() "
                               "and table_type='BASE TABLE' order by 1")))
        return QStringLiteral("<error>");
    QStringList parts;
    while (q.next()) {
        // A table name cannot be bound as a parameter, so it is quoted as an identifier before it
        // goes into the SQL text.
        const QString table = db.driver()->escapeIdentifier(q.value(0).toString(), QSqlDriver::TableName);
        // One scalar subquery for each table: a row becomes text, and the rows are sorted by that
        // text because SQL promises no order of its own. Rows (1,a) and (2,b) give "(1,a)|(2,b)".
        // Over an empty table string_agg yields null, which concat_ws would skip; coalesce keeps
        // its place with an empty string.
        parts << QStringLiteral("(select coalesce(string_agg(x::text, '|' order by x::text), '') from %1 x)").arg(table);
    }
    // The server joins and hashes everything in a single statement, so the tables are seen at one
    // moment and a short digest comes back instead of the data.
    return test::scalar(db, QStringLiteral("select md5(concat_ws('/', %1))").arg(parts.join(u',')));
}

} // namespace

// QTest keeps column values as QVariant, so addColumn<Change> and QFETCH need the function type
// registered. The macro has to stand at global scope, after the alias.
Q_DECLARE_METATYPE(Change)

class TestPageRights : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every data row, so a page withdrawn for one row is
    // not still missing from the session of the next.
    void init();
    void cleanup();
    // Qt Test pairs a test slot with its table by the _data suffix; renaming one without the other
    // leaves the slot without rows.
    void venueChangesNeedTheirPages_data();
    void venueChangesNeedTheirPages() { refusedWithoutThePage(); }
    void staffChangesNeedTheirPages_data();
    void staffChangesNeedTheirPages() { refusedWithoutThePage(); }
    void catalogueChangesNeedTheirPages_data();
    void catalogueChangesNeedTheirPages() { refusedWithoutThePage(); }

private:
    // The one body behind the three slots; they differ just in the table of pages and changes they
    // feed it.
    void refusedWithoutThePage();
    static void columns();

};

void TestPageRights::init()
{
    // The inserts below go through m_db, so nothing more is done when the session did not open.
    if (!openSession()) return;
    // Rows a change could touch when it went ahead.
    const QSqlDatabase db = m_db->db();
    // The codes and names match those in the tables of changes: deleting kitchen 2001 "二部" has a
    // real row to remove, so a change that slipped past the right would alter the digest rather
    // than find nothing.
    QVERIFY(test::insertRow(db, "cphc", {{"cphc_bh", "2001"}, {"cphc_mc", "二部"}}));
    QVERIFY(test::insertRow(db, "ck", {{"ck_bh", "2001"}, {"ck_mc", "二仓"}, {"ck_mr", "N"}}));
    QVERIFY(test::insertRow(db, "zfyq", {{"zfyq_bh", "901"}, {"zfyq_mc", "不要葱"}, {"zfyq_lx", "***"}}));
    QVERIFY(test::insertRow(db, "bm", {{"bm_bh", "2001"}, {"bm_mc", "客房部"}}));
    QVERIFY(test::insertRow(db, "cpdl", {{"cpdl_bh", "88"}, {"cpdl_mc", "酒水"}}));
    // Category 88 and material type 88 serve twice: they are renamed and deleted by some rows, and
    // are the parent named by a new minor category or material in others.
    QVERIFY(test::insertRow(db, "wllx", {{"wllx_bh", "88"}, {"wllx_mc", "干货"}}));
}

void TestPageRights::cleanup()
{
    closeSession();
}

// The column names and types have to agree with the QFETCH calls in refusedWithoutThePage(), which
// look them up by name.
void TestPageRights::columns()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<Change>("change");
}

void TestPageRights::refusedWithoutThePage()
{
    QFETCH(QString, page);
    QFETCH(Change, change);
    // Taken before the page is withdrawn, so the withdrawal must leave the tables alone as well;
    // it is handed the account and not the database.
    const QString before = everyRow(m_db->db());
    // The account changed here is the one inside the session that the change receives, so the
    // logic sees the right as gone.
    lume::settings::testing::withdrawPage(m_session->account, page);
    // Checks the premise first. If the withdrawal had no effect, the test stops here instead of
    // blaming the change for not refusing.
    QVERIFY(!pageGranted(page, m_session->account));
    // The change runs here for the first time; the table merely stored it.
    QCOMPARE(change(*m_session), kNoPageRight);
    // The digest spans the whole schema, so a side write such as a log line is caught just like a
    // change to the row itself.
    QCOMPARE(everyRow(m_db->db()), before);
    // Nothing was told either: the page tells what the change gives back.
    QCOMPARE(m_messages->texts(), QStringList());
}

void TestPageRights::venueChangesNeedTheirPages_data()
{
    columns();
    // The table is built before init() runs, when the row's session is not open yet. That is why a
    // change takes the session as its argument instead of capturing it.
    const auto row = [](const char* name, const QString& page, Change change) {
        QTest::newRow(name) << page << change;
    };
    // Kitchens and warehouses go through the same two functions but belong to different pages. The
    // right asked for has to follow the list argument, so both lists are tried.
    row("kitchen saved", QStringLiteral("Tfcphc"), [](const SettingsSession& s) {
        return refusal(saveSupplyRow(s, SupplyList::Kitchens, EditMode::Add, {"2002", "三部", {}, false}));
    });
    row("kitchen deleted", QStringLiteral("Tfcphc"), [](const SettingsSession& s) {
        return refusal(deleteSupplyRow(s, SupplyList::Kitchens, "2001", "二部"));
    });
    // Aims at the warehouse that init() stores as "二仓"; going ahead would rename it.
    row("warehouse saved", QStringLiteral("Tfck"), [](const SettingsSession& s) {
        return refusal(saveSupplyRow(s, SupplyList::Warehouses, EditMode::Edit, {"2001", "改名", {}, true}));
    });
    row("warehouse deleted", QStringLiteral("Tfck"), [](const SettingsSession& s) {
        return refusal(deleteSupplyRow(s, SupplyList::Warehouses, "2001", "二仓"));
    });
    // Just the name is filled in. The refusal is expected whatever the rest of the plan holds.
    row("hourly plan saved", kBillingPlansPage, [](const SettingsSession& s) {
        HourlyPlan p;
        p.name = QStringLiteral("按时");
        return refusal(saveHourlyPlan(s, EditMode::Add, p));
    });
    // init() stores no plan "JS1". The answer must still be the missing right, not a word about
    // the plan.
    row("hourly plan deleted", kBillingPlansPage, [](const SettingsSession& s) {
        return refusal(deleteHourlyPlan(s, "JS1", "按时"));
    });
    row("whole-day plan saved", kBillingPlansPage, [](const SettingsSession& s) {
        WholeDayPlan p;
        p.name = QStringLiteral("全天");
        return refusal(saveWholeDayPlan(s, EditMode::Add, p));
    });
    row("whole-day plan deleted", kBillingPlansPage, [](const SettingsSession& s) {
        return refusal(deleteWholeDayPlan(s, "JF1001", "标准间计费"));
    });
    row("midnight window saved", kBillingPlansPage, [](const SettingsSession& s) {
        return refusal(saveMidnightWindow(s, {QStringLiteral("01:00:00"), QStringLiteral("11:00:00")}));
    });
    // Each department has its own business points page while the save and delete functions are
    // shared, so the page checked must depend on the department passed in.
    const QList<std::pair<const char*, Department>> departments = {
        {"rooms", Department::Rooms}, {"dining", Department::Dining}, {"recreation", Department::Recreation}};
    for (const auto& [name, d] : departments) {
        // The changes run after this function has returned, so they capture a plain copy by value
        // and do not refer to the list.
        const Department department = d;
        // The tag is built from a temporary string, for instance "rooms business point saved".
        // That is fine because newRow copies the text before the statement ends.
        row(qPrintable(QStringLiteral("%1 business point saved").arg(QLatin1String(name))), businessPointsPage(department),
            [department](const SettingsSession& s) {
                BusinessPoint p;
                p.code = QStringLiteral("1002");
                p.name = QStringLiteral("二号");
                p.department = QStringLiteral("1001");
                p.plan = kBuiltInPlan;
                return refusal(saveBusinessPoint(s, department, EditMode::Add, p));
            });
        row(qPrintable(QStringLiteral("%1 business point deleted").arg(QLatin1String(name))),
            businessPointsPage(department), [department](const SettingsSession& s) {
                return refusal(deleteBusinessPoint(s, department, "1002", "二号"));
            });
    }
    row("production plan saved", kProductionPlansPage, [](const SettingsSession& s) {
        // Starts from what loading an empty code gives. The load runs inside the change, so after
        // the page is withdrawn, but it is the save's outcome that is judged.
        ProductionPlan p = loadProductionPlan(s.db, QString());
        p.name = QStringLiteral("新方案");
        return refusal(saveProductionPlan(s, EditMode::Add, p));
    });
    row("production plan deleted", kProductionPlansPage, [](const SettingsSession& s) {
        return refusal(deleteProductionPlan(s, "1002", "新方案"));
    });
    row("cooking request saved", kCookingRequestsPage, [](const SettingsSession& s) {
        return refusal(saveCookingRequest(s, EditMode::Add, {{}, "902", "少盐", kEveryCategory, "0"}));
    });
    row("cooking request deleted", kCookingRequestsPage, [](const SettingsSession& s) {
        return refusal(deleteCookingRequest(s, "901", "不要葱"));
    });
    row("service fee plan saved", kServiceFeesPage, [](const SettingsSession& s) {
        return refusal(saveServiceFeePlan(s, EditMode::Add, {{}, QStringLiteral("按台"), 0, "10", "0"}));
    });
    row("service fee plan deleted", kServiceFeesPage, [](const SettingsSession& s) {
        return refusal(deleteServiceFeePlan(s, "F1", "按台"));
    });
}

void TestPageRights::staffChangesNeedTheirPages_data()
{
    columns();
    const auto row = [](const char* name, const QString& page, Change change) {
        QTest::newRow(name) << page << change;
    };
    // The departments page has no position: it is the settings program's.
    row("department saved", kDepartmentsPage, [](const SettingsSession& s) {
        return refusal(saveDepartment(s, EditMode::Add, "2002", "餐饮部", {}));
    });
    row("department deleted", kDepartmentsPage, [](const SettingsSession& s) {
        return refusal(deleteDepartment(s, "2001", "客房部"));
    });
    // Staff types and staff members are both changed under the staff page, so the same page is
    // withdrawn for the four rows from here on.
    row("staff type saved", kStaffPage, [](const SettingsSession& s) {
        return refusal(saveStaffType(s, EditMode::Add, {}, "服务员", {}));
    });
    row("staff type deleted", kStaffPage, [](const SettingsSession& s) {
        return refusal(deleteStaffType(s, "1", "服务员"));
    });
    // The department is the one from init(), so an unknown department cannot be the reason for a
    // refusal.
    row("staff member saved", kStaffPage, [](const SettingsSession& s) {
        StaffMember m;
        m.number = QStringLiteral("Y1");
        m.name = QStringLiteral("赵");
        m.department = QStringLiteral("2001");
        return refusal(saveStaffMember(s, EditMode::Add, m));
    });
    row("staff member deleted", kStaffPage, [](const SettingsSession& s) {
        return refusal(deleteStaffMember(s, "Y1", "赵"));
    });
}

void TestPageRights::catalogueChangesNeedTheirPages_data()
{
    columns();
    const auto row = [](const char* name, const QString& page, Change change) {
        QTest::newRow(name) << page << change;
    };
    // Code 88 is stored as "酒水"; this would rename it. The new minor category in the next row
    // hangs under the same code.
    row("major category saved", kItemsPage, [](const SettingsSession& s) {
        return refusal(changes::saveMajorCategory(s, false, "88", "饮品"));
    });
    row("minor category saved", kItemsPage, [](const SettingsSession& s) {
        return refusal(changes::saveMinorCategory(s, true, "8801", "啤酒", "88"));
    });
    row("major category deleted", kItemsPage, [](const SettingsSession& s) {
        return refusal(changes::deleteMajorCategory(s, "88", "酒水"));
    });
    row("minor category deleted", kItemsPage, [](const SettingsSession& s) {
        return refusal(changes::deleteMinorCategory(s, "8801", "啤酒"));
    });
    row("item saved", kItemsPage, [](const SettingsSession& s) {
        cat::ItemRecord item;
        item.code = QStringLiteral("9001");
        item.name = QStringLiteral("青岛");
        return refusal(changes::saveItem(s, true, item));
    });
    row("item deleted", kItemsPage, [](const SettingsSession& s) { return refusal(changes::deleteItem(s, "1001", "x")); });
    row("menu saved", kMenusPage, [](const SettingsSession& s) {
        return refusal(changes::saveMenu(s, true, {QStringLiteral("2001"), QStringLiteral("午市"), {}, {}}, {}));
    });
    row("menu deleted", kMenusPage, [](const SettingsSession& s) { return refusal(changes::deleteMenu(s, "2001", "午市")); });
    row("special price added", kSpecialPricesPage, [](const SettingsSession& s) {
        return refusal(changes::addSpecialPrice(s, "1001", cat::kDefaultMenu, "5", "4"));
    });
    row("special price deleted", kSpecialPricesPage, [](const SettingsSession& s) {
        return refusal(changes::deleteSpecialPrice(s, "1"));
    });
    row("discount plan saved", kDiscountPlansPage, [](const SettingsSession& s) {
        cat::PlanRecord plan;
        plan.name = QStringLiteral("九折");
        plan.rateText = QStringLiteral("0.9");
        return refusal(changes::saveDiscountPlan(s, true, plan, {}));
    });
    row("discount plan deleted", kDiscountPlansPage, [](const SettingsSession& s) {
        return refusal(changes::deleteDiscountPlan(s, "1", "九折"));
    });
    // The three period tables share savePeriod and deletePeriod, but periodsPage() gives the page
    // for the table, so the check has to follow the table argument.
    const QList<std::pair<const char*, cat::PeriodTable>> tables = {{"meal period", cat::PeriodTable::MealPeriods},
                                                                    {"room shift", cat::PeriodTable::RoomShifts},
                                                                    {"recreation shift", cat::PeriodTable::RecreationShifts}};
    for (const auto& [name, t] : tables) {
        const cat::PeriodTable table = t;
        row(qPrintable(QLatin1String(name) + QStringLiteral(" saved")), periodsPage(table),
            [table](const SettingsSession& s) {
                return refusal(changes::savePeriod(s, table, true, {QStringLiteral("9"), QStringLiteral("夜宵"),
                                                                    QStringLiteral("23:00"), QStringLiteral("23:59"), false}));
            });
        row(qPrintable(QLatin1String(name) + QStringLiteral(" deleted")), periodsPage(table),
            [table](const SettingsSession& s) { return refusal(changes::deletePeriod(s, table, "1", "早班")); });
    }
    // The rotation is changed under the page of the recreation shifts.
    row("rotation saved", periodsPage(cat::PeriodTable::RecreationShifts), [](const SettingsSession& s) {
        return refusal(changes::saveRotation(s, true, "3"));
    });
    row("unit saved", kUnitsPage, [](const SettingsSession& s) {
        return refusal(changes::saveUnit(s, true, {}, "箱", 0, "1"));
    });
    row("unit deleted", kUnitsPage, [](const SettingsSession& s) { return refusal(changes::deleteUnit(s, "瓶")); });
    // Material types go by the materials page too. Type 88 exists as "干货", so going ahead would
    // rename it.
    row("material type saved", kMaterialsPage, [](const SettingsSession& s) {
        return refusal(changes::saveMaterialType(s, false, "88", "调料", {}));
    });
    row("material type deleted", kMaterialsPage, [](const SettingsSession& s) {
        return refusal(changes::deleteMaterialType(s, "88", "干货"));
    });
    row("material saved", kMaterialsPage, [](const SettingsSession& s) {
        cat::MaterialRecord m;
        m.code = QStringLiteral("W1");
        m.name = QStringLiteral("盐");
        m.type = QStringLiteral("88");
        return refusal(changes::saveMaterial(s, true, m));
    });
    row("material deleted", kMaterialsPage, [](const SettingsSession& s) {
        return refusal(changes::deleteMaterial(s, "W1", "盐"));
    });
}

// The Q_OBJECT class is defined in this source file, so the generated moc code has to be included
// after it.
LUME_TEST_MAIN(TestPageRights)
#include "test_pagerights.moc"
