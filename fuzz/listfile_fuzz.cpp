// Fuzz target for the URL-list files of a theme: whatever the whitelist, blacklist and pop-up list files
// hold, loading them (with the compiled index written and taken), asking the rules about every entry,
// saving and loading again gives the same lists, and nothing crashes or reads out of bounds.
//
// The input is the three files (Windows-1252, as on disk), separated by lines "\n--\n".

#include "filter/urlentry.h"
#include "filter/urllists.h"
#include "fuzzfolder.h"

#include <string>
#include <vector>

namespace {

using namespace zoobrix;
using zoobrix::fuzz::check;

constexpr UrlListKind kinds[] = {UrlListKind::whitelist, UrlListKind::blacklist, UrlListKind::popupList};
constexpr const char* extensions[] = {".zvu", ".zou", ".zpu"};

std::vector<std::vector<std::string>> contents(const UrlLists& lists)
{
    std::vector<std::vector<std::string>> all;
    for (const UrlListKind kind : kinds) {
        all.push_back(static_cast<std::vector<std::string>>(lists.list(kind)));
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& folder = fuzz::FuzzFolder::instance();
    folder.clear();
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        folder.write(std::string("themas/Fuzz") + extensions[i], parts[i]);
    }
    const std::filesystem::path themes = folder.path() / "themas";
    const std::string theme = "Fuzz";

    UrlLists lists(themes, theme);
    lists.setIndexFile(folder.path() / "lists.index");
    check(lists.reloadUrlLists());
    const auto loaded = contents(lists);

    // Every entry asked as an address, through the index.
    std::vector<ListMatch> matches;
    for (std::size_t k = 0; k < 3; ++k) {
        for (const std::string& entry : loaded[k]) {
            if (const std::optional<UrlKey> key = entryKey(entry)) {
                matches.clear();
                lists.findMatches(static_cast<std::size_t>(kinds[k]), *key, true, matches);
            }
        }
    }

    // An index taken as it lies gives the same lists as the files.
    UrlLists fromIndex(themes, theme);
    fromIndex.setIndexFile(folder.path() / "lists.index");
    check(fromIndex.reloadUrlLists());
    check(contents(fromIndex) == loaded);

    // Saved and read again: the same lists.
    check(lists.saveUrlLists());
    UrlLists again(themes, theme);
    check(again.reloadUrlLists());
    check(contents(again) == loaded);
    return 0;
}
