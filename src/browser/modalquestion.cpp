/*
 * Turns a message or question into one modal MessageBox run: the button kind picks the labels and
 * widget names, and the box's own answer is returned unchanged.
 */
#include "browser/modalquestion.h"

#include "platform/desktop/messagebox.h"

namespace zoobrix {

bool ModalQuestion::run(Gtk::Window& parent, const Glib::ustring& text, Buttons buttons,
                        const Glib::ustring& title)
{
    const bool question = buttons == Buttons::yesNo;
    MessageBox box;
    box.title = title;
    box.windowName = windowName;
    box.yesLabel = question ? "Yes" : "OK";
    box.yesName = question ? yesName : okName;
    // An empty label goes with the one-button form, although noName is still set.
    box.noLabel = question ? "No" : "";
    box.noName = noName;
    return box.run(parent, text);
}

} // namespace zoobrix
