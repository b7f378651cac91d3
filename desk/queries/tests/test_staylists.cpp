// The stay and guest lists against stays written by the desk's own check-in
// and night audit: only open stays count as in the house, every filter binds
// its own text, the night-audit report takes each stay's spend once, repeating
// reminders fall due on their days, and a registered guest cannot be deleted.
#include <QSqlQuery>
#include <latch>

#include "desk/board/roomactions.h"
#include "desk/queries/guestrecords.h"
#include "desk/queries/reminders.h"
#include "desk/queries/stayqueries.h"
#include "desk/settlement/nightaudit.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fixtures.h"
#include "testsupport/stations.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::queries;

namespace {

// The tests count their dates from this day, and init() sets the program's clock to kNow. kNow is
// built from kToday, so kToday has to stay declared first.
const QDate kToday(2024, 3, 5);
const QDateTime kNow(kToday, QTime(9, 0, 0));

// Gives one text per row in the order of the result, so comparing it with a list checks the
// sorting as well as the rows. Tests that do not care about order sort the list first. An empty
// result gives an empty list.
QStringList columnOf(const ResultRows& rows, const QString& field)
{
    QStringList out;
    for (int r = 0; r < rows.size(); ++r) out << rows.text(r, field);
    return out;
}

// A stay of `room` opened at `opened`, leaving at `leaving`; open or departed.
test::StayKeys stay(const QSqlDatabase& db, const QString& room, const QDateTime& opened, const QDateTime& leaving,
                    bool open = true, const QString& sales = QStringLiteral("*"), const QString& name = QStringLiteral("张三"))
{
    // One registration with one room at 200.00 and one guest. Designated initializers must follow
    // the order in which the fields are declared, so a field added here has to keep that order.
    test::StayOptions o;
    o.rooms = {test::StayRoom{.room = room, .price = Money::fromFen(20000), .departure = leaving}};
    o.openedAt = opened;
    o.open = open;
    o.salesStaffName = sales;
    o.guests = {test::Guest{.name = name}};
    return test::registerStay(db, o);
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. init() and cleanup() run around every such row. Each test opens its own
// TestDatabase and fills it itself, so the clock is the one thing the tests share. A failing
// QVERIFY or QCOMPARE returns from the slot at once, which lets later lines rely on the sizes and
// keys checked before them.
class StayListsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    // Runs after a failed test too, so a clock moved inside a test, as remindersFallDue() does,
    // does not carry over into the next one.
    void cleanup() { Clock::reset(); }

    // Due to leave today lists the open stays only; overdue compares with the
    // program's clock, not the server's.
    void inTheHouseOnly()
    {
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QDateTime yesterday(kToday.addDays(-1), QTime(14, 0));
        // At the clock's 09:00, B301 should have left an hour ago and B302 has until 12:00. B303
        // had the earliest leaving time, 07:00, but is closed, so it would show up in any list
        // that forgot to ask for open stays.
        QVERIFY(stay(t.db(), "B301", yesterday, QDateTime(kToday, QTime(8, 0))).ok);
        QVERIFY(stay(t.db(), "B302", yesterday, QDateTime(kToday, QTime(12, 0))).ok);
        QVERIFY(stay(t.db(), "B303", yesterday, QDateTime(kToday, QTime(7, 0)), false).ok);
        DepartureFilter f;
        f.range = DayRange::days(kToday, kToday);
        QCOMPARE(columnOf(expectedDepartures(t.db(), f), "ktdjxx_ctbh"), (QStringList{"B301", "B302"}));
        // The overdue list is asked for yesterday, the day the stays were opened, although they
        // leave today. Its range therefore does not select by the leaving time; that is compared
        // with the moment passed as the last argument.
        f.range = DayRange::days(yesterday.date(), yesterday.date());
        // 12:00 lies after the program's 09:00 though long before the server's time
        QCOMPARE(columnOf(overdueStays(t.db(), f, Clock::now()), "ktdjxx_ctbh"), QStringList{"B301"});
        // the accounts of the guests in the house: the departed guest of B303 is not one
        InHouseFilter accounts;
        accounts.range = DayRange::days(yesterday.date(), kToday);
        QCOMPARE(columnOf(inHouseBalances(t.db(), accounts), "ktdjxx_ctbh"), (QStringList{"B301", "B302"}));
    }

    void filtersBindTheirOwnText_data()
    {
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QStringList>("rooms");
        // 李 alone fits B301 and S501, and 30 alone fits B301 and B302, so only B301 meets both
        // conditions.
        QTest::newRow("both given") << "李" << "30" << QStringList{"B301"};
        QTest::newRow("room only, any case") << "" << "b30" << QStringList{"B301", "B302"};
        QTest::newRow("sales only") << "王" << "" << QStringList{"B302"};
        // Were the quote pasted into the statement, it would end the SQL literal early and the
        // query would fail. Bound as a value, it is just a character that no room number contains,
        // and the list is empty.
        QTest::newRow("a quote is a character") << "" << "B3'" << QStringList{};
        // Texts of blanks count as no filter, so the three stays come back. Matched literally, two
        // spaces would find none of them.
        QTest::newRow("blanks add nothing") << "  " << "  " << QStringList{"B301", "B302", "S501"};
    }
    // The sales-manager and room texts are two conditions, each on its own text.
    void filtersBindTheirOwnText()
    {
        QFETCH(QString, sales);
        QFETCH(QString, room);
        QFETCH(QStringList, rooms);
        test::TestDatabase t;
        const QDateTime opened(kToday.addDays(-1), QTime(14, 0));
        const QDateTime leaving(kToday, QTime(12, 0));
        QVERIFY(stay(t.db(), "B301", opened, leaving, true, "李经理").ok);
        QVERIFY(stay(t.db(), "B302", opened, leaving, true, "王经理").ok);
        // The sales name ends in 30 on purpose. If the room text were also compared with the sales
        // name, S501 would pass both conditions of the row "both given" and appear beside B301.
        QVERIFY(stay(t.db(), "S501", opened, leaving, true, "李经理30").ok);
        DepartureFilter f;
        f.range = DayRange::days(kToday, kToday);
        f.salesManager = sales;
        f.room = room;
        QStringList got = columnOf(expectedDepartures(t.db(), f), "ktdjxx_ctbh");
        // Only the set of rooms matters here, so the list is sorted to match the expected rooms,
        // which are written in ascending order.
        got.sort();
        QCOMPARE(got, rooms);
    }

    // The accounts list takes a room number or an area's name, a quote in it
    // as a plain character; the balance is against the room's running amount.
    void inHouseAccounts()
    {
        test::TestDatabase t;
        const QDateTime opened(kToday.addDays(-1), QTime(14, 0));
        test::StayOptions o;
        o.rooms = {test::StayRoom{.room = "B301", .price = Money::fromFen(20000)}};
        o.openedAt = opened;
        // The deposit sets B301 apart from B302, which is registered without one being given, so
        // the balance filter further down has one stay to keep and one to drop.
        o.deposit = Money::fromFen(50000);
        QVERIFY(test::registerStay(t.db(), o).ok);
        QVERIFY(stay(t.db(), "B302", opened, QDateTime(kToday, QTime(12, 0))).ok);
        const QString area = test::scalar(t.db(), "select Ctxx_qy from ctxxkf where Ctxx_bh='B301'");
        // The area is looked up through B301 and then renamed. The doubled quote in the SQL
        // literal stores a single one, so the stored name equals the filter text O'Brien楼 below.
        QVERIFY(test::exec(t.db(), "update ctqykf set ctqy_mc='O''Brien楼' where Ctqy_bh=:a1", {area}));
        InHouseFilter f;
        f.range = DayRange::days(opened.date(), kToday);
        f.areas = true;
        f.roomOrArea = "O'Brien楼";
        const ResultRows byArea = inHouseBalances(t.db(), f);
        // Other rooms may belong to the same area, so the test asks that B301 be among the rows
        // and not that it be the only one.
        QVERIFY(byArea.size() >= 1);
        QVERIFY(columnOf(byArea, "ktdjxx_ctbh").contains("B301"));
        // The areas switch stays on, yet a room number in lower case still finds its room: the one
        // text is tried against both the room and the area.
        f.roomOrArea = "b302";
        QCOMPARE(columnOf(inHouseBalances(t.db(), f), "ktdjxx_ctbh"), QStringList{"B302"});
        // With the text cleared, the balance condition is the only one left besides the range. The
        // amount is passed as text, as the filter holds it.
        f.roomOrArea.clear();
        f.compare = BalanceCompare::Above;
        f.amount = "0";
        const ResultRows above = inHouseBalances(t.db(), f);
        QCOMPARE(columnOf(above, "ktdjxx_ctbh"), QStringList{"B301"});
        // The expected balance is worked out from the row's own running amount: the deposit of
        // 500.00 less Ctxx_xfje. The test thus holds whatever the room has been charged so far.
        QCOMPARE(above.money(0, "ye"), Money::fromFen(50000) - above.money(0, "Ctxx_xfje"));
    }

    // After the audit of a day with three stays, two of them one group, the
    // report per stay equals the audit's records summed by kind, and each
    // stay's spend stands once.
    void nightAuditReportSumsTheAuditOnce()
    {
        test::TestDatabase t;
        const QDateTime opened(kToday, QTime(8, 0));
        test::StayOptions group;
        // Two rooms in one registration make two stays of one group. g.stays follows the order of
        // the rooms, so index 0 is B301 and index 1 is B302; the lines added and the loop below
        // depend on this.
        group.rooms = {test::StayRoom{.room = "B301", .price = Money::fromFen(28800)},
                       test::StayRoom{.room = "B302", .price = Money::fromFen(26800)}};
        group.openedAt = opened;
        group.deposit = Money::fromFen(100000);
        const test::StayKeys g = test::registerStay(t.db(), group);
        QVERIFY(g.ok);
        const test::StayKeys single = stay(t.db(), "B303", opened, QDateTime(kToday.addDays(1), QTime(12, 0)));
        QVERIFY(single.ok);
        // Two lines on the same stay are what reveals double counting: a report that joined the
        // stay to its lines and summed the stay's spend would count it once per line.
        const QStringList water = test::addLines(t.db(), g.stays[0], {test::Line{.quantity = "3"}, test::Line{}});
        QCOMPARE(water.size(), 2);
        const QStringList call = test::addLines(t.db(), single.stay(), {test::Line{.name = "长途电话", .price = Money::fromFen(1250)}});
        QCOMPARE(call.size(), 1);
        // The kinds are set before the audit runs, because the audit's records are later summed by
        // kind. The statement binds one key to each of its two placeholders, so water must hold
        // exactly the two keys checked above.
        QVERIFY(test::exec(t.db(), "update xfxxkf set xfxx_xflx='S' where Xfxx_xh=:a1 or Xfxx_xh=:a2", water));
        QVERIFY(test::exec(t.db(), "update xfxxkf set xfxx_xflx='T' where Xfxx_xh=:a1", call));
        QVERIFY(settlement::runNightAudit(t.db(), kToday).ok());

        const ResultRows report = nightAuditReport(t.db(), kToday);
        QCOMPARE(columnOf(report, "ktdjxx_ctbh"), (QStringList{"B301", "B302", "B303"}));
        for (int r = 0; r < report.size(); ++r) {
            // Row r is matched to its stay by position. That works because the rooms were just
            // compared in order, which also proves that there are three rows and the index stays
            // in range.
            const QString stayKey = (QStringList{g.stays[0], g.stays[1], single.stay()})[r];
            // Sums the audit's own records for one stay, day and kind. The kind goes through LIKE,
            // so "%" takes every kind and gives the day's total. A sum over no rows is null in
            // SQL, and coalesce turns it into 0, as for phone calls on B302, which has none.
            auto audited = [&](const QString& kind) {
                return Money::parse(test::scalar(t.db(),
                                                 "select coalesce(sum(Xfxx_xfje),0) from ysrecord where Xfxx_ktlsh=:a1 "
                                                 "and xfxx_xflx like :a2 and xfxx_ysdate=:a3",
                                                 {stayKey, kind, kToday.toString("yyyy-MM-dd")}));
            };
            QCOMPARE(report.money(r, "fj"), audited("F"));
            QCOMPARE(report.money(r, "sp"), audited("S"));
            QCOMPARE(report.money(r, "tel"), audited("T"));
            QCOMPARE(report.money(r, "xfje"), audited("%"));
            // xftotal is the stay's whole spend as kept on its own record, whereas xfje is the
            // spend of the audited day. It is therefore compared with kfdjxx and not with the
            // audit's records.
            QCOMPARE(report.money(r, "xftotal"),
                     Money::parse(test::scalar(t.db(), "select Ktdjxx_xfje from kfdjxx where ktdjxx_xh=:a1", {stayKey})));
        }
        // Fixed amounts back up the loop, where two zeros would also compare equal. 40.00 is both
        // water lines of B301 together, and 12.50 is the one call of B303.
        QCOMPARE(report.money(0, "sp"), Money::fromFen(4000));
        QCOMPARE(report.money(2, "tel"), Money::fromFen(1250));
        // A day that was never audited gives an empty report, not rows of zeros.
        QVERIFY(nightAuditReport(t.db(), kToday.addDays(-1)).isEmpty());
    }

    // The report of the second audited day holds that day's audit lines
    // only, not the first day's.
    void nightAuditReportOfTheSecondDay()
    {
        test::TestDatabase t;
        const QDate day1 = kToday.addDays(-1);
        const test::StayKeys s = stay(t.db(), "B301", QDateTime(day1, QTime(8, 0)), QDateTime(kToday.addDays(2), QTime(12, 0)));
        QVERIFY(s.ok);
        QCOMPARE(test::addLines(t.db(), s.stay(), {test::Line{.at = QDateTime(day1, QTime(10, 0))}}).size(), 1);
        QVERIFY(settlement::runNightAudit(t.db(), day1).ok());
        // The second day's line is added after the first audit has run, so that it falls to the
        // audit of kToday. Its price differs from that of the first day's line, which keeps the
        // two days' sums from matching by chance.
        QCOMPARE(test::addLines(t.db(), s.stay(), {test::Line{.price = Money::fromFen(1250), .at = QDateTime(kToday, QTime(8, 0))}})
                     .size(),
                 1);
        QVERIFY(settlement::runNightAudit(t.db(), kToday).ok());
        const auto audited = [&](const QDate& d) {
            return Money::parse(test::scalar(t.db(), "select coalesce(sum(Xfxx_xfje),0) from ysrecord where xfxx_ysdate=:a1",
                                             {d.toString("yyyy-MM-dd")}));
        };
        // The first day must have brought in money. Otherwise a report that wrongly added it to
        // the second day would still show the right sum.
        QVERIFY(audited(day1) > Money());
        const ResultRows report = nightAuditReport(t.db(), kToday);
        QCOMPARE(report.size(), 1);
        QCOMPARE(report.money(0, "xfje"), audited(kToday));
    }

    void remindersFallDue_data()
    {
        QTest::addColumn<int>("kind");          // index of 当次 每天 每月 每年
        QTest::addColumn<QDate>("savedOn");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // The days must be in ascending order: the range check at the end of the test runs from
        // the first to the last, and expects the first as the earliest day due.
        QTest::addColumn<QList<QDate>>("due");      // days it is listed for
        QTest::addColumn<QList<QDate>>("notDue");
        const QDate feb29(2024, 2, 29);
        QTest::newRow("daily wake-up")
            << 1 << QDate(2024, 3, 5) << 0 << 0 << QList<QDate>{{2024, 3, 5}, {2024, 3, 6}, {2024, 4, 30}, {2025, 1, 1}}
            << QList<QDate>{{2024, 3, 4}};
        // In a month without a 31st the reminder falls on the last day: 29 February, 30 April, 30
        // June. May has 31 days, so 30 May is not due, nor is 28 February in the leap year 2024.
        QTest::newRow("monthly on the 31st, saved in February")
            << 2 << QDate(2024, 2, 10) << 0 << 31 << QList<QDate>{feb29, {2024, 3, 31}, {2024, 4, 30}, {2024, 6, 30}}
            << QList<QDate>{{2024, 2, 28}, {2024, 3, 30}, {2024, 4, 29}, {2024, 5, 30}};
        QTest::newRow("yearly on 29 February") << 3 << QDate(2024, 2, 10) << 2 << 29
                                               << QList<QDate>{feb29, {2025, 2, 28}, {2028, 2, 29}}
                                               << QList<QDate>{{2025, 3, 1}, {2024, 3, 29}};
        // In 2025 it falls on 28 February, and in 2028 it is back on the 29th. The chosen day has
        // to be kept as 29, not replaced by the day that fitted the year of saving.
        QTest::newRow("yearly on 29 February, saved in a year without one")
            << 3 << QDate(2025, 2, 10) << 2 << 29 << QList<QDate>{{2025, 2, 28}, {2028, 2, 29}}
            << QList<QDate>{{2025, 2, 27}, {2025, 3, 1}};
        QTest::newRow("once") << 0 << QDate(2024, 3, 5) << 0 << 0 << QList<QDate>{{2024, 3, 5}}
                              << QList<QDate>{{2024, 3, 6}, {2024, 4, 5}};
    }
    // A reminder saved through the dialog's routine is in the main window's
    // list of the days it falls due, and listed for those days' ranges, at
    // its time of day.
    void remindersFallDue()
    {
        QFETCH(int, kind);
        QFETCH(QDate, savedOn);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QList<QDate>, due);
        QFETCH(QList<QDate>, notDue);
        test::TestDatabase t;
        Clock::set(QDateTime(savedOn, QTime(10, 0)), true);
        ReminderEntry e;
        e.target = "B301";
        e.text = "叫早";
        e.kind = kind;
        e.date = savedOn;
        e.time = QTime(6, 30);
        e.month = month;
        e.day = day;
        const ReminderSave saved = saveReminder(t.db(), e, "888", Clock::today());
        QVERIFY2(saved.ok(), qPrintable(saved.refusal));
        // The moment is stored twice, as date and time texts and as one timestamp, and the two
        // must agree. PostgreSQL makes the comparison; a null in any of the columns would give
        // null and so fail the test.
        QCOMPARE(test::scalar(t.db(), "select khtx_date || ' ' || khtx_time = to_char(khtx_txdatetime,'YYYY-MM-DD HH24:MI:SS') "
                                      "from khtx where khtx_bh=:a1", {saved.key}),
                 QStringLiteral("true"));
        // Asks both lists about one day and returns how many reminders they show. The negative
        // codes separate the failures: -1 for a failed load, -2 for lists that disagree, -3 for a
        // wrong due moment. None equals 0 or 1, so each fails a due day as well as a day not due.
        auto shownOn = [&](const QDate& d) {
            // 05:00 is before the reminder's 06:30, so on a due day the reminder is still ahead
            // when the lists are read.
            Clock::set(QDateTime(d, QTime(5, 0)), true);
            QList<ReminderRow> rows;
            if (!loadTodaysReminders(t.db(), Clock::today(), &rows)) return -1;
            ReminderFilter f;
            f.range = DayRange::days(d, d);
            const ResultRows listed = reminderList(t.db(), f);
            if (listed.size() != rows.size()) return -2;
            if (listed.size() == 1 && listed.text(0, "due") != d.toString("yyyy-MM-dd") + " 06:30:00") return -3;
            return int(rows.size());
        };
        for (const QDate& d : due) QVERIFY2(shownOn(d) == 1, qPrintable(d.toString()));
        for (const QDate& d : notDue) QVERIFY2(shownOn(d) == 0, qPrintable(d.toString()));
        // a range of several days lists it once, at its first time due
        ReminderFilter f;
        // For the daily reminder this range covers 5 March 2024 to 1 January 2025, hundreds of due
        // days, and still has to give a single row.
        f.range = DayRange::days(due.first(), due.last());
        const ResultRows listed = reminderList(t.db(), f);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.text(0, "khtx_date"), due.first().toString("yyyy-MM-dd"));
    }

    void reminderChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no target") << "  " << "叫早" << 0 << reminderMsg::NoTarget;
        QTest::newRow("no text") << "B301" << " " << 0 << reminderMsg::NoText;
        // A kind of -1 stands for no choice made. Target and text are filled in here, so this
        // check alone can refuse the entry.
        QTest::newRow("no kind") << "B301" << "叫早" << -1 << reminderMsg::NoKind;
    }
    void reminderChecks()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, refusal);
        test::TestDatabase t;
        ReminderEntry e{.key = {}, .target = target, .phone = {}, .text = text, .kind = kind, .date = kToday, .time = QTime(7, 0)};
        QCOMPARE(saveReminder(t.db(), e, "888", kToday).refusal, refusal);
        // A refused entry must leave nothing behind, so the table has to be still empty.
        QCOMPARE(test::scalar(t.db(), "select count(*) from khtx"), QStringLiteral("0"));
    }

    // Editing keeps the key and the creator, moves the moment and sets the
    // flag back to pending; an empty phone is stored as "*".
    void editingAReminder()
    {
        test::TestDatabase t;
        ReminderEntry e{.key = {}, .target = "B301", .phone = "", .text = "叫早", .kind = 0, .date = kToday, .time = QTime(7, 0)};
        const QString key = saveReminder(t.db(), e, "888", kToday).key;
        QVERIFY(!key.isEmpty());
        // The flag is moved off pending by hand; without this the Y expected below would prove
        // nothing about the edit.
        QVERIFY(test::exec(t.db(), "update khtx set Khtx_txbj='N' where khtx_bh=:a1", {key}));
        // A filled key makes saveReminder() change that row; the empty key above made it insert
        // one.
        e.key = key;
        e.date = kToday.addDays(2);
        e.time = QTime(21, 15);
        QVERIFY(saveReminder(t.db(), e, "999", kToday.addDays(1)).ok());
        // The second save came from operator 999 on 6 March. The creator stays 888, the saving day
        // becomes 6 March, and the moment moves to 7 March 21:15, two days after kToday.
        QCOMPARE(test::scalar(t.db(), "select khtx_czy||'|'||Khtx_dh||'|'||Khtx_txbj||'|'||khtx_sysdate||'|'||khtx_txdatetime "
                                      "from khtx where khtx_bh=:a1", {key}),
                 QStringLiteral("888|*|Y|2024-03-06|2024-03-07 21:15:00"));
        // A key that matches no row is refused as gone; it is not quietly saved as a new reminder.
        e.key = "gone";
        QCOMPARE(saveReminder(t.db(), e, "888", kToday).refusal, reminderMsg::Gone);
    }

    // The desk keeps a guest while an open stay of its registration or a
    // booking names it; a guest whose stays are all closed goes, and the
    // closed stay keeps showing the name it recorded.
    void guestDeletion()
    {
        test::TestDatabase t;
        test::StayOptions o;
        o.openedAt = kNow;
        o.open = false;
        const test::StayKeys closed = test::registerStay(t.db(), o);
        QVERIFY(closed.ok);
        test::StayOptions stillIn;
        stillIn.openedAt = kNow;
        stillIn.rooms = {test::StayRoom{.room = "B302"}};
        stillIn.guests = {test::Guest{.name = QStringLiteral("李四")}};
        const test::StayKeys open = test::registerStay(t.db(), stillIn);
        QVERIFY(open.ok);
        // G9 has no stay at all and is held only by the booking Y1, which names it. The two
        // reasons for refusing a deletion are thus tested on different guests.
        QVERIFY(test::insertRow(t.db(), "cust", {{"cust_bh", "G9"}, {"cust_khbh", "GONE"}, {"cust_xm", "钱七"},
                                                 {"cust_xb", "男"}, {"cust_hmd", "N"}, {"cust_djnow", sqlDateTime(kNow)}}));
        QVERIFY(test::insertRow(t.db(), "Ydjlkf", {{"Ydjl_Bh", "Y1"}, {"Ydjl_khbh", "G9"}}));

        QCOMPARE(deleteGuest(t.db(), open.guests[0]), GuestDeletion::StillRegistered);
        QCOMPARE(deleteGuest(t.db(), "G9"), GuestDeletion::StillRegistered);
        // The refusals must leave the three guests in place. The expected order is that of the
        // character codes, so it relies on the database sorting text that way.
        QCOMPARE(test::scalar(t.db(), "select string_agg(cust_xm,',' order by cust_xm) from cust"),
                 QStringLiteral("张三,李四,钱七"));
        // a failure after the delete leaves the guest where it was
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 deleteGuest(t.db(), closed.guests[0], [] { throw std::runtime_error("after the delete"); }));
        QCOMPARE(test::scalar(t.db(), "select count(*) from cust where cust_bh=:a1", {closed.guests[0]}), QStringLiteral("1"));
        QCOMPARE(deleteGuest(t.db(), closed.guests[0]), GuestDeletion::Deleted);
        QCOMPARE(deleteGuest(t.db(), closed.guests[0]), GuestDeletion::Gone);
        // the closed stay's record still shows its guest
        RegistrationFilter f;
        f.range = DayRange::days(kNow.date(), kNow.date());
        // The guest's own row is deleted by now, so the name can be found and shown only from what
        // the stay recorded at check-in.
        f.text = QStringLiteral("张三");
        QCOMPARE(checkInRecords(t.db(), f).size(), 1);
        QCOMPARE(checkInRecords(t.db(), f).text(0, QStringLiteral("ktdjxx_bkxm")), QStringLiteral("张三"));
        // without its booking the guest goes too
        QVERIFY(test::exec(t.db(), "delete from Ydjlkf where Ydjl_Bh='Y1'"));
        QCOMPARE(deleteGuest(t.db(), "G9"), GuestDeletion::Deleted);
    }

    void logs_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("exact");      // the exact operator filter (door cards)
        QTest::addColumn<QString>("text");       // the anywhere filter
        QTest::addColumn<QStringList>("rooms");  // newest first
        QTest::newRow("all cards, newest first") << "cards" << "" << "" << "" << QStringList{"B303", "B302", "B301"};
        QTest::newRow("退房卡 is its own kind") << "cards" << "退房卡" << "" << "" << QStringList{};
        // 88 is only part of the issuer 888, so the exact filter finds nothing, while the next row
        // finds both of 888's cards with the same text in the anywhere filter.
        QTest::newRow("issuer exact") << "cards" << "" << "88" << "" << QStringList{};
        QTest::newRow("room text finds issuers too") << "cards" << "" << "" << "88" << QStringList{"B303", "B301"};
        QTest::newRow("both filters") << "cards" << "开房卡" << "888" << "b30" << QStringList{"B303", "B301"};
        QTest::newRow("calls by kind") << "calls" << "主叫通话" << "" << "" << QStringList{"B302", "B301"};
        QTest::newRow("calls by room phone") << "calls" << "" << "" << "8302" << QStringList{"B302"};
    }
    // The door-card and call logs of the range, each filter on its own text.
    void logs()
    {
        QFETCH(QString, log);
        QFETCH(QString, kind);
        QFETCH(QString, exact);
        QFETCH(QString, text);
        QFETCH(QStringList, rooms);
        test::TestDatabase t;
        const QStringList who = {"888", "999", "888"};
        for (int i = 0; i < 3; ++i) {
            const QString room = QStringLiteral("B30%1").arg(i + 1);
            // The entries lie three, two and one hours before 09:00: B301 at 06:00, B302 at 07:00,
            // B303 at 08:00. Newest first therefore means B303 leads.
            const QString at = sqlDateTime(kNow.addSecs(-3600 * (3 - i)));
            QVERIFY(test::insertRow(t.db(), "zzmkrecord", {{"Zzmkrecord_bh", room}, {"Zzmkrecord_fjh", room},
                                                            {"Zzmkrecord_klx", "开房卡"}, {"Zzmkrecord_begin", at},
                                                            {"Zzmkrecord_czy", who[i]}}));
            QVERIFY(test::insertRow(t.db(), "telrecord", {{"Telrecord_fjh", room}, {"telrecord_fjdh", "830" + QString::number(i + 1)},
                                                           {"Telrecord_lx", i == 2 ? "被叫通话" : "主叫通话"},
                                                           {"Telrecord_begin", at}, {"Telrecord_je", "1.50"}}));
        }
        // This card is two days old and outside the range. It would turn up in the unfiltered row
        // if the range were ignored.
        QVERIFY(test::insertRow(t.db(), "zzmkrecord", {{"Zzmkrecord_bh", "old"}, {"Zzmkrecord_fjh", "B309"},
                                                        {"Zzmkrecord_klx", "开房卡"},
                                                        {"Zzmkrecord_begin", sqlDateTime(kNow.addDays(-2))}}));
        const DayRange today = DayRange::days(kToday, kToday);
        ResultRows rows;
        if (log == u"cards")
            rows = doorCards(t.db(), DoorCardFilter{today, kind, exact, text});
        else
            rows = phoneCalls(t.db(), PhoneCallFilter{today, kind, text});
        // The list is compared unsorted, since the order is part of what is tested.
        QCOMPARE(columnOf(rows, log == u"cards" ? "Zzmkrecord_fjh" : "Telrecord_fjh"), rooms);
    }

    void stateFilter_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("rooms");
        QTest::newRow("none chosen") << -1 << QStringList{"B301", "B302"};
        QTest::newRow("所有登记信息") << 0 << QStringList{"B301", "B302"};
        QTest::newRow("在店消费客人") << 1 << QStringList{"B301"};
        QTest::newRow("结账离店客人") << 2 << QStringList{"B302"};
        // The blank item gives the closed stays, the same as item 2, and not the whole list.
        QTest::newRow("the empty item") << 3 << QStringList{"B302"};
    }
    // The check-in records and the breakfast list by the stay's state.
    void stateFilter()
    {
        QFETCH(int, item);
        QFETCH(QStringList, rooms);
        test::TestDatabase t;
        for (const bool open : {true, false}) {
            test::StayOptions o;
            // The open stay takes B301 and the closed one B302, so a room number tells the state.
            // Both include breakfast, which lets one expected list serve both queries.
            o.rooms = {test::StayRoom{.room = open ? "B301" : "B302", .breakfast = true}};
            o.openedAt = kNow;
            o.open = open;
            QVERIFY(test::registerStay(t.db(), o).ok);
        }
        RegistrationFilter f;
        f.range = DayRange::days(kToday, kToday);
        // The item -1 becomes 0, so the filter treats no choice as all stays.
        f.stateItem = qMax(0, item);
        QStringList records = columnOf(checkInRecords(t.db(), f), "ktdjxx_ctbh");
        QStringList breakfast = columnOf(breakfastStays(t.db(), f), "ktdjxx_ctbh");
        records.sort();
        breakfast.sort();
        QCOMPARE(records, rooms);
        QCOMPARE(breakfast, rooms);
    }

    // Two stations delete one guest, or one deletes a reminder another edits,
    // at the same moment: one deletes, the other is told the row is gone;
    // neither fails.
    void racesOnOneRow()
    {
        test::TestDatabase t;
        // Which station comes first depends on timing, so several rounds give both orders a
        // chance. Each round uses a new guest and a new reminder.
        for (int round = 0; round < 5; ++round) {
            const QString guest = QStringLiteral("G%1").arg(round);
            QVERIFY(test::insertRow(t.db(), "cust", {{"cust_bh", guest}, {"cust_khbh", "NONE"}, {"cust_xm", "钱七"}}));
            ReminderEntry e{.key = {}, .target = "B301", .phone = {}, .text = "叫早", .kind = 0, .date = kToday,
                            .time = QTime(7, 0)};
            const QString reminder = saveReminder(t.db(), e, "888", kToday).key;
            QVERIFY(!reminder.isEmpty());
            // Holds each station until both have arrived, so that their calls overlap. A latch
            // cannot be used twice, hence a new one per round.
            std::latch ready(2);
            // The lists get their full size before the stations start, and each station writes
            // only to its own index, so they need no lock.
            QList<GuestDeletion> deletions(2, GuestDeletion::Gone);
            QStringList edits(2);
            QList<bool> failed(2, false);
            QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                ready.arrive_and_wait();
                try {
                    deletions[i] = deleteGuest(db, guest);
                    if (i == 0) {
                        edits[i] = deleteReminder(db, reminder) ? QStringLiteral("deleted") : QStringLiteral("none");
                    } else {
                        ReminderEntry edit = e;
                        edit.key = reminder;
                        edit.time = QTime(8, 0);
                        edits[i] = saveReminder(db, edit, "999", kToday).refusal;
                    }
                } catch (...) {
                    // An exception is noted here and checked after the stations have finished, so
                    // that a database error in a race shows as a failed comparison.
                    failed[i] = true;
                }
            }));
            QCOMPARE(failed, (QList<bool>{false, false}));
            QCOMPARE(deletions.count(GuestDeletion::Deleted), 1);
            QCOMPARE(deletions.count(GuestDeletion::Gone), 1);
            QCOMPARE(edits[0], QStringLiteral("deleted"));
            // Both outcomes are right: an edit that came before the delete succeeds with no
            // refusal, and one that came after is told the row is gone. In either case no row may
            // remain, so a late edit must not insert the reminder again.
            QVERIFY(edits[1].isEmpty() || edits[1] == reminderMsg::Gone);
            QCOMPARE(test::scalar(t.db(), "select count(*) from khtx where khtx_bh=:a1", {reminder}), QStringLiteral("0"));
        }
    }

    // The summary uses the schema's function as it is and names the states.
    void roomStateSummary()
    {
        test::TestDatabase t;
        QVERIFY(stay(t.db(), "B301", kNow, kNow.addDays(1)).ok);
        // The function is counted before and after the query, so a summary that created or dropped
        // f_strunite would be noticed.
        const QString before = test::scalar(t.db(), "select count(*) from pg_proc where proname='f_strunite'");
        const ResultRows rows = queries::roomStateSummary(t.db());
        QVERIFY(!rows.isEmpty());
        QCOMPARE(test::scalar(t.db(), "select count(*) from pg_proc where proname='f_strunite'"), before);
        bool found = false;
        for (int r = 0; r < rows.size(); ++r)
            if (rows.text(r, "Ctxx_zt") == "0") found = rows.text(r, "value").split(',').contains("B301");
        QVERIFY(found);
        QCOMPARE(roomStateText("6"), QStringLiteral("自用"));
        QCOMPARE(roomStateText("5"), QStringLiteral("预结"));
        // A code without a name comes back unchanged, so an unknown state still shows something.
        QCOMPARE(roomStateText("9"), QStringLiteral("9"));
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated .moc has to be included at the end, after
// the class.
LUME_TEST_MAIN(StayListsTest)
#include "test_staylists.moc"
