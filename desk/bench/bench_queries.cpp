// Benchmark of the desk's money queries: a year of a 200-room hotel (one
// day of bills settled through the test fixtures, copied over the year by
// SQL) and the payment-line list, the payment-method totals, the daily
// summary, the monthly revenue and the consumption statistics over a month
// and over the year, each against the bare SQL it needs.
//
// bench_queries [--days N] [--copies N] [--iterations N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <functional>
#include <vector>

#include "desk/bench/benchsql.h"
#include "desk/bench/median.h"

#include "desk/queries/consumptionqueries.h"
#include "desk/queries/paymentqueries.h"
#include "desk/queries/pivot.h"
#include "desk/queries/revenuequeries.h"
#include "desk/settlement/completion.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"

using namespace lume;
using namespace lume::desk::queries;

namespace {

// The template stays are dated on this day, and the copies count their day offset d from it: d =
// 364 is 31 December 2023.
const QDate kFirstDay(2023, 1, 1);

// The result is at least 1 even for text that is no number, because toInt then gives 0. The
// callers rely on this when they use days - 1 and copies - 1 as the upper end of a series.
int argument(const QCoreApplication& app, const char* name, int fallback)
{
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String(name)) return qMax(1, args[i + 1].toInt());
    return fallback;
}

// The price is given in fen, so 1000 stands for 10.00. Fields not named in the initializer keep
// the defaults of test::Line.
test::Line line(const char* item, const char* name, const char* category, const char* categoryName, int fen,
                const QDateTime& at)
{
    return test::Line{.item = item, .name = name, .category = category, .categoryName = categoryName,
                      .price = Money::fromFen(fen), .at = at};
}

// Twelve stays of the first day, four or five lines each in three
// categories, settled in cash, by bank card or stored value and completed.
bool templateDay(const QSqlDatabase& db)
{
    // The limit also keeps the times below valid: they use i * 4 as the minute, which is 44 for
    // the twelfth room and would pass 59 from the sixteenth on.
    QSqlQuery q(db);
    if (!run(q, "select ctxx_bh from ctxxkf order by ctxx_bh limit 12")) return false;
    QStringList rooms;
    while (q.next()) rooms << q.value(0).toString();
    // The method follows i % 3, as does the fifth line below: rooms 0, 3, 6 and 9 pay in cash for
    // four lines, the others pay by card or stored value for five.
    const QStringList methods = {QStringLiteral("现金"), QStringLiteral("银行卡"), QStringLiteral("储值卡")};
    for (int i = 0; i < rooms.size(); ++i) {
        const QDateTime opened(kFirstDay, QTime(6, i));
        test::StayOptions o;
        o.rooms = {test::StayRoom{.room = rooms[i]}};
        o.openedAt = opened;
        // The amount due is summed from the lines added here alone, so the stay must not bring
        // charges of its own.
        o.openingLines = false;
        const test::StayKeys stay = test::registerStay(db, o);
        // The comma operator prints the message and then yields false as the return value.
        if (!stay.ok) return std::fprintf(stderr, "check-in of %s failed\n", qPrintable(rooms[i])), false;
        const QDateTime at(kFirstDay, QTime(8, i * 4));
        QList<test::Line> lines = {line("1001", "矿泉水", "1001", "酒水", 1000, at),
                                   line("2001", "洗衣", "1002", "洗衣", 3000, at.addSecs(60)),
                                   line("3001", "早餐", "1003", "餐饮", 2500, at.addSecs(120)),
                                   line("1002", "可乐", "1001", "酒水", 800, at.addSecs(180))};
        if (i % 3 != 0) lines << line("3002", "午餐", "1003", "餐饮", 6800, at.addSecs(240));
        // Fewer keys than lines means that some were not stored, and the payment worked out below
        // would then not fit the bill.
        if (test::addLines(db, stay.stay(), lines).size() != lines.size())
            return std::fprintf(stderr, "lines of %s failed\n", qPrintable(rooms[i])), false;
        test::BillOptions b;
        b.stays = {stay.stay()};
        b.at = QDateTime(kFirstDay, QTime(12, i * 4));
        // Starts at zero and adds up the prices: 1000 + 3000 + 2500 + 800 = 7300 fen for four
        // lines, 14100 with the fifth. One payment covers the whole sum.
        Money due;
        for (const test::Line& l : lines) due += l.price;
        b.payments = {test::Payment{.method = methods[i % 3], .amount = due, .card = QStringLiteral("M001")}};
        if (test::settleBill(db, b).number.isEmpty()) return std::fprintf(stderr, "bill of %s failed\n", qPrintable(rooms[i])), false;
        // The clock moves to the time of the bill before the session is made, so that the checkout
        // is completed on the template day and not on the day of the run.
        Clock::set(b.at, true);
        auto session = test::deskSession(db);
        if (desk::settlement::completeCheckout(*session, false, {stay.stay()}) != desk::settlement::CompletionOutcome::Completed)
            return std::fprintf(stderr, "completion of %s failed\n", qPrintable(rooms[i])), false;
    }
    return true;
}

