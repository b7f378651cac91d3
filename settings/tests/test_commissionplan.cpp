// The commission plan page with its bill and item rule dialogs, driven
// through their controls against a fresh database.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "foundation/ui/itempicker.h"
#include "foundation/ui/rowsmodel.h"
#include "hotel/rights/rightsmap.h"
#include "settings/commission/ui/commissionpage.h"
#include "settings/domain/settingssession.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using test::exec;
using test::scalar;

// Checks the commission page by clicking its buttons and then reading back the billtc, foodtc,
// tcfa and log tables. Each test starts from init, which opens a session, seeds two staff types
// and two items and builds the page with an opener hook. runRule puts its steps in m_drive and
// clicks an add button; the hook then passes the rule dialog, and the item picker opened from it,
// to those steps. Rules are stored under the page's plan key as soon as a dialog is accepted,
// while the plan's own row in tcfa appears only when the page is saved.
class TestCommissionPlan : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void ruleValuesAreTested_data();
    void ruleValuesAreTested();
    void oneBillRulePerStaffType();
    void itemRulesDifferByBooking();
    void theItemCodeComesFromThePicker();
    void aPlanNeedsANameAndARule_data();
    void aPlanNeedsANameAndARule();
    void aNewPlanSavedTwiceStaysOnePlan();
    void deletingARuleLogsIt();
    void withoutTheRightNothingIsWritten();

private:
    // Opens a rule dialog from the page, fills it and confirms.
    CommissionRuleDialog* runRule(bool item, const QString& type, int mode, const QString& value, int booking = 0,
                                  const QString& code = QStringLiteral("T901"));

    CommissionPage* m_page = nullptr;
    QList<QDialog*> m_dialogs;
    // Set only while runRule is clicking; the opener tests it before calling, so a dialog opened
    // at other times is merely recorded.
    std::function<void(QWidget*)> m_drive;
};

void TestCommissionPlan::init()
{
    if (!openSession({.grant = lume::settings::testing::grantBasicSettings})) return;
    // A page built while a plan is stored opens on that plan, so the table is emptied before the
    // page is made. The tests can then count on plan().isNew.
    QVERIFY(exec(m_db->db(), "delete from tcfa"));
    QVERIFY(exec(m_db->db(), "insert into yglb(Yglb_bh,Yglb_mc) values('01','服务员'),('02','技师')"));
    QVERIFY(exec(m_db->db(), "insert into cpxl(cpxl_bh,cpxl_mc) values('zx1','足疗测试')"));
    // Both items belong to zx1, the type inserted just above. T901 is runRule's default code; T902
    // is the one the picker test finds by its name.
    QVERIFY(exec(m_db->db(), "insert into cpzl(Cpzl_bh,Cpzl_bm,cpzl_mc,cpzl_lx) values('k1','T901','足浴测试','zx1'),"
                             "('k2','T902','推拿测试','zx1')"));
    m_page = new CommissionPage(*m_session);
    // The dialog is not deleted here, because runRule hands it back and the tests still read its
    // result and labels after the click.
    m_page->opener = [this](QWidget* w) {
        m_dialogs << qobject_cast<QDialog*>(w);
        if (m_drive) m_drive(w);
    };
}

void TestCommissionPlan::cleanup()
{
    // The page was built on *m_session, so it goes before the session is closed.
    delete m_page;
    m_dialogs.clear();
    closeSession();
    m_drive = nullptr;
}

