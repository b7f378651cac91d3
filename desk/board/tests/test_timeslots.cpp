// Time slots, the reserved state of booked rooms, the reservation lines of a
// reserved room and the blink rule of today's reminders.
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

#include "foundation/base/clock.h"
#include "desk/domain/session.h"
#include "desk/board/timeslots.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::Clock;
using lume::test::TestDatabase;

namespace {

using lume::test::exec;

// The fixtures spell this day as the text 2024-03-05, with 2024-03-04 and 2024-03-06 as its
// neighbours, so changing it here means changing those strings too.
const QDate kToday(2024, 3, 5);

QDateTime at(const QString& time, const QDate& day = kToday)
{
    // The length picks the format: "12:30:00" has 8 characters and is read without milliseconds,
    // anything longer must carry them, as in "12:30:00.250". Text that fits neither gives an
    // invalid time, which QDateTime turns into midnight.
    return QDateTime(day, QTime::fromString(time, time.size() > 8 ? "HH:mm:ss.zzz" : "HH:mm:ss"));
}

QList<TimeSlotRow> fourSlots()
{
    // The tests lean on these bounds: 12:30 falls in slot "2", 18:00 in slot "3".
    return {{"1", "05:00"}, {"2", "11:00"}, {"3", "17:00"}, {"4", "23:00"}};
}

// One database per test function: the rows of a table share it, and the
// first row builds the fixture.
struct FunctionDatabase {
    std::unique_ptr<TestDatabase> tdb;
    QString function;
    // True when the database was just made for the running function.
    bool open()
    {
        const QString current = QString::fromLatin1(QTest::currentTestFunction());
        // Qt Test reports the same function name for each data row, so from the second row on this
        // returns false and the row works on whatever the earlier rows left behind.
        if (tdb && function == current) return false;
        // Destroys the old database before the new one is made; assigning alone would construct
        // the new one while the old one still exists.
        tdb.reset();
        tdb = std::make_unique<TestDatabase>();
        function = current;
        return true;
    }
    // Needs an earlier open(), since tdb is null until then.
    QSqlDatabase db() const { return tdb->db(); }
};

QString slotRoomState(const QSqlDatabase& db, const QString& room)
{
    QSqlQuery q = lume::newQuery(db);
    // A failed query and a missing room both give "?", which matches no expected state and so
    // fails the comparison visibly.
    if (!lume::OpenWithParams(q, "select Ctxx_zt from ctxxkf where Ctxx_bh=:a1", {room}) || !q.next()) return "?";
    return q.value(0).toString();
}

} // namespace

class TestTimeSlots : public QObject {
    Q_OBJECT

    FunctionDatabase m_db;

private slots:
    // Qt Test runs this after each data row as well, so a time set by one row never reaches the
    // next.
    void cleanup()
    {
        Clock::reset();
    }
    // open() drops a database only when another function asks for one, so the last one is still
    // alive here.
    void cleanupTestCase() { m_db.tdb.reset(); }

    void slotFromTheDatabase();
    void reservedRoomsFollowTheSlot_data();
    void reservedRoomsFollowTheSlot();
    void slotCodeIsBoundNotSpliced();
    void slotWorkTakesRoomsInKeyOrder_data();
    void slotWorkTakesRoomsInKeyOrder();
    void slotWorkGoesOnBesideARowNamingTheRoom();
    void reservationLinesOfAReservedRoom_data();
    void reservationLinesOfAReservedRoom();
    void remindersOfToday();
    void reminderBlinkRule_data();
    void reminderBlinkRule();
};

void TestTimeSlots::slotFromTheDatabase()
{
    TestDatabase tdb;
    QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
    const QSqlDatabase db = tdb.db();
    Session session(db);

    // The seeded single slot, through the session.
    Clock::set(at("00:00:40"));
    // At 00:00:40 the slot that began the day before is still running, so its date is 2024-03-04;
    // by 08:00 the same slot has begun anew and the date moves to 2024-03-05.
    updateCurrentSlot(session);
    QCOMPARE(session.currentTimeSlot, QString("100"));
    QCOMPARE(session.currentTimeSlotDate, QString("2024-03-04"));
    Clock::set(at("08:00:00"));
    updateCurrentSlot(session);
    QCOMPARE(session.currentTimeSlotDate, QString("2024-03-05"));
}

