#include "filter/urllists.h"

#include "common/filenames.h"
#include "common/textfile.h"
#include "common/windows1252.h"

#include <algorithm>
#include <utility>

namespace zoobrix {

namespace {

constexpr std::array<std::string_view, UrlLists::listCount> extensions = {".zvu", ".zou", ".zpu"};

bool lessNoCase(const std::string& a, const std::string& b)
{
    return compareNoCase(a, b) < 0;
}

// Whether an entry reads back from its file as it is: no line break or NUL inside, and every character
// held by Windows-1252.
bool storesExactly(const std::string& entry)
{
    if (entry.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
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
UrlIndex::Match matchOf(const UrlKey& key)
{
    constexpr std::size_t longest = 0xFFFF;
    return UrlIndex::Match{0, static_cast<std::uint16_t>(std::min(key.host.size(), longest)),
                           static_cast<std::uint16_t>(std::min(key.path.size(), longest)),
                           key.query.has_value()};
}

} // namespace

UrlLists::UrlLists(const std::filesystem::path& themesFolder, const std::string& activeTheme)
    : m_themesFolder(themesFolder), m_activeTheme(activeTheme)
{}

std::string UrlLists::fileName(std::string_view theme, UrlListKind kind)
{
    std::string name(theme);
    name += extensions[static_cast<std::size_t>(kind)];
    return name;
}

bool UrlLists::followChange(ListState& s)
{
    // Each change costs the index a pass over a large list; many changes in a row without a lookup
    // between them (a merge, a script) are cheaper as one rebuild at the next lookup.
    constexpr std::size_t changesInARow = 32;
    constexpr std::size_t smallList = 4096;
    if (!s.indexValid) {
        return false;
    }
    if (++s.editsSinceLookup > changesInARow && s.entries.size() > smallList) {
        s.indexValid = false;
        return false;
    }
    return true;
}

std::size_t UrlLists::add(UrlListKind kind, std::string entry)
{
    ListState& s = state(kind);
    const auto at = std::upper_bound(s.entries.begin(), s.entries.end(), entry, lessNoCase);
    const auto position = static_cast<std::size_t>(at - s.entries.begin());
    s.storable = s.storable && storesExactly(entry);
    s.entries.insert(at, std::move(entry));
    if (followChange(s)) {
        s.index.insert(position, s.entries[position]);
    }
    s.changed = true;
    return position;
}

void UrlLists::replaceAt(UrlListKind kind, std::size_t index, std::string entry)
{
    ListState& s = state(kind);
    if (index >= s.entries.size()) {
        return;
    }
    s.storable = s.storable && storesExactly(entry);
    std::string old = std::exchange(s.entries[index], std::move(entry));
    if (s.sorted) {
        s.sorted =
            (index == 0 || compareNoCase(s.entries[index - 1], s.entries[index]) <= 0) &&
            (index + 1 == s.entries.size() || compareNoCase(s.entries[index], s.entries[index + 1]) <= 0);
    }
    if (followChange(s)) {
        s.index.replace(index, old, s.entries[index]);
    }
    s.changed = true;
}

void UrlLists::removeAt(UrlListKind kind, std::size_t index)
{
    ListState& s = state(kind);
    if (index >= s.entries.size()) {
        return;
    }
    std::string old = std::move(s.entries[index]);
    s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(index));
    if (followChange(s)) {
        s.index.erase(index, old);
    }
    s.changed = true;
}

bool UrlLists::tidyRemoves(const std::string& earlier, const std::optional<UrlKey>& earlierKey,
                           const std::string& later, const std::optional<UrlKey>& laterKey) const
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
    const UrlIndex::Match earlierMatch = matchOf(*earlierKey);
    const UrlIndex::Match laterMatch = matchOf(*laterKey);
    std::vector<UrlIndex::Match> listed;
    for (const UrlListKind kind : {UrlListKind::blacklist, UrlListKind::popupList}) {
        listed.clear();
        index(kind).findOutweighable(*laterKey, listed);
        for (const UrlIndex::Match& l : listed) {
            if (outweighs(laterMatch, l) && !outweighs(earlierMatch, l)) {
                return false;
            }
        }
    }
    return true;
}

void UrlLists::tidyWhitelist()
{
    ListState& s = state(UrlListKind::whitelist);
    if (s.entries.size() < 2) {
        return;
    }
    bool removed = false;
    std::optional<UrlKey> laterKey = entryKey(s.entries.back());
    for (std::size_t i = s.entries.size(); i-- > 1;) {
        std::optional<UrlKey> earlierKey = entryKey(s.entries[i - 1]);
        if (tidyRemoves(s.entries[i - 1], earlierKey, s.entries[i], laterKey)) {
            s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
        laterKey = std::move(earlierKey);
    }
    if (removed) {
        s.changed = true;
        s.indexValid = false;
    }
}

const UrlIndex& UrlLists::index(UrlListKind kind) const
{
    const ListState& s = state(kind);
    if (!s.indexValid) {
        s.index.build(s.entries);
        s.indexValid = true;
    }
    s.editsSinceLookup = 0;
    return s.index;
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

bool UrlLists::reloadUrlLists()
{
    if (m_themesFolder.empty()) {
        // No data folder: there are no list files, and the current folder is not one to read.
        for (ListState& s : m_lists) {
            s = ListState{};
        }
        return true;
    }
    bool ok = true;
    for (std::size_t k = 0; k < listCount; ++k) {
        const auto kind = static_cast<UrlListKind>(k);
        ListState& s = m_lists[k];
        const std::string name = fileName(m_activeTheme, kind);
        if (!isValidFileName(name)) {
            s = ListState{};
            ok = false;
            continue;
        }
        FileStamp stamp;
        std::filesystem::path path = listPath(name, kind, stamp);
        if (!s.changed && s.stampValid && s.file == path && s.stamp == stamp) {
            continue;
        }
        // The list is read into the strings it holds, so a list loaded anew needs little new memory.
        bool read = true;
        if (stamp.exists) {
            read = readTextLinesInto(path, s.entries);
            ++m_filesRead;
        } else {
            s.entries.clear();
        }
        if (!std::is_sorted(s.entries.begin(), s.entries.end(), lessNoCase)) {
            std::stable_sort(s.entries.begin(), s.entries.end(), lessNoCase);
        }
        s.index.build(s.entries);
        s.indexValid = true;
        s.editsSinceLookup = 0;
        s.changed = false;
        s.sorted = true;
        s.storable = true;
        s.file = std::move(path);
        s.stamp = stamp;
        s.stampValid = read;
        ok = ok && read;
    }
    return ok;
}

bool UrlLists::saveUrlLists()
{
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
        if (!writeTextLines(path, s.entries)) {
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
