// What the settings program's department pages write and the front desk
// reads: the shared options row of the guest rooms, where the settings
// program's room options and the desk's business rules each keep their own
// columns; and the guest sources and ID document types the settings
// program's lists maintain, which the desk's check-in window offers.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "desk/checkin/ui/checkinwindow.h"
#include "desk/domain/deskservices.h"
#include "desk/settings/businessrules.h"
#include "foundation/base/clock.h"
#include "hotel/rights/rightsmap.h"
#include "hotel/venue/departmentsettings.h"
#include "settings/departments/departmentoptions.h"
#include "settings/departments/ui/optionspage.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/referencelists.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::scalar;

namespace {

// Every column of the shared row, as one text.
QString columnsText(const QSqlDatabase& db, const QStringList& columns)
{
    QStringList cast;
    for (const QString& c : columns) cast << QStringLiteral("coalesce(%1::text,'null')").arg(c);
    return scalar(db, QStringLiteral("select concat_ws(',',%1) from kfxtsz").arg(cast.join(u',')));
}

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

} // namespace

class TestDepartmentSettingsToDesk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void theRoomOptionsAndTheDesksRulesKeepToTheirColumns();
    void addedSourcesAndIdTypesAreOfferedAtCheckIn();

private:
    test::TestDatabase* m_db = nullptr;
    test::FakeMessages* m_messages = nullptr;
    ConnectionValues m_values;
    settings::SettingsSession* m_session = nullptr;
};

void TestDepartmentSettingsToDesk::init()
{
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(12, 30, 0)), true);
    m_db = new test::TestDatabase;
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_messages = new test::FakeMessages;
    m_values.siteCode = QStringLiteral("1001");
    m_session = new settings::SettingsSession(m_db->db(), m_values);
    m_session->account.code = QStringLiteral("888");
    lume::settings::testing::grantAllPages(m_session->account);
    m_session->account.rightFlags.insert(QStringLiteral("xtsz_kfsz"), fullRights(QStringLiteral("xtsz_kfsz"), true));
}

void TestDepartmentSettingsToDesk::cleanup()
{
    delete m_session;
    delete m_messages;
    delete m_db;
    Clock::reset();
}

void TestDepartmentSettingsToDesk::theRoomOptionsAndTheDesksRulesKeepToTheirColumns()
{
    const QStringList deskColumns = frontDeskRuleColumns();
    const QStringList pageColumns = settings::writtenOptionColumns(Department::Rooms);
    QVERIFY(exec(m_db->db(), "delete from kfxtsz"));

    // The desk saves its rules first.
    desk::settings::BusinessRules rules;
    rules.salesManagerAtOpening = true;
    rules.roundAmount = true;
    rules.truncateDigit = 1;
    rules.automaticAudit = true;
    rules.auditTime = QStringLiteral("04:00:00");
    QVERIFY(desk::settings::saveBusinessRules(m_db->db(), rules).ok());
    const QString deskAfterDesk = columnsText(m_db->db(), deskColumns);

    // The settings program's room page: every option it keeps ticked, the
    // overnight values set; its save leaves the desk's columns as they were.
    {
        settings::OptionsPage page(*m_session, Department::Rooms);
        QVERIFY(qobject_cast<QCheckBox*>(page.control(QStringLiteral("cyxtsz_kt_fws")))->isChecked());
        for (QCheckBox* b : page.findChildren<QCheckBox*>())
            if (b->isEnabled()) b->setChecked(true);
        qobject_cast<QLineEdit*>(page.control(QStringLiteral("cyxtsz_gy_min")))->setText(QStringLiteral("45"));
        page.saveButton->click();
        QCOMPARE(m_messages->last(), QStringLiteral("保存成功！"));
    }
    QCOMPARE(columnsText(m_db->db(), deskColumns), deskAfterDesk);
    const QString pageAfterPage = columnsText(m_db->db(), pageColumns);
    QVERIFY(pageAfterPage.contains(QStringLiteral("45")));
    QCOMPARE(scalar(m_db->db(), "select count(*) from kfxtsz"), QStringLiteral("1"));

    // The desk reads its own rules back unchanged, and the reverse holds:
    // its next save leaves every column of the room page as it was.
    desk::settings::BusinessRules read = desk::settings::readBusinessRules(m_db->db());
    QVERIFY(read.salesManagerAtOpening && read.roundAmount && read.automaticAudit);
    QCOMPARE(read.truncateDigit, 1);
    QCOMPARE(read.auditTime, QStringLiteral("04:00:00"));
    read.speakAmount = true;
    read.salesManagerAtOpening = false;
    QVERIFY(desk::settings::saveBusinessRules(m_db->db(), read).ok());
    QCOMPARE(columnsText(m_db->db(), pageColumns), pageAfterPage);
    QCOMPARE(scalar(m_db->db(), "select cyxtsz_jz_sound||','||cyxtsz_kt_fws from kfxtsz"), QStringLiteral("1,0"));

    // And the room page shows what the desk now keeps.
    settings::OptionsPage again(*m_session, Department::Rooms);
    QVERIFY(!qobject_cast<QCheckBox*>(again.control(QStringLiteral("cyxtsz_kt_fws")))->isChecked());
    QVERIFY(qobject_cast<QCheckBox*>(again.control(QStringLiteral("cyxtsz_jz_qxd")))->isChecked());
}