// Rooms in every state, with their bookings; R03 starts reserved.
static bool buildReservationFixture(const QSqlDatabase& db)
{
    // Removes the seeded slots and rooms, so that the current slot depends on fourSlots() alone.
    // The chain of && stops at the first failure, and the function then returns false without
    // running further statements.
    bool ok = exec(db, "delete from bcxxkf") && exec(db, "delete from ctxxkf");
    for (const TimeSlotRow& s : fourSlots())
        ok = ok && exec(db, "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) values (:a1,:a1,:a2)", {s.code, s.begin});
    // The second value is the room state: "0" occupied, "1" available, "2" to be cleaned, "3"
    // reserved, "5" pre-settled. Z99 gets no booking and serves as the control room that must stay
    // available throughout.
    const QList<QPair<QString, QString>> rooms = {{"R01", "1"}, {"R02", "1"}, {"R03", "3"}, {"R04", "0"}, {"R05", "2"},
                                                  {"R06", "5"}, {"R07", "1"}, {"R08", "1"}, {"R09", "1"}, {"Z99", "1"}};
    for (const auto& [room, state] : rooms)
        ok = ok && exec(db, "insert into ctxxkf (Ctxx_bh,Ctxx_zt) values (:a1,:a2)", {room, state});
    // The state here is the booking's own, not the room's: "1" means booked.
    struct Booking { QString room, state, date, slot; };
    // R07, R08 and R02 each differ from the matching booking of R01 in one value: the date, the
    // state or the slot. R04, R05 and R06 match fully, so only their room state can keep them from
    // being reserved.
    const QList<Booking> bookings = {
        {"R01", "1", "2024-03-05", "2"}, {"R02", "1", "2024-03-05", "3"}, {"R04", "1", "2024-03-05", "2"},
        {"R05", "1", "2024-03-05", "2"}, {"R06", "1", "2024-03-05", "2"}, {"R07", "1", "2024-03-04", "2"},
        {"R08", "2", "2024-03-05", "2"}, {"R09", "1", "2024-03-05", "2"}, {"R09", "1", "2024-03-05", "2"},
    };
    int n = 0;
    // The counter gives the bookings the numbers 1 to 9, which keeps the two otherwise equal
    // bookings of R09 apart.
    for (const Booking& b : bookings)
        ok = ok && exec(db, "insert into ydjlkf (Ydjl_Bh,Ydjl_ctid,Ydjl_ctzt,Ydjl_Ydrq,Ydjl_sd) values (:a1,:a2,:a3,:a4,:a5)",
                        {QString::number(++n), b.room, b.state, b.date, b.slot});
    return ok;
}

void TestTimeSlots::reservedRoomsFollowTheSlot_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("inMorning");     // after the work in slot "2"
    QTest::addColumn<QString>("inEvening");     // after the work in slot "3"

    // The first row sees R03 reserved before the work; the work of each row
    // starts by freeing every reserved room, so rows do not depend on each other.
    QTest::newRow("reserved without a booking") << "R03" << "1" << "1";
    // Going from "3" back to "1" shows the release step: the evening run frees the room and finds
    // no booking for slot "3".
    QTest::newRow("available, booked for the morning slot") << "R01" << "3" << "1";
    QTest::newRow("available, booked for the evening slot") << "R02" << "1" << "3";
    // Marking takes only rooms in state "1", so an occupied room keeps its state although its
    // booking matches.
    QTest::newRow("occupied, booked") << "R04" << "0" << "0";
    QTest::newRow("to be cleaned, booked") << "R05" << "2" << "2";
    QTest::newRow("pre-settled, booked") << "R06" << "5" << "5";
    QTest::newRow("booking of yesterday") << "R07" << "1" << "1";
    QTest::newRow("booking no longer booked") << "R08" << "1" << "1";
    // The booked rooms are matched with "in", so a second booking changes nothing here, whereas
    // reservationLines() gives no lines for such a room.
    QTest::newRow("two bookings of the slot") << "R09" << "3" << "1";
}

