/*
 * Passes the theme editors' calls on to the URL lists, translating the interface's list names into
 * the lists' own kinds on the way. Edits and lookups go straight to the lists in memory, while
 * saving and reloading take the way through the sub-resource filter, which also brings its
 * snapshot up to date.
 */
#include "filter/themelistaccess.h"

#include "filter/subresourcefilter.h"
#include "filter/urllists.h"

namespace zoobrix {
namespace {

UrlListKind kindOf(UrlListAccess::List list)
{
    switch (list) {
    case UrlListAccess::List::whitelist:
        return UrlListKind::whitelist;
    case UrlListAccess::List::blacklist:
        return UrlListKind::blacklist;
    case UrlListAccess::List::popupList:
        return UrlListKind::popupList;
    }
    // A value that no case names is treated as the whitelist.
    return UrlListKind::whitelist;
}

} // namespace

std::size_t ThemeListAccess::size(List list) const
{
    return m_lists.list(kindOf(list)).size();
}

std::string ThemeListAccess::entry(List list, std::size_t index) const
{
    const EntryList& entries = m_lists.list(kindOf(list));
    // An index at or past the end gives an empty string: with three entries, index 3 gives "".
    return index < entries.size() ? std::string(entries.view(index)) : std::string();
}

std::size_t ThemeListAccess::add(List list, const std::string& entry)
{
    return m_lists.add(kindOf(list), entry);
}

void ThemeListAccess::replaceAt(List list, std::size_t index, const std::string& entry)
{
    m_lists.replaceAt(kindOf(list), index, entry);
}

void ThemeListAccess::removeAt(List list, std::size_t index)
{
    m_lists.removeAt(kindOf(list), index);
}

void ThemeListAccess::tidyWhitelist()
{
    m_lists.tidyWhitelist();
}

bool ThemeListAccess::saveUrlLists()
{
    return m_filter.saveUrlLists();
}

void ThemeListAccess::reloadUrlLists()
{
    m_filter.reloadUrlLists();
}

} // namespace zoobrix
