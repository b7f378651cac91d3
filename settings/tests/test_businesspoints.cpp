// Business points: the point, its areas and its card-swipe item written
// together; duplicates and the built-in point refused.
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ui/rowsmodel.h"
#include "settings/domain/settingssession.h"
#include "settings/staff/ui/businesspointspage.h"
#include "settings/venue/businesspoints.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::scalar;

// Drives the adding, editing and deleting of a business point, partly through the page and its
// dialog and partly by calling the save and delete functions directly, and then reads yydkf,
// yydqykf and zdjdkf back with SQL. init() opens the session and inserts areas 13 to 15 for the
// tests to tick, and cleanup() closes it. A dialog reaches the test through the page's opener,
// which does the user's typing and clicking. Notices are read either from the fake message box or
// from the result that a function returns.
class TestBusinessPoints : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newPointWithTwoAreasAndAnItem();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void editKeepsTheItemAndDeleteTakesEverything();
};

void TestBusinessPoints::init()
{
    // The insert needs the database that openSession() sets up, so a failed opening ends here.
    if (!openSession()) return;
    QVERIFY(exec(m_db->db(), "insert into ctqykf (ctqy_bh,ctqy_mc) values('13','三楼'),('14','四楼'),('15','五楼')"));
}

void TestBusinessPoints::cleanup()
{
    closeSession();
}

void TestBusinessPoints::newPointWithTwoAreasAndAnItem()
{
    SettingsSession& session = *m_session;
    session.account.code = QStringLiteral("888");
    BusinessPointsPage page(session, Department::Rooms);
    // The page hands its dialog to this function instead of showing it. Everything the user would
    // do happens before it returns, and it deletes the dialog at the end.
    page.opener = [](QWidget* w) {
        auto* d = qobject_cast<BusinessPointDialog*>(w);
        QVERIFY(d);
        // The blanks around the code are deliberate: the queries below look for exactly '1002', so
        // the save has to trim it.
        d->codeEdit->setText(QStringLiteral(" 1002 "));
        d->nameEdit->setText(QStringLiteral("二号前台"));
        // Ticked as 14, then 12; the query below sorts the codes, so the order of ticking does not
        // matter.
        QVERIFY(d->setAreaChecked(QStringLiteral("14"), true));
        QVERIFY(d->setAreaChecked(QStringLiteral("12"), true));
        d->picker = [](const QSqlDatabase& db, QWidget*) { return catalogueItem(db, QStringLiteral("1002")); };
        d->addItemButton->click();
        // A second pick replaces the first. If both items were kept, zdjdkf would give two codes
        // for this point instead of 1001 alone.
        d->picker = [](const QSqlDatabase& db, QWidget*) { return catalogueItem(db, QStringLiteral("1001")); };
        d->addItemButton->click();
        d->okButton->click();
        delete d;
    };
    page.addButton->click();
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(scalar(m_db->db(), "select yyd_mc||'|'||yyd_bmbh||'|'||yyd_cpbh from yydkf where yyd_bh='1002'"),
             QStringLiteral("二号前台|1001|1001"));
    QCOMPARE(scalar(m_db->db(), "select string_agg(yydqy_qybh, ',' order by yydqy_qybh) from yydqykf where yydqy_yydbh='1002'"),
             QStringLiteral("12,14"));
    QCOMPARE(scalar(m_db->db(), "select string_agg(zdjd_xmbm, ',') from zdjdkf where zdjd_yyd='1002'"), QStringLiteral("1001"));
    // The point that the fresh database already holds, plus the new one.
    QCOMPARE(page.model()->rowCount(), 2);
}

void TestBusinessPoints::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("area");
    QTest::addColumn<QString>("notice");
    // Each of the first two rows collides on one value only: code 1001 with a new name, then a new
    // code with the name in use. The notice is the same for both.
    QTest::newRow("code taken") << "1001" << "新点" << true << "此站点已存在，请重新输入！";
    QTest::newRow("name taken") << "1003" << "营业一点" << true << "此站点已存在，请重新输入！";
    QTest::newRow("no area") << "1003" << "新点" << false << "您没有选择可操作的区域！";
    QTest::newRow("no code") << " " << "新点" << true << "站点编码不能为空！";
}

void TestBusinessPoints::refusalsWriteNothing()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, area);
    QFETCH(QString, notice);
    BusinessPoint p;
    p.code = code;
    p.name = name;
    p.department = QStringLiteral("1001");
    p.plan = QStringLiteral("1001");
    if (area) p.areas << QStringLiteral("13");
    QCOMPARE(saveBusinessPoint(*m_session, Department::Rooms, EditMode::Add, p).message, notice);
    // No point uses area 13 before the call, so a line for it here would mean that areas were
    // written although the point was refused.
    QCOMPARE(scalar(m_db->db(), "select count(*) from yydqykf where yydqy_qybh='13'"), QStringLiteral("0"));
    QCOMPARE(scalar(m_db->db(), "select count(*) from yydkf"), QStringLiteral("1"));
}

void TestBusinessPoints::editKeepsTheItemAndDeleteTakesEverything()
{
    const QSqlDatabase db = m_db->db();
    BusinessPoint p;
    p.code = QStringLiteral("1002");
    p.name = QStringLiteral("二号");
    p.department = QStringLiteral("1001");
    p.plan = QStringLiteral("1001");
    p.areas = {QStringLiteral("13")};
    p.itemCode = QStringLiteral("1001");
    p.itemName = QStringLiteral("x");
    QVERIFY(saveBusinessPoint(*m_session, Department::Rooms, EditMode::Add, p).ok());
    // The dialog is filled from the stored point and confirmed unchanged, so its area and item
    // must come through the save neither lost nor doubled.
    BusinessPointDialog d(*m_session, Department::Rooms, EditMode::Edit, loadBusinessPoint(db, Department::Rooms, "1002"));
    d.okButton->click();
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(scalar(db, "select count(*) from zdjdkf where zdjd_yyd='1002'"), QStringLiteral("1"));
    QCOMPARE(scalar(db, "select string_agg(yydqy_qybh, ',') from yydqykf where yydqy_yydbh='1002'"), QStringLiteral("13"));

    QCOMPARE(deleteBusinessPoint(*m_session, Department::Rooms, "1001", "营业一点").message,
             QStringLiteral("此营业点是系统默认的，不能删除！"));
    QVERIFY(deleteBusinessPoint(*m_session, Department::Rooms, "1002", "二号").ok());
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty for this
    // point.
    QCOMPARE(scalar(db, "select (select count(*) from yydkf where yyd_bh='1002')+(select count(*) from yydqykf where "
                        "yydqy_yydbh='1002')+(select count(*) from zdjdkf where zdjd_yyd='1002')"),
             QStringLiteral("0"));
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为二号的营业站点."));
}

LUME_TEST_MAIN(TestBusinessPoints)
#include "test_businesspoints.moc"
