// The pickers and the reserved-guest arrival: guest history, member and unit
// searches, and a booking's rooms carried into the check-in.
#include "desk/checkin/arrival.h"
#include "desk/checkin/checkincommit.h"
#include "checkinfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using lume::test::TestDatabase;

// Checks how a reservation turns into a check-in and what the search lists return, with a
// TestDatabase of its own for each test. On the booking path, bookingOfSlot picks the reservation
// rows, decideArrival settles which rooms can be taken, and those rooms go through
// fieldsFromBooking and startNewRegistration to commitNewCheckIn, so each step needs the result of
// the one before. The search tests put in a few rows and compare what comes back with fixed
// values. The clock stands at kNow during a test because the booking dates are written out as
// literals.
class ArrivalTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    // Qt Test runs cleanup after each data row too, and also after a QVERIFY that left the test
    // early, so the fixed time never leaks into the next test.
    void cleanup() { Clock::reset(); }

    // The booked guest's arrival: only the booking's rows of the current date
    // and slot, each room once; the registration is filled from it and the
    // commit marks those reservations arrived.
    void bookedGuestArrives()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(booking(db, "R1", "B302", "2024-03-05", "100"));
        QVERIFY(booking(db, "R2", "B301", "2024-03-05", "100"));
        QVERIFY(booking(db, "R2b", "B301", "2024-03-05", "100"));   // the room booked twice for the slot
        QVERIFY(booking(db, "R3", "B303", "2024-03-06", "100"));    // another date
        QVERIFY(booking(db, "R4", "B304", "2024-03-05", "2"));    // another slot
        // All four rooms get state 3, so R3 and R4 can drop out only for their date or slot and
        // not for the state of their rooms.
        QVERIFY(exec(db, "update ctxxkf set ctxx_zt='3' where ctxx_bh in ('B301','B302','B303','B304')"));
        const CheckInContext ctx = station(db);

        const QList<BookingRow> rows = bookingOfSlot(db, "P1", ctx.timeSlotDate, ctx.timeSlot);
        QCOMPARE(rows.size(), 2);
        const ArrivalDecision d = decideArrival(db, rows, false, {});
        QVERIFY(d.proceed);
        // The list is in room order: B301 comes first although R1, the booking of B302, was
        // inserted before R2. Of the two bookings of B301, R2 is the one kept.
        QCOMPARE(roomsOf(d.rooms), QStringList({"B301/R2", "B302/R1"}));

        RegistrationFields f = fieldsFromBooking(rows, d.rooms);
        QCOMPARE(f.mainGuest.name, QStringLiteral("预订人"));
        QCOMPARE(f.mainGuest.sex, QStringLiteral("女"));
        f.registrationNo = newRegistrationNumber(ctx);
        // B301 is both the room the registration is opened from and one of the arrival's rooms. It
        // must be entered once, so two rooms result and not three, with keys ending in 0 and 1.
        const StartedRegistration s =
            startNewRegistration(ctx, f.registrationNo, BoardRoom{"B301", "B301", "1"}, f.arrival);
        QCOMPARE(s.rooms.size(), 2);
        QVERIFY(s.rooms[0].key.endsWith('0') && s.rooms[1].key.endsWith('1'));
        // The id number is set on a copy, so f.mainGuest goes to the commit just as the booking
        // filled it.
        GuestEntry g = f.mainGuest;
        g.idNumber = QStringLiteral("ID");
        QVERIFY(addGuest(ctx, f.registrationNo, g).outcome.ok);
        f.deposit = QStringLiteral("0");
        f.paymentMethod = QStringLiteral("现金");
        const CommitResult r = commitNewCheckIn(ctx, f);
        QVERIFY2(r.outcome.ok, qPrintable(r.outcome.message));
        QCOMPARE(scalar(db, "select string_agg(ktdjxx_ctbh||':'||Ktdjxx_ydbh, ',' order by ktdjxx_ctbh) from kfdjxx"),
                 QStringLiteral("B301:R2,B302:R1"));
        // R2b stays at 1 although its room is now occupied: the stay of B301 carries R2, and only
        // the reservations named by a stay move to 2.
        QCOMPARE(scalar(db, "select string_agg(Ydjl_Bh||':'||Ydjl_ctzt, ',' order by Ydjl_Bh) from ydjlkf"),
                 QStringLiteral("R1:2,R2:2,R2b:1,R3:1,R4:1"));
    }

    // The pick dialog's lists of a payer's stays and the registration's choices.
    void staysAndChoices()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(seedPayersAndItems(db));
        const CheckInContext ctx = station(db);
        RegistrationFields f = prepare(ctx, {"B308"}, 1);
        f.payerCode = QStringLiteral("U01");
        QVERIFY(commitNewCheckIn(ctx, f).outcome.ok);
        const QList<PayerStay> stays = staysOfPayer(db, "U01");
        QCOMPARE(stays.size(), 1);
        QCOMPARE(stays[0].room, QStringLiteral("B308"));
        QVERIFY(staysOfPayer(db, "U02").isEmpty());

        // The row inserted first must come out second. Its krly_xs is 2 against 1, so neither
        // insertion order nor krly_bh order would give the expected list.
        QVERIFY(insertRow(db, "krly", {{"krly_bh", "1"}, {"krly_mc", "电话"}, {"krly_xs", "2"}, {"krly_mr", "N"}}));
        QVERIFY(insertRow(db, "krly", {{"krly_bh", "2"}, {"krly_mc", "上门"}, {"krly_xs", "1"}, {"krly_mr", "Y"}}));
        // Only the employee with Ygxx_kf set to Y is offered; 甲 has the lower code but is marked N
        // and must not appear.
        QVERIFY(insertRow(db, "ygxx", {{"Ygxx_bh", "02"}, {"Ygxx_xm", "乙"}, {"Ygxx_kf", "Y"}}));
        QVERIFY(insertRow(db, "ygxx", {{"Ygxx_bh", "01"}, {"Ygxx_xm", "甲"}, {"Ygxx_kf", "N"}}));
        const RegistrationChoices c = registrationChoices(db);
        QCOMPARE(c.sources, QStringList({"上门", "电话"}));
        QVERIFY(!c.paymentMethods.isEmpty());
        QCOMPARE(c.staff.size(), 1);
        QCOMPARE(c.staff[0].code + c.staff[0].name, QStringLiteral("02乙"));
    }

    void roomNoLongerReserved()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(booking(db, "R1", "B301", "2024-03-05", "100"));
        QVERIFY(booking(db, "R2", "B302", "2024-03-05", "100"));
        QVERIFY(exec(db, "update ctxxkf set ctxx_zt='3' where ctxx_bh='B301'"));
        const QList<BookingRow> rows = bookingOfSlot(db, "P1", "2024-03-05", "100");
        // Arrival is decided in two calls. The first, unconfirmed, stops at B302, which was never
        // set to state 3, but still hands back the rooms that can be taken. The second passes true
        // with that list and goes on with B301 alone.
        ArrivalDecision d = decideArrival(db, rows, false, {});
        QVERIFY(!d.proceed);
        QCOMPARE(d.outcome.message, QStringLiteral("【B302】非预订状态"));
        QCOMPARE(roomsOf(d.rooms), QStringList({"B301/R1"}));
        d = decideArrival(db, rows, true, d.rooms);
        QVERIFY(d.proceed);
        QCOMPARE(roomsOf(d.rooms), QStringList({"B301/R1"}));
    }

    void guestHistory_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("names");
        // Both ends of the period count: 00:00:00 on the first day and 23:59:59 on the last are
        // found. The newest guest comes first. 所有宾客 in the sex column means no filter by sex.
        QTest::newRow("the whole period, midnight included") << "所有宾客" << "" << QStringList{"晚", "午夜"};
        QTest::newRow("by sex") << "女" << "" << QStringList{"午夜"};
        QTest::newRow("keyword in the phone, trimmed") << "所有宾客" << " 555 " << QStringList{"晚"};
        QTest::newRow("a quote is just a character") << "所有宾客" << "O'" << QStringList{};
    }
    void guestHistory()
    {
        QFETCH(QString, sex);
        QFETCH(QString, keyword);
        QFETCH(QStringList, names);
        TestDatabase t;
        QVERIFY(insertRow(t.db(), "cust", {{"cust_bh", "1"}, {"cust_xm", "午夜"}, {"cust_xb", "女"},
                                           {"cust_djnow", "2024-03-01 00:00:00"}}));
        QVERIFY(insertRow(t.db(), "cust",
                          {{"cust_bh", "2"},
                           {"cust_xm", "晚"},
                           {"cust_xb", "男"},
                           {"cust_lxdh", "5550"},
                           {"cust_djnow", "2024-03-05 23:59:59"}}));
        // One second before the first day, so this guest must be missing from every row's result.
        QVERIFY(
            insertRow(t.db(), "cust", {{"cust_bh", "3"}, {"cust_xm", "早前"}, {"cust_djnow", "2024-02-29 23:59:59"}}));
        QStringList found;
        for (const GuestRow& g : searchGuestHistory(t.db(), QDate(2024, 3, 1), QDate(2024, 3, 5), sex, keyword))
            found << g.entry.name;
        QCOMPARE(found, names);
    }

    void unitSearchOnTheTextAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("nothing typed: every unit, newest agreement first") << "" << QStringList{"U01", "U02"};
        QTest::newRow("one character") << "甲" << QStringList{"U01"};
        QTest::newRow("two characters") << "乙公" << QStringList{"U02"};
        QTest::newRow("by code in any case") << "u02" << QStringList{"U02"};
        QTest::newRow("a quote") << "'" << QStringList{};
    }
    void unitSearchOnTheTextAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        QStringList found;
        for (const UnitListRow& u : searchUnits(t.db(), text)) found << u.code;
        QCOMPARE(found, codes);
    }

    void memberSearch()
    {
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        QCOMPARE(searchMembers(t.db(), "").size(), 2);
        const QList<MemberListRow> one = searchMembers(t.db(), " M001 ");
        QCOMPARE(one.size(), 1);
        QCOMPARE(one[0].name, QStringLiteral("王会员"));
        QCOMPARE(one[0].idNumber, QStringLiteral("M-ID"));
        // Pasted into the SQL, this text would make the condition true for every member and return
        // both; bound as a value it matches no one.
        QCOMPARE(searchMembers(t.db(), "M001' or '1'='1").size(), 0);
    }
};

// The class with Q_OBJECT lives in a .cpp, so its moc output has to be included here, after the
// class is complete.
LUME_TEST_MAIN(ArrivalTest)
#include "test_arrival.moc"
