#pragma once

#include <glibmm/ustring.h>

namespace Gtk {
class Window;
}

namespace zoobrix {

// A message box or a two-button question over a window, answered before the caller goes on. The box is
// modal to its parent (when the parent shows); while it waits the program keeps running (timers and other
// handlers go on in a nested main loop). Closing the box or pressing Escape answers No.
struct MessageBox
{
    Glib::ustring title;
    const char* windowName = "MessageBox"; // the box's window name (for whoever must find it: tests)
    Glib::ustring yesLabel;                // the first button: Yes, or OK for a message
    const char* yesName = "Yes";
    Glib::ustring noLabel; // the second button; empty: a message with one button
    const char* noName = "No";
    int minimumWidth = -1;

    // Shows text and waits: true for the first button, false for the second, Escape or closing.
    bool run(Gtk::Window& parent, const Glib::ustring& text) const;
};

} // namespace zoobrix
