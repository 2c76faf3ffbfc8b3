#include "themes/talgemeenthemaform.h"

#include "platform/handlerguard.h"
#include "platform/uiwidget.h"
#include "themes/themesresources.h"

#include <array>
#include <utility>

namespace zoobrix {

namespace {

struct PageName
{
    Talgemeenthemaform::Page page;
    const char* name;
};

constexpr std::array<PageName, 4> pageNames = {{
    {Talgemeenthemaform::Page::newTheme, "nieuwthema"},
    {Talgemeenthemaform::Page::selectTheme, "openentab"},
    {Talgemeenthemaform::Page::deleteTheme, "verwijderentab"},
    {Talgemeenthemaform::Page::import, "importerentab"},
}};

} // namespace

std::unique_ptr<Talgemeenthemaform> Talgemeenthemaform::create(ProgramState& state, ThemeStorage storage,
                                                               ThemeManager::Window& window, Tell tell,
                                                               Ask ask)
{
    registerThemesResources();
    auto builder =
        Gtk::Builder::create_from_resource(std::string(themesResourcePrefix) + "talgemeenthemaform.ui");
    std::unique_ptr<Talgemeenthemaform> dialog(Gtk::Builder::get_widget_derived<Talgemeenthemaform>(
        builder, "Talgemeenthemaform", state, std::move(storage), window, std::move(tell), std::move(ask)));
    if (!dialog) {
        throw std::runtime_error("the theme manager's layout holds no Talgemeenthemaform");
    }
    return dialog;
}

Talgemeenthemaform::Talgemeenthemaform(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                                       ProgramState& state, ThemeStorage storage,
                                       ThemeManager::Window& window, Tell tell, Ask ask)
    : Gtk::Window(object), m_builder(builder), m_tell(std::move(tell)), m_ask(std::move(ask)),
      m_manager(state, std::move(storage), *this, window),
      m_pages(uiWidget<Gtk::Stack>(builder, "algemeenpagina")),
      m_nameField(uiWidget<Gtk::Entry>(builder, "nieuwthemaedit")),
      m_openStatus(uiWidget<Gtk::Label>(builder, "openstatus")),
      m_deleteStatus(uiWidget<Gtk::Label>(builder, "verwijderstatus")),
      m_activateNew(uiWidget<Gtk::CheckButton>(builder, "directcheck")),
      m_openList(uiWidget<Gtk::ListBox>(builder, "openlijst")),
      m_deleteList(uiWidget<Gtk::ListBox>(builder, "verwijderlijst"))
{
    set_title(title);
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(themesResourcePrefix) + "themedialogs.css");
    Gtk::StyleContext::add_provider_for_display(get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    const std::array<std::pair<const char*, Page>, 3> pageEntries = {{
        {"nieuwknop", Page::newTheme},
        {"openknop", Page::selectTheme},
        {"verwijderknop", Page::deleteTheme},
    }};
    for (const auto& [id, page] : pageEntries) {
        uiWidget<Gtk::Button>(builder, id).signal_clicked().connect([this, page = page] {
            guarded("a theme manager page", [this, page] { selectPage(page); });
        });
    }
    uiWidget<Gtk::Button>(builder, "sluitknop").signal_clicked().connect([this] { close(); });
    uiWidget<Gtk::Button>(builder, "maakknop").signal_clicked().connect([this] {
        guarded("Create", [this] { createClicked(); });
    });
    m_nameField.signal_activate().connect([this] { guarded("Create", [this] { createClicked(); }); });
    uiWidget<Gtk::Button>(builder, "openenknop").signal_clicked().connect([this] {
        guarded("Open", [this] { openClicked(); });
    });
    uiWidget<Gtk::Button>(builder, "verwijderenknop").signal_clicked().connect([this] {
        guarded("Delete", [this] { deleteClicked(); });
    });
    m_openList.box().signal_row_selected().connect([this](Gtk::ListBoxRow*) {
        const std::string name = m_openList.selected();
        m_openStatus.set_text(name.empty() ? std::string(noSelection) : "Selected thema: " + name);
    });
    m_deleteList.box().signal_row_selected().connect([this](Gtk::ListBoxRow*) {
        const std::string name = m_deleteList.selected();
        m_deleteStatus.set_text(name.empty() ? std::string(noSelection) : "Selected thema: " + name);
    });
    const std::array<std::pair<const char*, ImportSource>, 4> importEntries = {{
        {"internetknop", ImportSource::internet},
        {"lokaalknop", ImportSource::local},
        {"importinternet", ImportSource::internet},
        {"importlokaal", ImportSource::local},
    }};
    for (const auto& [id, source] : importEntries) {
        uiWidget<Gtk::Button>(builder, id).signal_clicked().connect([this, source = source] {
            guarded("an import", [this, source] { startImport(source); });
        });
    }
    setImportStarter({});
    m_activateNew.set_active(false);
}

Talgemeenthemaform::~Talgemeenthemaform() = default;

void Talgemeenthemaform::showOver(Gtk::Window& parent, std::optional<Page> page)
{
    set_transient_for(parent);
    set_modal(true);
    selectPage(page.value_or(Page::selectTheme));
    present();
}

void Talgemeenthemaform::selectPage(Page page)
{
    for (const auto& entry : pageNames) {
        if (entry.page == page) {
            m_pages.set_visible_child(entry.name);
        }
    }
    switch (page) {
    case Page::selectTheme:
        m_openList.fill(m_manager.themeList());
        m_openStatus.set_text(noSelection);
        break;
    case Page::deleteTheme:
        m_deleteList.fill(m_manager.themeList());
        m_deleteStatus.set_text(noSelection);
        break;
    case Page::newTheme:
        m_nameField.grab_focus();
        break;
    case Page::import:
        break;
    }
}

std::optional<Talgemeenthemaform::Page> Talgemeenthemaform::selectedPage() const
{
    const std::string name = m_pages.get_visible_child_name();
    for (const auto& entry : pageNames) {
        if (name == entry.name) {
            return entry.page;
        }
    }
    return std::nullopt;
}

void Talgemeenthemaform::setImportStarter(ImportStarter starter)
{
    m_importStarter = std::move(starter);
    const bool available = static_cast<bool>(m_importStarter);
    for (const char* id : {"internetknop", "lokaalknop", "importinternet", "importlokaal"}) {
        uiWidget<Gtk::Button>(m_builder, id).set_sensitive(available);
    }
}

void Talgemeenthemaform::refillSelectList()
{
    m_openList.fill(m_manager.themeList());
    m_openStatus.set_text(noSelection);
}

bool Talgemeenthemaform::activateImported() const
{
    return m_activateNew.get_active();
}

void Talgemeenthemaform::createClicked()
{
    if (m_manager.createTheme(m_nameField.get_text()) == ThemeManager::NameField::clearFocus) {
        m_nameField.set_text("");
        m_nameField.grab_focus();
    }
}

void Talgemeenthemaform::openClicked()
{
    m_manager.openTheme(m_openList.selected());
}

void Talgemeenthemaform::deleteClicked()
{
    const std::string name = m_deleteList.selected();
    if (m_manager.deleteTheme(name)) {
        m_deleteList.remove(name);
        m_deleteStatus.set_text(noSelection);
    }
}

void Talgemeenthemaform::startImport(ImportSource source)
{
    if (m_importStarter) {
        m_importStarter(source);
    }
}

void Talgemeenthemaform::message(const std::string& text)
{
    m_tell(*this, text);
}

bool Talgemeenthemaform::confirm(const std::string& text)
{
    return m_ask(*this, text);
}

} // namespace zoobrix
