#include "filter/urllists.h"

#include "common/atomicfile.h"
#include "common/filenames.h"
#include "common/textfile.h"
#include "common/windows1252.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <glib.h>
#include <mutex>
#include <utility>

namespace zoobrix {

namespace {

constexpr std::array<std::string_view, UrlLists::listCount> extensions = {".zvu", ".zou", ".zpu"};

bool lessNoCase(std::string_view a, std::string_view b)
{
    return compareNoCase(a, b) < 0;
}

// Whether an entry reads back from its file as it is: no line break or NUL inside, and every character
// held by Windows-1252.
bool storesExactly(std::string_view entry)
{
    if (entry.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return false;
    }
    bool lossy = false;
    utf8ToWindows1252(entry, &lossy);
    return !lossy;
}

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

// A list file's lines into a list.
class EntrySink : public LineSink
{
public:
    explicit EntrySink(EntryList& entries) : m_entries(entries) {}
    void addLine(std::string_view line) override { m_entries.push_back(line); }

private:
    EntryList& m_entries;
};

bool readList(const std::filesystem::path& path, EntryList& entries)
{
    entries.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) {
        // About 30 bytes a line: room for the text and the lines, so that the list grows once.
        entries.reserve(static_cast<std::size_t>(size / 24), static_cast<std::size_t>(size));
    }
    EntrySink sink(entries);
    if (!readTextLinesInto(path, sink)) {
        entries.clear();
        return false;
    }
    return true;
}

// A list as its file holds it: Windows-1252, each entry followed by CR LF.
std::string encodeList(const EntryList& entries)
{
    std::size_t size = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        size += entries.view(i).size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view entry = entries.view(i);
        if (std::all_of(entry.begin(), entry.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            bytes += entry;
        } else {
            bytes += utf8ToWindows1252(entry);
        }
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

// Holds a check back until it is opened or its time is up, or calls it off.
class UrlLists::CheckGate
{
public:
    void open() { set(m_open); }
    void callOff() { set(m_calledOff); }
    // Whether the check is to be made.
    bool waitUpTo(std::chrono::milliseconds longest)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, longest, [this] { return m_open || m_calledOff; });
        return !m_calledOff;
    }

private:
    void set(bool& flag)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            flag = true;
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_calledOff = false;
};

UrlLists::UrlLists(const std::filesystem::path& themesFolder, const std::string& activeTheme)
    : m_themesFolder(themesFolder), m_activeTheme(activeTheme)
{}

UrlLists::~UrlLists()
{
    if (m_job.valid()) {
        // Nothing would take in the outcome of a check that has not begun.
        if (m_checkGate) {
            m_checkGate->callOff();
        }
        m_job.wait();
    }
}

void UrlLists::checkNow() const
{
    if (m_checkGate) {
        m_checkGate->open();
    }
}

std::string UrlLists::fileName(std::string_view theme, UrlListKind kind)
{
    std::string name(theme);
    name += extensions[static_cast<std::size_t>(kind)];
    return name;
}

void UrlLists::settle() const
{
    if (!m_job.valid()) {
        return;
    }
    // A new index for lists that stay, or the check of an index taken at a load, is taken in once it is
    // ready; until then the index and its overlay decide as they are.
    if ((m_jobIsFold || m_jobIsCheck) &&
        m_job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    auto* self = const_cast<UrlLists*>(this);
    const auto waitStart = std::chrono::steady_clock::now();
    JobResult result = self->m_job.get();
    const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - waitStart;
    if (waited.count() >= 1) {
        g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "Waited %.0f ms for the URL lists", waited.count());
    }
    self->apply(std::move(result));
    if (m_onSettled) {
        m_onSettled();
    }
}

void UrlLists::finishBackgroundWork() const
{
    // Taking in a check's result may start a load.
    while (m_job.valid()) {
        checkNow();
        m_job.wait();
        settle();
    }
}

void UrlLists::apply(JobResult result)
{
    if (result.damaged) {
        // The index taken at the load is not what was written: the lists are read from their files.
        std::error_code ec;
        std::filesystem::remove(ListSources::fileFor(m_indexFile), ec);
        for (ListState& s : m_lists) {
            s.stampValid = false;
        }
        startReload();
        return;
    }
    if (!result.base) {
        return; // nothing could be built (not even in memory): the lists stay as they were
    }
    std::vector<IndexedLists::Change> later;
    if (result.fold) {
        const auto& changes = m_indexed.changes();
        later.assign(changes.begin() +
                         static_cast<std::ptrdiff_t>(std::min(result.changesBuiltIn, changes.size())),
                     changes.end());
    }
    for (std::size_t k = 0; k < listCount; ++k) {
        ListState& s = m_lists[k];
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
    m_indexed.reset(result.base, std::move(later));
}

std::shared_ptr<const CompiledIndex>
UrlLists::makeIndex(const std::array<const CompiledIndex::Source*, listCount>& lists,
                    const std::filesystem::path& indexFile, const std::array<SourceOf, listCount>& sources)
{
    if (!indexFile.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(indexFile.parent_path(), ec);
        // The file is checked whole after it was written; one that reads back wrong is written again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string why;
            if (auto index =
                    CompiledIndex::buildFile(lists, CompiledIndex::newGeneration(), indexFile, &why)) {
                // What it was built from, for the next start, when every list is a file's content.
                if (std::all_of(sources.begin(), sources.end(),
                                [](const SourceOf& s) { return s.has_value(); })) {
                    ListSources record;
                    record.generation = index->generation();
                    for (std::size_t k = 0; k < listCount; ++k) {
                        record.lists[k] = *sources[k];
                    }
                    if (!record.write(ListSources::fileFor(indexFile))) {
                        g_log("Zoobrix", G_LOG_LEVEL_DEBUG,
                              "What the URL lists' index was built from was not written");
                    }
                }
                return index;
            }
            g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "The URL lists' index %s was not written: %s",
                  indexFile.c_str(), why.c_str());
        }
    }
    return CompiledIndex::fromBytes(CompiledIndex::build(lists, CompiledIndex::newGeneration()), false);
}