void TestTimeSlots::reservedRoomsFollowTheSlot()
{
    QFETCH(QString, room);
    QFETCH(QString, inMorning);
    QFETCH(QString, inEvening);

    // Only the first row builds the fixture; later rows start from the evening states of the row
    // before.
    if (m_db.open()) {
        QVERIFY2(m_db.tdb->isValid(), qPrintable(m_db.tdb->error()));
        QVERIFY(buildReservationFixture(m_db.db()));
    }
    const QSqlDatabase db = m_db.db();
    Session session(db);
    Clock::set(at("12:30:00"));
    QVERIFY(runReservationWork(session));
    QCOMPARE(session.currentTimeSlot, QString("2"));
    QCOMPARE(slotRoomState(db, room), inMorning);
    QCOMPARE(slotRoomState(db, "Z99"), QString("1"));

    // The same session goes on, so this run has to replace slot "2" and free the rooms that the
    // morning run reserved.
    Clock::set(at("18:00:00"));
    QVERIFY(runReservationWork(session));
    QCOMPARE(session.currentTimeSlot, QString("3"));
    QCOMPARE(slotRoomState(db, room), inEvening);
    QCOMPARE(slotRoomState(db, "Z99"), QString("1"));
}

void TestTimeSlots::slotCodeIsBoundNotSpliced()
{
    TestDatabase tdb;
    QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
    const QSqlDatabase db = tdb.db();
    Session session(db);
    // Spliced between quotes, this code would read 'A' or '1'='1', a condition true for every
    // booking, and Q2 would be reserved along with Q1.
    const QString code = "A' or '1'='1";
    QVERIFY(exec(db, "delete from bcxxkf"));
    // Beginning at 00:01, this slot is the current one at 12:00, while slot B has not begun.
    QVERIFY(exec(db, "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) values (:a1,'quoted','00:01')", {code}));
    // the other booking's slot, begun later in the day
    QVERIFY(exec(db, "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) values ('B','later','23:00')"));
    QVERIFY(exec(db, "delete from ctxxkf"));
    QVERIFY(exec(db, "insert into ctxxkf (Ctxx_bh,Ctxx_zt) values ('Q1','1'),('Q2','1')"));
    QVERIFY(exec(db, "insert into ydjlkf (Ydjl_Bh,Ydjl_ctid,Ydjl_ctzt,Ydjl_Ydrq,Ydjl_sd) values "
                     "('1','Q1',1,'2024-03-05',:a1),('2','Q2',1,'2024-03-05','B')", {code}));
    Clock::set(at("12:00:00"));
    QVERIFY(runReservationWork(session));
    QCOMPARE(session.currentTimeSlot, code);
    QCOMPARE(slotRoomState(db, "Q1"), QString("3"));
    // This is the check that tells binding from splicing: Q2 is booked today, but in slot B.
    QCOMPARE(slotRoomState(db, "Q2"), QString("1"));
    const ReservationLines lines = reservationLines(db, "Q1", kToday, code);
    QVERIFY(lines.found);
}

// The slot's work changes many rooms at once; while a station holds one of
// them, as a check-in of reserved rooms locks them, it takes them in key
// order too: rooms reserved without a booking of the slot are released,
// rooms booked in it are reserved.
void TestTimeSlots::slotWorkTakesRoomsInKeyOrder_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("booked");
    QTest::addColumn<QString>("after");
    // Without a booking, only the release statement has rooms to change, so this row tests its
    // locking alone.
    QTest::newRow("release") << "3" << false << "1";
    // Both rooms start available, so the release finds nothing and the locking under test is that
    // of the marking statement.
    QTest::newRow("reserve") << "1" << true << "3";
}

void TestTimeSlots::slotWorkTakesRoomsInKeyOrder()
{
    QFETCH(QString, before);
    QFETCH(bool, booked);
    QFETCH(QString, after);
    TestDatabase tdb;
    QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
    const QSqlDatabase db = tdb.db();
    QVERIFY(exec(db, "delete from bcxxkf") && exec(db, "delete from ydjlkf") && exec(db, "delete from ctxxkf"));
    for (const TimeSlotRow& s : fourSlots())
        QVERIFY(exec(db, "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) values (:a1,:a1,:a2)", {s.code, s.begin}));
    QVERIFY(exec(db, "insert into ctxxkf (Ctxx_bh,Ctxx_zt) values ('Q1',:a1),('Q2',:a1)", {before}));
    // Slot "2" is the one running at 12:30, the time set below, so both bookings count.
    if (booked)
        QVERIFY(exec(db, "insert into ydjlkf (Ydjl_Bh,Ydjl_ctid,Ydjl_ctzt,Ydjl_Ydrq,Ydjl_sd) values "
                         "('1','Q1',1,'2024-03-05','2'),('2','Q2',1,'2024-03-05','2')"));
    Clock::set(at("12:30:00"));
    // Starts false so that the check below also fails if the callback is never called. The
    // callback opens its session on the connection it is handed, not on db, because the work must
    // compete with another station's lock.
    bool ran = false;
    QCOMPARE(lume::test::holdFirstThenTakeTheRest(tdb, "ctxxkf", "Ctxx_bh", {"Q1", "Q2"}, [&](QSqlDatabase other) {
                 Session session(other);
                 ran = runReservationWork(session);
             }),
             QString());
    QVERIFY(ran);
    QCOMPARE(slotRoomState(db, "Q1"), after);
    QCOMPARE(slotRoomState(db, "Q2"), after);
}

