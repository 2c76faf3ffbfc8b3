#pragma once

#include "filter/filestamp.h"
#include "filter/urlindex.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

enum class UrlListKind : std::uint8_t
{
    whitelist = 0, // theme + ".zvu"
    blacklist = 1, // theme + ".zou"
    popupList = 2  // theme + ".zpu"
};

// The three URL lists of the active theme, held in memory as the single copy that the filter reads and
// the editors change. Each list is kept in ascending order, letter case ignored (compareNoCase); an entry
// replaced in place stays where it is until the next load. Entries are raw lines of the list file,
// blanks included. Every change goes through this class, which keeps each list's index in step.
class UrlLists
{
public:
    static constexpr std::size_t listCount = 3;

    // The folder and theme name are read at every load and save; the caller keeps them alive.
    UrlLists(const std::filesystem::path& themesFolder, const std::string& activeTheme);
    UrlLists(const UrlLists&) = delete;
    UrlLists& operator=(const UrlLists&) = delete;

    const std::vector<std::string>& list(UrlListKind kind) const { return state(kind).entries; }
    const std::vector<std::string>& whitelist() const { return list(UrlListKind::whitelist); }
    const std::vector<std::string>& blacklist() const { return list(UrlListKind::blacklist); }
    const std::vector<std::string>& popupList() const { return list(UrlListKind::popupList); }

    // Puts entry in its sorted place (after entries that compare equal) and returns that index.
    std::size_t add(UrlListKind kind, std::string entry);
    // Replaces the text of the entry at index where it stands. Out-of-range indexes change nothing.
    void replaceAt(UrlListKind kind, std::size_t index, std::string entry);
    void removeAt(UrlListKind kind, std::size_t index);

    // Makes the three lists hold the content of the active theme's files (a missing file gives an empty
    // list). A list whose file is unchanged since it was last loaded or saved (same device and inode,
    // size, and modification and change times to the nanosecond) and that was not changed in memory since
    // then is kept without reading; so is its index.
    // Returns false when a file exists but cannot be read (that list is then empty) or the theme's name
    // cannot name a file. An empty themes folder (the program has no data folder) has no files: the
    // three lists become empty and nothing is read.
    bool reloadUrlLists();

    // Writes the three lists, in their present order, to the active theme's files: whitelist, blacklist,
    // pop-up list. Stops at the first file that cannot be written and returns false; files already
    // written stay written. With an empty themes folder nothing is written and the result is false.
    bool saveUrlLists();

    // From the last entry of the whitelist down to the second, each entry is compared with the one
    // before it in the present order and removed when that changes no decision of the filter: the entry
    // before it matches every address it matches, and it outweighs no blacklist or pop-up list entry
    // that the entry before it does not outweigh. An entry that names no web site matches nothing; it is
    // removed only as a copy (letter case ignored) of another such entry before it.
    void tidyWhitelist();

    // How many list files were read since this object was made (for diagnostics).
    std::size_t filesRead() const { return m_filesRead; }

    // The index of a list, rebuilt here when a bulk change left it stale.
    const UrlIndex& index(UrlListKind kind) const;

    // The file name of a theme's list: the theme's name followed by ".zvu", ".zou" or ".zpu".
    static std::string fileName(std::string_view theme, UrlListKind kind);

private:
    struct ListState
    {
        std::vector<std::string> entries;
        mutable UrlIndex index;
        mutable bool indexValid = true;
        mutable std::size_t editsSinceLookup = 0; // changes made to the index since it was last asked
        bool changed = false;                     // changed in memory since the last load or save
        bool sorted = true;                       // in sorted order (false after a replacement out of order)
        bool storable = true;                     // every entry survives a save and a load unchanged
        std::filesystem::path file;               // the file last loaded or saved
        FileStamp stamp;                          // its stamp then
        bool stampValid = false;
    };

    ListState& state(UrlListKind kind) { return m_lists[static_cast<std::size_t>(kind)]; }
    // Whether the index of s is to follow one more change; false lets it be rebuilt when next asked.
    static bool followChange(ListState& s);
    const ListState& state(UrlListKind kind) const { return m_lists[static_cast<std::size_t>(kind)]; }
    std::filesystem::path listPath(const std::string& fileName, UrlListKind kind, FileStamp& stamp);
    // Whether tidyWhitelist removes whitelist entry later, with entry earlier just before it.
    bool tidyRemoves(const std::string& earlier, const std::optional<UrlKey>& earlierKey,
                     const std::string& later, const std::optional<UrlKey>& laterKey) const;

    const std::filesystem::path& m_themesFolder;
    const std::string& m_activeTheme;
    std::array<ListState, listCount> m_lists;
    std::size_t m_filesRead = 0;

    // Where names were last looked up without regard to case, so an unchanged folder needs no listing.
    std::filesystem::path m_resolvedFolder;
    std::string m_resolvedTheme;
    FileStamp m_resolvedFolderStamp;
    std::array<std::filesystem::path, listCount> m_resolvedPaths;
};

} // namespace zoobrix
