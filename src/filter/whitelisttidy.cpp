#include "filter/whitelisttidy.h"

#include "common/windows1252.h"
#include "filter/urlentry.h"
#include "filter/urllistkind.h"

#include <algorithm>
#include <optional>

namespace zoobrix {

namespace {

// Whether every address that an entry with key later matches is matched by an entry with key earlier:
// the same host or a subdomain of it, a path below earlier's at a "/" boundary, and earlier's query and
// fragment where earlier has them.
bool covers(const UrlKey& earlier, const UrlKey& later)
{
    if (!hostMatches(earlier.host, later.host, later.hostKind) || !pathKeyMatches(earlier.path, later.path)) {
        return false;
    }
    if (!earlier.query) {
        return true;
    }
    return later.query == earlier.query && (!earlier.fragment || later.fragment == earlier.fragment);
}

// An entry's key as the index reports it when the entry matches. A part too long for the index makes the
// entry match nothing; it is counted as the longest the index holds.
ListMatch matchOf(const UrlKey& key)
{
    constexpr std::size_t longest = 0xFFFF;
    return ListMatch{nullptr,
                     0,
                     0,
                     static_cast<std::uint16_t>(std::min(key.host.size(), longest)),
                     static_cast<std::uint16_t>(std::min(key.path.size(), longest)),
                     key.query.has_value()};
}

// Whether the tidy removes whitelist entry later, with entry earlier just before it.
bool tidyRemoves(std::string_view earlier, const std::optional<UrlKey>& earlierKey, std::string_view later,
                 const std::optional<UrlKey>& laterKey, const ListLookup& lists)
{
    // An entry that names no web site matches no address; only a copy of it (letter case ignored) goes.
    // One that names a site is never taken for such an entry, nor such an entry for it.
    if (!earlierKey || !laterKey) {
        return !earlierKey && !laterKey && equalsNoCase(earlier, later);
    }
    if (!covers(*earlierKey, *laterKey)) {
        return false;
    }
    // Every address the later entry allows stays allowed by the earlier one; but where it outweighs a
    // blacklist or pop-up list entry that the earlier one does not, it decides on its own.
    const ListMatch earlierMatch = matchOf(*earlierKey);
    const ListMatch laterMatch = matchOf(*laterKey);
    std::vector<ListMatch> listed;
    for (const UrlListKind kind : {UrlListKind::blacklist, UrlListKind::popupList}) {
        listed.clear();
        lists.findMatches(static_cast<std::size_t>(kind), *laterKey, true, listed);
        for (const ListMatch& l : listed) {
            if (outweighs(laterMatch, l) && !outweighs(earlierMatch, l)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::vector<bool> whitelistTidyRemovals(std::size_t count,
                                        const std::function<std::string_view(std::size_t)>& entryAt,
                                        const ListLookup& lists)
{
    std::vector<bool> removed(count, false);
    if (count < 2) {
        return removed;
    }
    std::optional<UrlKey> laterKey = entryKey(entryAt(count - 1));
    std::size_t later = count - 1;
    for (std::size_t i = count; i-- > 1;) {
        std::optional<UrlKey> earlierKey = entryKey(entryAt(i - 1));
        // After a removal the entry compared next is the one before the removed entry's place.
        if (tidyRemoves(entryAt(i - 1), earlierKey, entryAt(later), laterKey, lists)) {
            removed[later] = true;
        }
        later = i - 1;
        laterKey = std::move(earlierKey);
    }
    return removed;
}

} // namespace zoobrix
