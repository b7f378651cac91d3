// A room shift deleted in the settings program while the reservations
// program books into it: a refusal says why, and no booking is left naming a
// shift that is gone.
#include <QThread>
#include <barrier>

#include "foundation/base/clock.h"
#include "hotel/catalogue/periods.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace bookingfixture;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

class SlotsAndBookingsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void aShiftDeletedWhileABookingNamesItNeverDangles()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        for (int round = 0; round < 8; ++round) {
            QVERIFY(exec(db, "delete from ydjlkf"));
            QVERIFY(setSlots(db, {{"1", "06:00"}, {"2", "18:00"}}));
            std::barrier both(2);
            SaveOutcome booked;
            lume::hotel::catalogue::EditResult deleted;
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase station) {
                both.arrive_and_wait();
                // Starting a little later round by round, the deletion meets
                // the booking at every step of its transaction.
                if (i == 0) {
                    booked = saveBooking(runOn(station), draft({"B301"}, QDate(2024, 3, 5), "19:00"));
                } else {
                    QThread::usleep(1500 * round);
                    deleted = lume::hotel::catalogue::deletePeriod(station, lume::hotel::catalogue::PeriodTable::RoomShifts,
                                                                  QStringLiteral("2"), QStringLiteral("晚班"),
                                                                  {QStringLiteral("888"), QStringLiteral("1001")});
                }
            }));
            // A refusal says why, and the other one went through.
            if (!deleted.ok()) {
                QCOMPARE(deleted.message, QStringLiteral("已有预订使用此时段，不能删除！"));
                QVERIFY(booked.ok());
            }
            if (!booked.ok()) {
                QCOMPARE(booked.message, QStringLiteral("预订时段已被删除，请重新选择"));
                QVERIFY(deleted.ok());
            }
            // A booking that read the shifts after the deletion books the one left.
            if (booked.ok() && deleted.ok())
                QCOMPARE(scalar(db, "select string_agg(distinct ydjl_sd, ',') from ydjlkf"), QStringLiteral("1"));
            QCOMPARE(scalar(db, "select count(*) from ydjlkf where ydjl_sd not in (select cdxx_bh from bcxxkf)"),
                     QStringLiteral("0"));
        }
    }
};

LUME_TEST_MAIN(SlotsAndBookingsTest)
#include "test_slotsandbookings.moc"
