/*
 * Gives the theme dialogs their shared window: the constructor takes its page stack from the
 * layout, styles the display and wires the close button. It hands the window to m_manager as its
 * Questions, so a message or question from the theme rules comes back through message() or
 * confirm() and goes on to the function given by the creator, with this window to show it over.
 */
#include "themes/themedialog.h"

#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "themes/themesresources.h"

#include <utility>

namespace zoobrix {

Glib::RefPtr<Gtk::Builder> ThemeDialog::layoutBuilder(const char* layout)
{
    // The resources have to be registered first, because create_from_resource throws when the path
    // is not found.
    registerThemesResources();
    return Gtk::Builder::create_from_resource(std::string(themesResourcePrefix) + layout);
}

ThemeDialog::ThemeDialog(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, const char* title,
                         const char* pagesId, ProgramState& state, ThemeStorage storage,
                         ThemeManager::Window& window, Tell tell, Ask ask)
    : Gtk::Window(object), m_builder(builder), m_tell(std::move(tell)), m_ask(std::move(ask)),
      m_manager(state, std::move(storage), *this, window), m_pages(uiWidget<Gtk::Stack>(builder, pagesId))
{
    set_title(title);
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(themesResourcePrefix) + "themedialogs.css");
    // The provider is added for the whole display, so its rules reach other windows of the program
    // too.
    Gtk::StyleContext::add_provider_for_display(get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    uiWidget<Gtk::Button>(builder, "sluitknop").signal_clicked().connect([this] { close(); });
}

ThemeDialog::~ThemeDialog() = default;

void ThemeDialog::makeModalOver(Gtk::Window& parent)
{
    set_transient_for(parent);
    set_modal(true);
}

void ThemeDialog::onClicked(const char* id, const char* what, std::function<void()> action)
{
    // The lambda keeps the pointer what, not the text, so callers must pass a string that outlives
    // the button, such as a literal.
    uiWidget<Gtk::Button>(m_builder, id).signal_clicked().connect([what, action = std::move(action)] {
        guarded(what, action);
    });
}

void ThemeDialog::message(const std::string& text)
{
    m_tell(*this, text);
}

bool ThemeDialog::confirm(const std::string& text)
{
    return m_ask(*this, text);
}

} // namespace zoobrix
