/*
 * Keeps the rows of a list box and a vector of names in step: row i shows m_names[i], so a
 * position found in one serves in the other. fill() and remove() change both sides, while
 * selected() and select() translate between row and name. When a name occurs twice, remove() and
 * select() act on its first row.
 */
#include "themes/themelistbox.h"

#include <algorithm>
#include <gtkmm/label.h>

namespace zoobrix {

ThemeListBox::ThemeListBox(Gtk::ListBox& box) : m_box(box) {}

void ThemeListBox::fill(const std::vector<std::string>& names)
{
    m_box.unselect_all();
    // The rows below move up after each removal, so taking row 0 until there is none empties the
    // box.
    while (auto* row = m_box.get_row_at_index(0)) {
        m_box.remove(*row);
    }
    m_names = names;
    for (const std::string& name : m_names) {
        auto* label = Gtk::make_managed<Gtk::Label>(name);
        label->set_xalign(0);
        label->set_margin_start(4);
        m_box.append(*label);
    }
}

void ThemeListBox::remove(const std::string& name)
{
    const auto it = std::find(m_names.begin(), m_names.end(), name);
    if (it == m_names.end()) {
        return;
    }
    // The index is worked out before the erase, which invalidates the iterator.
    const int index = static_cast<int>(it - m_names.begin());
    m_box.unselect_all();
    if (auto* row = m_box.get_row_at_index(index)) {
        m_box.remove(*row);
    }
    m_names.erase(it);
}

std::string ThemeListBox::selected() const
{
    const auto* row = m_box.get_selected_row();
    if (row == nullptr) {
        return {};
    }
    const int index = row->get_index();
    return index >= 0 && index < static_cast<int>(m_names.size()) ? m_names[static_cast<std::size_t>(index)]
                                                                  : std::string();
}

bool ThemeListBox::select(const std::string& name)
{
    const auto it = std::find(m_names.begin(), m_names.end(), name);
    if (it == m_names.end()) {
        return false;
    }
    if (auto* row = m_box.get_row_at_index(static_cast<int>(it - m_names.begin()))) {
        m_box.select_row(*row);
        return true;
    }
    return false;
}

} // namespace zoobrix
