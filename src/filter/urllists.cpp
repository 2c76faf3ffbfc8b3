#include "filter/urllists.h"

#include "base/log.h"
#include "filter/whitelisttidy.h"
#include "platform/handlerguard.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <glib.h>
#include <memory>
#include <optional>
#include <utility>

namespace zoobrix {

UrlLists::UrlLists(const std::filesystem::path& themesFolder, const std::string& activeTheme)
    : m_files(themesFolder, activeTheme)
{}

UrlLists::~UrlLists() = default;

void UrlLists::settle() const
{
    // A new index for lists that stay, or the check of an index taken at a load, is taken in once it is
    // ready; until then the index and its overlay decide as they are.
    auto* self = const_cast<UrlLists*>(this);
    const bool waits = m_indexer.loading();
    const auto waitStart = std::chrono::steady_clock::now();
    std::optional<ListIndexer::Result> result = self->m_indexer.take(waits);
    if (!result) {
        return;
    }
    const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - waitStart;
    if (waits && waited.count() >= 1) {
        logDebug("Waited %.0f ms for the URL lists", waited.count());
    }
    self->apply(std::move(*result));
    if (m_onSettled) {
        m_onSettled();
    }
}

void UrlLists::finishBackgroundWork() const
{
    // Taking in a check's result may start a load.
    while (m_indexer.busy()) {
        m_indexer.checkNow();
        m_indexer.wait();
        settle();
    }
}

void UrlLists::apply(ListIndexer::Result result)
{
    if (result.damaged) {
        // The index taken at the load is not what was written: the lists are read from their files.
        m_indexer.forgetSources();
        for (std::size_t k = 0; k < listCount; ++k) {
            m_entries[k].stampValid = false;
        }
        startReload();
        return;
    }
    if (!result.base) {
        return; // nothing could be built (not even in memory): the lists stay as they were
    }
    IndexedLists& indexed = m_entries.indexed();
    std::vector<IndexedLists::Change> later;
    if (result.fold) {
        const auto& changes = indexed.changes();
        later.assign(changes.begin() +
                         static_cast<std::ptrdiff_t>(std::min(result.changesBuiltIn, changes.size())),
                     changes.end());
    }
    for (std::size_t k = 0; k < listCount; ++k) {
        ListEntries::List& s = m_entries[k];
        if (result.loaded[k]) {
            Loaded& l = *result.loaded[k];
            s.changed = false;
            s.sorted = true;
            s.storable = true;
            s.file = std::move(l.file);
            s.stamp = l.stamp;
            s.stampValid = l.read;
            m_loadOk = m_loadOk && l.read;
        }
        const bool changedSince = std::any_of(later.begin(), later.end(),
                                              [k](const IndexedLists::Change& c) { return c.list == k; });
        // The list as the index holds it: its own memory is given back.
        if (!changedSince && (result.loaded[k] || s.entries.size() == result.base->entryCount(k))) {
            s.entries = EntryList::viewOf(result.base, k);
        }
    }
    indexed.reset(result.base, std::move(later));
}

void UrlLists::changed()
{
    if (m_entries.indexed().changes().size() >= foldAfterChanges && !m_indexer.busy()) {
        startFold();
    }
}

void UrlLists::startFold()
{
    // The lists as they are now, copied (a list that is a view of the index costs nothing to copy); the
    // changes made while the new index is built stay in the overlay over it.
    auto lists = std::make_shared<std::array<EntryList, listCount>>();
    for (std::size_t k = 0; k < listCount; ++k) {
        (*lists)[k] = m_entries[k].entries;
    }
    m_indexer.startFold(std::move(lists), m_entries.indexed().changes().size(),
                        {m_entries.sourceOf(0), m_entries.sourceOf(1), m_entries.sourceOf(2)});
}

std::size_t UrlLists::add(UrlListKind kind, std::string entry)
{
    settle();
    const std::size_t at = m_entries.add(kind, std::move(entry));
    changed();
    return at;
}

void UrlLists::replaceAt(UrlListKind kind, std::size_t index, std::string entry)
{
    settle();
    if (m_entries.replaceAt(kind, index, std::move(entry))) {
        changed();
    }
}

void UrlLists::removeAt(UrlListKind kind, std::size_t index)
{
    settle();
    if (m_entries.removeAt(kind, index)) {
        changed();
    }
}

void UrlLists::findMatches(std::size_t list, const UrlKey& address, const HostLevels& levels,
                           bool anyFragment, std::vector<ListMatch>& matches) const
{
    settle();
    m_entries.indexed().findMatches(list, address, levels, anyFragment, matches);
}

void UrlLists::prefetch(const HostLevels& levels) const
{
    settle();
    m_entries.indexed().prefetch(levels);
}

void UrlLists::tidyWhitelist()
{
    settle();
    const EntryList& whitelist = m_entries[UrlListKind::whitelist].entries;
    const std::vector<bool> removed = whitelistTidyRemovals(
        whitelist.size(), [&whitelist](std::size_t i) { return whitelist.view(i); }, m_entries.indexed());
    if (m_entries.removeFlagged(UrlListKind::whitelist, removed)) {
        changed();
    }
}

bool UrlLists::startReload()
{
    const std::filesystem::path& folder = m_files.folder();
    const std::string& theme = m_files.theme();
    if (m_indexer.loadingSame(folder, theme)) {
        return true; // the same lists are being read this moment
    }
    if (m_indexer.busy() && !m_indexer.checking()) {
        m_indexer.wait(); // lists or an index about to be replaced: taken in, then replaced
    }
    settle();
    m_loadOk = true;
    std::array<std::optional<Loaded>, listCount> toRead;
    bool anyToRead = false;
    bool ok = true;
    for (std::size_t k = 0; k < listCount; ++k) {
        const auto kind = static_cast<UrlListKind>(k);
        ListEntries::List& s = m_entries[k];
        if (folder.empty()) {
            // No data folder: there are no list files, and the current folder is not one to read.
            s = ListEntries::List{};
            toRead[k] = Loaded{};
            toRead[k]->file.clear();
            anyToRead = true;
            continue;
        }
        FileStamp stamp;
        std::optional<std::filesystem::path> path = m_files.locate(kind, stamp);
        if (!path) {
            s = ListEntries::List{};
            toRead[k] = Loaded{};
            anyToRead = true;
            ok = false;
            continue;
        }
        if (!s.changed && s.stampValid && s.file == *path && s.stamp == stamp) {
            continue;
        }
        toRead[k] = Loaded{EntryList{}, std::move(*path), stamp, true};
        anyToRead = true;
    }
    if (!anyToRead) {
        return ok; // a check of the index under way goes on
    }
    if (m_indexer.busy()) {
        // The check of the index taken at the last load: its outcome first.
        m_indexer.checkNow();
        m_indexer.wait();
        settle();
        return startReload() && ok;
    }
    const bool everyList =
        std::all_of(toRead.begin(), toRead.end(), [](const auto& l) { return l.has_value(); });
    if (ok && everyList && !folder.empty() && !m_indexer.indexFile().empty()) {
        if (std::shared_ptr<const CompiledIndex> index = m_indexer.takeCurrent(toRead, folder, theme)) {
            ListIndexer::Result taken;
            taken.base = std::move(index);
            taken.loaded = std::move(toRead);
            apply(std::move(taken));
            if (m_onSettled) {
                m_onSettled();
            }
            return ok;
        }
    }
    for (std::size_t k = 0; k < listCount; ++k) {
        if (toRead[k] && toRead[k]->stamp.exists) {
            ++m_filesRead;
        }
    }
    // The lists that stay are read by the background thread as they are: nothing changes them before
    // the result is taken in, as every change takes it in first.
    std::array<const EntryList*, listCount> kept{};
    std::array<ListIndexer::SourceOf, listCount> keptSources;
    for (std::size_t k = 0; k < listCount; ++k) {
        kept[k] = toRead[k] ? nullptr : &m_entries[k].entries;
        keptSources[k] = toRead[k] ? std::nullopt : m_entries.sourceOf(k);
    }
    m_indexer.startLoad(std::move(toRead), kept, keptSources, folder, theme);
    return ok;
}

bool UrlLists::reloadUrlLists()
{
    const bool ok = startReload();
    settle();
    if (!(ok && m_loadOk)) {
        logWarning("The URL lists of the theme \"%s\" were not all loaded", m_files.theme().c_str());
        return false;
    }
    return true;
}

void UrlLists::reloadUrlListsInBackground()
{
    startReload();
}

bool UrlLists::saveUrlLists()
{
    settle();
    if (m_files.folder().empty()) {
        return false; // no data folder: nowhere to keep the lists
    }
    for (std::size_t k = 0; k < listCount; ++k) {
        if (m_files.save(static_cast<UrlListKind>(k), m_entries[k], m_entries.indexed().base().get()) ==
            ListFiles::Saved::failed) {
            return false;
        }
    }
    return true;
}

} // namespace zoobrix
