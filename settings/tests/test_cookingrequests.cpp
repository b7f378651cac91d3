// Cooking requests: codes and texts unique, a request moved to a new code,
// and the page's F9 adding.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "settings/domain/settingssession.h"
#include "settings/venue/cookingrequests.h"
#include "settings/venue/ui/cookingrequestspage.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::scalar;

class TestCookingRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addEditAndMove();
    void f9AddsAndF5DoesNothing();

private:
    test::TestDatabase* m_db = nullptr;
    test::FakeMessages* m_messages = nullptr;
    ConnectionValues m_values;
    SettingsSession* m_session = nullptr;
};

void TestCookingRequests::init()
{
    m_db = new test::TestDatabase;
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_messages = new test::FakeMessages;
    m_values.siteCode = QStringLiteral("1001");
    m_session = new SettingsSession(m_db->db(), m_values);
    m_session->account.code = QStringLiteral("888");
    lume::settings::testing::grantAllPages(m_session->account);
}

void TestCookingRequests::cleanup()
{
    delete m_session;
    delete m_messages;
    delete m_db;
}

void TestCookingRequests::addEditAndMove()
{
    const QSqlDatabase db = m_db->db();
    const QString before = scalar(db, "select count(*) from zfyq");
    QVERIFY(saveCookingRequest(*m_session, EditMode::Add, {{}, QStringLiteral("901"), QStringLiteral("不要葱"), kEveryCategory, "0"}).ok());
    QCOMPARE(saveCookingRequest(*m_session, EditMode::Add, {{}, QStringLiteral("901"), QStringLiteral("少盐"), kEveryCategory, "0"}).message,
             QStringLiteral("此助记编码已存在！"));
    QCOMPARE(saveCookingRequest(*m_session, EditMode::Add, {{}, QStringLiteral("902"), QStringLiteral("不要葱"), kEveryCategory, "0"}).message,
             QStringLiteral("此做法要求已存在！"));
    // Its own code and text are not taken: a change of code alone moves it.
    EditOutcome r = saveCookingRequest(*m_session, EditMode::Edit,
                                       {QStringLiteral("901"), QStringLiteral("905"), QStringLiteral("不要葱"), "101", "0"});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select zfyq_bh||'|'||zfyq_lx||'|'||zfyq_je from zfyq where zfyq_mc='不要葱'"),
             QStringLiteral("905|101|0.00"));
    QCOMPARE(scalar(db, "select count(*) from zfyq"), QString::number(before.toInt() + 1));
    QVERIFY(deleteCookingRequest(*m_session, QStringLiteral("905"), QStringLiteral("不要葱")).ok());
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为不要葱的做法要求."));
}

void TestCookingRequests::f9AddsAndF5DoesNothing()
{
    SettingsSession& session = *m_session;
    CookingRequestsPage page(session);
    QStringList opened;
    page.opener = [&](QWidget* w) {
        opened << w->objectName();
        delete w;
    };
    QTest::keyClick(page.grid, Qt::Key_F5);
    QCOMPARE(opened, QStringList());
    QTest::keyClick(page.grid, Qt::Key_F9);
    QCOMPARE(opened, QStringList({"TFzjzfyq"}));
}

LUME_TEST_MAIN(TestCookingRequests)
#include "test_cookingrequests.moc"
