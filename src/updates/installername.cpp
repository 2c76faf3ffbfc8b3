/*
 * Takes a file name from the end of an installer's address and checks it after decoding.
 */
#include "updates/installername.h"

#include "base/percentdecoding.h"

#include <algorithm>

namespace zoobrix {

std::optional<std::string> InstallerName::fromAddress(std::string_view address)
{
    const std::string decoded = percentDecodedUpToBlank(address);
    // Searching the decoded text makes an escaped slash split too: "a%2Fb.exe" gives "b.exe".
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
