// The days each period preset covers.
#include "foundation/base/dateperiods.h"

namespace lume {

// Works out the day span of a preset from a given today, and turns day ranges into the text bound
// into SQL.
std::pair<QDate, QDate> presetRange(DatePreset preset, const QDate& today)
{
    const QDate firstOfMonth(today.year(), today.month(), 1);
    // Counting from the first of the month keeps short months out of the sum: 2024-03-31 gives
    // 2024-02-01.
    const QDate firstOfPrevious = firstOfMonth.addMonths(-1);
    switch (preset) {
    case DatePreset::Today: return {today, today};
    case DatePreset::Yesterday: return {today.addDays(-1), today.addDays(-1)};
    case DatePreset::DayBefore: return {today.addDays(-2), today.addDays(-2)};
    // Both ends count, so six days back and today make seven.
    case DatePreset::LastSevenDays: return {today.addDays(-6), today};
    // Runs on to today, unlike PreviousMonth: on 2024-03-15 it covers 2024-02-01 to 2024-03-15,
    // while PreviousMonth ends on 2024-02-29.
    case DatePreset::LastMonth: return {firstOfPrevious, today};
    case DatePreset::ThisMonth: return {firstOfMonth, today};
    case DatePreset::PreviousMonth: return {firstOfPrevious, firstOfMonth.addDays(-1)};
    case DatePreset::AllTime: return {QDate(2000, 1, 1), today};
    }
    return {today, today};
}

QString sqlDateTime(const QDateTime& moment) { return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString DayRange::fromText() const { return sqlDateTime(from()); }
QString DayRange::untilText() const { return sqlDateTime(until()); }

DayRange DayRange::days(const QDate& first, const QDate& last) { return DayRange{first, QTime(0, 0, 0), last, QTime(23, 59, 59)}; }

} // namespace lume
