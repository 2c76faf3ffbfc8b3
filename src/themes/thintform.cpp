#include "themes/thintform.h"

#include "platform/desktop/uiwidget.h"
#include "themes/themesresources.h"

#include <gdkmm/display.h>
#include <gtkmm/stylecontext.h>

namespace zoobrix {
namespace {

constexpr const char* resourcePrefix = themesResourcePrefix;

void registerResources()
{
    registerThemesResources();
}

} // namespace

std::unique_ptr<Thintform> Thintform::create()
{
    registerResources();
    return std::unique_ptr<Thintform>(
        new Thintform(Gtk::Builder::create_from_resource(std::string(resourcePrefix) + "thintform.ui")));
}

Thintform::Thintform(const Glib::RefPtr<Gtk::Builder>& builder)
    : m_builder(builder), m_window(uiWidget<Gtk::Popover>(builder, "Thintform")),
      m_hint(uiWidget<Gtk::Label>(builder, "Hint"))
{
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(resourcePrefix) + "thintform.css");
    if (auto display = Gdk::Display::get_default()) {
        Gtk::StyleContext::add_provider_for_display(display, m_style,
                                                    GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
}

Thintform::~Thintform()
{
    detach();
    if (auto display = Gdk::Display::get_default()) {
        Gtk::StyleContext::remove_provider_for_display(display, m_style);
    }
}

void Thintform::attachTo(Gtk::Widget& area)
{
    detach();
    m_window.set_parent(area);
}

void Thintform::detach()
{
    if (m_window.get_parent() != nullptr) {
        m_window.popdown();
        m_window.unparent();
    }
}

void Thintform::showAt(const std::string& text, int left, int top)
{
    if (m_window.get_parent() == nullptr) {
        return;
    }
    m_hint.set_text(text);
    // The window opens to the right of a one-pixel strip that ends at left and is as high as the window,
    // centred on it: so its left edge lies at left and its top edge at top.
    m_window.set_pointing_to(Gdk::Rectangle(left - 1, top, 1, height));
    m_window.popup();
}

void Thintform::hide()
{
    m_window.popdown();
}

} // namespace zoobrix
