/*
 * Runs the theme manager dialog: side-bar entries choose a page through selectPage, and the
 * buttons on the pages hand the typed name or the selected row to manager(). The open and delete
 * pages each have their own list and status line, refilled from the manager when the page is
 * selected, so a change made on one page reaches the other on its next visit. Imports are not
 * carried out here: they go to the function given to setImportStarter, and their entries are
 * disabled while there is none.
 */
#include "themes/talgemeenthemaform.h"

#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"

#include <array>
#include <utility>

namespace zoobrix {

namespace {

using Page = Talgemeenthemaform::Page;

// The names must be those of the layout's pages, since showPage and shownPage both work through
// this table.
constexpr std::array<ThemeDialog::PageId<Page>, 4> pageIds = {{
    {Page::newTheme, "nieuwthema"},
    {Page::selectTheme, "openentab"},
    {Page::deleteTheme, "verwijderentab"},
    {Page::import, "importerentab"},
}};

} // namespace

std::unique_ptr<Talgemeenthemaform> Talgemeenthemaform::create(ProgramState& state, ThemeStorage storage,
                                                               ThemeManager::Window& window, Tell tell,
                                                               Ask ask)
{
    return fromLayout<Talgemeenthemaform>("talgemeenthemaform.ui", "Talgemeenthemaform", "theme manager",
                                          state, std::move(storage), window, std::move(tell), std::move(ask));
}

Talgemeenthemaform::Talgemeenthemaform(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                                       ProgramState& state, ThemeStorage storage,
                                       ThemeManager::Window& window, Tell tell, Ask ask)
    : ThemeDialog(object, builder, title, "algemeenpagina", state, std::move(storage), window,
                  std::move(tell), std::move(ask)),
      m_nameField(uiWidget<Gtk::Entry>(builder, "nieuwthemaedit")),
      m_openStatus(uiWidget<Gtk::Label>(builder, "openstatus")),
      m_deleteStatus(uiWidget<Gtk::Label>(builder, "verwijderstatus")),
      m_activateNew(uiWidget<Gtk::CheckButton>(builder, "directcheck")),
      m_openList(uiWidget<Gtk::ListBox>(builder, "openlijst")),
      m_deleteList(uiWidget<Gtk::ListBox>(builder, "verwijderlijst"))
{
    for (const auto& [id, page] :
         {std::pair{"nieuwknop", Page::newTheme}, std::pair{"openknop", Page::selectTheme},
          std::pair{"verwijderknop", Page::deleteTheme}}) {
        onClicked(id, "a theme manager page", [this, page = page] { selectPage(page); });
    }
    onClicked("maakknop", "Create", [this] { createClicked(); });
    // Enter in the name field does the same as the Create button, which is not disabled for an
    // empty name here; the manager judges the name.
    m_nameField.signal_activate().connect([this] { guarded("Create", [this] { createClicked(); }); });
    onClicked("openenknop", "Open", [this] { openClicked(); });
    onClicked("verwijderenknop", "Delete", [this] { deleteClicked(); });
    // The row argument is ignored because it is null when the selection is lifted; selected()
    // gives an empty name then, and the status falls back to the "none" text.
    m_openList.box().signal_row_selected().connect([this](Gtk::ListBoxRow*) {
        const std::string name = m_openList.selected();
        m_openStatus.set_text(name.empty() ? std::string(noSelection) : "Selected thema: " + name);
    });
    m_deleteList.box().signal_row_selected().connect([this](Gtk::ListBoxRow*) {
        const std::string name = m_deleteList.selected();
        m_deleteStatus.set_text(name.empty() ? std::string(noSelection) : "Selected thema: " + name);
    });
    // Each source has two entries in the dialog. The same four ids are listed in setImportStarter,
    // so an added entry belongs in both places.
    const std::array<std::pair<const char*, ImportSource>, 4> importEntries = {{
        {"internetknop", ImportSource::internet},
        {"lokaalknop", ImportSource::local},
        {"importinternet", ImportSource::internet},
        {"importlokaal", ImportSource::local},
    }};
    for (const auto& [id, source] : importEntries) {
        onClicked(id, "an import", [this, source = source] { startImport(source); });
    }
    setImportStarter({});
    // Set here and not in selectPage, so the user's choice survives closing and reopening the
    // dialog.
    m_activateNew.set_active(false);
}

Talgemeenthemaform::~Talgemeenthemaform() = default;

void Talgemeenthemaform::showOver(Gtk::Window& parent, std::optional<Page> page)
{
    makeModalOver(parent);
    // Selecting comes before present, so the lists are already filled when the window appears.
    selectPage(page.value_or(Page::selectTheme));
    present();
}

// The new-theme page only receives the focus: a name typed on an earlier visit and not used is
// still in the field.
void Talgemeenthemaform::selectPage(Page page)
{
    showPage(pageIds, page);
    switch (page) {
    case Page::selectTheme:
        m_openList.fill(manager().themeList());
        // Written after the fill, so that it has the last word over any selection signal the fill
        // may cause.
        m_openStatus.set_text(noSelection);
        break;
    case Page::deleteTheme:
        m_deleteList.fill(manager().themeList());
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
    return shownPage(pageIds);
}

void Talgemeenthemaform::setImportStarter(ImportStarter starter)
{
    m_importStarter = std::move(starter);
    // An empty function means no import. Passing one later disables the entries again.
    const bool available = static_cast<bool>(m_importStarter);
    for (const char* id : {"internetknop", "lokaalknop", "importinternet", "importlokaal"}) {
        uiWidget<Gtk::Button>(builder(), id).set_sensitive(available);
    }
}

// Leaves the visible page as it is, so it can be called while another page is shown. A selection
// in the list is not kept.
void Talgemeenthemaform::refillSelectList()
{
    m_openList.fill(manager().themeList());
    m_openStatus.set_text(noSelection);
}

bool Talgemeenthemaform::activateImported() const
{
    return m_activateNew.get_active();
}

void Talgemeenthemaform::createClicked()
{
    // Only the clearFocus answer empties the field; after any other, the typed name stays so that
    // it can be corrected.
    if (manager().createTheme(m_nameField.get_text()) == ThemeManager::NameField::clearFocus) {
        m_nameField.set_text("");
        m_nameField.grab_focus();
    }
}

void Talgemeenthemaform::openClicked()
{
    // With no row selected the manager receives an empty name.
    manager().openTheme(m_openList.selected());
}

void Talgemeenthemaform::deleteClicked()
{
    // The name is fetched before the deletion, because it is needed again to find the row to
    // remove.
    const std::string name = m_deleteList.selected();
    if (manager().deleteTheme(name)) {
        // Takes out the one row instead of refilling, and only after the manager has confirmed the
        // deletion; a refused one leaves the list and its selection untouched.
        m_deleteList.remove(name);
        m_deleteStatus.set_text(noSelection);
    }
}

void Talgemeenthemaform::startImport(ImportSource source)
{
    // Calling an empty std::function would throw, so without a starter the request is dropped.
    if (m_importStarter) {
        m_importStarter(source);
    }
}

} // namespace zoobrix
