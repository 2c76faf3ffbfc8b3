#pragma once

#include <string_view>

namespace zoobrix {

// Whether a list entry names an address, for looking up and removing list entries: the entry equals the
// address, or equals it once one "/" is added. Both are compared in their normal forms: http and https
// alike, letter case and a trailing dot of the host ignored, a default port, user name and password
// dropped, the path compared exactly. Texts that are not addresses are compared character for character.
bool namesAddress(std::string_view entry, std::string_view address);

} // namespace zoobrix
