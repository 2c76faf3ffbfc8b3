#pragma once

#include "filter/indexedlists.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace zoobrix {

// Which whitelist entries a tidy removes. From the last entry of the whitelist down to the second, each
// entry is compared with the one before it in the present order and removed when that changes no
// decision of the filter: the entry before it matches every address it matches, and it outweighs no
// blacklist or pop-up list entry that the entry before it does not outweigh. An entry that names no web
// site matches nothing; it is removed only as a copy (letter case ignored) of another such entry before
// it. After a removal the entry compared next is the one before the removed entry's place.
// count and entryAt give the whitelist in its present order; lists are the lists as the rules read them
// (the blacklist and pop-up list entries are looked up there). The result holds a flag for each entry.
std::vector<bool> whitelistTidyRemovals(std::size_t count,
                                        const std::function<std::string_view(std::size_t)>& entryAt,
                                        const ListLookup& lists);

} // namespace zoobrix
