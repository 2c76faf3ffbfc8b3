/*
 * Asks for a name in a modal window and hands the answer back through the text field itself. ask
 * empties the field, runs the window modally and reads the field once that run ends. OK and Enter
 * hide the window with the text kept, while Cancel and closing empty the field first, so an empty
 * result means cancelled.
 */
#include "themes/tnieuwenaam.h"

#include "platform/desktop/modalrun.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "themes/themesresources.h"

#include <stdexcept>

namespace zoobrix {

namespace {

bool onlyBlanks(const Glib::ustring& text)
{
    // Empty text counts as blank too, since the search then finds nothing.
    return text.raw().find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

} // namespace

std::unique_ptr<TNieuwenaam> TNieuwenaam::create()
{
    registerThemesResources();
    auto builder = Gtk::Builder::create_from_resource(std::string(themesResourcePrefix) + "tnieuwenaam.ui");
    std::unique_ptr<TNieuwenaam> window(
        Gtk::Builder::get_widget_derived<TNieuwenaam>(builder, "TNieuwenaam"));
    if (!window) {
        throw std::runtime_error("the new-name prompt's layout holds no TNieuwenaam");
    }
    return window;
}

TNieuwenaam::TNieuwenaam(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder)
    : Gtk::Window(object), m_field(uiWidget<Gtk::Entry>(builder, "nieuwenaamedit"))
{
    set_title(title);
    uiWidget<Gtk::Button>(builder, "nieuwenaamok").signal_clicked().connect([this] {
        guarded("OK", [this] { okClicked(); });
    });
    uiWidget<Gtk::Button>(builder, "nieuwenaamannuleer").signal_clicked().connect([this] {
        guarded("Cancel", [this] { cancelClicked(); });
    });
    m_field.signal_activate().connect([this] { guarded("OK", [this] { okClicked(); }); });
    // Returning true, from a handler that runs before GTK's own, keeps the window from being
    // destroyed on close, so ask can show the same window again.
    signal_close_request().connect(
        [this] {
            cancelClicked();
            return true;
        },
        false);
}

std::string TNieuwenaam::ask(Gtk::Window& over)
{
    m_field.set_text("");
    runModal(*this, &over, &m_field);
    return m_field.get_text();
}

void TNieuwenaam::okClicked()
{
    if (!onlyBlanks(m_field.get_text())) {
        set_visible(false);
    }
}

void TNieuwenaam::cancelClicked()
{
    m_field.set_text("");
    set_visible(false);
}

} // namespace zoobrix
