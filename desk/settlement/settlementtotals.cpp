// The settlement's totals in whole fen.
#include "desk/settlement/settlementtotals.h"

#include <algorithm>

namespace lume::desk::settlement {

YuanRounding yuanRoundingFor(int roundOption, int truncOption)
{
    // Only the value 1 switches an option on; anything else falls through to the next choice.
    if (roundOption == 1) return YuanRounding::HalfUp;
    if (truncOption == 1) return YuanRounding::Truncate;
    return YuanRounding::None;
}

Money truncateToYuan(Money amount)
{
    return Money::fromFen(amount.fen() / 100 * 100);   // C++ division truncates towards zero
}

Money roundHalfUpToYuan(Money amount)
{
    const Money whole = truncateToYuan(amount);
    const int64_t fraction = amount.fen() - whole.fen();   // same sign as the amount
    // 1250 fen leaves 50 over 1200 and becomes 1300, 1249 becomes 1200; a negative fraction never
    // reaches 50.
    return fraction >= 50 ? whole + Money::fromFen(100) : whole;
}

SettlementTotals computeTotals(const SettlementInputs& in)
{
    SettlementTotals t;
    const Money unrounded = in.consumption - in.lineDiscounts - in.waived - in.onAccount;
    switch (in.rounding) {
    case YuanRounding::HalfUp: t.due = roundHalfUpToYuan(unrounded); break;
    case YuanRounding::Truncate: t.due = truncateToYuan(unrounded); break;
    case YuanRounding::None: t.due = unrounded; break;
    }
    // Taken as a signed difference so that consumption - totalDiscount - onAccount equals due:
    // 28850 rounded up to 28900 gives -50, which lowers the total discount.
    t.roundingOff = unrounded - t.due;
    t.totalDiscount = in.lineDiscounts + in.waived + t.roundingOff;
    t.cash = in.cash.value_or(Money());
    const Money paid = in.deposit + in.otherPayments + t.cash;
    // At most one of stillDue and change is above zero: 28900 due with 40000 paid gives 0 and
    // 11100.
    t.stillDue = std::max(Money(), t.due - paid);
    t.change = std::max(Money(), paid - t.due);
    return t;
}

} // namespace lume::desk::settlement
