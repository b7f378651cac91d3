// The desk's business rules in the shared kfxtsz row: a save updates the
// desk's columns and leaves the settings program's, creates a missing row,
// reads the settings program's -1 as yes, and is all or nothing.
#include <QtTest>

#include "desk/domain/session.h"
#include "desk/settings/businessrules.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <atomic>
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settings;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// A row as the settings program's room page writes it.
bool settingsProgramRow(const QSqlDatabase& db)
{
    // Clearing first leaves exactly one row to test against, and the insert runs only if the
    // delete went through. Switches are stored as -1 here, except cyxtsz_jz_ctzt at 0 and
    // cyxtsz_jz_ctztkg at 1, so a test can tell a kept -1 from a rewritten 1.
    return exec(db, "delete from kfxtsz")
           && exec(db, "insert into kfxtsz(cyxtsz_kt_jd,cyxtsz_kt_fws,cyxtsz_kt_myz,cyxtsz_jd_dh,cyxtsz_jz_round,"
                       "cyxtsz_jz_trunc,cyxtsz_jz_ctzt,cyxtsz_jz_ctztkg,cyxtsz_jz_qxd,cyxtsz_gy_zd,cyxtsz_gy_time,"
                       "cyxtsz_gy_min,cyxtsz_gy_xfje,cyxtsz_tp_zd) "
                       "values(-1,-1,-1,-1,-1,-1,0,1,-1,-1,'22:00:00','90','150',-1)");
}

// Joins the columns a desk save must leave alone into one text. A null operand makes a whole ||
// chain null, so every column listed here has to be filled by settingsProgramRow. The rounding
// columns, cyxtsz_kt_fws and cyxtsz_jz_ctzt are left out because the desk may rewrite those.
const char* kSettingsColumns = "select cyxtsz_kt_jd||','||cyxtsz_kt_myz||','||cyxtsz_jd_dh||','||cyxtsz_jz_ctztkg||','||"
                               "cyxtsz_jz_qxd||','||cyxtsz_gy_zd||','||cyxtsz_gy_time||','||cyxtsz_gy_min||','||"
                               "cyxtsz_gy_xfje||','||cyxtsz_tp_zd from kfxtsz";

} // namespace