// Clicks the bill or item add button and lets m_drive fill the dialog during that click. Returns
// the dialog whether it was accepted or refused, so callers check result(); returns null if no
// rule dialog was opened.
CommissionRuleDialog* TestCommissionPlan::runRule(bool item, const QString& type, int mode, const QString& value,
                                                  int booking, const QString& code)
{
    CommissionRuleDialog* seen = nullptr;
    // the item picker the dialog opens answers with `code`
    m_drive = [&](QWidget* w) {
        // Clicking pickButton further down enters this same function again, nested, with the
        // picker as its argument. It has to be handled first and return, leaving `seen` on the
        // rule dialog.
        if (auto* picker = qobject_cast<ItemPicker*>(w)) {
            picker->searchEdit->setText(code);
            picker->okButton->click();
            return;
        }
        auto* d = qobject_cast<CommissionRuleDialog*>(w);
        if (!d) return;
        seen = d;
        // The type must be one of the yglb names from init: findText gives -1 for anything else,
        // which leaves the box without a selection.
        d->staffTypeBox->setCurrentIndex(d->staffTypeBox->findText(type));
        d->modeBox->setCurrentIndex(mode);
        d->valueEdit->setText(value);
        if (item) {
            // the code is never typed: the picker gives it
            d->pickButton->click();
            // An index into the dialog's buttons, so it must be within their number; the tests use
            // 0 and 1.
            d->bookingButtons[booking]->setChecked(true);
        }
        // Comes last, since confirming checks the values entered above.
        d->okButton->click();
    };
    (item ? m_page->addItemButton : m_page->addBillButton)->click();
    // The function captured this call's locals by reference, so it must not outlive the call.
    m_drive = nullptr;
    return seen;
}

// An empty message means the rule is accepted. Mode 0 takes an amount above 0, so 25.5 passes;
// mode 1 takes a share above 0 and up to 1, so 1 passes and 1.01 does not. Text that is no number,
// or none at all, gets a different message from a number out of range.
void TestCommissionPlan::ruleValuesAreTested_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("per use, any amount") << 0 << "25.5" << "";
    QTest::newRow("per use, zero") << 0 << "0" << "提成金额必须大于0！";
    QTest::newRow("per use, not a number") << 0 << "1.2.3" << "提成金额有误！";
    QTest::newRow("share of one") << 1 << "1" << "";
    QTest::newRow("share above one") << 1 << "1.01" << "提成比例必须大于0且小于等于1！";
    QTest::newRow("share of zero") << 1 << "0.0" << "提成比例必须大于0且小于等于1！";
    QTest::newRow("share, not a number") << 1 << "." << "提成比例有误！";
    QTest::newRow("no value") << 1 << "" << "提成比例有误！";
}

void TestCommissionPlan::ruleValuesAreTested()
{
    QFETCH(int, mode);
    QFETCH(QString, value);
    QFETCH(QString, message);
    CommissionRuleDialog* d = runRule(false, QStringLiteral("服务员"), mode, value);
    QVERIFY(d);
    QCOMPARE(d->valueLabel->text(), mode == 0 ? QStringLiteral("提成金额") : QStringLiteral("提成比例"));
    // isVisibleTo asks whether the note would show if the dialog did, so the check does not depend
    // on the dialog being on screen.
    QCOMPARE(d->shareNote->isVisibleTo(d), mode == 1);
    if (message.isEmpty()) {
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // For the first row this reads C|按消费次数|25.5|N|true. The cast to float8 drops trailing
        // zeros, so the amount compares equal to the typed text. The last part shows that the rule
        // already carries the plan's key, though the plan has not been saved.
        QCOMPARE(scalar(m_db->db(), "select billtc_fsbh||'|'||billtc_fsmc||'|'||billtc_je::float8||'|'||billtc_bcbs||'|'||"
                                    "(billtc_tcfabh=:a1) from billtc",
                        {m_page->plan().key}),
                 QStringLiteral("%1|%2|%3|N|true")
                     .arg(mode == 0 ? QStringLiteral("C") : QStringLiteral("J"),
                          mode == 0 ? QStringLiteral("按消费次数") : QStringLiteral("按消费金额"), value));
        QCOMPARE(m_page->billModel()->rowCount(), 1);
        return;
    }
    QVERIFY(!d->result());
    QCOMPARE(m_messages->last(), message);
    QCOMPARE(scalar(m_db->db(), "select count(*) from billtc"), QStringLiteral("0"));
}

void TestCommissionPlan::oneBillRulePerStaffType()
{
    runRule(false, QStringLiteral("服务员"), 0, QStringLiteral("5"));
    // Mode and value both differ from the first rule, yet it is refused: within a plan the staff
    // type alone decides what counts as a duplicate.
    CommissionRuleDialog* d = runRule(false, QStringLiteral("服务员"), 1, QStringLiteral("0.1"));
    QVERIFY(!d->result());
    QCOMPARE(m_messages->last(), QStringLiteral("此员工类型的提成已添加！"));
    d = runRule(false, QStringLiteral("技师"), 1, QStringLiteral("0.1"));
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(m_page->billModel()->rowCount(), 2);
}

