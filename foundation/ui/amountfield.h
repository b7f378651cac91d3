// The one rule for a box where an amount is typed: which characters and how many digits.
#pragma once

class QLineEdit;

namespace lume {

// Digits before the point a typed amount may have: more than any bill holds,
// and far inside what Money (64-bit fen) and numeric(18,2) columns keep, so a
// typed amount is never cut or wrapped into another value.
inline constexpr int kAmountIntegerDigits = 10;

enum class AmountSign { PlusOnly, MinusAllowed };

// Lets `edit` take only an amount: the digits 0-9 (no full-width or other
// digits), at most kAmountIntegerDigits before the point and `decimals` after
// it, and a leading minus where `sign` allows one.
void limitToAmount(QLineEdit* edit, AmountSign sign = AmountSign::PlusOnly, int decimals = 2);

} // namespace lume
