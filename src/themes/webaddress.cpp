#include "themes/webaddress.h"

#include <algorithm>

namespace zoobrix::webaddress {
namespace {

// Characters 1 to 7 (counted from 1) are never looked at, whatever the scheme.
constexpr std::size_t untouchedPrefix = 7;
constexpr std::string_view schemeEnd = "://";

} // namespace

std::string oneLevelUp(std::string_view text)
{
    const std::size_t n = text.size();
    std::size_t keep = untouchedPrefix;
    if (const std::size_t scheme = text.find(schemeEnd); scheme != std::string_view::npos) {
        keep = std::max(keep, scheme + schemeEnd.size());
    }
    // From the character before the last down to the first one after the kept beginning (0-based indexes).
    for (std::size_t i = n >= 2 ? n - 2 : 0; n >= 2 && i >= keep; --i) {
        if (text[i] == '/') {
            return std::string(text.substr(0, i + 1));
        }
        if (i == 0) {
            break;
        }
    }
    return std::string(text);
}

bool namesWebAddress(std::string_view text)
{
    return text.find(httpPrefix) != std::string_view::npos || text.starts_with(httpsPrefix);
}

bool beginsWithWebScheme(std::string_view text)
{
    return text.starts_with(httpPrefix) || text.starts_with(httpsPrefix);
}

std::string withHttp(std::string_view text)
{
    return std::string(httpPrefix) + std::string(text);
}

bool blank(std::string_view text)
{
    // As a trim does: every control character counts as a blank.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) <= static_cast<unsigned char>(' ');
    });
}

} // namespace zoobrix::webaddress