// A statement without parameters run as it stands (PostgreSQL prepares no DDL).
bool direct(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// The first day's bills, payments and settled lines copied to `days` days,
// `copies` times a day, each copy a minute later.
bool copyOverTheYear(QSqlDatabase db, int days, int copies)
{
    // Builds the new bill number from day, copy and the last four characters of the old one: d =
    // 7, k = 3 and an old number ending in 0012 give ZD007030012. The numbers stay distinct while
    // those four characters differ between the template bills and the run keeps to 1,000 days and
    // 100 copies. %1 takes the bill column of each table, so payments and lines follow their bill.
    const QString newBill = QStringLiteral("'ZD'||to_char(d,'FM000')||to_char(k,'FM00')||right(%1,4)");
    const QString shift = QStringLiteral("make_interval(days=>d,mins=>k)");
    QSqlQuery q(db);
    // The tables are emptied and refilled inside one transaction, so a failure on the way leaves
    // the template day as it was.
    if (!db.transaction()) return false;
    // Each row is crossed with every d and k in a temporary table, changed there and written back.
    // The series start at 0, so the first day is among the copies and the old rows must be deleted
    // first. d and k are dropped before the insert because select * has to match the table's own
    // columns. Dropping t frees the name for the next table. By default 365 days times 16 copies
    // turn twelve bills into 70,080.
    auto copy = [&](const QString& table, const QString& sets) {
        // the counts are the program's own numbers: a statement that creates cannot take parameters
        return direct(q, QStringLiteral("create temp table t as select x.*,d,k from %1 x,generate_series(0,%2) d,"
                                        "generate_series(0,%3) k").arg(table).arg(days - 1).arg(copies - 1)) &&
               direct(q, QStringLiteral("update t set ") + sets) && direct(q, "alter table t drop column d, drop column k") &&
               direct(q, QStringLiteral("delete from ") + table) &&
               direct(q, QStringLiteral("insert into %1 select * from t").arg(table)) && direct(q, "drop table t");
    };
    // Payments and lines get -d-k added to their own keys to keep them unique. All times of a copy
    // move by the same interval, so their order within a stay is kept; zdjl_ldrq moves by d alone.
    const bool ok =
        copy("zdjlkf", QStringLiteral("zdjl_zdh=%1,zdjl_jdsj=zdjl_jdsj+%2,zdjl_ldsj=zdjl_ldsj+%2,zdjl_ldrq=zdjl_ldrq+d")
                           .arg(newBill.arg("zdjl_zdh"), shift)) &&
        copy("zdfkmxkf", QStringLiteral("zdfkmx_bh=zdfkmx_bh||'-'||d||'-'||k,zdfkmx_zdh=%1,zdfkmx_fksj=zdfkmx_fksj+%2")
                             .arg(newBill.arg("zdfkmx_zdh"), shift)) &&
        copy("Xfxxedkf", QStringLiteral("Xfxx_xh=Xfxx_xh||'-'||d||'-'||k,Xfxx_jzdh=%1,Xfxx_dctime=Xfxx_dctime+%2,"
                                        "Xfxx_ldsj=Xfxx_ldsj+%2,Xfxx_jstime=Xfxx_jstime+%2")
                             .arg(newBill.arg("Xfxx_jzdh"), shift));
    if (!endTransaction(db, ok)) return false;
    // Runs after the commit, so that the planner works with statistics of the filled tables and
    // not of the few template rows.
    return direct(q, "analyze");
}

// Reads every value of every row, as the program's reads do.
bool bare(const QSqlDatabase& db, const QString& sql, const QStringList& params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Makes the driver hand over numeric values without rounding them to a double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!run(q, sql, params)) return false;
    // The field count is taken once from the record and not again for each row.
    const int n = q.record().count();
    qint64 seen = 0;
    while (q.next())
        for (int i = 0; i < n; ++i) seen += q.value(i).isValid();
    // The count is never negative, so this is true whenever the statement ran; using it gives the
    // reading loop a result that counts.
    return seen >= 0;
}

