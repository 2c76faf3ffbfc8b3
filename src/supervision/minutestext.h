#pragma once

#include <optional>
#include <string_view>

namespace zoobrix {

// The minutes a parent types into a clock's minutes field.
class MinutesText
{
public:
    enum class Whole
    {
        empty,       // nothing but blanks
        notAccepted, // not a whole number, or not a number of minutes a clock can run
        valid
    };
    struct WholeReading
    {
        Whole kind = Whole::empty;
        int minutes = 0;
    };

    // The largest number of minutes the time clock runs: its tick (minutes × 60 ms) must stay a
    // timer interval, and nobody sets a clock for longer than a year.
    static constexpr int maxTimeClockMinutes = 366 * 24 * 60;

    // The time clock's minutes: empty after trimming; otherwise the untrimmed text must be a whole
    // number (leading blanks and a sign allowed, nothing after the digits) of at least 1 and at most
    // maxTimeClockMinutes.
    static WholeReading whole(std::string_view text);

    // The switch clock's minutes: a decimal number after trimming (a point or a comma before the
    // fraction), greater than 0; nothing otherwise.
    static std::optional<double> decimal(std::string_view text);
};

} // namespace zoobrix
