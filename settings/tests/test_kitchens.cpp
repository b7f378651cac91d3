// Kitchens and warehouses: one default warehouse, codes unique, and nothing
// deleted that is built in, holds stock or routes a production plan.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "settings/domain/settingssession.h"
#include "settings/venue/kitchens.h"
#include "settings/venue/ui/kitchenspage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::scalar;

// Saves and deletes kitchen and warehouse rows on the test database, through the dialog once and
// otherwise through saveSupplyRow and deleteSupplyRow, then checks the message and the rows left.
// Qt Test runs init and cleanup around each test and each data row. The tests rely on that, since
// they add code 2001 again and again and expect to find 1001 already there.
class TestKitchens : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void defaultWarehouseIsTheOnlyDefault();
    void codesAreUniqueNamesMayRepeat();
    void keptRows_data();
    void keptRows();
};

void TestKitchens::init()
{
    openSession();
}

void TestKitchens::cleanup()
{
    closeSession();
}

void TestKitchens::defaultWarehouseIsTheOnlyDefault()
{
    SupplyDialog d(*m_session, SupplyList::Warehouses, EditMode::Add);
    // The blanks must be gone from the stored code, because the query below expects 2001Y.
    d.codeEdit->setText(QStringLiteral(" 2001 "));
    d.nameEdit->setText(QStringLiteral("酒水仓"));
    d.defaultBox->setChecked(true);
    d.okButton->click();
    // Checked before the query, so a refused save fails here with its message rather than as a
    // missing row.
    QCOMPARE(m_messages->texts(), QStringList());
    // All warehouses are joined as code plus flag, so a second Y or an unexpected row breaks the
    // comparison.
    QCOMPARE(scalar(m_db->db(), "select string_agg(ck_bh||ck_mr, ',' order by ck_bh) from ck"),
             QStringLiteral("1001N,2001Y"));
    // A save without the box leaves the others as they are.
    QVERIFY(saveSupplyRow(*m_session, SupplyList::Warehouses, EditMode::Add, {"2002", "干货仓", {}, false}).ok());
    QCOMPARE(scalar(m_db->db(), "select string_agg(ck_bh||ck_mr, ',' order by ck_bh) from ck"),
             QStringLiteral("1001N,2001Y,2002N"));
}

void TestKitchens::codesAreUniqueNamesMayRepeat()
{
    const QSqlDatabase db = m_db->db();
    QCOMPARE(saveSupplyRow(*m_session, SupplyList::Kitchens, EditMode::Add, {"1001", "另一个", {}, false}).message,
             QStringLiteral("此出品部编号已存在！"));
    QVERIFY(saveSupplyRow(*m_session, SupplyList::Kitchens, EditMode::Add, {"2001", "出品一部", {}, false}).ok());
    // Code 1001 is taken in this list too, and the warehouse list has its own wording for it.
    QCOMPARE(saveSupplyRow(*m_session, SupplyList::Warehouses, EditMode::Add, {"1001", "x", {}, false}).message,
             QStringLiteral("仓库编号重复！"));
    // A code of one blank counts as empty.
    QCOMPARE(saveSupplyRow(*m_session, SupplyList::Kitchens, EditMode::Add, {" ", "x", {}, false}).message,
             QStringLiteral("编号不能为空！"));
}

void TestKitchens::keptRows_data()
{
    // The setup SQL runs after row 2001 is added; an empty refusal means the deletion must
    // succeed.
    QTest::addColumn<bool>("warehouse");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("built-in kitchen") << false << "" << "1001" << "系统默认出品部，不能删除！";
    QTest::newRow("built-in warehouse") << true << "" << "1001" << "系统内置仓库，不能删除！";
    // PostgreSQL runs the insert in the with clause although nothing reads m, so one statement
    // adds both the material and its stock of 3.
    QTest::newRow("warehouse with stock")
        << true << "with m as (insert into wl (Wl_bh,Wl_mc) values('M1','原料')) "
           "insert into ckkc (Ckkc_ckbh,Ckkc_wlbh,Ckkc_kcsl) values('2001','M1',3)" << "2001"
        << "此仓库内已产生库存信息，不能删除！";
    // A stock row with quantity 0 does not hold the warehouse back.
    QTest::newRow("warehouse with stock used up")
        << true << "with m as (insert into wl (Wl_bh,Wl_mc) values('M1','原料')) "
           "insert into ckkc (Ckkc_ckbh,Ckkc_wlbh,Ckkc_kcsl) values('2001','M1',0)" << "2001" << "";
    QTest::newRow("kitchen of a plan")
        << false << "with c as (insert into cpxl (cpxl_bh,cpxl_mc,cpxl_dl) values('zz','新类','10')) "
                    "insert into cpfamx (Cpfamx_xh,Cpfamx_bh,Cpfamx_cpxl,Cpfamx_cphc,Cpfamx_ck) values('x','1001','zz','2001','1001')"
        << "2001" << "已有出品方案使用了此项，不能删除！";
    QTest::newRow("unused kitchen") << false << "" << "2001" << "";
}

void TestKitchens::keptRows()
{
    QFETCH(bool, warehouse);
    QFETCH(QString, setup);
    QFETCH(QString, code);
    QFETCH(QString, refusal);
    const QSqlDatabase db = m_db->db();
    const SupplyList list = warehouse ? SupplyList::Warehouses : SupplyList::Kitchens;
    // Row 2001 is added in every case, even when the code to delete is the built-in 1001.
    QVERIFY(saveSupplyRow(*m_session, list, EditMode::Add, {"2001", "新", {}, false}).ok());
    if (!setup.isEmpty()) QVERIFY(exec(db, setup));
    const EditOutcome r = deleteSupplyRow(*m_session, list, code, QStringLiteral("新"));
    QCOMPARE(r.message, refusal);
    // The list's table name is also its column prefix: ck gives "from ck where ck_bh=:a1".
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where %1_bh=:a1").arg(warehouse ? "ck" : "cphc"), {code}),
             refusal.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    // A deletion writes one log row and a refusal none; the save of 2001 above must not write one
    // either.
    QCOMPARE(scalar(db, "select count(*) from log"), refusal.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
}

LUME_TEST_MAIN(TestKitchens)
#include "test_kitchens.moc"
