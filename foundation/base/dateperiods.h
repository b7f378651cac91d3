// The period presets that list windows offer on their find button: today,
// yesterday, the last seven days, this month and the others.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <utility>

namespace lume {

// In the order the find button's menu lists them.
enum class DatePreset { Today, Yesterday, DayBefore, LastSevenDays, LastMonth, ThisMonth, PreviousMonth, AllTime };

// The first and last day a preset covers, counted from `today`.
std::pair<QDate, QDate> presetRange(DatePreset preset, const QDate& today);

// A query's range as its four editors hold it: a start day and time, an end
// day and time. It covers whole seconds, half-open: from the start up to, not
// including, the second after the end, so 00:00:00 to 23:59:59 is the whole
// day and a moment at midnight belongs to the next day only.
struct DayRange {
    QDate beginDate;
    QTime beginTime{0, 0, 0};
    QDate endDate;
    QTime endTime{23, 59, 59};

    QDateTime from() const { return QDateTime(beginDate, beginTime); }
    QDateTime until() const { return QDateTime(endDate, endTime).addSecs(1); }
    // As bound into SQL: "yyyy-MM-dd HH:mm:ss".
    QString fromText() const;
    QString untilText() const;
    // The whole days from `first` to `last`.
    static DayRange days(const QDate& first, const QDate& last);
};

QString sqlDateTime(const QDateTime& moment);

} // namespace lume
