/*
 * Holds the state of one URL list page and turns button presses into edits of the shared lists. An
 * entry click sets the selection that change, delete and show work on, and an index is checked
 * against the list's current size before use. Edits record a Change, then go through save, which
 * raises the version; a view compares versions and replays the Change, or redraws the whole list
 * when there is none.
 */
#include "themes/urllistpage.h"

#include "base/log.h"
#include "themes/webaddress.h"

#include <glib.h>

namespace zoobrix {

UrlListPage::UrlListPage(UrlListAccess& lists, UrlListAccess::List list) : m_lists(lists), m_list(list) {}

void UrlListPage::shown()
{
    if (m_list != UrlListAccess::List::whitelist) {
        m_lists.reloadUrlLists();
    }
    m_buttons = {};
    m_selected.reset();
    m_lastChange.reset();
    ++m_version;
}

void UrlListPage::fieldChanged(std::string_view text)
{
    const bool filled = !webaddress::blank(text);
    // In the order show, remove, change, add: typed text enables all but Delete, which waits for a
    // clicked entry.
    m_buttons = {filled, false, filled, filled};
}

std::string UrlListPage::entryClicked(std::size_t index)
{
    if (index >= m_lists.size(m_list)) {
        return {};
    }
    m_selected = index;
    return m_lists.entry(m_list, index);
}

void UrlListPage::entryShown()
{
    m_buttons.remove = true;
    m_buttons.show = true;
    m_buttons.change = false;
    m_buttons.add = false;
}

std::optional<std::string> UrlListPage::addClicked(std::string_view field)
{
    if (webaddress::blank(field)) {
        return std::nullopt;
    }
    if (!webaddress::beginsWithWebScheme(field)) {
        return webaddress::withHttp(field);
    }
    const std::size_t position = m_lists.add(m_list, std::string(field));
    m_lastChange = Change{position, 0, 1};
    if (m_list == UrlListAccess::List::whitelist) {
        // Counted after the add, so a difference can come only from tidying; the single recorded
        // insertion would then no longer describe the list.
        const std::size_t before = m_lists.size(m_list);
        m_lists.tidyWhitelist();
        if (m_lists.size(m_list) != before) {
            m_lastChange.reset();
        }
    }
    // The places of the entries moved: the selection no longer names the entry clicked.
    m_selected.reset();
    save();
    return std::nullopt;
}

void UrlListPage::changeClicked(std::string_view field)
{
    if (webaddress::blank(field) || !webaddress::beginsWithWebScheme(field)) {
        return;
    }
    // All zeros tells the view that no entry moved, unlike an empty optional, which asks for a
    // full redraw.
    m_lastChange = Change{};
    if (m_selected && *m_selected < m_lists.size(m_list)) {
        m_lists.replaceAt(m_list, *m_selected, std::string(field));
        m_lastChange = Change{*m_selected, 1, 1};
    }
    if (m_list == UrlListAccess::List::whitelist) {
        const std::size_t before = m_lists.size(m_list);
        m_lists.tidyWhitelist();
        if (m_lists.size(m_list) != before) {
            m_lastChange.reset();
        }
        // Tidying may have removed entries before the one changed.
        if (m_selected && *m_selected >= m_lists.size(m_list)) {
            // With five entries and index 4 selected, one removal leaves size 4, and index 4 is
            // past the end.
            m_selected.reset();
        }
    }
    save();
}

void UrlListPage::deleteClicked()
{
    m_lastChange = Change{};
    if (m_selected && *m_selected < m_lists.size(m_list)) {
        m_lists.removeAt(m_list, *m_selected);
        m_lastChange = Change{*m_selected, 1, 0};
    }
    m_selected.reset();
    save();
}

std::optional<std::string> UrlListPage::showClicked() const
{
    if (!m_selected || *m_selected >= m_lists.size(m_list)) {
        return std::nullopt;
    }
    return m_lists.entry(m_list, *m_selected);
}

void UrlListPage::save()
{
    ++m_version;
    // A list that cannot be written is not reported; the list in memory keeps the change.
    if (!m_lists.saveUrlLists()) {
        logWarning("the URL lists could not be written");
    }
}

} // namespace zoobrix
