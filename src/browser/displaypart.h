#pragma once

#include "profiles/profileapplication.h"

#include <array>
#include <gtkmm/builder.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>
#include <string>

namespace zoobrix {

// The controls of the main window that the active user's profile shows or hides (the print button, the
// exit button, the address bar, the navigation area and bar, the mini menu, the navigation buttons, the
// theme panel and the user panel), and the user label in the user panel.
class DisplayPart
{
public:
    using Control = ProfileApplication::Control;

    explicit DisplayPart(const Glib::RefPtr<Gtk::Builder>& builder);
    DisplayPart(const DisplayPart&) = delete;
    DisplayPart& operator=(const DisplayPart&) = delete;

    // The id of a control in the window's layout.
    static const char* controlName(Control control);

    void showControl(Control control, bool visible);
    bool controlShown(Control control) const;
    void showUserLabel(const std::string& text);

private:
    static constexpr std::size_t controlCount = 9;
    std::array<Gtk::Widget*, controlCount> m_controls{};
    Gtk::Label& m_userLabel; // Label12
};

} // namespace zoobrix
