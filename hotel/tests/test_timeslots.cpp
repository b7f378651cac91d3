// The time-slot rule: the slot and day of a clock reading, from rows given
// and from the slot table.
#include <QSqlQuery>

#include "hotel/timeslots/timeslots.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::TestDatabase;

// Checks which slot a clock reading falls in and which day it is booked to. The rule is first
// tried on rows given directly, with fixed readings around each boundary, then on rows read from
// the slot table. A slot runs from its begin up to the next begin, and the last one runs on past
// midnight, so a reading before the first begin belongs to the last slot of the day before. The
// metatype declaration lets whole slot lists be data columns.
Q_DECLARE_METATYPE(QList<TimeSlotRow>)

namespace {

// A fixed day instead of the system date keeps the expected dates constant.
const QDate kToday(2024, 3, 5);

QDateTime at(const QString& time, const QDate& day = kToday)
{
    // The length picks the format: "12:30:00" has 8 characters, while "23:59:59.500" has 12 and
    // needs the milliseconds.
    return QDateTime(day, QTime::fromString(time, time.size() > 8 ? "HH:mm:ss.zzz" : "HH:mm:ss"));
}

// In begin order, as the finder expects its rows; the last slot covers 23:00 to 05:00 and so spans
// two dates.
QList<TimeSlotRow> fourSlots()
{
    return {{"1", "05:00"}, {"2", "11:00"}, {"3", "17:00"}, {"4", "23:00"}};
}

} // namespace

class TestTimeSlotRule : public QObject {
    Q_OBJECT
private slots:
    void slotOfTheClock_data();
    void slotOfTheClock();
    void slotFromTheTable();
};

void TestTimeSlotRule::slotOfTheClock_data()
{
    QTest::addColumn<QList<TimeSlotRow>>("rows");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("date");

    const QString today = "2024-03-05", yesterday = "2024-03-04";
    QTest::newRow("12:30 in the 11:00 slot") << fourSlots() << at("12:30:00") << "2" << today;
    QTest::newRow("23:30 in the last slot, today") << fourSlots() << at("23:30:00") << "4" << today;
    // 02:00 lies before the first begin at 05:00, so the last slot is chosen and the date goes
    // back one day.
    QTest::newRow("02:00 past midnight, yesterday") << fourSlots() << at("02:00:00") << "4" << yesterday;
    QTest::newRow("16:59:59 still the 11:00 slot") << fourSlots() << at("16:59:59") << "2" << today;
    // A begin belongs to the slot it opens: 16:59:59 is still in slot 2, 17:00:00 already in slot
    // 3.
    QTest::newRow("17:00:00 opens the 17:00 slot") << fourSlots() << at("17:00:00") << "3" << today;
    QTest::newRow("23:00:00 opens the night slot, today") << fourSlots() << at("23:00:00") << "4" << today;
    // Half a second before midnight must not be rounded up into the next day.
    QTest::newRow("23:59:59.500 still today") << fourSlots() << at("23:59:59.500") << "4" << today;
    QTest::newRow("17:00:01 in the 17:00 slot") << fourSlots() << at("17:00:01") << "3" << today;
    QTest::newRow("05:00:00 opens the first slot") << fourSlots() << at("05:00:00") << "1" << today;
    QTest::newRow("04:59:59 still the night slot") << fourSlots() << at("04:59:59") << "4" << yesterday;
    QTest::newRow("midnight in the night slot") << fourSlots() << at("00:00:00") << "4" << yesterday;

    // With a single slot from 00:01, just the first minute after midnight counts to the day
    // before; the rest of the day is today's.
    const QList<TimeSlotRow> single{{"100", "00:01"}};
    QTest::newRow("single slot before its begin") << single << at("00:00:30") << "100" << yesterday;
    QTest::newRow("single slot at its begin opens the day") << single << at("00:01:00") << "100" << today;
    QTest::newRow("single slot after its begin") << single << at("00:01:01") << "100" << today;
    QTest::newRow("single slot at noon") << single << at("12:00:00") << "100" << today;
    QTest::newRow("single slot in the last second") << single << at("23:59:59.500") << "100" << today;

    // "-" stands for no slot, and the date is then today's.
    QTest::newRow("no slot at all") << QList<TimeSlotRow>{} << at("12:30:00") << "-" << today;
    // The row exists and its begin has passed, but a code of blanks gives the same result as an
    // empty list.
    QTest::newRow("blank code counts as none") << QList<TimeSlotRow>{{" ", "00:01"}} << at("12:00:00") << "-"
                                               << today;
    // A begin that is not a time ends the finder with what it chose so far.
    QTest::newRow("bad begin before a choice")
        << QList<TimeSlotRow>{{"1", "05:00"}, {"2", "zz"}} << at("06:00:00") << "" << today;
    // 04:00 is before the first begin, so the last slot is taken at once and its begin "zz" is not
    // needed. At 06:00, in the row above, it is needed, and the code comes out empty.
    QTest::newRow("bad begin never read")
        << QList<TimeSlotRow>{{"1", "05:00"}, {"2", "zz"}} << at("04:00:00") << "2" << yesterday;
    // 61 minutes is no time, yet the only slot is still chosen and the date stays today's.
    QTest::newRow("bad begin of the only slot")
        << QList<TimeSlotRow>{{"7", "7:61"}} << at("12:00:00") << "7" << today;
}

void TestTimeSlotRule::slotOfTheClock()
{
    QFETCH(QList<TimeSlotRow>, rows);
    QFETCH(QDateTime, now);
    QFETCH(QString, code);
    QFETCH(QString, date);
    const CurrentSlot slot = findCurrentSlot(rows, now);
    QCOMPARE(slot.code, code);
    QCOMPARE(slot.date, date);
}

void TestTimeSlotRule::slotFromTheTable()
{
    TestDatabase tdb;
    QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
    const QSqlDatabase db = tdb.db();

    // Rows are taken in begin order, whatever order they were written in.
    QVERIFY(exec(db, "delete from bcxxkf"));
    // By begin the order is M, D, E, N. The night slot is written first, so a finder taking rows
    // as stored would go wrong at 12:30, where D is right.
    for (const auto& [code, begin] : QList<QPair<QString, QString>>{{"N", "23:00"}, {"M", "05:00"}, {"E", "17:00"}, {"D", "11:00"}})
        QVERIFY(exec(db, "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) values (:a1,:a2,:a3)", {code, code, begin}));
    // The second argument is the previous code. "x" is no slot's code, so it would show at once if
    // it were returned by mistake.
    QCOMPARE(findCurrentSlot(db, "x", at("12:30:00")).code, QString("D"));
    QCOMPARE(findCurrentSlot(db, "x", at("02:00:00")).code, QString("N"));

    QVERIFY(exec(db, "delete from bcxxkf"));
    // An empty table is a valid answer and gives "-"; the previous code "x" is kept only when the
    // query fails.
    QCOMPARE(findCurrentSlot(db, "x", at("12:30:00")).code, QString("-"));

    // A failing query keeps the previous code; the date is today's.
    QVERIFY(exec(db, "drop table bcxxkf"));
    // 02:00 is chosen because a night slot would move the date back to 2024-03-04; after a failure
    // no slot is known and the date is not moved.
    const CurrentSlot kept = findCurrentSlot(db, "D", at("02:00:00"));
    QCOMPARE(kept.code, QString("D"));
    QCOMPARE(kept.date, QString("2024-03-05"));
}

LUME_TEST_MAIN(TestTimeSlotRule)
#include "test_timeslots.moc"