// A row being written that names a room holds it for key share until its
// commit (a booking or a stay of another station): the slot's work changes
// the room's state beside it, without waiting (a wait would end at the lock
// timeout in a failure).
void TestTimeSlots::slotWorkGoesOnBesideARowNamingTheRoom()
{
    TestDatabase tdb;
    QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
    const QSqlDatabase db = tdb.db();
    QVERIFY(exec(db, "delete from ydjlkf") && exec(db, "delete from ctxxkf"));
    // Both rooms are reserved and no booking is left, so the work has to release them, Q1 being
    // the one held.
    QVERIFY(exec(db, "insert into ctxxkf (Ctxx_bh,Ctxx_zt) values ('Q1','3'),('Q2','3')"));
    // The lock has to come from another connection, as a session never waits for its own locks.
    QSqlDatabase holder = tdb.openSecondConnection(QStringLiteral("naming_holder"));
    QSqlQuery h(holder);
    // Without an open transaction the row lock would end with the select itself.
    QVERIFY(holder.transaction());
    // In PostgreSQL a key share lock conflicts with "for update" but not with "for no key update",
    // nor with an update that leaves the key columns alone. A stronger lock in the slot's work
    // would make it wait here.
    QVERIFY(h.exec("select 1 from ctxxkf where Ctxx_bh='Q1' for key share"));
    QVERIFY(exec(db, "set lock_timeout='2s'"));
    Session session(db);
    Clock::set(at("12:30:00"));
    QVERIFY(runReservationWork(session));
    // Committed only after the work has returned, so the lock was held for its whole run.
    QVERIFY(holder.commit());
    QCOMPARE(slotRoomState(db, "Q1"), QString("1"));
    QCOMPARE(slotRoomState(db, "Q2"), QString("1"));
}

void TestTimeSlots::reservationLinesOfAReservedRoom_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("arrival");

    QTest::newRow("one booking") << "B1" << true << "张三" << "13800000001" << "12:45:00";
    // More than one match counts as not found, and the text fields then stay empty.
    QTest::newRow("two bookings") << "B2" << false << "" << "" << "";
    QTest::newRow("booking in another slot") << "B3" << false << "" << "" << "";
    QTest::newRow("booking of another day") << "B4" << false << "" << "" << "";
    QTest::newRow("no booking") << "B5" << false << "" << "" << "";
}

void TestTimeSlots::reservationLinesOfAReservedRoom()
{
    QFETCH(QString, room);
    QFETCH(bool, found);
    QFETCH(QString, customer);
    QFETCH(QString, phone);
    QFETCH(QString, arrival);

    if (m_db.open()) {
        QVERIFY2(m_db.tdb->isValid(), qPrintable(m_db.tdb->error()));
        // The booking state is fixed at 1, so only the room, the date and the slot decide whether
        // a booking matches.
        const QString ins = "insert into ydjlkf (Ydjl_Bh,Ydjl_ctid,Ydjl_ctzt,Ydjl_Ydrq,Ydjl_sd,ydjl_khmc,ydjl_dh,ydjl_ydsj) "
                            "values (:a1,:a2,1,:a3,:a4,:a5,:a6,:a7)";
        const QSqlDatabase db = m_db.db();
        // the slots and rooms the bookings name
        QVERIFY(exec(db, "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) values ('2','2','11:00'),('3','3','17:00')"));
        // The rooms are in state "1", not reserved: reservationLines() reads the bookings only and
        // does not look at the room state.
        QVERIFY(exec(db, "insert into ctxxkf (Ctxx_bh,Ctxx_zt) values ('B1','1'),('B2','1'),('B3','1'),('B4','1')"));
        QVERIFY(exec(db, ins, {"1", "B1", "2024-03-05", "2", "张三", "13800000001", "12:45:00"}));
        QVERIFY(exec(db, ins, {"2", "B2", "2024-03-05", "2", "李四", "1", "13:00:00"}));
        QVERIFY(exec(db, ins, {"3", "B2", "2024-03-05", "2", "王五", "2", "14:00:00"}));
        QVERIFY(exec(db, ins, {"4", "B3", "2024-03-05", "3", "赵六", "3", "18:00:00"}));
        QVERIFY(exec(db, ins, {"5", "B4", "2024-03-06", "2", "钱七", "4", "12:00:00"}));
    }
    const QSqlDatabase db = m_db.db();

    const ReservationLines lines = reservationLines(db, room, kToday, "2");
    QCOMPARE(lines.found, found);
    QCOMPARE(lines.customer, customer);
    QCOMPARE(lines.phone, phone);
    QCOMPARE(lines.arrival, arrival);
}

