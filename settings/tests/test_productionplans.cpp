// Production plans: one line per minor category with its kitchen and
// warehouse, written with the plan in one transaction; the built-in plan and
// plans a business point uses are kept.
#include <QPushButton>
#include <QLineEdit>

#include "settings/domain/settingssession.h"
#include "settings/venue/productionplans.h"
#include "settings/venue/ui/productionplanspage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::scalar;

// Loads, saves and deletes production plans against a test database, then reads the rows in cpfa
// and cpfamx to see what each call left behind. A plan loaded under an empty code serves as the
// template for a new one: a test fills in its name and lines, saves it in Add mode and finds the
// stored rows by the key in the outcome. The session, the database and the message catcher come
// from the fixture, opened before each test and closed after it. One test goes through the dialog;
// the others call the load, save and delete functions directly.
class TestProductionPlans : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newPlanListsEveryCategoryWithoutKitchen();
    void savingWritesThePlanAndItsLines();
    void aNewPlanSavedTwiceInItsDialogKeepsOneRow();
    void plansInUseAndTheBuiltInPlanAreKept_data();
    void plansInUseAndTheBuiltInPlanAreKept();
};

void TestProductionPlans::init()
{
    openSession();
}

void TestProductionPlans::cleanup()
{
    closeSession();
}

void TestProductionPlans::newPlanListsEveryCategoryWithoutKitchen()
{
    const ProductionPlan p = loadProductionPlan(m_db->db(), QString());
    // The expected number is read from the category table, so the test holds however many
    // categories the database is seeded with.
    QCOMPARE(QString::number(p.lines.size()), scalar(m_db->db(), "select count(*) from cpxl"));
    for (const PlanLine& l : p.lines) {
        QVERIFY(l.kitchen.isEmpty());
        QVERIFY(l.warehouse.isEmpty());
    }
}

void TestProductionPlans::savingWritesThePlanAndItsLines()
{
    const QSqlDatabase db = m_db->db();
    ProductionPlan p = loadProductionPlan(db, QString());
    // The blanks around the name must be gone from the stored row checked below.
    p.name = QStringLiteral(" 新方案 ");
    p.description = QStringLiteral("说明");
    for (PlanLine& l : p.lines) {
        // Only 101 and 102 get a kitchen. The stored list below holds just these two, so a line
        // without a kitchen is not written.
        if (l.category == u"101") l.kitchen = l.warehouse = QStringLiteral("1001");
        if (l.category == u"102") l.kitchen = QStringLiteral("1001");   // no warehouse: the desk refuses its items
    }
    EditOutcome r = saveProductionPlan(*m_session, EditMode::Add, p);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select Cpfa_mc||'|'||Cpfa_mr||'|'||Cpfa_bz from cpfa where Cpfa_bh=:a1", {r.key}),
             QStringLiteral("新方案|N|说明"));
    // The order by fixes the sequence of the joined lines. Without coalesce the null warehouse of
    // 102 would make its whole text null and string_agg would drop the line; with it the line
    // reads 102/1001//素菜.
    QCOMPARE(scalar(db, "select string_agg(Cpfamx_cpxl||'/'||Cpfamx_cphc||'/'||coalesce(Cpfamx_ck,'')||'/'||Cpfamx_cpxlmc, ',' "
                        "order by Cpfamx_cpxl) from cpfamx where Cpfamx_bh=:a1", {r.key}),
             QStringLiteral("101/1001/1001/荤菜,102/1001//素菜"));
    // Loaded back and edited: the lines are replaced as a whole.
    ProductionPlan loaded = loadProductionPlan(db, r.key);
    QCOMPARE(loaded.name, QStringLiteral("新方案"));
    // Only the kitchens are cleared, and that is enough to leave no line stored: the edit removes
    // the two old rows and writes none.
    for (PlanLine& l : loaded.lines) l.kitchen.clear();
    r = saveProductionPlan(*m_session, EditMode::Edit, loaded);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select count(*) from cpfamx where Cpfamx_bh=:a1", {r.key}), QStringLiteral("0"));
    // Another plan's name is refused.
    loaded.name = scalar(db, "select Cpfa_mc from cpfa where Cpfa_bh='1001'");
    QCOMPARE(saveProductionPlan(*m_session, EditMode::Edit, loaded).message, QStringLiteral("此方案名称已经存在！"));
}

void TestProductionPlans::aNewPlanSavedTwiceInItsDialogKeepsOneRow()
{
    // The second press has to edit the row the first one stored. Adding again would either make a
    // second row or be refused because the name is taken.
    ProductionPlanDialog d(*m_session, EditMode::Add, loadProductionPlan(m_db->db(), QString()));
    d.nameEdit->setText(QStringLiteral("两次"));
    d.okButton->click();
    d.okButton->click();
    QCOMPARE(m_messages->texts(), QStringList({"保存成功！", "保存成功！"}));
    QCOMPARE(scalar(m_db->db(), "select count(*) from cpfa where Cpfa_mc='两次'"), QStringLiteral("1"));
}

void TestProductionPlans::plansInUseAndTheBuiltInPlanAreKept_data()
{
    // An empty value tries the built-in plan, "-" a new plan that no point uses, and anything else
    // names the table whose points are given the new plan.
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("built in") << "" << "系统出品方案不能删除！";
    QTest::newRow("a dining point") << "yyd" << "已有营业点启用了此出品方案，不能删除！";
    QTest::newRow("a room point") << "yydkf" << "已有营业点启用了此出品方案，不能删除！";
    QTest::newRow("unused") << "-" << "";
}

void TestProductionPlans::plansInUseAndTheBuiltInPlanAreKept()
{
    QFETCH(QString, points);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    QString code = QStringLiteral("1001");
    if (!points.isEmpty()) {
        ProductionPlan p = loadProductionPlan(db, QString());
        p.name = QStringLiteral("待删");
        // One kitchen gives the plan a row in cpfamx, so the test can see whether its lines are
        // kept or deleted with it.
        p.lines.first().kitchen = QStringLiteral("1001");
        code = saveProductionPlan(*m_session, EditMode::Add, p).key;
        // The update has no where clause, so every point in the table takes the new plan's code.
        if (points != u"-")
            QVERIFY(exec(db, QStringLiteral("update %1 set yyd_cpbh=:a1").arg(points), {code}));
    }
    // Counted before the attempt, because a refused deletion must leave exactly this many lines.
    const QString lines = scalar(db, "select count(*) from cpfamx where Cpfamx_bh=:a1", {code});
    const EditOutcome r = deleteProductionPlan(*m_session, code, QStringLiteral("待删"));
    QCOMPARE(r.message, refusal);
    QCOMPARE(scalar(db, "select count(*) from cpfa where Cpfa_bh=:a1", {code}), refusal.isEmpty() ? "0" : "1");
    QCOMPARE(scalar(db, "select count(*) from cpfamx where Cpfamx_bh=:a1", {code}),
             refusal.isEmpty() ? QStringLiteral("0") : lines);
    if (refusal.isEmpty()) QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为待删的出品方案."));
}

LUME_TEST_MAIN(TestProductionPlans)
#include "test_productionplans.moc"
