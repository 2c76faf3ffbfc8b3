/*
 * Turns percent escapes back into bytes in one pass from left to right; the result is raw bytes,
 * not checked for any encoding.
 */
#include "common/percentdecoding.h"

namespace zoobrix {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0; // not hexadecimal: counts as 0
}

} // namespace

std::string percentDecodedToBlank(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            break;
        }
        // Both digits must be present, so a "%4" at the end stays as written. "%20" gives a blank
        // that does not end the text, as only input characters are tested for that.
        if (c == '%' && i + 2 < text.size()) {
            decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
            continue;
        }
        decoded.push_back(c);
    }
    return decoded;
}

} // namespace zoobrix