UrlLists::SourceOf UrlLists::sourceOf(std::size_t k) const
{
    const ListState& s = m_lists[k];
    if (s.changed || !s.stampValid) {
        return std::nullopt;
    }
    return ListSources::Source{s.file, s.stamp};
}

void UrlLists::changed(ListState& s)
{
    s.changed = true;
    if (m_indexed.changes().size() >= foldAfterChanges && !m_job.valid()) {
        startFold();
    }
}

void UrlLists::startFold()
{
    // The lists as they are now, copied (a list that is a view of the index costs nothing to copy); the
    // changes made while the new index is built stay in the overlay over it.
    auto lists = std::make_shared<std::array<EntryList, listCount>>();
    for (std::size_t k = 0; k < listCount; ++k) {
        (*lists)[k] = m_lists[k].entries;
    }
    const std::size_t changes = m_indexed.changes().size();
    const std::array<SourceOf, listCount> sources = {sourceOf(0), sourceOf(1), sourceOf(2)};
    m_jobIsFold = true;
    m_jobIsCheck = false;
    m_job = std::async(
        std::launch::async, [lists, changes, sources, file = m_indexFile, ready = m_onBackgroundReady] {
            JobResult result;
            result.fold = true;
            result.changesBuiltIn = changes;
            try {
                result.base = makeIndex({&(*lists)[0], &(*lists)[1], &(*lists)[2]}, file, sources);
            } catch (const std::exception& e) {
                g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "The URL lists' index was not built: %s", e.what());
            }
            if (ready) {
                ready();
            }
            return result;
        });
}

