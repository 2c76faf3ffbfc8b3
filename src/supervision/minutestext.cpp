#include "supervision/minutestext.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace zoobrix {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

MinutesText::WholeReading MinutesText::whole(std::string_view text)
{
    if (trimmed(text).empty()) {
        return {Whole::empty, 0};
    }
    std::string_view rest = text;
    while (!rest.empty() && isBlank(rest.front())) {
        rest.remove_prefix(1);
    }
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
    std::string number(trimmed(text));
    if (number.empty()) {
        return std::nullopt;
    }
    if (number.front() == '+') {
        number.erase(0, 1);
    }
    for (char& c : number) {
        if (c == ',') {
            c = '.';
        } else if (!isDigit(c) && c != '.' && c != '-') {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, ec] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace zoobrix
