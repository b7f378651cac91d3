// The money queries over two days of bills: the payment lines of a day, the
// totals per method and per kind, the daily summary's bills and stays per
// category, the consumption lines and their totals, the revenue statistics
// and their periods, returns; midnight belongs to one day only.
#include <QRegularExpression>
#include <QTest>

#include "desk/queries/consumptionqueries.h"
#include "desk/queries/paymentqueries.h"
#include "desk/queries/revenuequeries.h"
#include "desk/queries/tests/queryfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::queries;
using queryfixture::kDay1;
using queryfixture::kDay2;

namespace {

// "field/field/…" of every row, sorted, so rows stamped at one moment compare.
QStringList rowTexts(const ResultRows& rows, const QStringList& fields)
{
    // Each row becomes one string, so a failed QCOMPARE shows whole rows and a row with a wrong
    // cell cannot match by accident.
    QStringList out;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const QString& f : fields) {
            const QVariant v = rows.value(r, f);
            // Date-times get a fixed pattern down to the second, because QVariant's own text for
            // them uses another format; a null value becomes an empty cell, which the expected
            // lists write as nothing between two slashes.
            cells << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString("yyyy-MM-dd HH:mm:ss") : v.toString());
        }
        out << cells.join(u'/');
    }
    // Sorting drops the order the query returned, so a test that cares about order has to check
    // the ResultRows themselves, as paymentLinesOfADay does.
    out.sort();
    return out;
}

DayRange day(const QDate& d) { return DayRange::days(d, d); }

} // namespace

