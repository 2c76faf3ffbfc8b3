#pragma once

#include <glibmm/ustring.h>

namespace Gtk {
class Window;
}

namespace zoobrix {

// The installer's message boxes, in Dutch: a question answered "Ja" or "Nee" and a message with "OK", over
// a window and answered before the caller goes on (a nested main loop keeps the windows drawn). Closing the
// box or Escape answers "Nee".
class QuestionBox
{
public:
    static bool ask(Gtk::Window& parent, const Glib::ustring& text);
    static void tell(Gtk::Window& parent, const Glib::ustring& text);

    static constexpr const char* windowName = "QuestionBox";
    static constexpr const char* title = "Zoobrixthema installatie";

private:
    static bool run(Gtk::Window& parent, const Glib::ustring& text, bool question);
};

} // namespace zoobrix
