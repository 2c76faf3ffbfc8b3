#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <memory>
#include <string>

namespace zoobrix {

// The hint window: a small window without a title bar, a thin blue frame around a yellow inside with one
// line of blue text (Hint), shown just right of the favourite under the mouse. It is made once at
// start-up and shown and hidden as the mouse moves; it never takes the focus or the mouse.
class Thintform
{
public:
    static constexpr int height = 24; // a yellow inside 22 pixels high in a 1-pixel frame
    static std::unique_ptr<Thintform> create();
    ~Thintform();

    Thintform(const Thintform&) = delete;
    Thintform& operator=(const Thintform&) = delete;

    // The window is placed in the coordinates of area (the favourites area); until then it shows nothing.
    void attachTo(Gtk::Widget& area);
    void detach();

    // Shows text with the window's top left corner at left, top of the area. The window is as wide as the
    // text plus 20 pixels.
    void showAt(const std::string& text, int left, int top);
    void hide();

    bool showing() const { return m_window.get_visible(); }
    std::string text() const { return m_hint.get_text(); }
    Gtk::Popover& window() { return m_window; }

private:
    explicit Thintform(const Glib::RefPtr<Gtk::Builder>& builder);

    Glib::RefPtr<Gtk::Builder> m_builder;
    Gtk::Popover& m_window; // Thintform
    Gtk::Label& m_hint;     // Hint
    Glib::RefPtr<Gtk::CssProvider> m_style;
};

} // namespace zoobrix
