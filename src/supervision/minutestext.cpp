/*
 * Reads the minutes a parent types, as a whole number or as a decimal one. Both readings accept
 * only amounts above zero and refuse text with anything left over after the number; whole also
 * tells an empty field from a wrong one, while decimal answers nullopt for both.
 */
#include "supervision/minutestext.h"

#include "base/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace zoobrix {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

MinutesText::WholeReading MinutesText::whole(std::string_view text)
{
    if (trimmed(text, whitespace).empty()) {
        return {Whole::empty, 0};
    }
    // Blanks before the number are read over, blanks after it are not.
    std::string_view rest = text.substr(text.find_first_not_of(whitespace));
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty()) {
        return {Whole::notAccepted, 0};
    }
    long long value = 0;
    for (char c : rest) {
        if (!isDigit(c)) {
            return {Whole::notAccepted, 0};
        }
        value = value * 10 + (c - '0');
        // Checked after every digit, so a long row of digits is refused before value can overflow.
        if (value > maxTimeClockMinutes) {
            return {Whole::notAccepted, 0};
        }
    }
    // A clock of no minutes ends at once, one of minus minutes never: neither is a time span.
    if (negative || value < 1) {
        return {Whole::notAccepted, 0};
    }
    return {Whole::valid, static_cast<int>(value)};
}

std::optional<double> MinutesText::decimal(std::string_view text)
{
    std::string number(trimmed(text, whitespace));
    if (number.empty()) {
        return std::nullopt;
    }
    // from_chars does not take a leading plus, so it is removed here; a minus is left in and fails
    // the test for value <= 0.
    if (number.front() == '+') {
        number.erase(0, 1);
    }
    // A comma counts as a decimal point: "2,5" becomes 2.5. Letters are refused here, which also
    // keeps out "inf" and "nan", words from_chars would read.
    for (char& c : number) {
        if (c == ',') {
            c = '.';
        } else if (!isDigit(c) && c != '.' && c != '-') {
            return std::nullopt;
        }
    }
    double value = 0;
    // from_chars ignores the locale and stops at the first character it cannot use: for "1.2.3" it
    // reads 1.2, and the comparison of end refuses the rest.
    const auto [end, ec] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace zoobrix
