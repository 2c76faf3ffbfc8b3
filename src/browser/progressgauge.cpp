/*
 * Turns a progress count into a whole percentage for a gauge, or into no value.
 */
#include "browser/progressgauge.h"

#include <cmath>

namespace zoobrix {

std::optional<int> ProgressGauge::percentFor(long long p, long long max)
{
    if (p == -1 || max == 0) {
        return std::nullopt;
    }
    const double x = static_cast<double>(p) * 100.0 / static_cast<double>(max);
    if (!(x < 100.0)) {
        return std::nullopt;
    }
    if (x <= 0.0) {
        return 0;
    }
    double whole = std::floor(x);
    const double fraction = x - whole;
    // A half goes to the even neighbour: 1 of 200 gives 0, 3 of 200 gives 2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    return static_cast<int>(whole);
}

} // namespace zoobrix
