// Company information: one row, written whole, kept when a save fails.
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "settings/company/companyinfo.h"
#include "settings/company/ui/homepage.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::settings::testing::value;
using namespace lume::settings::testing;

// Saves the company data through the window opened from the home page and through saveCompanyInfo
// directly, then reads the gsxx table. init empties that table, so each test knows exactly which
// row it should find. The refused saves, one by a database trigger and one by a missing right,
// must leave the earlier row as it was.
class TestCompany : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void savingTwiceLeavesOneRow();
    void failedSaveKeepsThePreviousRow();
    void savingNeedsTheSettingsProgram();
};

void TestCompany::init()
{
    if (!openSession({.siteCode = QString()})) return;
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("delete from gsxx"));
}

void TestCompany::cleanup()
{
    closeSession();
}

void TestCompany::savingTwiceLeavesOneRow()
{
    HomePage home(*m_session);
    QList<QWidget*> opened;
    // Only collects the window, so the test drives it itself and deletes it further down.
    home.opener = [&](QWidget* w) { opened << w; };
    home.settingsButton->click();
    QCOMPARE(opened.size(), 1);
    auto* w = qobject_cast<CompanyInfoWindow*>(opened.first());
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("Tfgsxx"));
    // An empty table shows empty fields.
    for (QLineEdit* e : {w->nameEdit, w->phoneEdit, w->emailEdit, w->websiteEdit, w->addressEdit})
        QVERIFY(e->text().isEmpty());
    w->nameEdit->setText(QStringLiteral(" 维莫拉酒店 "));
    w->phoneEdit->setText(QStringLiteral("0571-1234567"));
    w->saveButton->click();
    // F9 in a field saves just like the button, which makes this the second save.
    QTest::keyClick(w->addressEdit, Qt::Key_F9);
    QCOMPARE(m_messages->texts(), QStringList({"保存成功！", "保存成功！"}));
    QCOMPARE(m_messages->shown().last().caption, QStringLiteral("提示信息"));
    // Saving must not close the window: it is either still visible or has no accepted result.
    QVERIFY(w->isVisible() || !w->result());
    QCOMPARE(value(m_db->db(), "select count(*) from gsxx"), QStringLiteral("1"));
    // The email was left blank and must be stored as an empty string: a null in any column would
    // turn the whole joined text into null.
    QCOMPARE(value(m_db->db(), "select gsxx_bh||'|'||gsxx_mc||'|'||gsxx_dh||'|'||gsxx_email||'|'||gsxx_xs from gsxx"),
             QStringLiteral("001|维莫拉酒店|0571-1234567||Y"));
    delete w;

    // Opened again, it shows what was stored.
    CompanyInfoWindow again(*m_session);
    QCOMPARE(again.nameEdit->text(), QStringLiteral("维莫拉酒店"));
}

void TestCompany::failedSaveKeepsThePreviousRow()
{
    // Has to come before the trigger is created, which would refuse this row as well.
    QVERIFY(saveCompanyInfo(*m_session, {QStringLiteral("旧名"), {}, {}, {}, {}}));
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("create function refuse() returns trigger language plpgsql as "
                   "$$ begin raise exception 'refused'; end $$"));
    QVERIFY(q.exec("create trigger refuse_insert before insert on gsxx for each row execute function refuse()"));
    CompanyInfoWindow w(*m_session);
    w.nameEdit->setText(QStringLiteral("新名"));
    w.saveButton->click();
    // The trigger makes the insert fail, so the window must not report success.
    QVERIFY(!m_messages->saw(QStringLiteral("保存成功！")));
    // Joins the names of all rows, so a lost old row or an added new one would both change the
    // result.
    QCOMPARE(value(m_db->db(), "select string_agg(gsxx_mc, ',') from gsxx"), QStringLiteral("旧名"));
}

// The home page has no position of its own: an operator whose group lacks
// the settings program is refused, by the window and by the logic, and the
// stored row stays.
void TestCompany::savingNeedsTheSettingsProgram()
{
    // Stored while the right is still there, to have a row that the refused saves could damage.
    QVERIFY(saveCompanyInfo(*m_session, {QStringLiteral("旧名"), {}, {}, {}, {}}));
    withdrawPage(m_session->account, QStringLiteral("Tflogo"));
    const CompanyInfoSave r = saveCompanyInfo(*m_session, {QStringLiteral("新名"), {}, {}, {}, {}});
    QVERIFY(!r.saved);
    QCOMPARE(r.message, kNoPageRight);
    CompanyInfoWindow w(*m_session);
    w.nameEdit->setText(QStringLiteral("新名"));
    w.saveButton->click();
    // Exactly one message, the window's: the direct call above returns its refusal in r.message
    // and shows nothing.
    QCOMPARE(m_messages->texts(), QStringList({kNoPageRight}));
    QCOMPARE(value(m_db->db(), "select string_agg(gsxx_mc, ',') from gsxx"), QStringLiteral("旧名"));
}

LUME_TEST_MAIN(TestCompany)
#include "test_company.moc"
