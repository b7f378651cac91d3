// A whole-day plan deleted in the settings program while the desk checks a
// room in on it, or changes a room to a type charged by it: the desk holds
// the plan with the rooms, so one of them goes through and the other is
// told, and no open stay or room charge is left naming a plan that is gone.
#include <QThread>
#include <barrier>

#include "desk/checkin/checkincommit.h"
#include "desk/checkin/staymoves.h"
#include "desk/checkin/tests/checkinfixture.h"
#include "foundation/base/clock.h"
#include "settings/domain/settingssession.h"
#include "settings/tests/rightsfixture.h"
#include "settings/venue/billingplans.h"
#include "testsupport/fixtures.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::scalar;

class PlansAtTheDeskTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(checkinfixture::kNow); }
    void cleanup() { Clock::reset(); }

    void aPlanDeletedDuringACheckInOnItNeverDangles()
    {
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        ConnectionValues values;
        values.siteCode = QStringLiteral("1001");
        for (int round = 0; round < 8; ++round) {
            QVERIFY(exec(db, "insert into qtjf (qtjf_bh,qtjf_mc,qtjf_sj1,qtjf_sj2,qtjf_sj4,qtjf_halfhour,qtjf_je5,"
                             "qtjf_fz5,qtjf_ksjf) values('Q9','夜间计费','06:00:00','12:00:00','18:00:00',0,0,0,0)"));
            const QString room = QStringLiteral("B3%1").arg(round + 1, 2, 10, QLatin1Char('0'));
            const desk::checkin::CheckInContext ctx = checkinfixture::station(db);
            const desk::checkin::RegistrationFields fields = checkinfixture::prepare(ctx, {room}, 1);
            // The operator chose the plan for the room.
            QVERIFY(exec(db, "update kfzl_temp set kfzl_jffsbh='Q9' where kfzl_khbh=:a1", {fields.registrationNo}));
            std::barrier both(2);
            desk::checkin::CommitResult checkedIn;
            settings::EditOutcome deleted;
            QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase station) {
                if (i == 0) {
                    desk::checkin::CheckInContext stationCtx = ctx;
                    stationCtx.db = station;
                    both.arrive_and_wait();
                    checkedIn = desk::checkin::commitNewCheckIn(stationCtx, fields);
                } else {
                    settings::SettingsSession s(station, values);
                    s.account.code = QStringLiteral("888");
                    settings::testing::grantAllPages(s.account);
                    both.arrive_and_wait();
                    // Starting a little later round by round, the deletion
                    // meets the check-in at every step of its transaction.
                    QThread::usleep(2000 * round);
                    deleted = settings::deleteWholeDayPlan(s, QStringLiteral("Q9"), QStringLiteral("夜间计费"));
                }
            }));
            QCOMPARE(int(checkedIn.outcome.ok) + int(deleted.ok()), 1);
            if (checkedIn.outcome.ok)
                QCOMPARE(deleted.message, QStringLiteral("已有在住客房按此计费方式计费，不能删除！"));
            else
                QCOMPARE(checkedIn.outcome.message,
                         QStringLiteral("房间 [") + room + QStringLiteral("] 的计费方式已被删除，请重新选择！"));
            QCOMPARE(scalar(db, "select count(*) from kfdjxx where Ktdjxx_xfzt_e='true' and Ktdjxx_jffsbh not in "
                                "(select qtjf_bh from qtjf)"),
                     QStringLiteral("0"));
            QCOMPARE(scalar(db, "select count(*) from Xfxxkf where Xfxx_jffa<>'' and Xfxx_jffa not in "
                                "(select qtjf_bh from qtjf union all select jsfa_bh from jsfa)"),
                     QStringLiteral("0"));
            // The next round starts without the plan or the stay naming it.
            QVERIFY(exec(db, "update kfdjxx set Ktdjxx_jffsbh='JF1001'"));
            QVERIFY(exec(db, "update Xfxxkf set Xfxx_jffa='JF1001' where Xfxx_jffa='Q9'"));
            QVERIFY(exec(db, "delete from qtjf where qtjf_bh='Q9'"));
        }
    }

    // A room change to a type charged by plan JF1002 has written the new
    // charge and waits at its commit; meanwhile the settings program makes
    // the types name another plan and deletes JF1002. The change holds the
    // plan right after the rooms, so the delete waits for its commit and
    // then sees the new charge: refused, and no line names a plan gone.
    void aPlanDeletedDuringARoomChangeOnItNeverDangles()
    {
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        test::StayOptions o;
        o.rooms.first().room = QStringLiteral("B300");
        test::registerStay(db, o);
        QCOMPARE(scalar(db, "select ctlx_qtjf from ctlxkf c join ctxxkf x on x.ctxx_lx=c.ctlx_bh where ctxx_bh='S500'"),
                 QStringLiteral("JF1002"));
        QCOMPARE(scalar(db, "select count(*) from Xfxxkf where Xfxx_jffa='JF1002'"), QStringLiteral("0"));
        ConnectionValues values;
        values.siteCode = QStringLiteral("1001");
        std::barrier written(2);
        bool waited = false;
        desk::checkin::Outcome changed;
        settings::EditOutcome deleted;
        QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase station) {
            if (i == 0) {
                const desk::checkin::RoomChange c{QStringLiteral("B300"), QStringLiteral("s500"), QStringLiteral("250"),
                                                  checkinfixture::kNow, false};
                changed = desk::checkin::changeRoom(checkinfixture::station(station), c, [&] {
                    written.arrive_and_wait();
                    waited = test::holdUntilOthersWait(station, 1);
                });
                return;
            }
            settings::SettingsSession s(station, values);
            s.account.code = QStringLiteral("888");
            settings::testing::grantAllPages(s.account);
            written.arrive_and_wait();
            QVERIFY(exec(station, "update ctlxkf set ctlx_qtjf='JF1001' where ctlx_qtjf='JF1002'"));
            deleted = settings::deleteWholeDayPlan(s, QStringLiteral("JF1002"), QStringLiteral("三人间计费"));
        }));
        QVERIFY(waited);
        QVERIFY2(changed.ok, qPrintable(changed.message));
        QCOMPARE(deleted.message, QStringLiteral("已有未结账的房费按此计费方式计费，不能删除！"));
        QCOMPARE(scalar(db, "select count(*) from Xfxxkf where Xfxx_jffa='JF1002'"), QStringLiteral("1"));
        QCOMPARE(scalar(db, "select count(*) from Xfxxkf where Xfxx_jffa<>'' and Xfxx_jffa not in "
                            "(select qtjf_bh from qtjf union all select jsfa_bh from jsfa)"),
                 QStringLiteral("0"));
    }
};

LUME_TEST_MAIN(PlansAtTheDeskTest)
#include "test_plansatthedesk.moc"
