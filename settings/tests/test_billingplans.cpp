// Room billing plans: the values an hourly and a whole-day plan store, the
// refusals, plans still named by room types, and the midnight window; the
// page and its dialogs driven through their controls.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "foundation/ui/rowsmodel.h"
#include "settings/domain/settingssession.h"
#include "settings/venue/billingplans.h"
#include "settings/venue/ui/billingplanspage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::scalar;

// Checks the plan functions by the rows they leave in the database and by the message and focus of
// their EditOutcome, then drives BillingPlansPage through its tabs, buttons and keys. Each test
// starts on a fresh database, and the expected counts rest on what that holds: no hourly plan in
// jsfa, but a whole-day plan JF1001 that a room type in ctlxkf names. Dialogs the page wants to
// show go to its opener, which the test sets before pressing anything.
class TestBillingPlans : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newHourlyPlanStoresItsDefaults();
    void conversionConditions_data();
    void conversionConditions();
    void hourlyRefusals_data();
    void hourlyRefusals();
    void wholeDayPlanThroughThePage();
    void plansNamedByRoomTypesAreNotDeleted();
    void midnightWindowIsOneRow();
    void f5OnTheMidnightTabAddsAWholeDayPlan();
};

void TestBillingPlans::init()
{
    // The result can be dropped: a failed open has already failed the test, and QtTest then skips
    // the test function.
    openSession();
}

void TestBillingPlans::cleanup()
{
    closeSession();
}

void TestBillingPlans::newHourlyPlanStoresItsDefaults()
{
    HourlyPlan p;
    // The blanks around the name are there to be removed; the row below holds the name without
    // them.
    p.name = QStringLiteral(" 包间计时 ");
    const EditOutcome r = saveHourlyPlan(*m_session, EditMode::Add, p);
    QVERIFY2(r.ok(), qPrintable(r.message));
    // Joining the columns checks the whole row at once. A single null makes the joined text null,
    // so this also shows that every listed column is filled.
    QCOMPARE(scalar(m_db->db(),
                    "select jsfa_mc||'|'||Jsfa_zgxf||'|'||jsfa_zt||'|'||Jsfa_fz1||'|'||Jsfa_je1||'|'||Jsfa_dw||'|'||Jsfa_jg||'|'||"
                    "Jsfa_jbdw||'|'||Jsfa_bzjf||'|'||Jsfa_xhjf||'|'||Jsfa_zqtbj||'|'||Jsfa_zqttj||'|'||Jsfa_zqtsj "
                    "from jsfa where jsfa_bh=:a1",
                    {r.key}),
             QStringLiteral("包间计时|0.00|-1|0|0.00|0|0.00|1|Y|N|N|N|00:00:00"));
    // Its name again is refused, on add and on another plan's edit.
    QCOMPARE(saveHourlyPlan(*m_session, EditMode::Add, p).message, QStringLiteral("计时方案名称重复！"));
    HourlyPlan other;
    other.name = QStringLiteral("大厅计时");
    const EditOutcome second = saveHourlyPlan(*m_session, EditMode::Add, other);
    QVERIFY(second.ok());
    // The key returned by the add makes the next save an edit of the second plan, so the name it
    // collides with belongs to another row.
    other.key = second.key;
    other.name = QStringLiteral("包间计时");
    QCOMPARE(saveHourlyPlan(*m_session, EditMode::Edit, other).message, QStringLiteral("计时方案名称重复！"));
}

void TestBillingPlans::conversionConditions_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("stored");
    QTest::newRow("minutes") << "30" << "00:00:00" << "Y";
    QTest::newRow("time of day") << "0" << "13:00:00" << "Y";
    // Zero minutes and 00:00:00 both count as not set. The first flag stays Y because the
    // conversion is asked for, the second becomes N, and the stored pair is YN; either condition
    // alone gives YY.
    QTest::newRow("neither") << "0" << "00:00:00" << "N";
}