std::size_t UrlLists::add(UrlListKind kind, std::string entry)
{
    settle();
    ListState& s = state(kind);
    const std::size_t size = s.entries.size();
    std::size_t low = 0;
    std::size_t high = size;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (lessNoCase(entry, s.entries.view(mid))) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    s.storable = s.storable && storesExactly(entry);
    s.entries.insert(low, entry);
    m_indexed.add(static_cast<std::size_t>(kind), entry);
    changed(s);
    return low;
}

void UrlLists::replaceAt(UrlListKind kind, std::size_t index, std::string entry)
{
    settle();
    ListState& s = state(kind);
    if (index >= s.entries.size()) {
        return;
    }
    s.storable = s.storable && storesExactly(entry);
    const std::string old(s.entries.view(index));
    s.entries.replace(index, entry);
    if (s.sorted) {
        s.sorted = (index == 0 || compareNoCase(s.entries.view(index - 1), s.entries.view(index)) <= 0) &&
                   (index + 1 == s.entries.size() ||
                    compareNoCase(s.entries.view(index), s.entries.view(index + 1)) <= 0);
    }
    m_indexed.remove(static_cast<std::size_t>(kind), old);
    m_indexed.add(static_cast<std::size_t>(kind), entry);
    changed(s);
}

void UrlLists::removeAt(UrlListKind kind, std::size_t index)
{
    settle();
    ListState& s = state(kind);
    if (index >= s.entries.size()) {
        return;
    }
    const std::string old(s.entries.view(index));
    s.entries.erase(index);
    m_indexed.remove(static_cast<std::size_t>(kind), old);
    changed(s);
}

void UrlLists::findMatches(std::size_t list, const UrlKey& address, const HostLevels& levels,
                           bool anyFragment, std::vector<ListMatch>& matches) const
{
    settle();
    m_indexed.findMatches(list, address, levels, anyFragment, matches);
}

void UrlLists::prefetch(const HostLevels& levels) const
{
    settle();
    m_indexed.prefetch(levels);
}

bool UrlLists::tidyRemoves(std::string_view earlier, const std::optional<UrlKey>& earlierKey,
                           std::string_view later, const std::optional<UrlKey>& laterKey) const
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
        m_indexed.findMatches(static_cast<std::size_t>(kind), *laterKey, true, listed);
        for (const ListMatch& l : listed) {
            if (outweighs(laterMatch, l) && !outweighs(earlierMatch, l)) {
                return false;
            }
        }
    }
    return true;
}

void UrlLists::tidyWhitelist()
{
    settle();
    ListState& s = state(UrlListKind::whitelist);
    if (s.entries.size() < 2) {
        return;
    }
    std::vector<bool> removed(s.entries.size(), false);
    bool any = false;
    std::optional<UrlKey> laterKey = entryKey(s.entries.view(s.entries.size() - 1));
    std::size_t later = s.entries.size() - 1;
    for (std::size_t i = s.entries.size(); i-- > 1;) {
        std::optional<UrlKey> earlierKey = entryKey(s.entries.view(i - 1));
        // After a removal the entry compared next is the one before the removed entry's place.
        if (tidyRemoves(s.entries.view(i - 1), earlierKey, s.entries.view(later), laterKey)) {
            removed[later] = true;
            any = true;
        }
        later = i - 1;
        laterKey = std::move(earlierKey);
    }
    if (!any) {
        return;
    }
    for (std::size_t i = 0; i < removed.size(); ++i) {
        if (removed[i]) {
            m_indexed.remove(static_cast<std::size_t>(UrlListKind::whitelist), s.entries.view(i));
        }
    }
    s.entries.keepIf([&removed](std::size_t i) { return !removed[i]; });
    changed(s);
}

