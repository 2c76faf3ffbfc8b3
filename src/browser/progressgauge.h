#pragma once

#include <optional>

namespace zoobrix {

// The parents' load gauge Gauge2, fed by the browser's progress reports.
class ProgressGauge
{
public:
    // The gauge value for a report of progress p out of max: none (the gauge stays) when p is −1, max is 0
    // or the share is 100 % or more; otherwise p × 100 / max rounded to the nearest whole number, halves
    // to even, and never below 0, the gauge's least value.
    static std::optional<int> percentFor(long long p, long long max);
};

} // namespace zoobrix
