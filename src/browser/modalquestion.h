#pragma once

#include <glibmm/ustring.h>

namespace Gtk {
class Window;
}

namespace zoobrix {

// A message box or a Yes/No question over a window, answered before the caller goes on. The box is modal
// to its parent; while it waits, the program keeps running (timers, browser events and other handlers go
// on in a nested main loop). Closing the box or pressing Escape answers No.
class ModalQuestion
{
public:
    enum class Buttons
    {
        ok,
        yesNo
    };

    // Shows text and waits for the answer: true for Yes (or OK), false for No, Escape or closing.
    static bool run(Gtk::Window& parent, const Glib::ustring& text, Buttons buttons,
                    const Glib::ustring& title = "Zoobrix");

    // A question answered Yes or No.
    static bool ask(Gtk::Window& parent, const Glib::ustring& text, const Glib::ustring& title = "Zoobrix")
    {
        return run(parent, text, Buttons::yesNo, title);
    }

    // A message with one OK button.
    static void tell(Gtk::Window& parent, const Glib::ustring& text, const Glib::ustring& title = "Zoobrix")
    {
        run(parent, text, Buttons::ok, title);
    }

    // The name of the box's window and of its buttons, for whoever needs to find them (tests).
    static constexpr const char* windowName = "ModalQuestion";
    static constexpr const char* yesName = "Yes";
    static constexpr const char* noName = "No";
    static constexpr const char* okName = "OK";
};

} // namespace zoobrix