void TestCommissionPlan::itemRulesDifferByBooking()
{
    QCOMPARE(runRule(true, QStringLiteral("技师"), 0, QStringLiteral("10"), 0)->result(), int(QDialog::Accepted));
    // Same staff type, item and booking as the first rule; the new value 12 does not make it a
    // different rule. With booking 1 the same 12 is accepted below.
    CommissionRuleDialog* d = runRule(true, QStringLiteral("技师"), 0, QStringLiteral("12"), 0);
    QCOMPARE(m_messages->last(), QStringLiteral("此菜品相应的员工提成已添加！"));
    QVERIFY(!d->result());
    QCOMPARE(runRule(true, QStringLiteral("技师"), 0, QStringLiteral("12"), 1)->result(), int(QDialog::Accepted));
    QCOMPARE(scalar(m_db->db(), "select string_agg(foodtc_ldfs||foodtc_ldfsmc||foodtc_foodbh,',' order by foodtc_ldfs) "
                                "from foodtc"),
             QStringLiteral("dz点钟T901,lz轮钟T901"));
    QCOMPARE(m_page->itemModel()->rowCount(), 2);
    QCOMPARE(m_page->itemModel()->rows().text(0, QStringLiteral("cpzl_mc")), QStringLiteral("足浴测试"));
}

void TestCommissionPlan::theItemCodeComesFromThePicker()
{
    // Built directly rather than by the page, so it needs an opener of its own; the last argument
    // makes it an item rule.
    CommissionRuleDialog d(*m_session, m_page->plan().key, true);
    int pickers = 0;
    d.opener = [&](QWidget* w) {
        auto* picker = qobject_cast<ItemPicker*>(w);
        QVERIFY(picker);
        ++pickers;
        picker->searchEdit->setText(QStringLiteral("推拿测试"));
        picker->okButton->click();
        // The picker is gone once the hook returns, so the dialog must not rely on it after that.
        delete picker;
    };
    // any key in the code opens the picker; nothing typed stays
    QTest::keyClick(d.itemEdit, Qt::Key_9);
    QCOMPARE(pickers, 1);
    QCOMPARE(d.itemEdit->text(), QStringLiteral("T902"));
    d.okButton->click();
    // the value is still missing: the code was taken, the rule not written
    QCOMPARE(m_messages->last(), QStringLiteral("提成金额有误！"));
    QVERIFY(d.bookingButtons.first()->isChecked());
    // an empty code is refused
    d.itemEdit->clear();
    // With a value present the code is the only thing missing, so the message can only come from
    // the code check. The first attempt had it the other way round.
    d.valueEdit->setText(QStringLiteral("3"));
    d.okButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("菜品编码不能为空！"));
    QCOMPARE(scalar(m_db->db(), "select count(*) from foodtc"), QStringLiteral("0"));
}

void TestCommissionPlan::aPlanNeedsANameAndARule_data()
{
    QTest::addColumn<bool>("billRule");
    QTest::addColumn<bool>("itemRule");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::newRow("no name") << true << false << " " << "方案名称不能为空！" << "<none>";
    QTest::newRow("no rule") << false << false << "方案一" << "请设置提成方式！" << "<none>";
    QTest::newRow("another plan's name") << true << false << "旧方案" << "方案名称重复！" << "<none>";
    QTest::newRow("only bill rules") << true << false << " 方案一 " << "保存成功！" << "方案一|N|Y|N";
    QTest::newRow("only item rules") << false << true << "方案一" << "保存成功！" << "方案一|N|N|Y";
}

