#pragma once

#include "core/commandnames.h"

#include <array>
#include <gtkmm/box.h>
#include <gtkmm/builder.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/fixed.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <memory>
#include <sigc++/sigc++.h>
#include <string>

namespace zoobrix {

// The parents' menu bar (Panel33): a dark-blue strip along the top of the main window, hidden until a
// parent opens the menu, with seven entries (a small icon and a label each) laid out once when the window
// is made, and a close picture at its right end. The part shows the bar; a click on an entry activates the
// entry's command by its name (core/commandnames.h), and the program's table of commands says what it does.
class ParentsMenuPart
{
public:
    enum class Entry
    {
        themes,
        users,
        clocks,
        help,
        createHomepage,
        lockMenu,
        exit
    };
    static constexpr std::size_t entryCount = 7;
    static constexpr std::array<const char*, entryCount> labelTexts = {
        "Theme's", "Users", "Clocks", "Help", "Create homepage", "Lock menu", "Exit Zoobrix"};
    static constexpr std::array<const char*, entryCount> commandNames = {
        command::themes,         command::users,    command::clocks, command::help,
        command::createHomepage, command::lockMenu, command::exit};
    static constexpr const char* closeHint = "Sluit menu";

    explicit ParentsMenuPart(const Glib::RefPtr<Gtk::Builder>& builder);
    ~ParentsMenuPart();
    ParentsMenuPart(const ParentsMenuPart&) = delete;
    ParentsMenuPart& operator=(const ParentsMenuPart&) = delete;

    void show(bool visible);
    bool showing() const;
    void setLockEntryText(const std::string& text);

    // The clicks, as the parent gives them (public so that tests act as the user does).
    void entryClicked(Entry entry);
    void closeClicked();

    sigc::signal<void()>& signalClose() { return m_close; }

    Gtk::Label& label(Entry entry) { return *m_labels.at(static_cast<std::size_t>(entry)); }
    Gtk::Image& icon(Entry entry) { return *m_icons.at(static_cast<std::size_t>(entry)); }
    Gtk::Image& closePicture() { return m_closePicture; }
    Gtk::Fixed& entries() { return m_entries; }

private:
    void build();
    void layOut();
    void connectClick(Gtk::Widget& widget, std::function<void()> handler);
    void traceWhenDrawn();
    void stopDrawnTrace();

    Gtk::Box& m_bar; // Panel33
    Gtk::Fixed m_entries;
    std::array<std::unique_ptr<Gtk::Image>, entryCount> m_icons;
    std::array<std::unique_ptr<Gtk::Label>, entryCount> m_labels;
    Gtk::Image m_closePicture;
    Glib::RefPtr<Gtk::CssProvider> m_style;
    sigc::signal<void()> m_close;
    guint m_drawnTick = 0;
};

} // namespace zoobrix
