// The chain settings page: the checks before a save, the test connection to
// the head office, one row per program code replaced whole, the password
// never shown.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "settings/company/chainsettings.h"
#include "settings/company/ui/chainsettingspage.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::insertRow;
using lume::test::scalar;

class ChainSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<test::FakeMessages> m_messages;
    ConnectionValues m_values;
    std::unique_ptr<SettingsSession> m_session;
    QString rows() const
    {
        return scalar(m_db->db(), "select coalesce(string_agg(LS_Softmc||'/'||LS_QyLs||'/'||LS_SqlIp||'/'||LS_FdBs||'/'||"
                                  "LS_Lxuse||'/'||LS_DownTime,',' order by LS_Softmc),'') from LsSet");
    }
    // The page with a reachable head office (this test's own database) typed in.
    std::unique_ptr<ChainSettingsPage> page(const QString& branch, bool on = true)
    {
        auto p = std::make_unique<ChainSettingsPage>(*m_session, QStringLiteral("kf"));
        p->onBox->setChecked(on);
        p->serverEdit->setText(u' ' + test::testServer().serverName() + u'/' + m_db->name() + u' ');
        p->passwordEdit->setText(test::testServer().password);
        p->branchEdit->setText(branch);
        return p;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY(m_db->isValid());
        m_messages = std::make_unique<test::FakeMessages>();
        m_session = std::make_unique<SettingsSession>(m_db->db(), m_values);
        m_session->account.code = QStringLiteral("888");
        lume::settings::testing::grantAllPages(m_session->account);
    }
    void cleanup()
    {
        m_session.reset();
        m_messages.reset();
        m_db.reset();
    }

    void branchIdentifier_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("saved");
        QTest::newRow("three letters") << "BJA" << false;
        QTest::newRow("five letters") << "BJABC" << false;
        QTest::newRow("four letters and digits") << "BJ01" << true;
        QTest::newRow("two Chinese characters") << "北京" << true;
        QTest::newRow("two letters in blanks") << " B1 " << false;
        QTest::newRow("four letters in blanks") << " BJ01 " << true;
        QTest::newRow("four blanks") << "    " << false;
        QTest::newRow("a blank inside") << "B J1" << false;
        QTest::newRow("a quote and a semicolon") << "a';x" << false;
        QTest::newRow("an underscore") << "B_01" << false;
        QTest::newRow("a full-width digit and a sign") << "B１%" << false;
    }
    void branchIdentifier()
    {
        QFETCH(QString, branch);
        QFETCH(bool, saved);
        auto p = page(branch);
        QCOMPARE(p->save(), saved);
        QCOMPARE(m_messages->last(), saved ? chainMsg::Saved : chainMsg::BranchLength);
        QCOMPARE(m_messages->shown().last().caption, chainMsg::Caption);
        QCOMPARE(rows(), saved ? QStringLiteral("kf/Y/") + test::testServer().serverName() + u'/' + m_db->name() + u'/'
                                     + branch.trimmed() + QStringLiteral("/N/1")
                               : QString());
    }

    // Nothing is written when the head office does not answer or no server is named.
    void checksBeforeWriting()
    {
        auto p = page("BJ01");
        p->serverEdit->setText(test::testServer().serverName() + QStringLiteral("/no_such_office"));
        QVERIFY(!p->save());
        QCOMPARE(m_messages->last(), chainMsg::TestFailed);
        p->serverEdit->setText(QStringLiteral("  "));
        QVERIFY(!p->save());
        QCOMPARE(m_messages->last(), chainMsg::NoServer);
        // a port no connection can take is told as such, not as a failed test
        for (const char* port : {"0", "65536", "99999999999", "x"}) {
            p->serverEdit->setText(QStringLiteral("127.0.0.1:") + QLatin1String(port) + QStringLiteral("/hq"));
            QVERIFY(!p->save());
            QCOMPARE(m_messages->last(), chainMsg::BadPort);
        }
        QCOMPARE(rows(), QString());
    }

    // Switched off, the row is saved untested; the other lines' rows stay.
    void switchedOffSavesUntestedAndKeepsOtherRows()
    {
        QVERIFY(insertRow(m_db->db(), "LsSet", {{"LS_Softmc", "cy"}, {"LS_QyLs", "Y"}, {"LS_SqlIp", "hq"},
                                                {"LS_FdBs", "CY01"}, {"LS_Lxuse", "N"}, {"LS_DownTime", "1"}}));
        auto p = page("", false);
        p->serverEdit->clear();
        QVERIFY(p->save());
        QCOMPARE(rows(), QStringLiteral("cy/Y/hq/CY01/N/1,kf/N///N/1"));
    }

    // A changed branch id takes the rows both upload queues hold under the
    // old one with it, so a database told to take an id of its own uploads
    // them under it; another id's rows stay, and so do all with the id kept.
    void branchIdTakesItsWaitingRows()
    {
        QVERIFY(page("BJ01")->save());
        const auto waiting = [this](const char* table, const char* number, const char* branch) {
            return insertRow(m_db->db(), table,
                             {{"VA_zdh", number}, {"VA_fdbs", branch}, {"VA_datetime", "2024-03-05 09:00:00"},
                              {"VA_jzlx", "1"}});
        };
        QVERIFY(waiting("VirtualActionkf", "ZD1_BJ01", "BJ01"));
        QVERIFY(waiting("VirtualAction", "T1_BJ01", "BJ01"));
        QVERIFY(waiting("VirtualActionkf", "ZD7_CY01", "CY01"));
        const auto queues = [this] {
            return scalar(m_db->db(), "select string_agg(VA_zdh||'/'||VA_fdbs,',' order by VA_zdh) from (select VA_zdh,"
                                      "VA_fdbs from VirtualActionkf union all select VA_zdh,VA_fdbs from VirtualAction) w");
        };
        QVERIFY(page(" BJ01 ")->save());
        QCOMPARE(queues(), QStringLiteral("T1_BJ01/BJ01,ZD1_BJ01/BJ01,ZD7_CY01/CY01"));
        QVERIFY(page("BJ02")->save());
        QCOMPARE(queues(), QStringLiteral("T1_BJ01/BJ02,ZD1_BJ01/BJ02,ZD7_CY01/CY01"));
        QCOMPARE(rows(), QStringLiteral("kf/Y/") + test::testServer().serverName() + u'/' + m_db->name()
                             + QStringLiteral("/BJ02/N/1"));
    }

    // The saved row comes back when the page shows; the password stays masked.
    void loadsTheRowPasswordMasked()
    {
        QVERIFY(page("BJ01")->save());
        ChainSettingsPage shown(*m_session, QStringLiteral("kf"));
        shown.show();
        QVERIFY(shown.onBox->isChecked());
        QCOMPARE(shown.branchEdit->text(), QStringLiteral("BJ01"));
        QCOMPARE(shown.passwordEdit->echoMode(), QLineEdit::Password);
        QCOMPARE(shown.passwordEdit->text(), test::testServer().password);
    }

    // The page has no position of its own: an operator whose group lacks the
    // settings program is refused, through the page and the logic alike, and
    // the stored row stays.
    void savingNeedsTheSettingsProgram()
    {
        QVERIFY(page("BJ01")->save());
        const QString before = rows();
        lume::settings::testing::withdrawPage(m_session->account, kChainSettingsPage);
        auto p = page("BJ02");
        QVERIFY(!p->save());
        QCOMPARE(m_messages->last(), kNoPageRight);
        ChainRow row;
        row.programCode = QStringLiteral("kf");
        const ChainSaveResult r = saveChainRow(*m_session, row);
        QVERIFY(!r.saved);
        QCOMPARE(r.message, kNoPageRight);
        QCOMPARE(rows(), before);
    }
};

LUME_TEST_MAIN(ChainSettingsTest)
#include "test_chainsettings.moc"
