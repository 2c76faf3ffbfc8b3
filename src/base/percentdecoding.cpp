/*
 * Decodes "%" escapes in one pass from left to right, strictly or leniently; decoded bytes are not
 * read again, so "%2541" gives "%41".
 */
#include "base/percentdecoding.h"

#include "base/text.h"

#include <algorithm>

namespace zoobrix {

std::optional<char> percentEscapeAt(std::string_view text, std::size_t at)
{
    // Both digits must lie inside the text: "%41" passes at 0 (2 < 3), "%4" does not.
    if (at + 2 >= text.size() || text[at] != '%') {
        return std::nullopt;
    }
    const int high = hexDigitValue(text[at + 1]);
    const int low = hexDigitValue(text[at + 2]);
    if (high < 0 || low < 0) {
        return std::nullopt;
    }
    return static_cast<char>(high * 16 + low);
}

std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const auto byte = percentEscapeAt(text, i)) {
            decoded += *byte;
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string percentDecodedUpToBlank(std::string_view text)
{
    // A character that is not hexadecimal counts as 0.
    const auto digit = [](char c) { return std::max(hexDigitValue(c), 0); };
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size() && text[i] != ' '; ++i) {
        // A blank within these two characters counts as a digit 0 and does not end the text: "% 1"
        // gives byte 1.
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace zoobrix
