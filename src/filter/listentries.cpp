/*
 * Applies edits to the URL lists in memory, and with each one updates the list's texts, its flags
 * about the file, and the index overlay that lookups read. Callers name entries by position, but
 * the overlay removes by text, so the text is read before the entry is overwritten or erased.
 * Edits set changed, which makes sourceOf return nothing.
 */
#include "filter/listentries.h"

#include "common/windows1252.h"

#include <algorithm>

namespace zoobrix {

namespace {

bool lessNoCase(std::string_view a, std::string_view b)
{
    return compareNoCase(a, b) < 0;
}

// Whether an entry reads back from its file as it is: no line break or NUL inside, and every character
// held by Windows-1252.
bool storesExactly(std::string_view entry)
{
    // The length is given because the NUL inside the literal would otherwise end the set of
    // characters.
    if (entry.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return false;
    }
    bool lossy = false;
    utf8ToWindows1252(entry, &lossy);
    return !lossy;
}

} // namespace

std::size_t ListEntries::add(UrlListKind kind, std::string entry)
{
    List& s = (*this)[kind];
    const std::size_t size = s.entries.size();
    // Finds the first entry greater than the new one: adding "B" to a, b, c tries b (low = 2),
    // then c (high = 2), and inserts at 2, after its equal.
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
    // Once false, this stays false through later edits here, even if the entry that caused it is
    // removed.
    s.storable = s.storable && storesExactly(entry);
    s.entries.insert(low, entry);
    m_indexed.add(static_cast<std::size_t>(kind), entry);
    s.changed = true;
    return low;
}

bool ListEntries::replaceAt(UrlListKind kind, std::size_t index, std::string entry)
{
    List& s = (*this)[kind];
    if (index >= s.entries.size()) {
        return false;
    }
    s.storable = s.storable && storesExactly(entry);
    const std::string old(s.entries.view(index));
    s.entries.replace(index, entry);
    // In a sorted list only the two neighbours can be out of order with the new text: a, b, c with
    // b replaced by d fails against c.
    if (s.sorted) {
        s.sorted = (index == 0 || compareNoCase(s.entries.view(index - 1), s.entries.view(index)) <= 0) &&
                   (index + 1 == s.entries.size() ||
                    compareNoCase(s.entries.view(index), s.entries.view(index + 1)) <= 0);
    }
    m_indexed.remove(static_cast<std::size_t>(kind), old);
    m_indexed.add(static_cast<std::size_t>(kind), entry);
    s.changed = true;
    return true;
}

bool ListEntries::removeAt(UrlListKind kind, std::size_t index)
{
    List& s = (*this)[kind];
    if (index >= s.entries.size()) {
        return false;
    }
    const std::string old(s.entries.view(index));
    s.entries.erase(index);
    m_indexed.remove(static_cast<std::size_t>(kind), old);
    s.changed = true;
    return true;
}

bool ListEntries::removeFlagged(UrlListKind kind, const std::vector<bool>& removed)
{
    List& s = (*this)[kind];
    if (std::find(removed.begin(), removed.end(), true) == removed.end()) {
        return false;
    }
    // Must run before keepIf, which shifts the positions the flags refer to. Entries beyond the
    // last flag are kept.
    for (std::size_t i = 0; i < removed.size() && i < s.entries.size(); ++i) {
        if (removed[i]) {
            m_indexed.remove(static_cast<std::size_t>(kind), s.entries.view(i));
        }
    }
    s.entries.keepIf([&removed](std::size_t i) { return i >= removed.size() || !removed[i]; });
    s.changed = true;
    return true;
}

std::optional<ListSources::Source> ListEntries::sourceOf(std::size_t k) const
{
    const List& s = m_lists[k];
    if (s.changed || !s.stampValid) {
        return std::nullopt;
    }
    return ListSources::Source{s.file, s.stamp};
}

} // namespace zoobrix
