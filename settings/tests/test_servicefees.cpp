// Service-fee plans: the amount each kind accepts, unique names, and a plan
// a room type names kept.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "settings/domain/settingssession.h"
#include "settings/venue/servicefees.h"
#include "settings/venue/ui/servicefeespage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::scalar;

// Checks service-fee plans on a session opened before each test row and closed after it. The
// amounts go through the dialog, so its notices and the row it stores are both seen; the name and
// deletion rules call the save and delete functions directly and read their outcomes. A plan is
// tied to a room type by the key its save returned.
class TestServiceFees : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void amounts_data();
    void amounts();
    void namesAreUniqueAndPlansInUseKept();
};

void TestServiceFees::init()
{
    openSession();
}

void TestServiceFees::cleanup()
{
    closeSession();
}

void TestServiceFees::amounts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("cap");
    QTest::addColumn<QString>("result");   // stored row or the notice
    // The expected text is kind|kind name|amount|cap as read back from the table: an amount of 0.1
    // returns with four places as 0.1000, a cap of 0 with two as 0.00.
    QTest::newRow("ratio") << 2 << "0.1" << "0" << "2|按消费金额|0.1000|0.00";
    // The bounds themselves are refused: neither 1 nor 0 passes as a ratio.
    QTest::newRow("ratio 1") << 2 << "1" << "0" << "计取比例应设置为0-1之间的数！";
    QTest::newRow("ratio 0") << 2 << "0" << "0" << "计取比例应设置为0-1之间的数！";
    QTest::newRow("per room 0") << 0 << "0" << "0" << "计取金额必须为大于0的数！";
    QTest::newRow("per guest") << 1 << "15" << "100" << "1|按宾客人数|15.0000|100.00";
    // For this kind an empty amount is accepted and stored as 0, while an empty cap, in the last
    // row, is refused.
    QTest::newRow("per hour, no amount") << 3 << "" << "0" << "3|按消费小时|0.0000|0.00";
    QTest::newRow("fixed, bad amount") << 4 << "1.2.3" << "0" << "计取金额有误！";
    QTest::newRow("empty cap") << 0 << "10" << "" << "封顶金额有误！";
}

void TestServiceFees::amounts()
{
    QFETCH(int, kind);
    QFETCH(QString, amount);
    QFETCH(QString, cap);
    QFETCH(QString, result);
    ServiceFeeDialog d(*m_session, EditMode::Add);
    d.nameEdit->setText(QStringLiteral("服务费"));
    // The kind is used as the position in the list, and the same number is expected as the stored
    // kind, so the list's order must keep to those codes.
    d.kindList->setCurrentIndex(kind);
    d.amountEdit->setText(amount);
    d.capEdit->setText(cap);
    d.okButton->click();
    // No message means the dialog saved, and the result column is then the stored row; otherwise
    // it is the notice.
    if (m_messages->texts().isEmpty())
        QCOMPARE(scalar(m_db->db(), "select fwfy_jsfs||'|'||Fwfy_jsfsmc||'|'||fwfy_je||'|'||fwfy_fdje from fwfy"), result);
    else
        QCOMPARE(m_messages->last(), result);
}

void TestServiceFees::namesAreUniqueAndPlansInUseKept()
{
    const QSqlDatabase db = m_db->db();
    const EditOutcome first = saveServiceFeePlan(*m_session, EditMode::Add, {{}, QStringLiteral("按台"), 0, "10", "0"});
    QVERIFY(first.ok());
    // The kind differs from the first plan's (1 instead of 0), so it is the name alone that makes
    // this a duplicate.
    QCOMPARE(saveServiceFeePlan(*m_session, EditMode::Add, {{}, QStringLiteral("按台"), 1, "10", "0"}).message,
             QStringLiteral("此服务费收取方式已经存在！"));
    // Room type 1 now names the plan by its key, which blocks the deletion until the update below
    // puts 无 in its place.
    QVERIFY(exec(db, "update ctlxkf set Ctlx_fwffs=:a1 where ctlx_bh='1'", {first.key}));
    QCOMPARE(deleteServiceFeePlan(*m_session, first.key, QStringLiteral("按台")).message,
             QStringLiteral("已有类型使用了此服务费收取方式，不能删除！"));
    QVERIFY(exec(db, "update ctlxkf set Ctlx_fwffs='无'"));
    QVERIFY(deleteServiceFeePlan(*m_session, first.key, QStringLiteral("按台")).ok());
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为按台的服务费信息."));
}

LUME_TEST_MAIN(TestServiceFees)
#include "test_servicefees.moc"
