// The reservation list and the state changes: the search by period, state and
// text, a cancel of a whole booking that leaves arrived rooms arrived, a
// restore that tests the rooms again, and the board's cancel of one room's
// current reservation that leaves the room's other reservations alone.
#include "bookingfixture.h"
#include "foundation/base/clock.h"
#include "reservations/bookings/bookingstates.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace bookingfixture;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// Puts the whole table into one string, a room:date:state item per row such as
// "B301:2024-03-06:4", sorted by arrival date and then room. One comparison thus shows both the
// rows that changed and those that had to stay.
QString states(const QSqlDatabase& db)
{
    return scalar(db, "select string_agg(ydjl_ctid||':'||ydjl_ydrq||':'||ydjl_ctzt, ',' order by ydjl_ydrq, ydjl_ctid) from ydjlkf");
}

// Books through saveBooking with full rights and returns the booking number, or an empty string
// when the save did not succeed. Tests that need the booking to exist therefore check isEmpty().
QString saved(const QSqlDatabase& db, const QStringList& rooms, const QDate& day, const QString& time,
              const QString& phone = QStringLiteral("13900000001"), const QString& name = QStringLiteral("李四"))
{
    const SaveOutcome out = saveBooking(runOn(db), draft(rooms, day, time, phone, name));
    return out.ok() ? out.bookingNo : QString();
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists. Each
// test opens its own TestDatabase, and the expected strings and counts rely on ydjlkf holding only
// the rows that test wrote.
class BookingStatesTest : public QObject {
    Q_OBJECT
private slots:
    // Saving refuses arrivals that have passed, so the clock must stand before the fixed dates of
    // March 6 and 7. cleanup() also runs after a failed check, so a fixed time does not reach the
    // next test.
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    // The expected rooms refer to the bookings search() makes: B301 and B302 on March 6 at 00:00,
    // B303 that day at 23:59 and cancelled, S501 on March 7 under another name and phone.
    void search_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rooms");
        const QDate d6(2024, 3, 6), d7(2024, 3, 7);
        // With `from` equal to `to`, both 00:00 and 23:59 of that day must be found, while S501 on
        // the next day must not.
        QTest::newRow("one whole day, every state") << d6 << d6 << int(StateFilter::All) << "" << "B301,B302,B303";
        QTest::newRow("booked only") << d6 << d7 << int(StateFilter::Booked) << "" << "B301,B302,S501";
        QTest::newRow("cancelled only") << d6 << d7 << int(StateFilter::Cancelled) << "" << "B303";
        QTest::newRow("a text in the room number") << d6 << d7 << int(StateFilter::All) << "301" << "B301";
        // Only the phone 13900000002 contains 0002; the other rooms were booked with 13900000001.
        QTest::newRow("a text in the phone") << d6 << d7 << int(StateFilter::All) << "0002" << "S501";
        QTest::newRow("a text in the name") << d6 << d7 << int(StateFilter::All) << "王" << "S501";
        QTest::newRow("a day without arrivals") << d7.addDays(1) << d7.addDays(1) << int(StateFilter::All) << "" << "";
    }
    void search()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, filter);
        QFETCH(QString, text);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(!saved(db, {"B301", "B302"}, QDate(2024, 3, 6), "00:00").isEmpty());
        QVERIFY(!saved(db, {"B303"}, QDate(2024, 3, 6), "23:59").isEmpty());
        // The state is set by plain SQL, so this test of the search does not depend on
        // cancelBooking.
        QVERIFY(exec(db, "update ydjlkf set ydjl_ctzt=4 where ydjl_ctid='B303'"));
        QVERIFY(!saved(db, {"S501"}, QDate(2024, 3, 7), "08:00", "13900000002", "王五").isEmpty());
        const ResultRows r = searchBookings(runOn(db), DayRange::days(from, to), StateFilter(filter), text);
        QStringList rooms;
        for (int i = 0; i < r.size(); ++i) rooms << r.text(i, "ydjl_ctid");
        // The result is compared as a set of rooms: sorting takes the order of the search out of
        // the check.
        rooms.sort();
        QTEST(rooms.join(u','), "rooms");
    }

    // Cancelling from any row of a booking cancels its booked rooms; a room
    // the desk has meanwhile taken over stays arrived, and a booking with no
    // booked room left is not cancelled at all.
    void cancelWholeBooking()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const QString booking = saved(db, {"B301", "B302", "B303"}, QDate(2024, 3, 6), "12:00");
        // A booking of another customer on the same day and at the same time; its row must still
        // be in state 1 after the cancel.
        const QString other = saved(db, {"B305"}, QDate(2024, 3, 6), "12:00", "13900000002");
        // Stands in for the desk's check-in of one of the three rooms.
        QVERIFY(exec(db, "update ydjlkf set ydjl_ctzt=2 where ydjl_ctid='B302'"));
        QVERIFY(cancelBooking(runOn(db), booking).done);
        QCOMPARE(states(db), QStringLiteral("B301:2024-03-06:4,B302:2024-03-06:2,B303:2024-03-06:4,B305:2024-03-06:1"));
        // The booking's rows are now in states 4, 2 and 4. None is in state 1, so a second cancel
        // has nothing to change and must say so.
        const StateChange again = cancelBooking(runOn(db), booking);
        QVERIFY(!again.done);
        QCOMPARE(again.message, kNotBookedState);
        QCOMPARE(bookingStateText("4"), QStringLiteral("退订"));
        QCOMPARE(bookingStateText("2"), QStringLiteral("到达"));
        // A state code without a wording comes back as it is.
        QCOMPARE(bookingStateText("9"), QStringLiteral("9"));
        Q_UNUSED(other);
    }

    // A restore tests the rooms again: while another booking holds one of
    // them in the slot nothing changes; once that one is cancelled, it works.
    void restoreTestsRoomsAgain()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const QString first = saved(db, {"B301", "B302"}, QDate(2024, 3, 6), "12:00");
        QVERIFY(cancelBooking(runOn(db), first).done);
        // This save succeeds only because the first booking's B302 is cancelled. 12:30 must lie in
        // the same slot as 12:00, or the restore below would meet no conflict.
        const QString second = saved(db, {"B302"}, QDate(2024, 3, 6), "12:30", "13900000002");
        QVERIFY(!second.isEmpty());
        const StateChange refused = restoreBooking(runOn(db), first);
        QVERIFY(!refused.done);
        // Only B302 is named, since B301 is free; the item is the room number and the room name,
        // which are the same here.
        QCOMPARE(refused.message, kNotBookable + QStringLiteral("\n(B302 B302)  "));
        // B301 could have been restored but stays in state 4: one taken room holds back the whole
        // booking.
        QCOMPARE(states(db), QStringLiteral("B301:2024-03-06:4,B302:2024-03-06:4,B302:2024-03-06:1"));
        QVERIFY(cancelBooking(runOn(db), second).done);
        QVERIFY(restoreBooking(runOn(db), first).done);
        QCOMPARE(scalar(db, "select string_agg(ydjl_ctzt::text, ',' order by ydjl_ctid) from ydjlkf where ydjl_pydbh=:a1", {first}),
                 QStringLiteral("1,1"));
        // The rows are in state 1 again, so a further restore finds nothing cancelled.
        QCOMPARE(restoreBooking(runOn(db), first).message, kNotCancelledState);
    }

    // The board cancels the one reservation its tile shows: the room's other
    // reservations of that day and its history stay as they were.
    void boardCancelEndsOneReservation()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        // Two slots are needed so that B301 can be booked twice on March 6: 08:00 falls in slot 1
        // and 19:00 in slot 2.
        QVERIFY(setSlots(db, {{"1", "06:00"}, {"2", "18:00"}}));
        QVERIFY(!saved(db, {"B301"}, QDate(2024, 3, 6), "08:00").isEmpty());
        QVERIFY(!saved(db, {"B301"}, QDate(2024, 3, 6), "19:00", "13900000002").isEmpty());
        QVERIFY(!saved(db, {"B301"}, QDate(2024, 3, 7), "08:00", "13900000003").isEmpty());
        // An arrived stay in the same room, day and slot as the 08:00 reservation, written
        // directly. A cancel that went by room and slot instead of the row's key could reach it.
        QVERIFY(exec(db, "insert into ydjlkf(ydjl_bh,ydjl_ctid,ydjl_ctzt,ydjl_ydrq,ydjl_sddate,ydjl_sd,ydjl_ydsj) "
                         "values('OLD','B301',2,'2024-03-06','2024-03-06','1','07:00')"));
        // The date is part of the condition because B301 is also booked at 08:00 on March 7.
        const QString key = scalar(db, "select ydjl_bh from ydjlkf where ydjl_ctid='B301' and ydjl_ydsj='08:00' and ydjl_ydrq='2024-03-06'");
        QVERIFY(cancelReservationRow(runOn(db), key).done);
        QCOMPARE(scalar(db, "select string_agg(ydjl_ydrq||' '||ydjl_ydsj||':'||ydjl_ctzt, ',' order by ydjl_ydrq, ydjl_ydsj) from ydjlkf"),
                 QStringLiteral("2024-03-06 07:00:2,2024-03-06 08:00:4,2024-03-06 19:00:1,2024-03-07 08:00:1"));
        // a second station's cancel of the same reservation changes nothing more
        QVERIFY(!cancelReservationRow(runOn(db), key).done);
    }

    // Each change asks its own right of the operator's string, whichever
    // window calls it; refused, nothing is written.
    void changesNeedTheirRight_data()
    {
        // `position` counts from 1 in the rights string. Cancelling a whole booking and cancelling
        // a single row share position 3.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("position");
        QTest::newRow("a new booking") << "add" << 1;
        QTest::newRow("a booking modified") << "modify" << 2;
        QTest::newRow("a booking cancelled") << "cancel" << 3;
        QTest::newRow("a room's reservation cancelled") << "cancel row" << 3;
        QTest::newRow("a booking restored") << "restore" << 4;
    }
    void changesNeedTheirRight()
    {
        QFETCH(QString, change);
        QFETCH(int, position);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        // Prepared with full rights, one booking still booked and one cancelled, so that each
        // change has a fitting target and only the right stands in its way.
        const QString booked = saved(db, {"B301"}, QDate(2024, 3, 6), "12:00");
        const QString cancelled = saved(db, {"B302"}, QDate(2024, 3, 6), "12:00", "13900000002");
        QVERIFY(!booked.isEmpty() && cancelBooking(runOn(db), cancelled).done);
        QString rights = QStringLiteral("2222222222222");
        // Takes away the one right under test and leaves the others at '2'; position 3, for
        // instance, changes index 2.
        rights[position - 1] = u'1';
        const RunValues run = runOn(db, rights);
        // Key, room, state and time of each row: a cancel or restore would show in the state, the
        // modification to 13:00 in the time.
        const QString before = scalar(db, "select string_agg(ydjl_bh||ydjl_ctid||ydjl_ctzt||ydjl_ydsj, ',' order by "
                                          "ydjl_bh) from ydjlkf");
        QString message;
        if (change == u"add") {
            message = saveBooking(run, draft({"B303"}, QDate(2024, 3, 6), "12:00", "13900000003")).message;
        } else if (change == u"modify") {
            // Loading goes through the same reduced rights and must still succeed; the refusal is
            // expected from the save.
            const std::optional<BookingDraft> d = loadBooking(run, booked);
            QVERIFY(d);
            BookingDraft later = *d;
            later.time = QStringLiteral("13:00");
            message = saveBooking(run, later).message;
        } else if (change == u"cancel") {
            message = cancelBooking(run, booked).message;
        } else if (change == u"cancel row") {
            // The booking has a single room, so its number leads to exactly one row key.
            message = cancelReservationRow(run, scalar(db, "select ydjl_bh from ydjlkf where ydjl_pydbh=:a1", {booked}))
                          .message;
        } else {
            message = restoreBooking(run, cancelled).message;
        }
        // The exact message matters: a refusal for another reason, such as a taken room or a wrong
        // state, would not prove that the right was asked.
        QCOMPARE(message, kNoRight);
        QCOMPARE(scalar(db, "select string_agg(ydjl_bh||ydjl_ctid||ydjl_ctzt||ydjl_ydsj, ',' order by ydjl_bh) from ydjlkf"),
                 before);
        // string_agg leaves out a row whose joined text is null, so the count is checked as well:
        // the two prepared rows and no third.
        QCOMPARE(scalar(db, "select count(*) from ydjlkf"), QStringLiteral("2"));
    }
};

LUME_TEST_MAIN(BookingStatesTest)
#include "test_bookingstates.moc"
