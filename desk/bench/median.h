// The median of a benchmark's timings, less disturbed by a slow run than the mean.
#pragma once

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The medians of two runs timed in turns, one of each per round after a
// first round that warms the cache: a change of load on the machine then
// weighs on both alike instead of on the one timed later.
template <typename A, typename B>
std::pair<double, double> interleavedMedians(A&& first, B&& second, int rounds)
{
    std::vector<double> a, b;
    for (int i = 0; i < rounds + 1; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        first();
        const auto t1 = std::chrono::steady_clock::now();
        second();
        const auto t2 = std::chrono::steady_clock::now();
        if (i == 0) continue;
        a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    return {median(a), median(b)};
}