void TestCommissionPlan::aPlanNeedsANameAndARule()
{
    QFETCH(bool, billRule);
    QFETCH(bool, itemRule);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QVERIFY(m_page->plan().isNew);
    QVERIFY(m_page->cancelButton->isVisibleTo(m_page));
    // another plan made elsewhere after the page opened
    QVERIFY(exec(m_db->db(), "insert into tcfa(tcfa_bh,tcfa_mc) values('zz','旧方案')"));
    if (billRule) runRule(false, QStringLiteral("服务员"), 0, QStringLiteral("5"));
    if (itemRule) runRule(true, QStringLiteral("技师"), 1, QStringLiteral("0.2"));
    // Drops whatever the rule dialogs reported, so that last() below can only come from the save.
    m_messages->clear();
    m_page->nameEdit->setText(name);
    QTest::keyClick(m_page->nameEdit, Qt::Key_F9);
    QCOMPARE(m_messages->last(), message);
    // Looks up the page's own key, so the other plan zz never counts as a stored result.
    QCOMPARE(scalar(m_db->db(), "select tcfa_mc||'|'||tcfa_mr||'|'||Tcfa_bill||'|'||Tcfa_food from tcfa where tcfa_bh=:a1",
                    {m_page->plan().key}),
             stored);
}

void TestCommissionPlan::aNewPlanSavedTwiceStaysOnePlan()
{
    runRule(false, QStringLiteral("服务员"), 0, QStringLiteral("5"));
    m_page->nameEdit->setText(QStringLiteral("方案一"));
    QVERIFY(m_page->save());
    // Cancelling is offered only while the plan is new; the first save ends that.
    QVERIFY(!m_page->cancelButton->isVisibleTo(m_page));
    runRule(true, QStringLiteral("技师"), 0, QStringLiteral("8"));
    m_page->nameEdit->setText(QStringLiteral("方案甲"));
    QVERIFY(m_page->save());
    // One row with the second name shows that the second save changed the plan in place. Tcfa_food
    // is Y because the item rule was added between the two saves.
    QCOMPARE(scalar(m_db->db(), "select count(*)||'|'||max(tcfa_mc)||'|'||max(Tcfa_food) from tcfa"),
             QStringLiteral("1|方案甲|Y"));
    // opened again, the page works on that plan
    CommissionPage again(*m_session);
    QVERIFY(!again.plan().isNew);
    QCOMPARE(again.nameEdit->text(), QStringLiteral("方案甲"));
    QCOMPARE(again.billModel()->rowCount(), 1);
    QCOMPARE(again.itemModel()->rowCount(), 1);
}

void TestCommissionPlan::deletingARuleLogsIt()
{
    runRule(false, QStringLiteral("服务员"), 0, QStringLiteral("5"));
    runRule(true, QStringLiteral("技师"), 0, QStringLiteral("8"));
    // No row is selected here; each list holds a single rule, and that is the one deleted.
    m_page->deleteBillButton->click();
    m_page->deleteItemButton->click();
    QCOMPARE(m_page->billModel()->rowCount(), 0);
    QCOMPARE(m_page->itemModel()->rowCount(), 0);
    // Sorting by the text makes the result independent of which entry was logged first.
    QCOMPARE(scalar(m_db->db(), "select string_agg(log_nr,'/' order by log_nr desc) from log where log_lx='删除'"),
             QStringLiteral("删除员工服务员的整单提成方式./删除员工技师,菜品为足浴测试提成方式."));
    // nothing left: the buttons do nothing
    m_messages->clear();
    m_page->deleteBillButton->click();
    QVERIFY(m_messages->shown().isEmpty());
}

void TestCommissionPlan::withoutTheRightNothingIsWritten()
{
    // The page already exists at this point, so the right has to be looked up when something is
    // written, not when the page is built.
    m_session->account.rightFlags.insert(QStringLiteral("xtsz_jcsz"), fullRights(QStringLiteral("xtsz_jcsz"), false));
    CommissionRuleDialog* d = runRule(false, QStringLiteral("服务员"), 0, QStringLiteral("5"));
    QVERIFY(!d->result());
    QCOMPARE(m_messages->last(), QStringLiteral("您无此操作权限！"));
    m_page->nameEdit->setText(QStringLiteral("方案一"));
    // No rule exists either, yet the message is about the right: that check comes before the one
    // for missing rules.
    QVERIFY(!m_page->save());
    QCOMPARE(m_messages->last(), QStringLiteral("您无此操作权限！"));
    QCOMPARE(scalar(m_db->db(), "select (select count(*) from billtc)+(select count(*) from tcfa)"), QStringLiteral("0"));
}

LUME_TEST_MAIN(TestCommissionPlan)
#include "test_commissionplan.moc"
