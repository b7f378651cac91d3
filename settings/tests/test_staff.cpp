// Departments, staff types and staff: the values a new staff member stores,
// the refusals, and what is not deleted while others name it.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "foundation/ui/rowsmodel.h"
#include "settings/domain/settingssession.h"
#include "settings/staff/staff.h"
#include "settings/staff/ui/staffpages.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::scalar;

// Tests staff, staff types and departments on a session opened for each test, with one staff type
// already saved. Some tests drive the dialogs and pages, so defaults and confirmations are seen;
// others call the save and delete functions and compare their messages. The three kinds of row
// depend on one another: a staff member names a type and a department, and either can be deleted
// only once that staff member is gone.
class TestStaff : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newStaffMemberWithTheDefaults();
    void staffRefusals_data();
    void staffRefusals();
    void typesAndDepartmentsInUseAreKept();
    void defaultDepartmentOnlyFromTheDepartmentsPage();
};

void TestStaff::init()
{
    // Without a session there is nothing to save with; openSession() has returned false, and going
    // on would use m_session all the same.
    if (!openSession()) return;
    // The tests read this type's code back as the smallest yglb_bh, and a new staff member in the
    // dialog gets it as the default.
    QVERIFY(saveStaffType(*m_session, EditMode::Add, {}, QStringLiteral("服务员"), {}).ok());
}

void TestStaff::cleanup()
{
    closeSession();
}

void TestStaff::newStaffMemberWithTheDefaults()
{
    StaffDialog d(*m_session, EditMode::Add);
    // The spaces around both texts must be gone when stored: the row is looked up as Y1, and the
    // name is expected as 李四.
    d.numberEdit->setText(QStringLiteral(" Y1 "));
    d.nameEdit->setText(QStringLiteral(" 李四 "));
    d.okButton->click();
    QCOMPARE(m_messages->texts(), QStringList());
    // The type and department expected are the smallest codes in their tables, so the defaults are
    // the first of each. The last four flags are read without separators: NYYY means N for
    // Ygxx_all and Y for the other three.
    QCOMPARE(scalar(m_db->db(), "select Ygxx_xm||'|'||Ygxx_lb||'|'||Ygxx_bm||'|'||Ygxx_zt||'|'||Ygxx_ztbj||'|'||Ygxx_xb||'|'||"
                                "Ygxx_all||Ygxx_cy||Ygxx_kf||Ygxx_xy from ygxx where Ygxx_bh='Y1'"),
             QStringLiteral("李四|") + scalar(m_db->db(), "select min(yglb_bh) from yglb") + QStringLiteral("|")
                 + scalar(m_db->db(), "select min(bm_bh) from bm") + QStringLiteral("|正常|TRUE|男|NYYY"));
    StaffDialog again(*m_session, EditMode::Add);
    // Differs from the stored Y1 in case alone and is still a duplicate.
    again.numberEdit->setText(QStringLiteral("y1"));
    again.nameEdit->setText(QStringLiteral("重复"));
    again.okButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("员工工号重复！"));
}

void TestStaff::staffRefusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("notice");
    QTest::newRow("number") << "number" << "员工工号不能为空！";
    QTest::newRow("name") << "name" << "员工姓名不能为空！";
    QTest::newRow("type") << "type" << "员工类型不能为空！";
    QTest::newRow("department") << "department" << "所属部门不能为空！";
    QTest::newRow("state") << "state" << "当前状态不能为空！";
}

void TestStaff::staffRefusals()
{
    QFETCH(QString, field);
    QFETCH(QString, notice);
    StaffMember m;
    // Starts from a valid member and spoils the one field the row names, so the notice can come
    // from that field alone.
    m.number = QStringLiteral("Y2");
    m.name = QStringLiteral("张");
    m.type = scalar(m_db->db(), "select min(yglb_bh) from yglb");
    m.department = QStringLiteral("1001");
    // A single space, not an empty text: a number of blanks counts as missing.
    if (field == u"number") m.number = QStringLiteral(" ");
    if (field == u"name") m.name.clear();
    if (field == u"type") m.type.clear();
    if (field == u"department") m.department.clear();
    // Here the field is not emptied: 离职 is the value given, and the notice expected for it is the
    // one about an empty state.
    if (field == u"state") m.state = QStringLiteral("离职");
    QCOMPARE(saveStaffMember(*m_session, EditMode::Add, m).message, notice);
    QCOMPARE(scalar(m_db->db(), "select count(*) from ygxx"), QStringLiteral("0"));
}

