#pragma once

#include <gtkmm.h>
#include <memory>
#include <string>

namespace zoobrix {

// The new-name prompt "Enter a new name": a name field with "Cancel" and "OK", modal over the main window.
class TNieuwenaam final : public Gtk::Window
{
public:
    static constexpr const char* title = "Enter a new name";

    static std::unique_ptr<TNieuwenaam> create();

    // For Gtk::Builder::get_widget_derived only; use create().
    TNieuwenaam(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder);
    TNieuwenaam(const TNieuwenaam&) = delete;
    TNieuwenaam& operator=(const TNieuwenaam&) = delete;

    // Shows the prompt with an empty field and waits until it closes: the name typed, or empty when the
    // parent cancelled. The program keeps running meanwhile (a nested main loop).
    std::string ask(Gtk::Window& over);

    // The controls (public so that tests act as the parent does).
    Gtk::Entry& field() { return m_field; }
    void okClicked();
    void cancelClicked();

private:
    Gtk::Entry& m_field;
};

} // namespace zoobrix
