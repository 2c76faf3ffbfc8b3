#pragma once

#include <string_view>

namespace zoobrix {

// Sets of blanks that trimmed() takes off the ends of a text.
inline constexpr std::string_view spaces = " ";
inline constexpr std::string_view spacesAndTabs = " \t";
// The blanks of the C locale's isspace().
inline constexpr std::string_view whitespace = " \t\r\n\v\f";

// The value of a hexadecimal digit ("0" to "9", "a" to "f", "A" to "F"), or -1 for any other character.
int hexDigitValue(char c);

// The text without the characters of `blanks` at its ends.
std::string_view trimmed(std::string_view text, std::string_view blanks);

// The text without the control characters and spaces (every byte up to 0x20) at its ends, as the URL
// standard strips an address.
std::string_view trimmedControlsAndSpaces(std::string_view text);

} // namespace zoobrix
