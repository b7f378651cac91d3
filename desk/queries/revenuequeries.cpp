// The revenue statistics.
#include "desk/queries/revenuequeries.h"

#include <QHash>
#include <optional>

namespace lume::desk::queries {

namespace {

// Day 31 in February 2023 becomes the 28th; QDate would otherwise be invalid and so would the
// range built from it.
QDate clampedDay(int year, int month, int day) { return QDate(year, month, qMin(day, QDate(year, month, 1).daysInMonth())); }

// The share of `part` in `whole` in hundredths of a percent, 0 when the whole is 0.
Money percentOf(Money part, Money whole)
{
    // Guards the division below. For 25.00 of 200.00 it gives 2500 * 10000 / 20000 = 1250 fen,
    // which reads as 12.50 percent.
    if (whole.isZero()) return Money();
    return part.scaled(10000, whole.fen());
}

} // namespace

RevenuePeriods revenuePeriods(const QDate& d)
{
    const int y = d.year(), m = d.month();
    // Going back from the first of the month needs no clamping and crosses the year by itself: any
    // day in January gives 1 December of the year before.
    const QDate previousFirst = QDate(y, m, 1).addMonths(-1);
    // Shared end of both last-year ranges. For 29 February 2024 it is 28 February 2023, while the
    // previous month runs from 1 to 29 January 2024.
    const QDate lastYear = clampedDay(y - 1, m, d.day());
    RevenuePeriods p;
    p.day = DayRange::days(d, d);
    p.monthToDate = DayRange::days(QDate(y, m, 1), d);
    p.previousMonth = DayRange::days(previousFirst, clampedDay(previousFirst.year(), previousFirst.month(), d.day()));
    p.lastYearMonth = DayRange::days(QDate(y - 1, m, 1), lastYear);
    p.yearToDate = DayRange::days(QDate(y, 1, 1), d);
    p.lastYearToDate = DayRange::days(QDate(y - 1, 1, 1), lastYear);
    return p;
}

ResultRows dailyRevenue(const QSqlDatabase& db, const QDate& day, bool byItem)
{
    const RevenuePeriods p = revenuePeriods(day);
    // The order fixes the marker numbers: range i takes :a(2i+1) and :a(2i+2). The where and
    // having clauses below name markers directly, for example :a9 and :a10 for the year to date,
    // so moving an entry here means renumbering them.
    const QList<DayRange> ranges = {p.day, p.monthToDate, p.previousMonth, p.lastYearMonth, p.yearToDate, p.lastYearToDate};
    QStringList values;
    for (const DayRange& r : ranges) values << r.fromText() << r.untilText();
    // Items and categories both come back under the name Xfxx_xmlxmc, so callers read the same
    // field either way.
    const QString key = byItem ? QStringLiteral("Xfxx_xmmc") : QStringLiteral("Xfxx_xmlxmc");
    QString sql = QStringLiteral("select ") + key + QStringLiteral(" as Xfxx_xmlxmc");
    // The case has no else, so a period without lines sums to null rather than 0. The day's column
    // is plain xfje, the others carry their index.
    for (int i = 0; i < ranges.size(); ++i)
        sql += QStringLiteral(",sum(case when xfxx_dctime>=:a%1 and xfxx_dctime<:a%2 then Xfxx_xfje end) as xfje%3")
                   .arg(2 * i + 1)
                   .arg(2 * i + 2)
                   .arg(i == 0 ? QString() : QString::number(i));
    // Only the days the periods cover are read: year to date, last year to
    // the day, and the previous month (in January, last December).
    sql += QStringLiteral(" from xfxxedkf where (xfxx_dctime>=:a9 and xfxx_dctime<:a10) or "
                          "(xfxx_dctime>=:a11 and xfxx_dctime<:a12) or (xfxx_dctime>=:a5 and xfxx_dctime<:a6) "
                          "group by ")
           + key + QStringLiteral(" having count(case when xfxx_dctime>=:a1 and xfxx_dctime<:a2 then 1 end)>0 order by ")
           + key;
    ResultRows rows = readRows(db, sql, values);
    const QStringList shared = {QStringLiteral("xfje1"), QStringLiteral("xfje2"), QStringLiteral("xfje3")};
    const QStringList shares = {QStringLiteral("bybz"), QStringLiteral("sybz"), QStringLiteral("snbz")};
    QList<Money> sums;
    // Totals are taken over the rows read, and the having clause has already dropped keys without
    // a line on the day. A category that sold this month but not on the day is therefore missing
    // from the month's total as well, and the shares relate to the listed rows.
    for (const QString& f : shared) sums << rows.total(f);
    rows.fields << shares;
    // Values are appended in the order the share fields were added above; the two lists have to
    // keep matching positions.
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < shared.size(); ++i) rows.rows[r] << percentOf(rows.money(r, shared[i]), sums[i]).toString();
    return rows;
}