std::filesystem::path UrlLists::listPath(const std::string& name, UrlListKind kind, FileStamp& stamp)
{
    // The exact spelling wins when it exists, as it does in resolveNoCase; only a missing one needs the
    // folder listed, and only when the folder changed since it was last listed.
    std::filesystem::path exact = m_themesFolder / name;
    stamp = FileStamp::of(exact);
    if (stamp.exists) {
        return exact;
    }
    const auto k = static_cast<std::size_t>(kind);
    const FileStamp folderStamp = FileStamp::of(m_themesFolder);
    if (m_resolvedFolder != m_themesFolder || m_resolvedTheme != m_activeTheme ||
        m_resolvedFolderStamp != folderStamp || m_resolvedPaths[k].empty()) {
        if (m_resolvedFolder != m_themesFolder || m_resolvedTheme != m_activeTheme ||
            m_resolvedFolderStamp != folderStamp) {
            m_resolvedPaths = {};
            m_resolvedFolder = m_themesFolder;
            m_resolvedTheme = m_activeTheme;
            m_resolvedFolderStamp = folderStamp;
        }
        m_resolvedPaths[k] = resolveNoCase(m_themesFolder, name);
    }
    stamp = FileStamp::of(m_resolvedPaths[k]);
    return m_resolvedPaths[k];
}