void TestTimeSlots::remindersOfToday()
{
    TestDatabase tdb;
    QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
    const QSqlDatabase db = tdb.db();
    const QString ins = "insert into khtx (khtx_bh,khtx_txdx,khtx_txnr,khtx_txdatetime) values (:a1,:a2,:a3,:a4)";
    // The first five reminders probe the day's edges: 00:00:00 and 23:59:59 of today belong to it,
    // 23:59:59 of yesterday and 00:00:00 of tomorrow do not.
    QVERIFY(exec(db, ins, {"1", "A101", "morning call", "2024-03-05 00:00:00"}));
    QVERIFY(exec(db, ins, {"2", "A102", "taxi", "2024-03-05 18:30:00"}));
    QVERIFY(exec(db, ins, {"3", "A103", "late", "2024-03-05 23:59:59"}));
    QVERIFY(exec(db, ins, {"4", "A104", "yesterday", "2024-03-04 23:59:59"}));
    QVERIFY(exec(db, ins, {"5", "A105", "tomorrow", "2024-03-06 00:00:00"}));

    ReminderWatch watch;
    QSqlQuery q = lume::newQuery(db);
    QVERIFY(openTodaysReminders(q, kToday));
    QStringList whom;
    while (q.next()) whom << lume::fieldText(q, "khtx_txdx");
    // Latest time first, so the order is the reverse of the insertion.
    QCOMPARE(whom, QStringList({"A103", "A102", "A101"}));
    QVERIFY(watch.check(q.size()));          // 0 -> 3: blink
    QVERIFY(!watch.check(q.size()));         // unchanged: hide

    QVERIFY(exec(db, ins, {"6", "A106", "new", "2024-03-05 12:00:00"}));
    QVERIFY(openTodaysReminders(q, kToday));
    QCOMPARE(q.size(), 4);
    // The count went from 3 to 4, so the icon blinks again.
    QVERIFY(watch.check(q.size()));
    QCOMPARE(watch.ReminderCount, 4);
}

void TestTimeSlots::reminderBlinkRule_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<bool>>("blinks");
    // The count starts at 0, so a first result of 0 is no change and does not blink.
    QTest::newRow("nothing today") << QList<int>{0, 0} << QList<bool>{false, false};
    QTest::newRow("a new one blinks once") << QList<int>{1, 1, 1} << QList<bool>{true, false, false};
    // A falling count blinks too: 3 to 1 and 1 to 0 are changes, while the repeated 3 and the
    // repeated 0 are not.
    QTest::newRow("each change blinks") << QList<int>{2, 3, 3, 1, 0, 0}
                                        << QList<bool>{true, true, false, true, true, false};
}

void TestTimeSlots::reminderBlinkRule()
{
    QFETCH(QList<int>, counts);
    QFETCH(QList<bool>, blinks);
    // One watch lives through all the counts of a row, since each answer depends on the count
    // before it.
    ReminderWatch watch;
    for (int i = 0; i < counts.size(); ++i) {
        QCOMPARE(watch.check(counts[i]), blinks[i]);
        QCOMPARE(watch.ReminderCount, counts[i]);
    }
}

// The class is declared in this source file, so its Q_OBJECT code comes from the .moc include that
// follows.
LUME_TEST_MAIN(TestTimeSlots)
#include "test_timeslots.moc"
