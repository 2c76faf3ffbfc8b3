#pragma once

#include "themes/urllistaccess.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// One URL list page of the active-theme editor without widgets: the list it edits, the entry selected in
// it, which buttons are enabled, and what "Add", "Change", "Delete" and "Show in browser" do to the list.
// Each change writes the three lists at once.
class UrlListPage
{
public:
    // Entries at least this wide (in pixels, in the list's font) show their text as a hint; the entry field
    // likewise from its own width.
    static constexpr int listHintWidth = 295;
    static constexpr int fieldHintWidth = 288;

    struct Buttons
    {
        bool show = false; // "Show in browser" (whitelist page only)
        bool remove = false;
        bool change = false;
        bool add = false;

        bool operator==(const Buttons&) const = default;
    };

    UrlListPage(UrlListAccess& lists, UrlListAccess::List list);

    UrlListAccess::List list() const { return m_list; }
    // The page is shown: the field is to be emptied, every button is disabled and no entry is selected. The
    // blacklist and pop-up list pages load the lists from the theme's files first.
    void shown();
    // The entry field's text changed.
    void fieldChanged(std::string_view text);
    // An entry of the list was clicked: it is selected and its text returned for the field. Once the field
    // shows it (its change ran as any change does), entryShown enables "Delete" and "Show in browser" and
    // disables "Change" and "Add".
    std::string entryClicked(std::size_t index);
    void entryShown();

    // "Add": an address that begins with "http://" or "https://" is added in its sorted place (the
    // whitelist is then tidied) and the lists are saved; any other text gets "http://" in front and nothing
    // is added: the field's new text is returned. Nothing for a blank field.
    std::optional<std::string> addClicked(std::string_view field);
    // "Change": for an address that begins with "http://" or "https://", the selected entry (if any) takes
    // it where it stands, the whitelist is tidied and the lists are saved. Anything else changes nothing.
    void changeClicked(std::string_view field);
    // "Delete": the selected entry, if any, is removed and the lists are saved.
    void deleteClicked();
    // "Show in browser" and a double click: the address to open, when an entry is selected.
    std::optional<std::string> showClicked() const;

    // What the last "Add", "Change" or "Delete" did to the list: at position, removed entries were taken out
    // and added ones put in. Nothing: the list changed in more places (the whitelist was tidied) or was
    // loaded again, and is to be shown again as a whole.
    struct Change
    {
        std::size_t position = 0;
        std::size_t removed = 0;
        std::size_t added = 0;
    };
    const std::optional<Change>& lastChange() const { return m_lastChange; }

    const Buttons& buttons() const { return m_buttons; }
    std::optional<std::size_t> selected() const { return m_selected; }
    // The list view selected another entry (or none), without a click of the parent.
    void setSelected(std::optional<std::size_t> index) { m_selected = index; }
    // Incremented whenever entries were added, removed or changed, so a view knows to show them again.
    unsigned version() const { return m_version; }

    // Whether a text this wide shows a hint over the list (over the field).
    static bool listHint(int textWidth) { return textWidth >= listHintWidth; }
    static bool fieldHint(int textWidth) { return textWidth >= fieldHintWidth; }

private:
    void save();

    UrlListAccess& m_lists;
    UrlListAccess::List m_list;
    Buttons m_buttons;
    std::optional<std::size_t> m_selected;
    unsigned m_version = 0;
    std::optional<Change> m_lastChange;
};

} // namespace zoobrix
