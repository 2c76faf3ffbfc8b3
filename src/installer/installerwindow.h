#pragma once

#include <gtkmm.h>
#include <sigc++/sigc++.h>
#include <string>

namespace zoobrix {

// The installer's own window "Zoobrixthema installatie": a picture, the text that says what is being done
// and, once the installation has ended, "Sluiten".
class InstallerWindow
{
public:
    static constexpr const char* title = "Zoobrixthema installatie";

    InstallerWindow();
    InstallerWindow(const InstallerWindow&) = delete;
    InstallerWindow& operator=(const InstallerWindow&) = delete;

    Gtk::Window& window() { return m_window; }

    // The end: the text becomes text and "Sluiten" is shown.
    void showEnd(const std::string& text);
    std::string text() const;
    bool closeButtonShown() const;

    // "Sluiten" (public so that tests press it as the parent does).
    void closeClicked();
    sigc::signal<void()>& signalClose() { return m_close; }

private:
    Glib::RefPtr<Gtk::Builder> m_builder;
    Gtk::Window& m_window;
    Gtk::Label& m_text;
    Gtk::Button& m_closeButton;
    sigc::signal<void()> m_close;
};

} // namespace zoobrix
