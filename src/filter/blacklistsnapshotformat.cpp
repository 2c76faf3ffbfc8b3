/*
 * Turns a snapshot value into text that fits on one line and back again; for every value,
 * unescape(escape(value)) gives that value.
 */
#include "filter/blacklistsnapshotformat.h"

namespace zoobrix::snapshotformat {

std::string escape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        // The backslash needs an escape too, or a value holding a backslash followed by the letter
        // n would come back as a line break.
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // Steps onto the character after the backslash, which the loop then passes; a value that
        // ends in a lone backslash is refused.
        if (++i == value.size()) {
            return std::nullopt;
        }
        switch (value[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
            out += '\0';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace zoobrix::snapshotformat
