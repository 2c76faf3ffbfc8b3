#include "updates/installername.h"

#include <algorithm>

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

std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            break;
        }
        if (c == '%' && i + 2 < text.size()) {
            decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
            continue;
        }
        decoded.push_back(c);
    }
    return decoded;
}

} // namespace

std::optional<std::string> InstallerName::fromAddress(std::string_view address)
{
    const std::string decoded = percentDecoded(address);
    const std::size_t slash = decoded.rfind('/');
    std::string name = slash == std::string::npos ? decoded : decoded.substr(slash + 1);
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; })) {
        return std::nullopt; // empty, ".", ".." and the like
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || c == ':' || byte < 0x20 || byte == 0x7f) {
            return std::nullopt;
        }
    }
    return name;
}

} // namespace zoobrix
