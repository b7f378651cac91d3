// Cooking requests: codes and texts unique, a request moved to a new code,
// and the page's F9 adding.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "settings/domain/settingssession.h"
#include "settings/venue/cookingrequests.h"
#include "settings/venue/ui/cookingrequestspage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::scalar;

// Checks saveCookingRequest and deleteCookingRequest against the table zfyq, then the page's keys.
// init opens a session before each test and cleanup closes it after, so both tests work through
// the fixture's m_session and m_db. The first test is one chain, where each step relies on the row
// the steps before it left behind. The second hooks the page's opener to see which window a key
// asks for.
class TestCookingRequests : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addEditAndMove();
    void f9AddsAndF5DoesNothing();
};

void TestCookingRequests::init()
{
    openSession();
}

void TestCookingRequests::cleanup()
{
    closeSession();
}

void TestCookingRequests::addEditAndMove()
{
    const QSqlDatabase db = m_db->db();
    // The rows already there are counted first, so the later check holds whatever the table starts
    // with.
    const QString before = scalar(db, "select count(*) from zfyq");
    QVERIFY(saveCookingRequest(*m_session, EditMode::Add, {{}, QStringLiteral("901"), QStringLiteral("不要葱"), kEveryCategory, "0"}).ok());
    // The text is new here, so the code alone causes the refusal; the next call turns this round
    // with a new code and the old text.
    QCOMPARE(saveCookingRequest(*m_session, EditMode::Add, {{}, QStringLiteral("901"), QStringLiteral("少盐"), kEveryCategory, "0"}).message,
             QStringLiteral("此助记编码已存在！"));
    QCOMPARE(saveCookingRequest(*m_session, EditMode::Add, {{}, QStringLiteral("902"), QStringLiteral("不要葱"), kEveryCategory, "0"}).message,
             QStringLiteral("此做法要求已存在！"));
    // A change of code alone meets the request's own text and is refused;
    // its own code with a new type is saved; code and text together move it.
    EditOutcome r = saveCookingRequest(*m_session, EditMode::Edit,
                                       {QStringLiteral("901"), QStringLiteral("905"), QStringLiteral("不要葱"), "101", "0"});
    QCOMPARE(r.kind, EditOutcome::Refused);
    QCOMPARE(r.message, QStringLiteral("此做法要求已存在！"));
    QCOMPARE(r.focus, QStringLiteral("emc"));
    // The row still has its old code and type, so the refused edit wrote neither 905 nor 101.
    QCOMPARE(scalar(db, "select zfyq_bh||'|'||zfyq_lx from zfyq where zfyq_mc='不要葱'"), QStringLiteral("901|") + kEveryCategory);
    r = saveCookingRequest(*m_session, EditMode::Edit,
                           {QStringLiteral("901"), QStringLiteral("901"), QStringLiteral("不要葱"), "101", "0"});
    QVERIFY2(r.ok(), qPrintable(r.message));
    // The first code finds the stored row and the second is the one it gets.
    r = saveCookingRequest(*m_session, EditMode::Edit,
                           {QStringLiteral("901"), QStringLiteral("905"), QStringLiteral("不要葱花"), "101", "0"});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db, "select zfyq_bh||'|'||zfyq_lx||'|'||zfyq_je from zfyq where zfyq_mc='不要葱花'"),
             QStringLiteral("905|101|0.00"));
    // One more than before: the move changed the row and left no copy under 901.
    QCOMPARE(scalar(db, "select count(*) from zfyq"), QString::number(before.toInt() + 1));
    QVERIFY(deleteCookingRequest(*m_session, QStringLiteral("905"), QStringLiteral("不要葱花")).ok());
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为不要葱花的做法要求."));
}

void TestCookingRequests::f9AddsAndF5DoesNothing()
{
    SettingsSession& session = *m_session;
    CookingRequestsPage page(session);
    QStringList opened;
    // The name is read before the delete, since the widget is gone afterwards.
    page.opener = [&](QWidget* w) {
        opened << w->objectName();
        delete w;
    };
    // F5 goes first, while the list is still empty, so a window it opened could not be mistaken
    // for F9's.
    QTest::keyClick(page.grid, Qt::Key_F5);
    QCOMPARE(opened, QStringList());
    QTest::keyClick(page.grid, Qt::Key_F9);
    QCOMPARE(opened, QStringList({"TFzjzfyq"}));
}

LUME_TEST_MAIN(TestCookingRequests)
#include "test_cookingrequests.moc"