QList<RevenueCategory> revenueCategories(const QSqlDatabase& db)
{
    // Grouping by code alone gives one entry per category even if its lines carry different names;
    // min then picks one of them.
    const ResultRows rows = readRows(db, QStringLiteral("select Xfxx_xmlxbh,min(Xfxx_xmlxmc) from xfxxedkf "
                                                        "where Xfxx_xmlxbh is not null group by Xfxx_xmlxbh order by Xfxx_xmlxbh"));
    QList<RevenueCategory> out;
    for (const QVariantList& r : rows.rows) out << RevenueCategory{r.value(0).toString(), r.value(1).toString()};
    return out;
}

ResultRows monthlyRevenue(const QSqlDatabase& db, const DayRange& range, const QList<RevenueCategory>& categories)
{
    // Ordered by date because the loop below starts a new row whenever the date changes; unsorted
    // sums would split a day over several rows.
    const ResultRows sums = readRows(db,
                                     QStringLiteral("select cast(xfxx_dctime as date),Xfxx_xmlxbh,sum(Xfxx_xfje-Xfxx_yfje) "
                                                    "from xfxxedkf where xfxx_dctime>=:a1 and xfxx_dctime<:a2 "
                                                    "group by 1,2 order by 1,2"),
                                     {range.fromText(), range.untilText()});
    QHash<QString, int> categoryIndex;
    ResultRows out;
    out.fields << QStringLiteral("xfdate") << QStringLiteral("xfje");
    for (int i = 0; i < categories.size(); ++i) {
        categoryIndex.insert(categories[i].code, i);
        out.fields << categories[i].code << categories[i].code + QStringLiteral("sp");
    }
    // An optional keeps "no lines in this category" apart from "lines that sum to 0": the first
    // stays empty in the result, the second shows an amount.
    QList<QList<std::optional<Money>>> amounts;
    QList<Money> dayTotals;
    for (const QVariantList& s : sums.rows) {
        const QDate day = s.value(0).toDate();
        // Rows, amounts and day totals grow together here, so the same index means the same day in
        // all three.
        if (out.rows.isEmpty() || out.rows.last().value(0).toDate() != day) {
            QVariantList row{day, QVariant()};
            for (int i = 0; i < categories.size() * 2; ++i) row << QVariant();
            out.rows << row;
            amounts << QList<std::optional<Money>>(categories.size());
            dayTotals << Money();
        }
        const Money m = Money::fromVariant(s.value(2));
        // Added before the category is looked up, so amounts outside the given list still count
        // towards the day, and the shares shown may add up to less than 1.
        dayTotals.last() += m;
        const auto c = categoryIndex.constFind(s.value(1).toString());
        if (c != categoryIndex.constEnd()) amounts.last()[*c] = amounts.last()[*c].value_or(Money()) + m;
    }
    // Shares have to wait until all sums are read, since a day's total is complete only then.
    for (int r = 0; r < out.rows.size(); ++r) {
        out.rows[r][1] = dayTotals[r].toString();
        for (int i = 0; i < categories.size(); ++i) {
            if (!amounts[r][i]) continue;
            // After the date and the total each category takes two columns, amount then share:
            // category 1 fills columns 4 and 5.
            out.rows[r][2 + 2 * i] = amounts[r][i]->toString();
            // a fraction rounded to two decimals, as 0.25; none when the day sums to 0
            if (!dayTotals[r].isZero())
                out.rows[r][3 + 2 * i] = amounts[r][i]->scaled(100, dayTotals[r].fen()).toString();
        }
    }
    return out;
}

} // namespace lume::desk::queries