// The fields a footer sums: the amounts and the category columns.
QStringList amountFields(const RowPages& held)
{
    // A name such as c3 is taken as a category column by its digit. ce has no digit there and
    // falls to the second test, which compares it by name. The suffix tests mind upper and lower
    // case.
    QStringList out;
    for (const QString& f : held.fields())
        if (f.startsWith(u'c') && f.size() > 1 && f[1].isDigit()) out << f;
        else if (f.endsWith(QStringLiteral("je")) || f.endsWith(QStringLiteral("yfk")) || f == u"ce") out << f;
    return out;
}

// One line of the report: the program's call and the bare statements set against it. Only sql
// tells whether it succeeded.
struct Measure {
    QString name;
    std::function<void()> program;
    std::function<bool()> sql;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // benchIterations gives 30 when the option is missing, and this becomes 5 here; other numbers
    // are taken as given.
    const int iterations = benchIterations(app) == 30 ? 5 : benchIterations(app);
    const int days = argument(app, "--days", 365);
    const int copies = argument(app, "--copies", 16);

    test::TestDatabase tdb(QStringLiteral("bench_queries"));
    if (!tdb.isValid()) {
        std::fprintf(stderr, "no test database: %s\n", qPrintable(tdb.error()));
        return 2;
    }
    const QSqlDatabase db = tdb.db();
    // The order matters: copyOverTheYear multiplies the rows that templateDay has just settled.
    // When the first fails, the second is not run.
    if (!templateDay(db) || !copyOverTheYear(db, days, copies)) {
        std::fprintf(stderr, "filling the year failed\n");
        return 1;
    }
    // Nine in the morning after the last copied day, 1 January 2024 by default, so that the whole
    // period lies in the past for the queries.
    Clock::set(QDateTime(kFirstDay.addDays(days), QTime(9, 0)), true);
    QSqlQuery count(db);
    run(count, "select (select count(*) from zdjlkf),(select count(*) from Xfxxedkf)");
    count.next();
    std::printf("%s bills, %s settled lines over %d days\n", qPrintable(count.value(0).toString()),
                qPrintable(count.value(1).toString()), days);

    // The category lists are read once, after the tables are filled and outside the timing, and
    // serve both spans.
    const QList<RevenueCategory> revenue = revenueCategories(db);
    const QStringList settled = settledCategories(db);
    const QStringList open = openCategories(db);
    // Offsets 151 and 180 from 1 January are 1 and 30 June. A shorter run is cut to its last day:
    // 160 days give offsets 151 to 159, and 100 days leave the single day 99.
    const DayRange month = DayRange::days(kFirstDay.addDays(qMin(days - 1, 151)), kFirstDay.addDays(qMin(days - 1, 180)));
    const DayRange year = DayRange::days(kFirstDay, kFirstDay.addDays(days - 1));