// Qt Test runs the private slots as test functions and feeds a slot from the one with the same
// name plus _data. Each test opens its own TestDatabase, so no row carries over from one to the
// next.
class BusinessRulesTest : public QObject {
    Q_OBJECT
private slots:
    void theSettingsProgramsColumnsStay()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        QVERIFY(settingsProgramRow(t.db()));
        const QString before = scalar(t.db(), kSettingsColumns);
        BusinessRules r = readBusinessRules(t.db());
        // -1 reads as yes; with both roundings stored, truncation wins on the page
        QVERIFY(r.salesManagerAtOpening);
        QVERIFY(r.roundAmount && r.truncateAmount);
        QVERIFY(!r.cleanAfterCheckout);
        r.cleanAfterCheckout = true;
        r.auditTime = QStringLiteral("23:30:00");
        QVERIFY(saveBusinessRules(t.db(), r).ok());
        // The same save again must find the row and update it; a save that inserted each time
        // would show up in the count below.
        QVERIFY(saveBusinessRules(t.db(), r).ok());
        QCOMPARE(scalar(t.db(), "select count(*) from kfxtsz"), QStringLiteral("1"));
        QCOMPARE(scalar(t.db(), kSettingsColumns), before);
        // cyxtsz_jz_ctzt went from 0 to 1 through cleanAfterCheckout. cyxtsz_kt_fws was stored as
        // -1 and not touched by the test, yet comes back as 1, because the desk writes its own yes
        // as 1.
        QCOMPARE(scalar(t.db(), "select cyxtsz_jz_ctzt||','||cyxtsz_kt_fws||','||cyxtsz_ys_sj from kfxtsz"),
                 QStringLiteral("1,1,23:30:00"));
    }

    void aMissingRowIsCreated()
    {
        TestDatabase t;
        // Makes the row missing whatever the new database starts with.
        QVERIFY(exec(t.db(), "delete from kfxtsz"));
        // Reading without a row is no error: it yields defaults, with the audit off and its time
        // at midnight.
        const BusinessRules none = readBusinessRules(t.db());
        QVERIFY(!none.automaticAudit);
        QCOMPARE(none.auditTime, QStringLiteral("00:00:00"));
        BusinessRules r;
        r.singleClickOpens = true;
        QVERIFY(saveBusinessRules(t.db(), r).ok());
        // The aggregates let the row count and the column values share one result row.
        // cyxtsz_gy_zd is one of the settings program's columns, and a created row must hold 0
        // there: a null would turn the whole text null.
        QCOMPARE(scalar(t.db(), "select count(*)||','||max(cyxtsz_kt_click)||','||max(cyxtsz_gy_zd) from kfxtsz"),
                 QStringLiteral("1,1,0"));
    }

    // Two ways to fail: the callback throws once the statements have run, or the database refuses
    // a statement itself. Both must end in the same untouched row.
    void aFailedSaveLeavesTheRow_data()
    {
        QTest::addColumn<bool>("throwBeforeCommit");
        QTest::newRow("exception after the last statement") << true;
        QTest::newRow("statement refused") << false;
    }
    void aFailedSaveLeavesTheRow()
    {
        QFETCH(bool, throwBeforeCommit);
        TestDatabase t;
        QVERIFY(settingsProgramRow(t.db()));
        // The row as JSON covers every column, so a half-done write to a column this test doesn't
        // name would show too.
        const QString before = scalar(t.db(), "select row_to_json(k)::text from kfxtsz k");
        BusinessRules r;
        r.cleanAfterCheckout = true;
        if (!throwBeforeCommit) r.auditTime = QStringLiteral("a time far too long for its column");
        // The callback runs inside the save, before its commit. Its exception has to come back as
        // a failed outcome: nothing here catches it, so one that escaped saveBusinessRules would
        // break the test.
        const WriteOutcome out = saveBusinessRules(t.db(), r, [&] {
            if (throwBeforeCommit) throw std::runtime_error("injected");
        });
        QVERIFY(!out.ok());
        QCOMPARE(scalar(t.db(), "select row_to_json(k)::text from kfxtsz k"), before);
    }

    // Two stations saving over an empty table: the second waits for the
    // first and updates the row it made, so one row stays. Repeated.
    void twoStationsMakeOneRow()
    {
        for (int round = 0; round < 3; ++round) {
            TestDatabase t;
            QVERIFY(exec(t.db(), "delete from kfxtsz"));
            lume::test::StationMessages messages;
            // Atomic because station 0 sets it while station 1 polls it from another thread.
            std::atomic<bool> firstInside{false};
            bool secondWaited = false;
            QList<bool> ok{false, false};
            // The stations save opposite flags, so the final row tells whose save came last:
            // station 0 sets cleanAfterCheckout, station 1 sets speakAmount.
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                BusinessRules r;
                r.cleanAfterCheckout = i == 0;
                r.speakAmount = i == 1;
                if (i == 0) {
                    ok[0] = saveBusinessRules(db, r, [&] {
                                firstInside = true;
                                // hold the commit until the other station waits on the lock
                                {
                                    // The watcher needs a connection of its own, since the one in
                                    // db is in the middle of the save being held open. It is
                                    // opened in this thread because a Qt database connection may
                                    // be used only in the thread that created it.
                                    QSqlDatabase watch = t.openSecondConnection(QStringLiteral("watch"));
                                    QSqlQuery q(watch);
                                    QDeadlineTimer deadline(10000);
                                    // Polls for a lock request that is still waiting, which is how
                                    // the blocked second station shows itself. After 10 seconds
                                    // the loop gives up, the commit goes ahead and secondWaited
                                    // stays false.
                                    while (!deadline.hasExpired()) {
                                        if (q.exec("select count(*) from pg_locks where not granted") && q.next()
                                            && q.value(0).toInt() > 0) {
                                            secondWaited = true;
                                            break;
                                        }
                                        QThread::msleep(5);
                                    }
                                }
                                // The block above has ended, so the query and the connection
                                // handle are gone; removing a connection still in use makes Qt
                                // warn and leaves the query broken.
                                QSqlDatabase::removeDatabase(QStringLiteral("watch"));
                            }).ok();
                } else {
                    // Station 1 starts once station 0 is inside its transaction, which fixes the
                    // order of the two saves. The deadline keeps a failed first save from hanging
                    // the test.
                    QDeadlineTimer deadline(20000);
                    while (!firstInside && !deadline.hasExpired()) QThread::msleep(2);
                    ok[1] = saveBusinessRules(db, r).ok();
                }
            }));
            // Without this check the test could pass with the two saves merely running one after
            // the other, and the wait would go untested.
            QVERIFY(secondWaited);
            QCOMPARE(ok, QList<bool>({true, true}));
            // One row with the second station's values: it had cleanAfterCheckout off and
            // speakAmount on, so the first station's 1 and 0 became 0 and 1.
            QCOMPARE(scalar(t.db(), "select count(*)||','||max(cyxtsz_jz_ctzt)||','||max(cyxtsz_jz_sound) from kfxtsz"),
                     QStringLiteral("1,0,1"));
        }
    }

    void theDeskReadsMinusOneAsYes()
    {
        TestDatabase t;
        QVERIFY(settingsProgramRow(t.db()));
        // Mixes both spellings of yes: two more columns at -1 and one at 1. With the row's own
        // cyxtsz_kt_fws at -1 and cyxtsz_jz_ctzt at 0, the checks below cover -1 to 1, 1 to 1 and
        // 0 to 0.
        QVERIFY(exec(t.db(), "update kfxtsz set cyxtsz_kt_click=-1, cyxtsz_jz_sound=-1, cyxtsz_jz_truncws=1"));
        Session s(t.db());
        loadOptions(s);
        QCOMPARE(s.options.cyxtsz_kt_click, 1);
        QCOMPARE(s.options.cyxtsz_jz_sound, 1);
        QCOMPARE(s.options.cyxtsz_kt_fws, 1);
        QCOMPARE(s.options.cyxtsz_jz_ctzt, 0);
        QCOMPARE(s.options.cyxtsz_jz_truncws, 1);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, as done
// below; without it the meta-object functions would be missing.
LUME_TEST_MAIN(BusinessRulesTest)
#include "test_businessrules.moc"
