// What other areas may ask of the bills area: its windows, opened through
// the command registry by the request they take.
#pragma once

namespace lume::desk::bills {

// The repayment query (the debt-bill list's 回款查询, later the query hub).
struct RepaymentQueryRequest {
    using Result = void;
};

// The agreement-unit statistics (the query hub's).
struct UnitStatisticsRequest {
    using Result = void;
};

} // namespace lume::desk::bills
