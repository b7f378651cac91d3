// What other areas may ask of the bills area: its windows, opened through
// the command registry by the request they take.
#pragma once

#include <optional>

#include "foundation/base/dateperiods.h"

namespace lume::desk::bills {

// The repayment query (the debt-bill list's 回款查询, later the query hub).
struct RepaymentQueryRequest {
    using Result = void;
    std::optional<DayRange> range{};   // the query hub's; none: today
};

// The agreement-unit statistics (the query hub's).
struct UnitStatisticsRequest {
    using Result = void;
    std::optional<DayRange> range{};
};

} // namespace lume::desk::bills
