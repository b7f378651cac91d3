// The settlement's totals: one pure function from the amounts on the bill and
// the payments to the amount due, still due, change and rounding-off, in
// whole fen.
#pragma once

#include <optional>

#include "foundation/base/money.h"

namespace lume::desk::settlement {

// How the amount due is brought to whole yuan (front-desk options).
enum class YuanRounding { None, HalfUp, Truncate };

// cyxtsz_jz_round wins over cyxtsz_jz_trunc.
YuanRounding yuanRoundingFor(int roundOption, int truncOption);

// Whole yuan of `amount` in fen: half up for positive amounts; the fraction
// of a negative amount is dropped (-2.70 gives -2.00).
Money roundHalfUpToYuan(Money amount);
// The fraction dropped towards zero.
Money truncateToYuan(Money amount);

struct SettlementInputs {
    Money consumption;        // before line discounts (sum of xfje + yfje)
    Money lineDiscounts;      // sum of yfje
    Money waived;             // 免单
    Money onAccount;          // 挂账
    Money deposit;            // the stays' deposits
    Money otherPayments;      // the payment dialogs' rows
    std::optional<Money> cash;   // nothing: the field is blank (counts as 0)
    YuanRounding rounding = YuanRounding::None;
};

struct SettlementTotals {
    Money totalDiscount;      // line discounts + waived + rounding-off
    Money due;                // after discounts, waiver, on-account and rounding
    Money roundingOff;        // due before rounding minus after; negative when rounded up
    Money stillDue;           // never below 0
    Money change;             // never below 0
    Money cash;               // the cash counted
    Money netCash() const { return cash - change; }
};

SettlementTotals computeTotals(const SettlementInputs& in);

} // namespace lume::desk::settlement
