#pragma once

#include "filter/entrylist.h"
#include "filter/indexedlists.h"
#include "filter/listentries.h"
#include "filter/listfiles.h"
#include "filter/listindexer.h"
#include "filter/urllistkind.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// The three URL lists of the active theme, held in memory as the single copy that the filter reads and
// the editors change. Each list is kept in ascending order, letter case ignored (compareNoCase); an entry
// replaced in place stays where it is until the next load. Entries are raw lines of the list file,
// blanks included. Every change goes through this class.
//
// The rules decide through a compiled index of the three lists (CompiledIndex): built when the lists are
// loaded, off the calling thread when asked so, and written to the index file when one is set, where the
// engine's web processes map the same pages. A change made afterwards goes into a small overlay over the
// index (IndexedLists) and is in force for the very next lookup; when the overlay has grown, a new index
// is built from the lists in the background and takes its place. Lists just loaded are views of their
// index; a list's first change copies it into memory of its own.
//
// The work is shared out: ListEntries holds the lists and makes the edits, ListFiles reads and writes the
// list files, ListIndexer does the work in the background and keeps the index file; this class puts them
// together, and the rule that tidies the whitelist is whitelistTidyRemovals.
class UrlLists : public ListLookup
{
public:
    static constexpr std::size_t listCount = urlListCount;

    // The folder and theme name are read at every load and save; the caller keeps them alive.
    UrlLists(const std::filesystem::path& themesFolder, const std::string& activeTheme);
    ~UrlLists() override;
    UrlLists(const UrlLists&) = delete;
    UrlLists& operator=(const UrlLists&) = delete;

    const EntryList& list(UrlListKind kind) const
    {
        settle();
        return m_entries[kind].entries;
    }
    const EntryList& whitelist() const { return list(UrlListKind::whitelist); }
    const EntryList& blacklist() const { return list(UrlListKind::blacklist); }
    const EntryList& popupList() const { return list(UrlListKind::popupList); }

    // Puts entry in its sorted place (after entries that compare equal) and returns that index.
    std::size_t add(UrlListKind kind, std::string entry);
    // Replaces the text of the entry at index where it stands. Out-of-range indexes change nothing.
    void replaceAt(UrlListKind kind, std::size_t index, std::string entry);
    void removeAt(UrlListKind kind, std::size_t index);

    // Makes the three lists hold the content of the active theme's files (a missing file gives an empty
    // list). A list whose file is unchanged since it was last loaded or saved (same device and inode,
    // size, and modification and change times to the nanosecond) and that was not changed in memory since
    // then is kept without reading.
    // Returns false when a file exists but cannot be read (that list is then empty) or the theme's name
    // cannot name a file. An empty themes folder (the program has no data folder) has no files: the
    // three lists become empty and nothing is read.
    // With an index file set, lists loaded whole whose files are those an earlier load compiled into it,
    // unchanged since, are taken from that index as it lies (its header and tables' bounds checked) and
    // no file is read; the whole index is then checked in the background, and the files are read after
    // all when it reads back wrong.
    bool reloadUrlLists();
    // The same, with the reading and the index built on another thread: the call returns at once, and
    // the first use of the lists afterwards (a decision, a change, reading an entry) waits for the new
    // lists, so the lists loaded before never decide in their place. Asked again for the same theme
    // within a second of the last start, while that load is still under way, it is that load.
    void reloadUrlListsInBackground();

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

    // How many list files were read since this object was made (for diagnostics); work done in the
    // background is taken in first.
    std::size_t filesRead() const
    {
        settle();
        return m_filesRead;
    }
    // The same without taking in work done in the background: the files the loads so far read by
    // themselves (an index taken at a load and not yet checked whole counts none).
    std::size_t filesReadSoFar() const { return m_filesRead; }

    // The lists' entries that match an address (ListLookup), through the index and its overlay.
    using ListLookup::findMatches;
    void findMatches(std::size_t list, const UrlKey& address, const HostLevels& levels, bool anyFragment,
                     std::vector<ListMatch>& matches) const override;
    void prefetch(const HostLevels& levels) const override;
    // The index and its overlay as they are now.
    const IndexedLists& indexed() const
    {
        settle();
        return m_entries.indexed();
    }

    // Where the compiled index is written (a file that other processes map); empty: it is kept in memory.
    // Takes effect at the next load.
    void setIndexFile(std::filesystem::path file) { m_indexer.setIndexFile(std::move(file)); }
    const std::filesystem::path& indexFile() const { return m_indexer.indexFile(); }
    // Called on the background thread when a load or a new index made there is ready to be taken in
    // (the owner then calls settle() on its own thread).
    void setOnBackgroundReady(std::function<void()> ready) { m_indexer.setOnReady(std::move(ready)); }
    // Called after lists or an index made in the background were taken in (on the thread that uses the
    // lists).
    void setOnSettled(std::function<void()> settled) { m_onSettled = std::move(settled); }
    // Takes in what the background made: new lists, waiting for them if they are not ready yet; a new
    // index of the lists as they are, when it is ready.
    void settle() const;
    // Waits for every work in the background and takes it in.
    void finishBackgroundWork() const;
    // Whether work runs in the background.
    bool busy() const { return m_indexer.busy(); }
    // Whether lists are being loaded in the background: the next use of the lists waits for them (a new
    // index of lists that stay, or the check of an index, is waited for by nothing).
    bool loading() const { return m_indexer.loading(); }
    // How many changes the overlay holds before a new index is built from the lists.
    static constexpr std::size_t foldAfterChanges = 256;

    // The whole check of an index taken at a load (reading all of it) may wait: until checkNow(), or at
    // most this long. The program's start has better use for the processor than a check that changes no
    // decision unless the file was damaged. Zero (the default): the check begins at once.
    void setCheckDelay(std::chrono::milliseconds delay) { m_indexer.setCheckDelay(delay); }
    // Lets a check that waits begin now; anything that waits for background work lets it begin first,
    // and the end of the lists calls off a check that has not begun.
    void checkNow() const { m_indexer.checkNow(); }

    // The file name of a theme's list: the theme's name followed by ".zvu", ".zou" or ".zpu".
    static std::string fileName(std::string_view theme, UrlListKind kind)
    {
        return ListFiles::fileName(theme, kind);
    }

private:
    using Loaded = ListIndexer::Loaded;

    bool startReload();
    // After an edit: a new index is built in the background when the overlay has grown.
    void changed();
    void startFold();
    void apply(ListIndexer::Result result);

    ListFiles m_files;
    ListEntries m_entries;
    ListIndexer m_indexer;
    std::size_t m_filesRead = 0;
    bool m_loadOk = true;
    std::function<void()> m_onSettled;
};

} // namespace zoobrix
