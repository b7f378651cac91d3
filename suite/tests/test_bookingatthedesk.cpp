// A booking made by the reservations program as the front desk meets it:
// Calllume started with the desk's own launch command connects; the desk's
// reservation work turns the booked room reserved in the booking's slot; the
// desk's booked-guest check-in takes the booking over and marks the same
// reservation rows arrived, also after the booking was changed; a cancel on
// the reservations board leaves the room's other bookings reserved.
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <barrier>

#include "desk/board/timeslots.h"
#include "desk/checkin/arrival.h"
#include "desk/checkin/checkincommit.h"
#include "desk/checkin/checkincontext.h"
#include "desk/checkin/registration.h"
#include "desk/shell/programlaunches.h"
#include "foundation/base/clock.h"
#include "hotel/rooms/roomstates.h"
#include "reservations/bookings/bookingstates.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace bookingfixture;
using namespace lume::desk;
using namespace lume::desk::checkin;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

QString roomState(const QSqlDatabase& db, const QString& room)
{
    return scalar(db, "select ctxx_zt from ctxxkf where ctxx_bh=:a1", {room});
}

// The desk's booked-guest arrival of `bookingNo` up to its commit: the
// registration's fields, or the message that stopped it.
struct PreparedArrival {
    RegistrationFields fields;
    QString failure;
};
PreparedArrival prepareArrival(const CheckInContext& ctx, const QString& bookingNo)
{
    const QList<BookingRow> rows = bookingOfSlot(ctx.db, bookingNo, ctx.timeSlotDate, ctx.timeSlot);
    if (rows.isEmpty()) return {{}, QStringLiteral("no booked rows in the desk's slot")};
    const ArrivalDecision d = decideArrival(ctx.db, rows, false, {});
    if (!d.proceed) return {{}, d.outcome.message};
    RegistrationFields f = fieldsFromBooking(rows, d.rooms);
    f.registrationNo = newRegistrationNumber(ctx);
    startNewRegistration(ctx, f.registrationNo, BoardRoom{rows.first().room, rows.first().roomName, rows.first().type}, f.arrival);
    GuestEntry g = f.mainGuest;
    g.idNumber = QStringLiteral("110101199001010011");
    const GuestAdded added = addGuest(ctx, f.registrationNo, g);
    if (!added.outcome.ok) return {{}, added.outcome.message};
    f.deposit = QStringLiteral("0");
    f.paymentMethod = QStringLiteral("现金");
    return {f, {}};
}

// The desk's booked-guest arrival of `bookingNo`, committed; its message when it fails.
QString checkInBooking(Session& session, const QString& bookingNo)
{
    const CheckInContext ctx = checkInContext(session);
    const PreparedArrival a = prepareArrival(ctx, bookingNo);
    if (!a.failure.isEmpty()) return a.failure;
    const CommitResult r = commitNewCheckIn(ctx, a.fields);
    return r.outcome.ok ? QString() : r.outcome.message;
}

} // namespace

class BookingAtTheDeskTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    // The desk's launch of Calllume: its command line and the password in the
    // environment reach a program that connects to the desk's database.
    void startedByTheDesk()
    {
        TestDatabase t;
        auto session = lume::test::deskSession(t.db());
        const lume::test::TestServer server = lume::test::testServer();
        session->connection.server = server.serverName();
        session->connection.password = server.password;
        session->connection.catalogue = t.name();
        session->account.code = QStringLiteral("801");
        session->account.rightFlags.insert(QStringLiteral("kf_ydgl"), QStringLiteral("2222222222222"));
        const LaunchCommand command = reservationsCommand(*session);
        QCOMPARE(command.arguments.value(1), QStringLiteral("******"));
        QVERIFY(!command.arguments.join(u' ').contains(server.password));
        QCOMPARE(command.arguments.value(3), QStringLiteral("801"));

        QTemporaryDir home;
        QProcess p;
        applyCommand(p, command);
        p.setProgram(qEnvironmentVariable("LUME_BIN_DIR") + QStringLiteral("/Calllume"));
        QProcessEnvironment env = p.processEnvironment().isEmpty() ? QProcessEnvironment::systemEnvironment() : p.processEnvironment();
        env.insert(QStringLiteral("LUME_HOME"), home.path());
        env.remove(QStringLiteral("PGPASSWORD"));   // the program has only what the desk gave it
        p.setProcessEnvironment(env);
        const QString before = scalar(t.db(), "select count(*) from pg_stat_activity where datname=:a1", {t.name()});
        p.start();
        QVERIFY(p.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(scalar(t.db(), "select count(*) from pg_stat_activity where datname=:a1", {t.name()}) != before
                                     || p.state() == QProcess::NotRunning,
                                 15000);
        QCOMPARE(p.state(), QProcess::Running);   // connected, its window open
        p.kill();
        p.waitForFinished(10000);
    }

    // Booked for today in the desk's current slot: the desk's reservation
    // work reserves the room, its check-in marks that reservation arrived and
    // links the stay to it; a booking of another day is left alone.
    void reservedThenCheckedIn()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(setSlots(db, {{"1", "06:00"}, {"2", "18:00"}}));
        const RunValues run = runOn(db);
        const SaveOutcome today = saveBooking(run, draft({"B301", "B302"}, QDate(2024, 3, 5), "11:30"));
        QVERIFY2(today.ok(), qPrintable(today.message));
        QVERIFY(saveBooking(run, draft({"B303"}, QDate(2024, 3, 6), "11:30", "13900000002")).ok());
        const QString b301 = scalar(db, "select ydjl_bh from ydjlkf where ydjl_ctid='B301'");

        auto session = lume::test::deskSession(db);
        session->account.code = QStringLiteral("888");
        QVERIFY(runReservationWork(*session));
        QCOMPARE(session->currentTimeSlot, QStringLiteral("1"));
        const QString reserved = roomStateCode(RoomState::Reserved);
        QCOMPARE(roomState(db, "B301"), reserved);
        QCOMPARE(roomState(db, "B302"), reserved);
        QVERIFY(roomState(db, "B303") != reserved);
        QCOMPARE(reservationLines(db, "B301", QDate(2024, 3, 5), "1").customer, QStringLiteral("李四"));

        const QString failure = checkInBooking(*session, today.bookingNo);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(scalar(db, "select ydjl_ctzt from ydjlkf where ydjl_bh=:a1", {b301}), QStringLiteral("2"));
        QCOMPARE(scalar(db, "select string_agg(ydjl_ctid||':'||ydjl_ctzt, ',' order by ydjl_ctid) from ydjlkf"),
                 QStringLiteral("B301:2,B302:2,B303:1"));
        QCOMPARE(scalar(db, "select ktdjxx_ydbh from kfdjxx where ktdjxx_ctbh='B301'"), b301);
    }

    // A booking window opened before the desk checked the booking in and
    // saved after it is refused: the rows stay arrived while the stays are open.
    void windowLoadedBeforeTheDeskCheckedIn()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(setSlots(db, {{"1", "06:00"}, {"2", "18:00"}}));
        const RunValues run = runOn(db);
        const SaveOutcome booked = saveBooking(run, draft({"B301", "B302"}, QDate(2024, 3, 5), "11:30"));
        QVERIFY(booked.ok());
        auto window = loadBooking(run, booked.bookingNo);
        QVERIFY(window);

        auto session = lume::test::deskSession(db);
        session->account.code = QStringLiteral("888");
        QVERIFY(runReservationWork(*session));
        const QString failure = checkInBooking(*session, booked.bookingNo);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        window->remark = QStringLiteral("晚到");
        const SaveOutcome late = saveBooking(run, *window);
        QCOMPARE(late.result, SaveOutcome::Refused);
        QCOMPARE(late.message, kBookingChanged);
        QCOMPARE(scalar(db, "select string_agg(ydjl_ctid||':'||ydjl_ctzt||':'||ydjl_bz, ',' order by ydjl_ctid) from ydjlkf"),
                 QStringLiteral("B301:2:,B302:2:"));
    }

    // The desk checks in today's two-room booking while, at the same moment,
    // the reservations program books the same two rooms for tomorrow (named
    // the other way round) or saves today's booking from a window opened
    // before: both take the rooms first, then the reservation rows, so no
    // two wait for each other in a circle. The desk's check-in goes through
    // every round; the booking is saved, or, changed after the check-in,
    // refused with its message; nothing fails.
    void twoRoomBookingRacingTheDesk()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(setSlots(db, {{"1", "06:00"}, {"2", "18:00"}}));
        const RunValues run = runOn(db);
        auto session = lume::test::deskSession(db);
        session->account.code = QStringLiteral("888");
        for (int round = 0; round < 14; ++round) {
            const QStringList rooms = {QStringLiteral("B3%1").arg(2 * round + 1, 2, 10, QLatin1Char('0')),
                                       QStringLiteral("B3%1").arg(2 * round + 2, 2, 10, QLatin1Char('0'))};
            const SaveOutcome today = saveBooking(run, draft(rooms, QDate(2024, 3, 5), "11:30"));
            QVERIFY2(today.ok(), qPrintable(today.message));
            QVERIFY(runReservationWork(*session));
            const CheckInContext ctx = checkInContext(*session);
            const PreparedArrival arrival = prepareArrival(ctx, today.bookingNo);
            QVERIFY2(arrival.failure.isEmpty(), qPrintable(arrival.failure));
            const bool changeToday = round % 2 == 1;
            BookingDraft booking = draft({rooms.at(1), rooms.at(0)}, QDate(2024, 3, 6), "12:00", "13900000002");
            if (changeToday) {
                booking = *loadBooking(run, today.bookingNo);
                booking.remark = QStringLiteral("晚到");
            }

            std::barrier both(2);
            SaveOutcome saved;
            CommitResult checkIn;
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase station) {
                if (i == 0) {
                    const RunValues stationRun = runOn(station);
                    both.arrive_and_wait();
                    // Starting a little later round by round, the save meets
                    // the check-in at every step of its transaction.
                    QThread::usleep(1500 * round);
                    saved = saveBooking(stationRun, booking);
                } else {
                    CheckInContext stationCtx = ctx;
                    stationCtx.db = station;
                    both.arrive_and_wait();
                    checkIn = commitNewCheckIn(stationCtx, arrival.fields);
                }
            }));
            QVERIFY2(checkIn.outcome.ok, qPrintable(checkIn.outcome.message));
            QCOMPARE(scalar(db, "select count(*) from kfdjxx where ktdjxx_ctbh = any(cast(:a1 as text[])) "
                                "and ktdjxx_xfzt_e='true'",
                            {u'{' + rooms.join(u',') + u'}'}),
                     QStringLiteral("2"));
            QCOMPARE(scalar(db, "select string_agg(ydjl_ctid||':'||ydjl_ctzt, ',' order by ydjl_ctid) from ydjlkf "
                                "where ydjl_pydbh=:a1",
                            {today.bookingNo}),
                     rooms.at(0) + QStringLiteral(":2,") + rooms.at(1) + QStringLiteral(":2"));
            if (changeToday && !saved.ok()) {
                QCOMPARE(saved.result, SaveOutcome::Refused);
                QCOMPARE(saved.message, kBookingChanged);
                continue;
            }
            QVERIFY2(saved.ok(), qPrintable(saved.message));
            if (!changeToday)
                QCOMPARE(scalar(db, "select string_agg(ydjl_ctid||':'||ydjl_ctzt, ',' order by ydjl_ctid) from ydjlkf "
                                    "where ydjl_pydbh=:a1",
                                {saved.bookingNo}),
                         rooms.at(0) + QStringLiteral(":1,") + rooms.at(1) + QStringLiteral(":1"));
        }
    }

    // A changed booking keeps its reservation numbers, so the desk takes over
    // the rows it already knew; a cancel on the board ends one booking and
    // the desk still reserves the room for the other.
    void changedAndCancelled()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const RunValues run = runOn(db);
        const SaveOutcome first = saveBooking(run, draft({"B305"}, QDate(2024, 3, 5), "11:00"));
        QVERIFY(first.ok());
        const QString key = scalar(db, "select ydjl_bh from ydjlkf where ydjl_pydbh=:a1", {first.bookingNo});
        auto loaded = loadBooking(run, first.bookingNo);
        QVERIFY(loaded);
        loaded->time = QStringLiteral("11:45");
        loaded->rooms << room("B306");
        QVERIFY(saveBooking(run, *loaded).ok());
        QCOMPARE(scalar(db, "select ydjl_bh from ydjlkf where ydjl_pydbh=:a1 and ydjl_ctid='B305'", {first.bookingNo}), key);

        const SaveOutcome other = saveBooking(run, draft({"B306"}, QDate(2024, 3, 5), "10:30", "13900000002"));
        QCOMPARE(other.result, SaveOutcome::Refused);   // the same slot of the same day
        QVERIFY(cancelReservationRow(run, scalar(db, "select ydjl_bh from ydjlkf where ydjl_ctid='B306'")).done);

        auto session = lume::test::deskSession(db);
        session->account.code = QStringLiteral("888");
        QVERIFY(runReservationWork(*session));
        QCOMPARE(roomState(db, "B305"), roomStateCode(RoomState::Reserved));
        QVERIFY(roomState(db, "B306") != roomStateCode(RoomState::Reserved));
        QVERIFY(checkInBooking(*session, first.bookingNo).isEmpty());
        QCOMPARE(scalar(db, "select ydjl_ctzt from ydjlkf where ydjl_bh=:a1", {key}), QStringLiteral("2"));
        QCOMPARE(scalar(db, "select ktdjxx_ydbh from kfdjxx where ktdjxx_ctbh='B305'"), key);
    }
};

LUME_TEST_MAIN(BookingAtTheDeskTest)
#include "test_bookingatthedesk.moc"