bool UrlLists::startReload()
{
    if (m_job.valid() && !m_jobIsFold && m_jobFolder == m_themesFolder && m_jobTheme == m_activeTheme &&
        m_jobStarted + std::chrono::seconds(1) > std::chrono::steady_clock::now()) {
        return true; // the same lists are being read this moment
    }
    if (m_job.valid() && !m_jobIsCheck) {
        m_job.wait(); // lists or an index about to be replaced: taken in, then replaced
    }
    settle();
    m_loadOk = true;
    std::array<std::optional<Loaded>, listCount> toRead;
    bool anyToRead = false;
    bool ok = true;
    for (std::size_t k = 0; k < listCount; ++k) {
        const auto kind = static_cast<UrlListKind>(k);
        ListState& s = m_lists[k];
        if (m_themesFolder.empty()) {
            // No data folder: there are no list files, and the current folder is not one to read.
            s = ListState{};
            toRead[k] = Loaded{};
            toRead[k]->file.clear();
            anyToRead = true;
            continue;
        }
        const std::string name = fileName(m_activeTheme, kind);
        if (!isValidFileName(name)) {
            s = ListState{};
            toRead[k] = Loaded{};
            anyToRead = true;
            ok = false;
            continue;
        }
        FileStamp stamp;
        std::filesystem::path path = listPath(name, kind, stamp);
        if (!s.changed && s.stampValid && s.file == path && s.stamp == stamp) {
            continue;
        }
        toRead[k] = Loaded{EntryList{}, std::move(path), stamp, true};
        anyToRead = true;
    }
    if (!anyToRead) {
        return ok; // a check of the index under way goes on
    }
    if (m_job.valid()) {
        // The check of the index taken at the last load: its outcome first.
        checkNow();
        m_job.wait();
        settle();
        return startReload() && ok;
    }
    const bool everyList =
        std::all_of(toRead.begin(), toRead.end(), [](const auto& l) { return l.has_value(); });
    if (ok && everyList && !m_themesFolder.empty() && !m_indexFile.empty() && takeCurrentIndex(toRead)) {
        return ok;
    }
    for (std::size_t k = 0; k < listCount; ++k) {
        if (toRead[k] && toRead[k]->stamp.exists) {
            ++m_filesRead;
        }
    }
    // The lists that stay are read by the background thread as they are: nothing changes them before
    // the result is taken in, as every change takes it in first.
    std::array<const EntryList*, listCount> kept{};
    std::array<SourceOf, listCount> keptSources;
    for (std::size_t k = 0; k < listCount; ++k) {
        kept[k] = toRead[k] ? nullptr : &m_lists[k].entries;
        keptSources[k] = toRead[k] ? std::nullopt : sourceOf(k);
    }
    m_jobIsFold = false;
    m_jobIsCheck = false;
    m_jobFolder = m_themesFolder;
    m_jobTheme = m_activeTheme;
    m_jobStarted = std::chrono::steady_clock::now();
    m_job = std::async(std::launch::async, [toRead = std::move(toRead), kept, keptSources, file = m_indexFile,
                                            ready = m_onBackgroundReady]() mutable {
        JobResult result;
        const auto start = std::chrono::steady_clock::now();
        try {
            std::array<const CompiledIndex::Source*, listCount> sources{};
            std::array<SourceOf, listCount> builtFrom = keptSources;
            std::array<bool, listCount> toReadNow{};
            for (std::size_t k = 0; k < listCount; ++k) {
                toReadNow[k] = toRead[k].has_value();
            }
            // Another program (the theme installer) may replace the files while they are read. The lists are
            // taken as one whole only when no file changed between the first read and the last: otherwise one
            // list could come from before and another from after its writes.
            constexpr int maxAttempts = 100;
            for (int attempt = 1;; ++attempt) {
                for (std::size_t k = 0; k < listCount; ++k) {
                    if (!toReadNow[k]) {
                        continue;
                    }
                    Loaded& l = *toRead[k];
                    l.entries.clear();
                    l.read = true;
                    if (l.stamp.exists) {
                        l.read = readList(l.file, l.entries);
                        bool sorted = true;
                        for (std::size_t i = 1; i < l.entries.size() && sorted; ++i) {
                            sorted = !lessNoCase(l.entries.view(i), l.entries.view(i - 1));
                        }
                        if (!sorted) {
                            l.entries.stableSort(lessNoCase);
                        }
                    }
                }
                bool stable = true;
                for (std::size_t k = 0; k < listCount; ++k) {
                    toReadNow[k] = false;
                    if (!toRead[k] && !keptSources[k]) {
                        continue; // kept in memory, changed there: its file is not what it holds
                    }
                    const std::filesystem::path& path = toRead[k] ? toRead[k]->file : keptSources[k]->file;
                    if (path.empty()) {
                        continue;
                    }
                    const FileStamp now = FileStamp::of(path);
                    const FileStamp& before = toRead[k] ? toRead[k]->stamp : keptSources[k]->stamp;
                    toReadNow[k] = now != before;
                    if (!toReadNow[k]) {
                        continue;
                    }
                    stable = false;
                    if (!toRead[k]) {
                        toRead[k] = Loaded{EntryList{}, path, now, true};
                        kept[k] = nullptr;
                        builtFrom[k] = std::nullopt;
                    }
                    toRead[k]->stamp = now;
                }
                if (stable) {
                    break;
                }
                if (attempt == maxAttempts) {
                    g_log("Zoobrix", G_LOG_LEVEL_DEBUG,
                          "The URL lists kept changing while they were read; taken as last read");
                    break;
                }
            }
            for (std::size_t k = 0; k < listCount; ++k) {
                if (toRead[k]) {
                    Loaded& l = *toRead[k];
                    sources[k] = &l.entries;
                    if (l.read) {
                        builtFrom[k] = ListSources::Source{l.file, l.stamp};
                    }
                } else {
                    sources[k] = kept[k];
                }
            }
            const auto read = std::chrono::steady_clock::now();
            result.base = makeIndex(sources, file, builtFrom);
            result.loaded = std::move(toRead);
            const auto built = std::chrono::steady_clock::now();
            g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "URL lists read in %.0f ms, their index built in %.0f ms",
                  std::chrono::duration<double, std::milli>(read - start).count(),
                  std::chrono::duration<double, std::milli>(built - read).count());
        } catch (const std::exception& e) {
            g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "The URL lists were not loaded: %s", e.what());
        }
        if (ready) {
            ready();
        }
        return result;
    });
    return ok;
}

