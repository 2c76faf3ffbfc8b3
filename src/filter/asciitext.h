#pragma once

#include <string>
#include <string_view>

namespace zoobrix::ascii {

// Character tests and case mapping of the ASCII range, as addresses use them (no locale).

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline char toLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = toLower(c);
    }
    return out;
}

} // namespace zoobrix::ascii
