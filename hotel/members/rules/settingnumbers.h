// Numbers the member settings keep as text (the top-up ratio and steps in
// param and zdff, a count card's minimum in jsjc, a points scheme's step
// and points in hyjf): read here, once, into exact amounts, by the settings
// editors that write them and by the desk and the membership program that
// apply them.
#pragma once

#include <QString>
#include <optional>

#include "foundation/base/money.h"

namespace lume::hotel::members {

// The amount a settings text holds ("10", "1.2", " 500 "); nothing for a
// text that is no number. A blank text is nothing too, unless `blankIsZero`.
std::optional<Money> settingAmount(const QString& text, bool blankIsZero = false);

// A rate kept as text (a top-up ratio): exact at the places it was written
// with, `units` / 10^`places` ("1.125" is 1125 / 10^3).
struct SettingRate {
    int64_t units = 0;
    int places = 0;
    // amount × the rate, rounded once, half up, to the fen; nothing when the
    // product does not fit an amount.
    std::optional<Money> applied(Money amount) const;
};
// The rate a settings text holds at its own precision; nothing for a text
// that is no number or too long for an exact rate.
std::optional<SettingRate> settingRate(const QString& text);

// A whole count kept as text (a count card line's uses, days, uses a
// swipe): 0 to 1,000,000, "10.0" is ten, blank is 0; nothing for any other
// text ("abc", "-5", "2.5").
std::optional<int> settingCount(const QString& text);

// What a reader says of a settings text that is no number: the setting in
// words and the text as stored.
QString badSettingMessage(const QString& what, const QString& text);

} // namespace lume::hotel::members
