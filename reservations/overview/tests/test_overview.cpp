// The thirty-day overview against the rows bookings wrote, and against the
// reservation list of the same days: a booked cell per room, slot and
// business date, the booked and free room choices, and the captions.
#include "foundation/base/clock.h"
#include "reservations/bookings/bookingstates.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "reservations/overview/overviewdata.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace bookingfixture;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// "room slot day" for every non-empty day cell, in the overview's order.
QStringList bookedCells(const ResultRows& r)
{
    QStringList cells;
    for (int i = 0; i < r.size(); ++i)
        for (int d = 1; d <= kOverviewDays; ++d)
            if (r.value(i, QStringLiteral("yd%1").arg(d)).toInt() > 0)
                cells << r.text(i, "ctxx_bh") + u' ' + r.text(i, "cdxx_bh") + u' ' + QString::number(d) + u':' +
                             r.text(i, QStringLiteral("yd%1").arg(d));
    return cells;
}

QStringList roomsOf(const ResultRows& r)
{
    QStringList rooms;
    for (int i = 0; i < r.size(); ++i) rooms << r.text(i, "ctxx_bh") + u'/' + r.text(i, "cdxx_bh");
    return rooms;
}

} // namespace

class OverviewTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    // Each booked reservation is one cell on its business date and slot; a
    // reservation before the first begin counts on the day before its
    // arrival; cancelled ones count nowhere; the reservation list of the
    // same days shows the same rows.
    void agreesWithRowsAndList()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(setSlots(db, {{"1", "06:00"}, {"2", "18:00"}}));
        const RunValues run = runOn(db);
        QVERIFY(saveBooking(run, draft({"B301", "B302"}, QDate(2024, 3, 6), "12:00")).ok());
        QVERIFY(saveBooking(run, draft({"B301"}, QDate(2024, 3, 8), "05:30", "13900000002")).ok());   // slot 2 of the 7th
        QVERIFY(saveBooking(run, draft({"S501"}, QDate(2024, 4, 3), "20:00", "13900000003")).ok());   // day 30
        QVERIFY(saveBooking(run, draft({"S502"}, QDate(2024, 4, 4), "20:00", "13900000004")).ok());   // past the thirty days
        const SaveOutcome cancelled = saveBooking(run, draft({"B303"}, QDate(2024, 3, 6), "12:00", "13900000005"));
        QVERIFY(cancelBooking(run, cancelled.bookingNo).done);

        const ResultRows all = overviewRows(run, QDate(2024, 3, 5), QString(), OverviewRooms::All);
        QCOMPARE(bookedCells(all), QStringList({"B301 1 2:1", "B301 2 3:1", "B302 1 2:1", "S501 2 30:1"}));
        // every room of the business point, once per slot
        QCOMPARE(all.size(), 2 * scalar(db, "select count(*) from ctxxkf where ctxx_qy in ('11','12')").toInt());

        const ResultRows booked = overviewRows(run, QDate(2024, 3, 5), QString(), OverviewRooms::Booked);
        QCOMPARE(roomsOf(booked), QStringList({"B301/1", "B301/2", "B302/1", "S501/2", "S502/2"}));
        const ResultRows standard = overviewRows(run, QDate(2024, 3, 5), "1", OverviewRooms::Booked);
        QCOMPARE(roomsOf(standard), QStringList({"B301/1", "B301/2", "B302/1"}));

        // the list of the same thirty days: the same booked rows
        const ResultRows list = searchBookings(run, DayRange::days(QDate(2024, 3, 5), QDate(2024, 4, 3)), StateFilter::Booked, {});
        QStringList listed;
        for (int i = 0; i < list.size(); ++i) listed << list.text(i, "ydjl_ctid") + u'/' + list.text(i, "ydjl_sd");
        listed.sort();
        QCOMPARE(listed, QStringList({"B301/1", "B301/2", "B302/1", "S501/2"}));
    }

    // The free rooms are those that never had a reservation row, whatever its state.
    void freeRooms()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const RunValues run = runOn(db);
        QVERIFY(exec(db, "insert into ydjlkf(ydjl_bh,ydjl_ctid,ydjl_ctzt,ydjl_sddate,ydjl_sd) values('OLD','B302',4,'2011-01-01','100')"));
        QVERIFY(saveBooking(run, draft({"B301"}, QDate(2024, 3, 6), "12:00")).ok());
        const QStringList free = roomsOf(overviewRows(run, QDate(2024, 3, 5), "1", OverviewRooms::Free));
        QVERIFY(!free.contains("B301/100"));
        QVERIFY(!free.contains("B302/100"));
        QVERIFY(free.contains("B303/100"));
        QCOMPARE(bookedCells(overviewRows(run, QDate(2024, 3, 5), "1", OverviewRooms::Free)), QStringList());
    }

    void captions_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("dayText");
        QTest::addColumn<QString>("weekday");
        QTest::newRow("a Sunday") << QDate(2011, 1, 30) << "30" << "日";
        QTest::newRow("the first of a month") << QDate(2011, 2, 1) << "01" << "二";
        QTest::newRow("a Saturday") << QDate(2011, 2, 5) << "05" << "六";
    }
    void captions()
    {
        QFETCH(QDate, day);
        QTEST(dayCaption(day), "dayText");
        QTEST(weekdayCaption(day), "weekday");
        QCOMPARE(overviewCell(0), QString());
        QCOMPARE(overviewCell(1), QStringLiteral("订"));
    }
};

LUME_TEST_MAIN(OverviewTest)
#include "test_overview.moc"
