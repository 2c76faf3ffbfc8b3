#pragma once

#include <gtkmm/listbox.h>
#include <string>
#include <vector>

namespace zoobrix {

// A theme list of the theme dialogs: one row a name, one name selected at a time. Does not own the list
// box, which belongs to the dialog's layout.
class ThemeListBox
{
public:
    explicit ThemeListBox(Gtk::ListBox& box);

    // Shows names, none selected.
    void fill(const std::vector<std::string>& names);
    // Takes the name out; the selection goes with it.
    void remove(const std::string& name);
    // The selected name; empty when none is.
    std::string selected() const;
    // Selects the row of name, as a click does; false when the list does not hold it.
    bool select(const std::string& name);
    const std::vector<std::string>& names() const { return m_names; }
    Gtk::ListBox& box() { return m_box; }

private:
    Gtk::ListBox& m_box;
    std::vector<std::string> m_names;
};

} // namespace zoobrix