bool UrlLists::takeCurrentIndex(std::array<std::optional<Loaded>, listCount>& toRead)
{
    const std::optional<ListSources> sources = ListSources::read(ListSources::fileFor(m_indexFile));
    if (!sources) {
        return false;
    }
    for (std::size_t k = 0; k < listCount; ++k) {
        if (!toRead[k] || toRead[k]->file != sources->lists[k].file ||
            toRead[k]->stamp != sources->lists[k].stamp) {
            return false;
        }
    }
    std::string why;
    std::shared_ptr<const CompiledIndex> index = CompiledIndex::open(m_indexFile, false, &why);
    if (!index || index->generation() != sources->generation) {
        g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "The URL lists' index %s is not taken: %s", m_indexFile.c_str(),
              index ? "another generation" : why.c_str());
        return false;
    }
    JobResult result;
    result.base = index;
    result.loaded = std::move(toRead);
    apply(std::move(result));
    g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "URL lists taken from their index, built from the same files before");
    // Only its header and tables' bounds were checked; the whole of it is checked beside the start.
    m_jobIsFold = false;
    m_jobIsCheck = true;
    m_jobFolder = m_themesFolder;
    m_jobTheme = m_activeTheme;
    m_jobStarted = std::chrono::steady_clock::now();
    m_checkGate = std::make_shared<CheckGate>();
    m_job = std::async(std::launch::async, [file = m_indexFile, generation = sources->generation,
                                            ready = m_onBackgroundReady, gate = m_checkGate,
                                            delay = m_checkDelay] {
        JobResult checked;
        if (delay.count() > 0 && !gate->waitUpTo(delay)) {
            return checked;
        }
        std::string reason;
        const std::shared_ptr<const CompiledIndex> whole = CompiledIndex::open(file, true, &reason);
        if (!whole || whole->generation() != generation) {
            g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "The URL lists' index %s read back wrong: %s", file.c_str(),
                  whole ? "another generation" : reason.c_str());
            checked.damaged = true;
        }
        if (ready) {
            ready();
        }
        return checked;
    });
    if (m_onSettled) {
        m_onSettled();
    }
    return true;
}

bool UrlLists::reloadUrlLists()
{
    const bool ok = startReload();
    settle();
    return ok && m_loadOk;
}

void UrlLists::reloadUrlListsInBackground()
{
    startReload();
}

bool UrlLists::saveUrlLists()
{
    settle();
    if (m_themesFolder.empty()) {
        return false; // no data folder: nowhere to keep the lists
    }
    for (std::size_t k = 0; k < listCount; ++k) {
        const auto kind = static_cast<UrlListKind>(k);
        ListState& s = m_lists[k];
        const std::string name = fileName(m_activeTheme, kind);
        if (!isValidFileName(name)) {
            return false;
        }
        std::filesystem::path path = resolveNoCase(m_themesFolder, name);
        // A list not changed here is not written over its file when another program (the theme installer)
        // replaced that file since it was read: that would undo the other program's change with what may
        // be half of an older theme. The next load reads the new file. Nor is a file rewritten that still
        // holds exactly what would be written, so that an unchanged list cannot replace a file that another
        // program puts in place between this check and the write. A file that has gone is written again, as
        // the lists a parent sees are the lists in force.
        const bool unchangedFile = !s.changed && s.stampValid && s.file == path;
        std::optional<std::string> onDisk;
        if (unchangedFile) {
            onDisk = readFileBytes(path);
            const FileStamp now = FileStamp::of(path);
            if (now.exists && now != s.stamp) {
                g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "%s was replaced since it was read; not written over",
                      path.c_str());
                continue;
            }
        }
        const std::string bytes = encodeList(s.entries);
        if (s.entries.readsFrom(m_indexed.base().get())) {
            // Every text was read to be written; the index's pages need not stay in this process.
            m_indexed.base()->releaseTexts();
        }
        if (onDisk != bytes && !writeFileAtomically(path, bytes)) {
            return false;
        }
        // The next load may keep memory as it is only when the file reads back as memory holds it: sorted,
        // and every entry stored unchanged.
        s.stamp = FileStamp::of(path);
        s.stampValid = s.stamp.exists && s.sorted && s.storable;
        s.file = std::move(path);
        s.changed = false;
    }
    return true;
}

} // namespace zoobrix