void TestStaff::typesAndDepartmentsInUseAreKept()
{
    const QSqlDatabase db = m_db->db();
    const QString type = scalar(db, "select min(yglb_bh) from yglb");
    QVERIFY(saveDepartment(*m_session, EditMode::Add, QStringLiteral("2001"), QStringLiteral("客房部"), {}).ok());
    // The name is new and the code is not, so it is the code that must be unique.
    QCOMPARE(saveDepartment(*m_session, EditMode::Add, QStringLiteral("2001"), QStringLiteral("另一个"), {}).message,
             QStringLiteral("此部门编号已存在！"));
    StaffMember m;
    m.number = QStringLiteral("Y3");
    m.name = QStringLiteral("赵");
    m.type = type;
    m.department = QStringLiteral("2001");
    // This one member names both the type and department 2001, so the two deletions that follow
    // are refused for the same row.
    QVERIFY(saveStaffMember(*m_session, EditMode::Add, m).ok());
    QCOMPARE(deleteStaffType(*m_session, type, QStringLiteral("服务员")).message,
             QStringLiteral("已经添加了属于此类型的员工，不能删除！"));
    QCOMPARE(deleteDepartment(*m_session, QStringLiteral("2001"), QStringLiteral("客房部")).message,
             QStringLiteral("已有员工或营业点属于此部门，不能删除！"));
    // The member has to go first; after that nothing names the type or the department, and both
    // deletions pass.
    QVERIFY(deleteStaffMember(*m_session, QStringLiteral("Y3"), QStringLiteral("赵")).ok());
    QVERIFY(deleteStaffType(*m_session, type, QStringLiteral("服务员")).ok());
    QVERIFY(deleteDepartment(*m_session, QStringLiteral("2001"), QStringLiteral("客房部")).ok());
    // Three entries for three successful deletions: the refused ones left none. They are sorted by
    // text, so the order expected here is not the order of deletion.
    QCOMPARE(scalar(db, "select string_agg(log_nr, ',' order by log_nr) from log"),
             QStringLiteral("删除名称为客房部的部门.,删除姓名为赵的员工.,删除类别为服务员的员工类别."));
}

void TestStaff::defaultDepartmentOnlyFromTheDepartmentsPage()
{
    SettingsSession& session = *m_session;
    session.account.code = QStringLiteral("888");
    // The second argument tells the two uses of the page apart: false here, where the default
    // department is refused, and true below for the departments page, where it can be deleted.
    StaffPage staff(session, false);
    // Tab 2 holds the department grid, and its first row is department 1001, as the count at the
    // end shows.
    staff.tabs->setCurrentIndex(2);
    staff.departmentGrid->selectRow(0);
    staff.deleteButton->click();
    QCOMPARE(m_messages->texts(), QStringList({"系统默认部门，不能删除！"}));
    // Clears the refusal, so the comparison further down sees the departments page's messages
    // alone.
    m_messages->clear();
    // The departments page asks, and deletes a department nobody names.
    QVERIFY(exec(m_db->db(), "update yyd set yyd_bmbh=''; update yydkf set yyd_bmbh=''; update yydxy set yyd_bmbh=''"));
    StaffPage departments(session, true);
    departments.departmentGrid->selectRow(0);
    departments.deleteButton->click();
    // The question is the only message, and the row is gone afterwards: the faked answer let the
    // deletion proceed.
    QCOMPARE(m_messages->texts(), QStringList({"删除后将不能恢复，确定删除吗？"}));
    QCOMPARE(scalar(m_db->db(), "select count(*) from bm where bm_bh='1001'"), QStringLiteral("0"));
}

LUME_TEST_MAIN(TestStaff)
#include "test_staff.moc"
