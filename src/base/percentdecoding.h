#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// Two ways of reading "%" escapes. Both share hexDigitValue(); they differ where an address is not well
// formed, on purpose.

// The byte of the escape "%" + two hexadecimal digits that starts at `at`, or nothing when there is none
// there (the URL standard's reading: any other "%" stays as it is).
std::optional<char> percentEscapeAt(std::string_view text, std::size_t at);

// The text with every escape of percentEscapeAt() turned into its byte; every other character, a "%"
// included, stays.
std::string percentDecoded(std::string_view text);

// The program's own reading of download addresses (file names of films, of the update installer and of
// theme packages): a "%" and the two characters after it become that byte, a character that is not
// hexadecimal counting as 0; a blank written as such ends the text. A "%" with fewer than two characters
// after it stays as it is.
std::string percentDecodedUpToBlank(std::string_view text);

} // namespace zoobrix