void TestBillingPlans::conversionConditions()
{
    QFETCH(QString, minutes);
    QFETCH(QString, time);
    QFETCH(QString, stored);
    HourlyPlan p;
    p.name = QStringLiteral("转全天");
    p.toWholeDay = true;
    p.toWholeDayMinutes = minutes;
    p.toWholeDayTime = time;
    const EditOutcome r = saveHourlyPlan(*m_session, EditMode::Add, p);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(m_db->db(), "select Jsfa_zqtbj||Jsfa_zqttj from jsfa where jsfa_bh=:a1", {r.key}),
             QStringLiteral("Y") + stored);
}

void TestBillingPlans::hourlyRefusals_data()
{
    // `field` selects the one value the test spoils: 0 the name, 1 the first amount, 2 the unit
    // minutes, 3 the cap. `focus` names the control the outcome points to.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty name") << 0 << "方案名称不能为空!" << "emc";
    QTest::newRow("empty first amount") << 1 << "首段金额有误!" << "eje1";
    QTest::newRow("bad unit minutes") << 2 << "每单位分钟数有误!" << "edw";
    QTest::newRow("bad cap") << 3 << "封顶费用有误!" << "efd";
}

void TestBillingPlans::hourlyRefusals()
{
    QFETCH(int, field);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    HourlyPlan p;
    // A single blank, not an empty text, so a name of blanks alone must count as empty. The other
    // cases get a valid name, which leaves one fault per plan and no doubt about which notice is
    // due.
    p.name = field == 0 ? QStringLiteral(" ") : QStringLiteral("计时");
    if (field == 1) p.firstAmount.clear();
    if (field == 2) p.unitMinutes = QStringLiteral("x");
    // A well-formed number that is refused for being negative, whereas the unit minutes above are
    // no number at all.
    if (field == 3) p.cap = QStringLiteral("-1");
    const EditOutcome r = saveHourlyPlan(*m_session, EditMode::Add, p);
    QCOMPARE(r.message, notice);
    QCOMPARE(r.focus, focus);
    // A refusal must come before anything is written.
    QCOMPARE(scalar(m_db->db(), "select count(*) from jsfa"), QStringLiteral("0"));
}

void TestBillingPlans::wholeDayPlanThroughThePage()
{
    BillingPlansPage page(*m_session);
    page.opener = [](QWidget* w) {
        auto* d = qobject_cast<WholeDayPlanDialog*>(w);
        QVERIFY(d);
        d->nameEdit->setText(QStringLiteral("新全天"));
        d->graceEdit->setText(QStringLiteral("30"));
        d->okButton->click();
        delete d;
    };
    // The add button follows the tab showing, so the tab is chosen first; index 1 holds the
    // whole-day plans.
    page.tabs->setCurrentIndex(1);
    // Counted relative to the start, as the database already holds whole-day plans.
    const int before = page.wholeDayModel()->rowCount();
    page.addButton->click();
    // The test does not reload the page, so the page itself must read the list again once the
    // opener returns.
    QCOMPARE(page.wholeDayModel()->rowCount(), before + 1);
    // Only the name and the 30 were typed in; the rest are defaults. The remark spells out the
    // same three times, so a change to the default times or to the wording shows here.
    QCOMPARE(scalar(m_db->db(), "select qtjf_sj1||'|'||qtjf_sj2||'|'||qtjf_sj4||'|'||qtjf_halfhour||'|'||qtjf_fz5||'|'||"
                                "qtjf_dayhalf||'|'||qtjf_bz from qtjf where qtjf_mc='新全天'"),
             QStringLiteral("06:00:00|12:00:00|18:00:00|0|30|N|进店时间在06:00:00这后按新的一天,离店时间在12:00:00之后的"
                            "按半天加收0元,离店时间在18:00:00点后的追加一天费用."));
    QCOMPARE(page.hourlyModel()->rowCount(), 0);
    QCOMPARE(m_messages->texts(), QStringList());
}