void TestDepartmentSettingsToDesk::addedSourcesAndIdTypesAreOfferedAtCheckIn()
{
    using settings::ListEditDialog;
    using settings::ReferenceList;
    // Each list gains a row through its page; the ID type marked to show by default.
    struct Added {
        ReferenceList list;
        QString name;
        QString order;
        bool shownByDefault;
    };
    for (const Added& a : {Added{ReferenceList::GuestSources, QStringLiteral("网络预订"), QStringLiteral("2"), false},
                           Added{ReferenceList::GuestSources, QStringLiteral("旅行社"), QStringLiteral("1"), false},
                           Added{ReferenceList::IdTypes, QStringLiteral("护照"), QStringLiteral("3"), true}}) {
        settings::ListPage page(*m_session, settings::referenceTable(a.list), settings::referenceDialogName(a.list));
        page.opener = [&](QWidget* w) {
            auto* d = qobject_cast<ListEditDialog*>(w);
            d->nameEdit->setText(a.name);
            d->orderEdit->setText(a.order);
            d->defaultBox->setChecked(a.shownByDefault);
            d->okButton->click();
            QCOMPARE(d->result(), int(QDialog::Accepted));
            delete d;
        };
        page.addButton->click();
    }
    QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->texts().join(u'/')));

    const desk::checkin::CheckInContext ctx{m_db->db(),           QStringLiteral("8888"), QStringLiteral("操作员8888"),
                                            QStringLiteral("1001"), QStringLiteral("1001"), QStringLiteral("1001"),
                                            QStringLiteral("1"),    QStringLiteral("2024-03-05"),
                                            {}};
    desk::checkin::CheckInWindow w(ctx, desk::CheckInRequest{desk::CheckInMode::New,
                                                                      QStringLiteral("开房操作"), QStringLiteral("B300"),
                                                                      QStringLiteral("B300"), QStringLiteral("1")},
                                   desk::DeskServices{});
    const QStringList sources = items(w.findChild<QComboBox*>(QStringLiteral("ely")));
    QVERIFY2(sources.contains(QStringLiteral("网络预订")), qPrintable(sources.join(u',')));
    // in the lists' order: by the display order typed
    QVERIFY(sources.indexOf(QStringLiteral("旅行社")) < sources.indexOf(QStringLiteral("网络预订")));
    // in both the main guest's box and the guest entry's: rows shown by
    // default first (both are), then by display order
    const QStringList expectedTypes = {QStringLiteral("身份证"), QStringLiteral("护照")};
    QCOMPARE(items(w.findChild<QComboBox*>(QStringLiteral("ezj"))), expectedTypes);
    QCOMPARE(items(w.findChild<QComboBox*>(QStringLiteral("ezj1"))), expectedTypes);
}

LUME_TEST_MAIN(TestDepartmentSettingsToDesk)
#include "test_departmentsettingstodesk.moc"
