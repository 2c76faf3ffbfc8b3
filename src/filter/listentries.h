#pragma once

#include "filter/entrylist.h"
#include "filter/filestamp.h"
#include "filter/indexedlists.h"
#include "filter/listsources.h"
#include "filter/urllistkind.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zoobrix {

// The three URL lists in memory and their edits: each list kept in ascending order, letter case ignored
// (compareNoCase), with what is known of it against its file; every edit goes into the lists' index
// overlay (IndexedLists) too, so the rules see it at the next lookup.
class ListEntries
{
public:
    static constexpr std::size_t listCount = urlListCount;

    struct List
    {
        EntryList entries;
        bool changed = false;       // changed in memory since the last load or save
        bool sorted = true;         // in sorted order (false after a replacement out of order)
        bool storable = true;       // every entry survives a save and a load unchanged
        std::filesystem::path file; // the file last loaded or saved
        FileStamp stamp;            // its stamp then
        bool stampValid = false;
    };

    List& operator[](std::size_t k) { return m_lists[k]; }
    const List& operator[](std::size_t k) const { return m_lists[k]; }
    List& operator[](UrlListKind kind) { return m_lists[static_cast<std::size_t>(kind)]; }
    const List& operator[](UrlListKind kind) const { return m_lists[static_cast<std::size_t>(kind)]; }

    IndexedLists& indexed() { return m_indexed; }
    const IndexedLists& indexed() const { return m_indexed; }

    // Puts entry in its sorted place (after entries that compare equal) and returns that index.
    std::size_t add(UrlListKind kind, std::string entry);
    // Replaces the text of the entry at index where it stands. False (nothing changed) out of range.
    bool replaceAt(UrlListKind kind, std::size_t index, std::string entry);
    bool removeAt(UrlListKind kind, std::size_t index);
    // Removes the entries flagged (one flag per entry). Returns whether any was.
    bool removeFlagged(UrlListKind kind, const std::vector<bool>& removed);

    // What list k holds now, when that is its file's content as last loaded or saved.
    std::optional<ListSources::Source> sourceOf(std::size_t k) const;

private:
    std::array<List, listCount> m_lists;
    IndexedLists m_indexed;
};

} // namespace zoobrix
