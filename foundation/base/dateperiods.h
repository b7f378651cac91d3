// The period presets that list windows offer on their find button: today,
// yesterday, the last seven days, this month and the others.
#pragma once

#include <QDate>
#include <utility>

namespace lume::desk {

// In the order the find button's menu lists them.
enum class DatePreset { Today, Yesterday, DayBefore, LastSevenDays, LastMonth, ThisMonth, PreviousMonth, AllTime };

// The first and last day a preset covers, counted from `today`.
std::pair<QDate, QDate> presetRange(DatePreset preset, const QDate& today);

} // namespace lume::desk