    double worst = 0, slowest = 0;
    QString slowestName;
    for (const auto& [span, r] : {std::pair{QStringLiteral("month"), month}, std::pair{QStringLiteral("year"), year}}) {
        // The two bounds become :a1 and :a2. The statements test >= the first and < the second, so
        // the end itself is outside the span.
        const QStringList p = {r.fromText(), r.untilText()};
        // the daily summary's statements need one bound column per category
        QStringList openParams = p;
        // Built once per span outside the timing. The bare side sends the statements of this
        // object, while the program's side goes through pagedDepartedBills in every round.
        const PagedQuery departed = departedBillsQuery(r, settled);
        // openParams begins as a copy of the two bounds and is handed on to take the values of the
        // category columns. The bounds must stay in front, since the statement for staying guests
        // reads them as :a1 and :a2.
        const QString openColumns = categorySumColumns("x.Xfxx_xfje", "x.Xfxx_xmlxmc", open, openParams);
        // The list is made anew for each span because its lambdas refer to r, p and the statements
        // of this pass. They are run before the pass ends, while these still exist.
        const QList<Measure> measures = {
            // as the list shows them: its first page and the footer's total
            {"payment lines",
             [&] {
                 // The rows are fetched through a new object in every round, so no round profits
                 // from what an earlier one held.
                 const HeldRows lines = heldPaymentLines(db, {r, 0, {}, {}});
                 lines.totals({QStringLiteral("zdfkmx_fkje")});
                 lines.rows(0, HeldRows::kPage);
             },
             [&] { return bare(db, "select " + kPaymentLineFields + " from zdfkmxkf where zdfkmx_fksj>=:a1 and zdfkmx_fksj<:a2 order by zdfkmx_fksj desc", p); }},
            {"payment-method totals", [&] { paymentMethodTotals(db, r); },
             [&] {
                 // The grouping gives one row per method and kind, and the window sum adds the
                 // groups of a method together, so a single statement yields both the parts and
                 // the method's total.
                 return bare(db,
                             "select zdfkmx_fkfs,zdfkmx_lx,count(*),sum(zdfkmx_fkje),sum(sum(zdfkmx_fkje)) over (partition by "
                             "zdfkmx_fkfs) from zdfkmxkf where zdfkmx_fksj>=:a1 and zdfkmx_fksj<:a2 group by 1,2 order by 1,2",
                             p);
             }},
            {"daily summary",
             [&] {
                 // as the window shows them: first pages and the footers' sums
                 paymentKindTotals(db, r);
                 // Departed bills and staying guests come as different types; the loop below
                 // reaches both through their common base RowPages and asks each for its footer
                 // sums and first page.
                 const PagedRows departed = pagedDepartedBills(db, r, settled);
                 const HeldRows staying = heldStayingGuests(db, r, open);
                 for (const RowPages* rows : {static_cast<const RowPages*>(&departed), static_cast<const RowPages*>(&staying)}) {
                     rows->totals(amountFields(*rows));
                     rows->rows(0, RowPages::kPage);
                 }
             },
             [&] {
                 // Here the window sum runs over zdfkmx_lx, the other way round from the
                 // payment-method totals. In the departed bills' statement {after} becomes true,
                 // as a first page has no row to continue from, and {limit} becomes one page.
                 return bare(db,
                             "select zdfkmx_fkfs,zdfkmx_lx,count(*),sum(zdfkmx_fkje),sum(sum(zdfkmx_fkje)) over (partition by "
                             "zdfkmx_lx) from zdfkmxkf where zdfkmx_fksj>=:a1 and zdfkmx_fksj<:a2 group by 1,2 order by 2,1",
                             p) &&
                        // the departed bills' totals and first page, as the window reads them
                        bare(db, departed.totalsSql, departed.totalsValues) &&
                        bare(db,
                             QString(departed.sql)
                                 .replace(QStringLiteral("{after}"), QStringLiteral("true"))
                                 .replace(QStringLiteral("{limit}"), QStringLiteral("limit %1").arg(RowPages::kPage)),
                             departed.values) &&
                        bare(db,
                             "select s.ktdjxx_xh,s.ktdjxx_ctbh,s.Ktdjxx_xfzt,s.Ktdjxx_xfje,s.Ktdjxx_yfk,s.Ktdjxx_jdsj,"
                             "(s.Ktdjxx_yfk-s.Ktdjxx_xfje)"
                                 + openColumns
                                 + " from kfdjxx s join xfxxkf x on x.Xfxx_ktlsh=s.ktdjxx_xh where s.Ktdjxx_xfzt_e='true' "
                                   "and s.Ktdjxx_jdsj>=:a1 and s.Ktdjxx_jdsj<:a2 group by s.ktdjxx_xh "
                                   "order by s.ktdjxx_ctbh,s.ktdjxx_xh",
                             openParams);
             }},
            {"monthly revenue", [&] { monthlyRevenue(db, r, revenue); },
             [&] {
                 // One row per calendar day and category; the cast drops the time of day, and the
                 // sum is Xfxx_xfje less Xfxx_yfje.
                 return bare(db,
                             "select cast(xfxx_dctime as date),Xfxx_xmlxbh,sum(Xfxx_xfje-Xfxx_yfje) from xfxxedkf where "
                             "xfxx_dctime>=:a1 and xfxx_dctime<:a2 group by 1,2 order by 1,2",
                             p);
             }},
            {"consumption statistics",
             [&] {
                 consumptionTotals(db, r, LineBook::Settled, false);
             },
             [&] {
                 // the categories are the items summed: one statement holds both
                 return bare(db,
                             "select * from (select Xfxx_xmlxbh,Xfxx_xmlxmc,xfxx_xmbh,Xfxx_xmmc,Xfxx_dw,round(avg(Xfxx_dzdj),2) "
                             "dzdj,sum(Xfxx_xfsl),sum(Xfxx_xfje),sum(Xfxx_xfje-Xfxx_yfje),sum(Xfxx_yfje) from xfxxedkf where "
                             "xfxx_dctime>=:a1 and xfxx_dctime<:a2 group by xfxx_xmbh,Xfxx_dw,Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_xmmc) "
                             "t order by Xfxx_xmlxmc,Xfxx_xmlxbh,xfxx_xmbh,Xfxx_dw,Xfxx_xmmc",
                             p);
             }},
        };
        for (const Measure& m : measures) {
            bool ok = true;
            // m.sql() stands before ok in the &&, so the statements run in every round even after
            // a failure, and one failure is enough to keep ok false. With 5 iterations both sides
            // run six times, the first round being dropped.
            const auto [program, sql] = interleavedMedians(m.program, [&] { ok = m.sql() && ok; }, iterations);
            if (!ok) return 1;
            // A median of zero would make the division meaningless, so the ratio is then given as
            // 1.
            const double ratio = sql > 0 ? program / sql : 1;
            std::printf("%-6s %-24s %9.2f ms, bare sql %9.2f ms, ratio %.2f\n", qPrintable(span), qPrintable(m.name), program,
                        sql, ratio);
            worst = std::max(worst, ratio);
            // Compares the program's own time, not the ratio, so the slowest query and the one
            // with the worst ratio may differ. The span goes into the name, as in "year daily
            // summary".
            if (program > slowest) {
                slowest = program;
                slowestName = span + u' ' + m.name;
            }
        }
    }
    std::printf("queries over a month and a year: worst ratio %.2f, slowest %.0f ms (%s)\n", worst, slowest,
                qPrintable(slowestName));
    // The figures are only reported: a high ratio does not change the exit status, which is
    // nonzero only when the database, the filling or a bare statement fails.
    return 0;
}
