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

// What a reader says of a settings text that is no number: the setting in
// words and the text as stored.
QString badSettingMessage(const QString& what, const QString& text);

} // namespace lume::hotel::members
