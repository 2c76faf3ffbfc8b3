#pragma once

#include <functional>
#include <gtkmm.h>
#include <sigc++/sigc++.h>
#include <string>

namespace zoobrix {

// The installer's window "Nieuwe themanaam:": a name field with "Annuleer" and "OK", shown without being
// modal. What "OK" does with the name is asked of the function given.
class NewNameWindow
{
public:
    enum class OkAnswer
    {
        nothing,    // stay as it is
        clearField, // empty the field, give it the focus and stay
        close       // close with the name in the field
    };
    using OkRule = std::function<OkAnswer(const std::string& name)>;

    explicit NewNameWindow(OkRule okRule);
    NewNameWindow(const NewNameWindow&) = delete;
    NewNameWindow& operator=(const NewNameWindow&) = delete;

    Gtk::Window& window() { return m_window; }

    // Shows the window with an empty field that has the keyboard focus.
    void show();
    std::string name() const;
    void setName(const std::string& name);

    // The buttons (public so that tests press them as the parent does).
    void okClicked();
    void cancelClicked();

    // The window closed (by "OK", "Annuleer" or its close button); name() tells the result.
    sigc::signal<void()>& signalClosed() { return m_closed; }

private:
    Glib::RefPtr<Gtk::Builder> m_builder;
    Gtk::Window& m_window;
    Gtk::Entry& m_field;
    OkRule m_okRule;
    sigc::signal<void()> m_closed;
};

} // namespace zoobrix
