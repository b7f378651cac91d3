// The one rule for a box where an amount is typed: which characters and how many digits.
#pragma once

#include "foundation/base/typedtext.h"

class QLineEdit;

namespace lume {

enum class AmountSign { PlusOnly, MinusAllowed };

// Lets `edit` take only an amount: the digits 0-9 (no full-width or other
// digits), at most kAmountIntegerDigits before the point and `decimals` after
// it, and a leading minus where `sign` allows one.
void limitToAmount(QLineEdit* edit, AmountSign sign = AmountSign::PlusOnly, int decimals = 2);

} // namespace lume
