/*
 * Builds a small modal window from widgets on the stack, waits in runModal, and returns the answer
 * its handlers left behind. The buttons and Escape share one local flag: each handler sets it and
 * hides the window, and the hiding ends the wait.
 */
#include "platform/desktop/messagebox.h"

#include "platform/desktop/modalrun.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm.h>

namespace zoobrix {

bool MessageBox::run(Gtk::Window& parent, const Glib::ustring& text) const
{
    Gtk::Window box;
    box.set_name(windowName);
    box.set_title(title);
    box.set_resizable(false);
    // A close from the title bar then hides the window instead of destroying it, since the object
    // belongs to this function.
    box.set_hide_on_close(true);

    Gtk::Box content(Gtk::Orientation::VERTICAL, 16);
    content.set_margin(20);
    content.set_size_request(minimumWidth, -1);
    Gtk::Label message(text);
    message.set_wrap(true);
    message.set_max_width_chars(60);
    content.append(message);

    Gtk::Box row(Gtk::Orientation::HORIZONTAL, 10);
    row.set_halign(Gtk::Align::CENTER);
    content.append(row);

    // A close that reaches no handler leaves this false, the same as No.
    bool answer = false;
    Gtk::Button yes(yesLabel);
    yes.set_name(yesName);
    yes.signal_clicked().connect([&] {
        answer = true;
        box.hide();
    });
    row.append(yes);
    Gtk::Button no(noLabel);
    no.set_name(noName);
    no.signal_clicked().connect([&] {
        answer = false;
        box.hide();
    });
    if (!noLabel.empty()) {
        row.append(no);
    }
    box.set_child(content);
    box.set_default_widget(yes);

    auto keys = Gtk::ShortcutController::create();
    keys->set_scope(Gtk::ShortcutScope::LOCAL);
    keys->add_shortcut(
        Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_Escape),
                              Gtk::CallbackAction::create([&](Gtk::Widget&, const Glib::VariantBase&) {
                                  answer = false;
                                  box.hide();
                                  return true;
                              })));
    box.add_controller(keys);

    // A parent that is not showing is left out, so the box stands alone.
    runModal(box, parent.get_visible() ? &parent : nullptr, &yes);
    box.hide();
    return answer;
}

} // namespace zoobrix