// The fixture's database is built once in initTestCase and shared by the tests that read the two
// days. Tests that need other lines, discounts or dates create a TestDatabase of their own, so the
// shared figures stay as the expected lists have them.
class MoneyQueriesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_db;
    // Filled by initTestCase before the tests run; letters() needs all four numbers non-empty,
    // since QString::replace with an empty search text inserts the letter between the characters.
    queryfixture::TwoDays m_days;

    QSqlDatabase db() const { return m_db->db(); }
    // Bill numbers of the fixture as the letters the tables use.
    QString letters(QString text) const
    {
        // the check-ins' deposit lines (of nothing) under the registration's number
        return text.replace(m_days.billA, "A").replace(m_days.billB, "B").replace(m_days.billC, "C").replace(m_days.repayment, "R")
            .replace(QRegularExpression("^JZ\\d+"), "J");
    }
    // Sorts again after the replacement, because rowTexts sorted by the real numbers and the
    // letters can fall in a different order. The bill number has to be the first field of each
    // text, as the pattern for J is anchored at the start.
    QStringList letters(const QStringList& texts) const
    {
        QStringList out;
        for (const QString& t : texts) out << letters(t);
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        // The clock is fixed before the fixture is written. twoDays moves it to the time of each
        // completion and of the repayment, and puts it back to this same moment.
        Clock::set(queryfixture::kNow, true);
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // Created before the fixture is written so that its texts can explain a failure in the
        // check below.
        test::FakeMessages messages;
        m_days = queryfixture::twoDays(db());
        // If this fails, Qt Test skips the test functions, so they can rely on complete bill
        // numbers in m_days.
        QVERIFY2(m_days.ok, qPrintable(messages.texts().join(u'\n')));
    }
    void cleanupTestCase()
    {
        // The database goes first, while the clock is still fixed; Clock::set is static state, so
        // it is undone here for whatever runs afterwards.
        m_db.reset();
        Clock::reset();
    }

    void paymentLinesOfADay_data()
    {
        // QFETCH finds a column by its name and exact type, so a change here has to be made in the
        // test function too.
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("lines");   // bill/method/amount/kind
        // Stays B and C are opened on day one at 10:00 and 20:00, which gives the two J lines;
        // stay A was opened at 15:00 the day before and lies outside the range. Bill B, paid at
        // 23:59:59, still belongs to this day.
        QTest::newRow("day one") << kDay1 << kDay1
                                 << QStringList{"A/现金/25.00/结账收款", "A/银行卡/15.00/结账收款", "B/储值卡/60.00/结账收款",
                                                "J/现金/0.00/收取押金", "J/现金/0.00/收取押金"};
        // the cash of bill C is stamped at midnight: day two's, never day one's
        QTest::newRow("day two") << kDay2 << kDay2 << QStringList{"C/现金/10.00/结账收款", "R/现金/40.00/挂账回款"};
        // Five lines of day one and two of day two make seven, so midnight neither loses nor
        // doubles a line. The 40.00 that bill C left on account is no payment line of C; it
        // appears once, as the cash of repayment R.
        QTest::newRow("both days: each line once")
            << kDay1 << kDay2
            << QStringList{"A/现金/25.00/结账收款", "A/银行卡/15.00/结账收款", "B/储值卡/60.00/结账收款",
                           "C/现金/10.00/结账收款", "J/现金/0.00/收取押金", "J/现金/0.00/收取押金", "R/现金/40.00/挂账回款"};
        // A reversed range gives an empty list, not an error and not the range with its ends
        // swapped.
        QTest::newRow("start after end") << kDay2 << kDay1 << QStringList{};
    }
    // The list of a range is exactly the payment lines written in it, newest first.
    void paymentLinesOfADay()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, lines);
        PaymentLineFilter f;
        // The range is half open: its start counts and its end does not. Bill C's 00:00:00 on day
        // two equals the end of day one and the start of day two, so it falls in day two alone.
        f.range = DayRange::days(first, last);
        const ResultRows rows = paymentLines(db(), f);
        QCOMPARE(letters(rowTexts(rows, {"zdfkmx_zdh", "zdfkmx_fkfs", "zdfkmx_fkje", "zdfkmx_lx"})), lines);
        // Checked on the unsorted rows. Equal times are allowed, because the two payments of bill
        // A share 08:00:00; with no row or one row the loop has nothing to compare.
        for (int r = 1; r < rows.size(); ++r)
            QVERIFY(rows.value(r - 1, "zdfkmx_fksj").toDateTime() >= rows.value(r, "zdfkmx_fksj").toDateTime());
        // and what the table holds for that range by the server's own reckoning
        QCOMPARE(QString::number(rows.size()),
                 test::scalar(db(), "select count(*) from zdfkmxkf where zdfkmx_fksj>=:a1 and zdfkmx_fksj<:a2",
                              {f.range.fromText(), f.range.untilText()}));
    }

    void paymentLineFilters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QString>("guestOrRoom");
        QTest::addColumn<QStringList>("bills");
        // The seven lines of both days; kind 0 and blank texts put no restriction on them.
        const QStringList all = {"A", "A", "B", "C", "J", "J", "R"};
        QTest::newRow("blank texts add nothing") << 0 << "  " << " " << all;
        QTest::newRow("checkout receipts") << 4 << "" << "" << QStringList{"A", "A", "B", "C"};
        QTest::newRow("deposits at check-in") << 1 << "" << "" << QStringList{"J", "J"};
        // Kinds 1 and 2 select the same deposit lines, so this pair has to stay equal if one of
        // them is changed.
        QTest::newRow("deposits at extension: the same lines") << 2 << "" << "" << QStringList{"J", "J"};
        QTest::newRow("deposits returned: none") << 3 << "" << "" << QStringList{};
        // The operator's code is trimmed before it is compared, but then has to match as a whole:
        // the next row's 88 does not find 888.
        QTest::newRow("operator exact") << 0 << " 888 " << "" << all;
        QTest::newRow("operator not a part") << 0 << "88" << "" << QStringList{};
        // The room is matched as a part of its number: 302 finds B302, and with it bill B and the
        // deposit line of its check-in.
        QTest::newRow("room anywhere") << 0 << "" << "302" << QStringList{"B", "J"};
        // Lower case b30 finds B301 and B302 alike. R is missing from the result, so a repayment
        // line does not match by the rooms of the bills it repays.
        QTest::newRow("room in any case") << 0 << "" << "b30" << QStringList{"A", "A", "B", "C", "J", "J"};
    }
    void paymentLineFilters()
    {
        QFETCH(int, kind);
        QFETCH(QString, operatorCode);
        QFETCH(QString, guestOrRoom);
        QFETCH(QStringList, bills);
        // The braces fill the filter by position: range, kind, operator, guest or room. The two
        // texts have the same type, so swapping them would still compile.
        PaymentLineFilter f{DayRange::days(kDay1, kDay2), kind, operatorCode, guestOrRoom};
        QCOMPARE(letters(rowTexts(paymentLines(db(), f), {"zdfkmx_zdh"})), bills);
    }

    // Per method and kind with the method's total; per kind and method with the kind's.
    void totalsPerMethodAndKind()
    {
        const DayRange both = DayRange::days(kDay1, kDay2);
        const ResultRows byMethod = paymentMethodTotals(db(), both);
        // The last column is the total of the row's group and is repeated on each row of it. Cash
        // has three kinds, 40.00 + 0.00 + 35.00, so its three rows all show 75.00.
        const QStringList fields = {"zdfkmx_fkfs", "zdfkmx_lx", "sl", "je", "sumje"};
        QCOMPARE(rowTexts(byMethod, fields),
                 (QStringList{"储值卡/结账收款/1/60.00/60.00", "现金/挂账回款/1/40.00/75.00", "现金/收取押金/2/0.00/75.00",
                              "现金/结账收款/2/35.00/75.00", "银行卡/结账收款/1/15.00/15.00"}));
        // The total comes from je: 60.00 + 75.00 + 15.00 = 150.00. Adding up sumje instead would
        // count cash three times and give 300.00.
        QCOMPARE(byMethod.total("je"), Money::fromFen(15000));
        const ResultRows byKind = paymentKindTotals(db(), both);
        // Here the last column groups by kind: the checkout receipts are 60.00 + 35.00 + 15.00 =
        // 110.00, shown on each of their three rows.
        QCOMPARE(rowTexts(byKind, fields),
                 (QStringList{"储值卡/结账收款/1/60.00/110.00", "现金/挂账回款/1/40.00/40.00", "现金/收取押金/2/0.00/0.00",
                              "现金/结账收款/2/35.00/110.00", "银行卡/结账收款/1/15.00/110.00"}));
        // ordered by kind, then method
        QCOMPARE(byKind.text(byKind.size() - 1, "zdfkmx_lx"), QStringLiteral("结账收款"));
        // Day one alone is 25.00 + 15.00 + 60.00 and two deposits of nothing, 100.00.
        QCOMPARE(paymentMethodTotals(db(), day(kDay1)).total("je"), Money::fromFen(10000));
    }

    // The departed bills of a day with their settled lines per category, and
    // every bill's categories adding up to its consumption.
    void departedBillsPerCategory()
    {
        const QStringList categories = settledCategories(db());
        // The position in this list names the result's columns: c0 is 洗衣 and c1 is 酒水 in the
        // queries below, so a different order here would swap their amounts.
        QCOMPARE(categories, (QStringList{"洗衣", "酒水"}));
        // a database made before the index on the names reads the same names
        QSqlDatabase before = db();
        // The index is dropped inside a transaction because this is the shared database; a copy of
        // a QSqlDatabase refers to the same connection, so the query below sees the drop.
        QVERIFY(before.transaction());
        QVERIFY(test::exec(before, "drop index ix_xfxxedkf_xmlxmc"));
        QCOMPARE(settledCategories(before), categories);
        // The rollback has to succeed, or the tests after this one would run without the index.
        QVERIFY(before.rollback());
        const ResultRows one = departedBills(db(), day(kDay1), categories);
        // Bill A's drinks are 20.00 less the 10.00 returned, so 30.00 + 10.00 = 40.00. Its waters
        // date from the day before, yet the bill counts whole on the day it was settled.
        QCOMPARE(letters(rowTexts(one, {"zdjl_zdh", "zdjl_xfje", "c0", "c1"})),
                 (QStringList{"A/40.00/30.00/10.00", "B/60.00/30.00/30.00"}));
        const ResultRows two = departedBills(db(), day(kDay2), categories);
        // a bill without a category shows an empty cell there, not 0
        QCOMPARE(letters(rowTexts(two, {"zdjl_zdh", "c0", "c1"})), QStringList{"C//50.00"});
        // Over both bills, 60.00 of laundry and 40.00 of drinks equal the 100.00 consumed; a line
        // left out of its category column would break this.
        QCOMPARE(one.total("c0") + one.total("c1"), one.total("zdjl_xfje"));
    }

    // Lines of guests in the house: an open stay with lines, by arrival.
    void stayingGuestsPerCategory()
    {
        test::StayOptions o;
        o.rooms = {test::StayRoom{.room = "B302"}};
        o.openedAt = QDateTime(kDay2, QTime(9, 0));
        o.openingLines = false;
        o.deposit = Money::fromFen(10000);
        // A database of its own, since open stays are wanted here and the fixture's stays are all
        // completed.
        test::TestDatabase other(QStringLiteral("other"));
        const test::StayKeys k = test::registerStay(other.db(), o);
        QVERIFY(k.ok);
        QCOMPARE(test::addLines(other.db(), k.stay(), {queryfixture::water("2", QDateTime(kDay2, QTime(9, 30)))}).size(), 1);
        // a stay without lines is not listed
        test::StayOptions empty = o;
        // Same arrival and deposit as the first stay, so the missing line is what keeps this one
        // off the list.
        empty.rooms = {test::StayRoom{.room = "B301"}};
        QVERIFY(test::registerStay(other.db(), empty).ok);
        const QStringList categories = openCategories(other.db());
        const ResultRows rows = stayingGuests(other.db(), day(kDay2), categories);
        // One row, for B302: c0 is the single open category, 2 waters at 10.00. B301 would show as
        // a second row.
        QCOMPARE(rowTexts(rows, {"ktdjxx_ctbh", "Ktdjxx_yfk", "ce", "c0"}), QStringList{"B302/100.00/100.00/20.00"});
        // The range is compared with the arrival, 09:00 on day two, so day one is empty.
        QCOMPARE(stayingGuests(other.db(), day(kDay1), categories).size(), 0);
    }

    void consumptionListAndTotalsAgree_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("day one") << kDay1 << kDay1;
        QTest::newRow("day two") << kDay2 << kDay2;
        // Bill A's waters were entered on this day but settled on the next. The range goes by the
        // time of the line, not of the settlement, so they are found here.
        QTest::newRow("the day before") << kDay1.addDays(-1) << kDay1.addDays(-1);
        QTest::newRow("all three") << kDay1.addDays(-1) << kDay2;
    }
    // The settled lines listed and the category and item totals over them agree.
    void consumptionListAndTotalsAgree()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const DayRange r = DayRange::days(first, last);
        const ResultRows lines = consumptionLines(db(), {r, LineBook::Settled, {}, {}});
        const ResultRows categories = categoryTotals(db(), r, LineBook::Settled, false);
        const ResultRows items = itemTotals(db(), r, LineBook::Settled, false);
        // Without this check a query that returned nothing would pass, because the sums below
        // would agree at zero.
        QVERIFY(lines.size() > 0);
        QCOMPARE(categories.total("xfje"), lines.total("Xfxx_xfje"));
        QCOMPARE(items.total("xfje"), lines.total("Xfxx_xfje"));
        for (int c = 0; c < categories.size(); ++c) {
            // The lines are added up again by category name. Over all three days that gives 60.00
            // for laundry and 10.00 + 30.00 + 50.00 = 90.00 for drinks.
            Money fromLines;
            for (int l = 0; l < lines.size(); ++l)
                if (lines.text(l, "Xfxx_xmlxmc") == categories.text(c, "Xfxx_xmlxmc")) fromLines += lines.money(l, "Xfxx_xfje");
            QCOMPARE(categories.money(c, "xfje"), fromLines);
        }
        // the window's totals: the categories summed from the items are the
        // categories' own statement row for row, with or without room charges
        for (const bool without : {false, true}) {
            const ConsumptionTotals both = consumptionTotals(db(), r, LineBook::Settled, without);
            const ResultRows alone = categoryTotals(db(), r, LineBook::Settled, without);
            // The sizes are compared first, since the loop reads both results by the same row
            // index; a QCOMPARE that fails leaves the test.
            QCOMPARE(both.categories.size(), alone.size());
            // Comparing by index also fixes the order of the categories, not just their amounts.
            for (int c = 0; c < alone.size(); ++c)
                for (const char* f : {"Xfxx_xmlxbh", "Xfxx_xmlxmc", "xfje", "ysje", "yfje"})
                    QCOMPARE(both.categories.text(c, f), alone.text(c, f));
            QCOMPARE(both.items.size(), itemTotals(db(), r, LineBook::Settled, without).size());
        }
    }

    void consumptionMidnight_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("lines");   // item/quantity/amount
        QTest::newRow("the day before") << kDay1.addDays(-1) << QStringList{"1001/-1.000/-10.00", "1001/2.000/20.00"};
        // The two laundries are the first and the last second of the day: bill A's at 00:00:00 and
        // bill B's at 23:59:59.
        QTest::newRow("day one: its midnight laundry")
            << kDay1 << QStringList{"1001/3.000/30.00", "2001/1.000/30.00", "2001/1.000/30.00"};
        QTest::newRow("day two: its midnight waters") << kDay2 << QStringList{"1001/5.000/50.00"};
    }
    void consumptionMidnight()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, lines);
        // The fetched variable hides the helper of the same name, hence the leading colons.
        // Without them the call would not compile.
        const ResultRows rows = consumptionLines(db(), {::day(day), LineBook::Settled, {}, {}});
        QCOMPARE(rowTexts(rows, {"Xfxx_xmbh", "Xfxx_xfsl", "Xfxx_xfje"}), lines);
    }

    void consumptionSearch_data()
    {
        QTest::addColumn<QString>("roomOrBill");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("count");
        QTest::newRow("room part") << "302" << "" << 2;
        QTest::newRow("item name part") << "" << "洗" << 2;
        // Matches the four lines of item 1001: 2, -1, 3 and 5 waters. The laundry's item code 2001
        // does not contain 100 but its category code 1002 does, so the count also shows that the
        // category code is not searched.
        QTest::newRow("item code part") << "" << "100" << 4;
        // Both conditions have to hold: of the two lines in B302 and the two laundries, one line
        // is both.
        QTest::newRow("both") << "B302" << "2001" << 1;
    }
    void consumptionSearch()
    {
        QFETCH(QString, roomOrBill);
        QFETCH(QString, item);
        QFETCH(int, count);
        // Starts a day early to take in bill A's two waters; without them the search for 100 would
        // find two lines, not four.
        const DayRange r = DayRange::days(kDay1.addDays(-1), kDay2);
        QCOMPARE(consumptionLines(db(), {r, LineBook::Settled, roomOrBill, item}).size(), count);
    }

    // Leaving out room charges: kinds out of the category totals, only "F" out of the items.
    void withoutRoomCharges()
    {
        test::TestDatabase other(QStringLiteral("other"));
        test::StayOptions o;
        o.openedAt = QDateTime(kDay1, QTime(9, 0));
        o.openingLines = false;
        const test::StayKeys k = test::registerStay(other.db(), o);
        QVERIFY(k.ok);
        QCOMPARE(test::addLines(other.db(), k.stay(),
                                {queryfixture::water("1", QDateTime(kDay1, QTime(10, 0))),
                                 queryfixture::water("2", QDateTime(kDay1, QTime(11, 0))),
                                 queryfixture::water("4", QDateTime(kDay1, QTime(12, 0)))})
                     .size(),
                 3);
        // The quantities 1, 2 and 4 differ so that each update hits exactly one line. The lines
        // are changed in the open table because this stay is not settled, and the totals below
        // read LineBook::Open to match.
        QVERIFY(test::exec(other.db(), "update Xfxxkf set xfxx_xflx='S' where xfxx_xfsl=2"));
        QVERIFY(test::exec(other.db(), "update Xfxxkf set xfxx_xflx='F' where xfxx_xfsl=4"));
        const DayRange r = day(kDay1);
        // 1 + 2 + 4 waters at 10.00 make 70.00. Without room charges the categories lose both S
        // and F and keep 10.00, while the items lose F alone and keep 10.00 + 20.00 = 30.00.
        QCOMPARE(categoryTotals(other.db(), r, LineBook::Open, false).total("xfje"), Money::fromFen(7000));
        QCOMPARE(categoryTotals(other.db(), r, LineBook::Open, true).total("xfje"), Money::fromFen(1000));
        QCOMPARE(itemTotals(other.db(), r, LineBook::Open, true).total("xfje"), Money::fromFen(3000));
    }

    void revenuePeriodsOfADay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("periods");   // first..last of the five periods
        // The month before a January day lies in the previous year, and month to date and year to
        // date are the same range.
        QTest::newRow("15 January 2024") << QDate(2024, 1, 15)
                                         << "2024-01-01..2024-01-15 2023-12-01..2023-12-15 2023-01-01..2023-01-15 "
                                            "2024-01-01..2024-01-15 2023-01-01..2023-01-15";
        // February 2023 has no 31st, so the previous month ends on the 28th instead of running
        // over into March.
        QTest::newRow("31 March 2023") << QDate(2023, 3, 31)
                                       << "2023-03-01..2023-03-31 2023-02-01..2023-02-28 2022-03-01..2022-03-31 "
                                          "2023-01-01..2023-03-31 2022-01-01..2022-03-31";
        // The previous month stops at the same day, 29 January, not at the month's end; the year
        // before has no 29 February and ends on the 28th.
        QTest::newRow("29 February 2024") << QDate(2024, 2, 29)
                                          << "2024-02-01..2024-02-29 2024-01-01..2024-01-29 2023-02-01..2023-02-28 "
                                             "2024-01-01..2024-02-29 2023-01-01..2023-02-28";
    }
    void revenuePeriodsOfADay()
    {
        QFETCH(QDate, day);
        QFETCH(QString, periods);
        const RevenuePeriods p = revenuePeriods(day);
        QStringList out;
        // The order of this list has to match the order of the ranges in the expected text.
        for (const DayRange& r : {p.monthToDate, p.previousMonth, p.lastYearMonth, p.yearToDate, p.lastYearToDate}) {
            QCOMPARE(r.beginTime, QTime(0, 0, 0));
            QCOMPARE(r.until().time(), QTime(0, 0, 0));   // whole days, up to the next midnight
            out << r.beginDate.toString("yyyy-MM-dd") + ".." + r.endDate.toString("yyyy-MM-dd");
        }
        QCOMPARE(out.join(u' '), periods);
    }

    // Day one per category: the day, month to date, shares of the column.
    void dailyRevenuePerCategory()
    {
        const ResultRows rows = dailyRevenue(db(), kDay1, false);
        // Month to date takes in the 10.00 of drinks from 3 March: 30.00 + 10.00 = 40.00. The
        // shares are percentages of the column, 60.00 and 40.00 out of 100.00. February had no
        // sales, which leaves its amount empty and its share 0.00.
        QCOMPARE(rowTexts(rows, {"Xfxx_xmlxmc", "xfje", "xfje1", "bybz", "xfje2", "sybz", "xfje4"}),
                 (QStringList{"洗衣/60.00/60.00/60.00//0.00/60.00", "酒水/30.00/40.00/40.00//0.00/40.00"}));
        // by item: the item names
        QCOMPARE(rowTexts(dailyRevenue(db(), kDay1, true), {"Xfxx_xmlxmc", "xfje"}),
                 (QStringList{"洗衣/60.00", "矿泉水/30.00"}));
        // a category without sales on the day is not listed
        QCOMPARE(rowTexts(dailyRevenue(db(), kDay2, false), {"Xfxx_xmlxmc", "xfje", "xfje1"}),
                 QStringList{"酒水/50.00/90.00"});
    }

    // Per day by date, net of discounts, one amount and share per category.
    void monthlyRevenuePerDay()
    {
        const QList<RevenueCategory> categories = revenueCategories(db());
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories[0].code, QStringLiteral("1001"));
        const ResultRows rows = monthlyRevenue(db(), DayRange::days(QDate(2024, 3, 1), kDay2), categories);
        // The columns are named after the category codes, with sp added for the share. Shares are
        // fractions of the day here, not percentages: 30.00 of 90.00 gives 0.33 and 60.00 gives
        // 0.67. A category without lines on a day leaves both cells empty.
        QCOMPARE(rowTexts(rows, {"xfdate", "xfje", "1001", "1001sp", "1002", "1002sp"}),
                 (QStringList{"2024-03-03/10.00/10.00/1.00//", "2024-03-04/90.00/30.00/0.33/60.00/0.67",
                              "2024-03-05/50.00/50.00/1.00//"}));
        QCOMPARE(monthlyRevenue(db(), day(QDate(2024, 2, 1)), categories).size(), 0);
    }

    // The monthly revenue is net of the lines' discounts.
    void monthlyRevenueNetOfDiscounts()
    {
        test::TestDatabase other(QStringLiteral("other"));
        test::StayOptions o;
        o.openedAt = QDateTime(kDay1, QTime(9, 0));
        o.openingLines = false;
        const test::StayKeys k = test::registerStay(other.db(), o);
        QVERIFY(k.ok);
        QCOMPARE(test::addLines(other.db(), k.stay(), {queryfixture::water("3", QDateTime(kDay1, QTime(10, 0)))}).size(), 1);
        // Puts the open line into the settled table without a settlement, as monthlyRevenue reads
        // that table. The copy by select * needs both tables to have the same columns in the same
        // order.
        QVERIFY(test::exec(other.db(), "insert into Xfxxedkf select * from Xfxxkf"));
        QVERIFY(test::exec(other.db(), "update Xfxxedkf set Xfxx_yfje=2.50"));
        const QString gross = test::scalar(other.db(), "select Xfxx_xfje from Xfxxedkf");
        const ResultRows rows = monthlyRevenue(other.db(), day(kDay1), revenueCategories(other.db()));
        QCOMPARE(rows.size(), 1);
        // The expected amount starts from the stored one: 3 waters at 10.00 less the discount of
        // 2.50 give 27.50.
        QCOMPARE(rows.text(0, "xfje"), (Money::parse(gross) - Money::fromFen(250)).toString());
    }

    // A January day compares with last December, a month of the year before.
    void dailyRevenueOfAJanuaryDay()
    {
        test::TestDatabase other(QStringLiteral("other"));
        test::StayOptions o;
        o.openedAt = QDateTime(QDate(2023, 12, 1), QTime(9, 0));
        o.openingLines = false;
        const test::StayKeys k = test::registerStay(other.db(), o);
        QVERIFY(k.ok);
        // 10 December falls within 1 to 15 December, the previous month's range for 15 January.
        // The January water is needed too, because a category without sales on the day itself is
        // not listed.
        QCOMPARE(test::addLines(other.db(), k.stay(),
                                {queryfixture::water("2", QDateTime(QDate(2023, 12, 10), QTime(10, 0))),
                                 queryfixture::water("1", QDateTime(QDate(2024, 1, 15), QTime(10, 0)))})
                     .size(),
                 2);
        QVERIFY(test::exec(other.db(), "insert into Xfxxedkf select * from Xfxxkf"));
        const QString december = test::scalar(other.db(), "select Xfxx_xfje from Xfxxedkf where xfxx_dctime<'2024-01-01'");
        const ResultRows rows = dailyRevenue(other.db(), QDate(2024, 1, 15), false);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.money(0, "xfje2"), Money::parse(december));
        // Keeps the comparison above from passing with both sides at zero.
        QVERIFY(rows.money(0, "xfje2") > Money());
    }

    // A day whose lines sum to nothing has no share, never a division by zero.
    void monthlyShareOfAZeroDay()
    {
        test::TestDatabase other(QStringLiteral("other"));
        test::StayOptions o;
        o.openedAt = QDateTime(kDay1, QTime(9, 0));
        o.openingLines = false;
        const test::StayKeys k = test::registerStay(other.db(), o);
        QVERIFY(k.ok);
        // One water sold and one returned: the day has lines, but they add up to 0.00.
        QCOMPARE(test::addLines(other.db(), k.stay(),
                                {queryfixture::water("1", QDateTime(kDay1, QTime(10, 0))),
                                 queryfixture::water("-1", QDateTime(kDay1, QTime(11, 0)))})
                     .size(),
                 2);
        QVERIFY(test::exec(other.db(), "insert into Xfxxedkf select * from Xfxxkf"));
        const QList<RevenueCategory> categories = revenueCategories(other.db());
        const ResultRows rows = monthlyRevenue(other.db(), day(kDay1), categories);
        // The day is still listed, with its amounts at 0.00 and the share empty.
        QCOMPARE(rowTexts(rows, {"xfje", "1001", "1001sp"}), QStringList{"0.00/0.00/"});
    }

    // Returned lines: only the negative return line, settled in the range.
    void returnedLines()
    {
        const DayRange r = DayRange::days(kDay1.addDays(-1), kDay2);
        // Bill A's sale of 2 waters and its return of 1 are separate lines; the summary shows the
        // -1.000 alone and does not set it off against the sale.
        const ResultRows summary = specialLineSummary(db(), SpecialLines::Returns, SpecialGrouping::BusinessPoint, r);
        QCOMPARE(rowTexts(summary, {"Xfxx_xmbh", "sl"}), QStringList{"1001/-1.000"});
        // 矿泉 is only the beginning of the item's name 矿泉水, unlike in consumptionLines, where a
        // part of the name is enough.
        const ResultRows detail = specialLineDetail(db(), SpecialLines::Returns, r, SpecialSearch::Item, "矿泉");
        QCOMPARE(detail.size(), 0);   // the search compares exactly
        QCOMPARE(letters(rowTexts(specialLineDetail(db(), SpecialLines::Returns, r, SpecialSearch::Bill, m_days.billA),
                                  {"Xfxx_jzdh", "Xfxx_xfsl"})),
                 QStringList{"A/-1.000"});
        // by settlement time: bill A settled on day one, not the day before
        QCOMPARE(specialLineSummary(db(), SpecialLines::Returns, SpecialGrouping::Department, day(kDay1.addDays(-1))).size(), 0);
        QCOMPARE(specialLineSummary(db(), SpecialLines::Gifts, SpecialGrouping::Department, r).size(), 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it;
// without that include the class's meta-object would be missing at link time.
LUME_TEST_MAIN(MoneyQueriesTest)
#include "test_moneyqueries.moc"