void TestBillingPlans::plansNamedByRoomTypesAreNotDeleted()
{
    const QSqlDatabase db = m_db->db();
    EditOutcome r = deleteWholeDayPlan(*m_session, QStringLiteral("JF1001"), QStringLiteral("标准间计费"));
    QCOMPARE(r.message, QStringLiteral("此计费方式正在使用，不能删除！"));
    // Replacing the key with '*' releases the plan, and the same call then succeeds: the room
    // type's reference was all that held it.
    QVERIFY(exec(db, "update ctlxkf set ctlx_qtjf='*' where ctlx_qtjf='JF1001'"));
    r = deleteWholeDayPlan(*m_session, QStringLiteral("JF1001"), QStringLiteral("标准间计费"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为标准间计费的全天计费."));

    HourlyPlan p;
    p.name = QStringLiteral("计时");
    const QString key = saveHourlyPlan(*m_session, EditMode::Add, p).key;
    // No hourly plan exists beforehand, so the one just saved is tied to room type 1 by the key
    // its save returned.
    QVERIFY(exec(db, "update ctlxkf set ctlx_zdjf=:a1 where ctlx_bh='1'", {key}));
    QCOMPARE(deleteHourlyPlan(*m_session, key, p.name).message, QStringLiteral("此计费方式正在使用，不能删除！"));
    QCOMPARE(scalar(db, "select count(*) from jsfa"), QStringLiteral("1"));
}

void TestBillingPlans::midnightWindowIsOneRow()
{
    BillingPlansPage page(*m_session);
    QCOMPARE(page.midnightFrom->text(), QStringLiteral("00:00:01"));
    QCOMPARE(page.midnightTo->text(), QStringLiteral("12:00:01"));
    page.midnightFrom->setText(QStringLiteral("01:00:00"));
    page.midnightSave->click();
    page.midnightTo->setText(QStringLiteral("06:00:00"));
    page.midnightSave->click();
    // The second save must update the row the first one wrote and keep its 01:00:00. The max()
    // calls only let the columns stand beside count(*), which has to be 1.
    QCOMPARE(scalar(m_db->db(), "select count(*)||'|'||max(wyf_bh)||'|'||max(wyf_sd1)||'|'||max(wyf_sd2) from wyf"),
             QStringLiteral("1|1|01:00:00|06:00:00"));
    QCOMPARE(m_messages->texts(), QStringList({"保存成功！", "保存成功！"}));
    page.midnightTo->setText(QStringLiteral("25:00:00"));
    page.midnightSave->click();
    QCOMPARE(m_messages->last(), QStringLiteral("时间有误!"));
    // Read back from the database and not from the edit: the refused 25:00:00 must leave the
    // earlier 06:00:00 in place.
    QCOMPARE(midnightWindow(m_db->db()).to, QStringLiteral("06:00:00"));
}

void TestBillingPlans::f5OnTheMidnightTabAddsAWholeDayPlan()
{
    BillingPlansPage page(*m_session);
    QString opened;
    page.opener = [&](QWidget* w) {
        opened = w->objectName();
        delete w;
    };
    page.tabs->setCurrentIndex(2);
    // The key goes to an edit inside the tab, not to the page, so the page has to catch F5 while a
    // child is being typed in.
    QTest::keyClick(page.midnightFrom, Qt::Key_F5);
    QCOMPARE(opened, QStringLiteral("Tfqtjf"));
    page.tabs->setCurrentIndex(0);
    QTest::keyClick(page.hourlyGrid, Qt::Key_F5);
    // `opened` still holds the first dialog's name at this point, so an F5 that opened nothing
    // would fail here.
    QCOMPARE(opened, QStringLiteral("Tfzdjf"));
}

LUME_TEST_MAIN(TestBillingPlans)
#include "test_billingplans.moc"
