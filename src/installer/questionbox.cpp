/*
 * Both kinds of box go through one routine and differ only in their button labels and in whether
 * the caller gets the answer.
 */
#include "installer/questionbox.h"

#include "platform/desktop/messagebox.h"

namespace zoobrix {

bool QuestionBox::ask(Gtk::Window& parent, const Glib::ustring& text)
{
    return run(parent, text, true);
}

void QuestionBox::tell(Gtk::Window& parent, const Glib::ustring& text)
{
    // The result is dropped, since a message has no answer to pass on.
    run(parent, text, false);
}

bool QuestionBox::run(Gtk::Window& parent, const Glib::ustring& text, bool question)
{
    MessageBox box;
    box.title = title;
    box.windowName = windowName;
    box.yesLabel = question ? "Ja" : "OK";
    box.noLabel = question ? "Nee" : "";
    box.minimumWidth = 320;
    return box.run(parent, text);
}

} // namespace zoobrix
