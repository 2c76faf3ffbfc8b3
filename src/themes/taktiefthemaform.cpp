/*
 * Runs the active-theme editor dialog: the constructor ties the layout's widgets to handlers, and
 * the handlers pass the work to manager() and turn its answers into texts, focus and enabled
 * buttons. A page change goes through selectPage, which shows the page, refreshes the theme name
 * and prepares that page's own controls. Two groups depend on later calls: the URL list pages have
 * no panes until attachUrlLists, and the export entries stay hidden until setExporter brings a
 * local export function. The page enum, the pane ids and the pane array are tied together by
 * position, so their orders must change together.
 */
#include "themes/taktiefthemaform.h"

#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"

#include <array>
#include <utility>

namespace zoobrix {

namespace {

using Page = Taktiefthemaform::Page;

// Used in both directions: showPage looks up the name for a page, and shownPage finds the page
// that is visible. A new page needs a row here as well as a case in selectPage.
constexpr std::array<ThemeDialog::PageId<Page>, 7> pageIds = {{
    {Page::saveAs, "opslaanalstab"},
    {Page::deleteTheme, "verwijdertab"},
    {Page::addTheme, "toevoegentab"},
    {Page::exportTheme, "exporttab"},
    {Page::whitelist, "kindvriendelijktab"},
    {Page::blacklist, "Kindonvriendelijktab"},
    {Page::popupList, "popuptab"},
}};

// The controls of the three URL list pages.
constexpr std::array<UrlListPane::Ids, 3> urlPaneIds = {{
    {"witlijst", "ALEdit1", "witomhoog", "witshow", "witdelete", "witchange", "witadd"},
    {"zwartlijst", "ALEdit2", "zwartomhoog", nullptr, "zwartdelete", "zwartchange", "zwartadd"},
    {"popuplijst", "ALEdit3", "popupomhoog", nullptr, "popupdelete", "popupchange", "popupadd"},
}};

// Both ids run the same handler, and setExporter gives both the same label, visibility and enabled
// state.
constexpr std::array<const char*, 2> emailEntries = {"emailknop", "exportemail"};
constexpr std::array<const char*, 2> localEntries = {"exportlokaalknop", "exportlokaal"};

// Empty text counts as blank too, because the search finds nothing in it. For example " \t" gives
// npos and so true, while " a" gives position 1 and so false.
bool onlyBlanks(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

} // namespace

std::unique_ptr<Taktiefthemaform> Taktiefthemaform::create(ProgramState& state, ThemeStorage storage,
                                                           ThemeManager::Window& window, Tell tell, Ask ask)
{
    return fromLayout<Taktiefthemaform>("taktiefthemaform.ui", "Taktiefthemaform", "active-theme editor",
                                        state, std::move(storage), window, std::move(tell), std::move(ask));
}

Taktiefthemaform::Taktiefthemaform(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                                   ProgramState& state, ThemeStorage storage, ThemeManager::Window& window,
                                   Tell tell, Ask ask)
    : ThemeDialog(object, builder, title, "aktiefpagina", state, std::move(storage), window, std::move(tell),
                  std::move(ask)),
      m_nameField(uiWidget<Gtk::Entry>(builder, "URLedit")),
      m_save(uiWidget<Gtk::Button>(builder, "opslaanknop")),
      m_savedHead(uiWidget<Gtk::Widget>(builder, "opgeslagenkop")),
      m_savedList(uiWidget<Gtk::Label>(builder, "opgeslagenlijst")),
      m_addStatus(uiWidget<Gtk::Label>(builder, "toevoegstatus")),
      m_add(uiWidget<Gtk::Button>(builder, "toevoegenknop")),
      m_addList(uiWidget<Gtk::ListBox>(builder, "toevoeglijst"))
{
    // The init-capture page = page copies the value into each handler, which therefore still has
    // its page after this temporary list is gone.
    for (const auto& [id, page] :
         {std::pair{"opslaanalsknop", Page::saveAs}, std::pair{"verwijderknop", Page::deleteTheme},
          std::pair{"toevoegknop", Page::addTheme}}) {
        onClicked(id, "an active-theme page", [this, page = page] { selectPage(page); });
    }
    // The URL lists' pages work once the lists are attached: until then their group is not shown.
    uiWidget<Gtk::Widget>(builder, "urlgroep").set_visible(false);
    // Wired apart from the other two list pages, because this entry also loads the lists again.
    onClicked("witknop", "Whitelist", [this] { whitelistEntryClicked(); });
    for (const auto& [id, page] :
         {std::pair{"zwartknop", Page::blacklist}, std::pair{"popupknop", Page::popupList}}) {
        onClicked(id, "a URL list page", [this, page = page] { selectPage(page); });
    }
    for (const char* id : emailEntries) {
        onClicked(id, "Email", [this] {
            // Tested at the click and not when connecting, since setExporter can replace the
            // functions later; calling an empty std::function would throw.
            if (m_exporter.email) {
                m_exporter.email();
            }
        });
    }
    for (const char* id : localEntries) {
        onClicked(id, "Local...", [this] {
            if (m_exporter.local) {
                m_exporter.local();
            }
        });
    }
    // Starts in the state without export: groups hidden, e-mail entries disabled and labelled
    // plain "Email".
    setExporter({});
    m_save.signal_clicked().connect([this] { guarded("Save", [this] { saveClicked(); }); });
    // Enter in the field does not pass through the button, so its enabled state is checked here;
    // otherwise a blank name could be saved with the keyboard.
    m_nameField.signal_activate().connect([this] {
        if (m_save.get_sensitive()) {
            guarded("Save", [this] { saveClicked(); });
        }
    });
    m_nameField.signal_changed().connect([this] { nameChanged(); });
    onClicked("verwijderenknop", "Delete", [this] { deleteClicked(); });
    m_add.signal_clicked().connect([this] { guarded("Add", [this] { addClicked(); }); });
    m_addList.box().signal_row_selected().connect([this](Gtk::ListBoxRow*) { addSelectionChanged(); });
}

Taktiefthemaform::~Taktiefthemaform() = default;

// The page is prepared before present, so the dialog does not appear with an earlier visit's page
// or contents.
void Taktiefthemaform::showOver(Gtk::Window& parent, Page page)
{
    makeModalOver(parent);
    selectPage(page);
    present();
}

// Each call counts as a new visit, even for the page already shown: the save-as page forgets its
// saved names and the typed name, and the add page reads the theme list again.
void Taktiefthemaform::selectPage(Page page)
{
    showPage(pageIds, page);
    // Repeated on each page change, because the active theme may have become another one since the
    // last visit.
    showActiveName();
    switch (page) {
    case Page::saveAs:
        m_savedNames.clear();
        m_savedList.set_text("");
        m_savedList.set_visible(false);
        m_savedHead.set_visible(false);
        m_nameField.set_text("");
        m_save.set_sensitive(false);
        m_nameField.grab_focus();
        break;
    case Page::addTheme:
        m_addList.fill(manager().themeList());
        // Called directly so that the status text and the Add button fit the refilled list even if
        // filling it raises no selection signal.
        addSelectionChanged();
        break;
    case Page::whitelist:
    case Page::blacklist:
    case Page::popupList:
        // The three list pages stand together at the end of the enum, so subtracting whitelist
        // gives the pane's index: popupList is 6, whitelist is 4, and 6 − 4 = 2. The pointer is
        // null until the lists are attached, and then just the page is shown.
        if (UrlListPane* pane =
                m_urlPanes[static_cast<std::size_t>(page) - static_cast<std::size_t>(Page::whitelist)]
                    .get()) {
            pane->shown();
        }
        break;
    case Page::deleteTheme:
    case Page::exportTheme:
        break;
    }
}

void Taktiefthemaform::attachUrlLists(UrlListAccess& lists,
                                      std::function<void(const std::string&)> openInBrowser)
{
    // This order must match urlPaneIds and the order of the list pages in Page. urlPane also
    // indexes the panes by the numeric value of UrlListAccess::List, so that enum has to agree as
    // well.
    const std::array<UrlListAccess::List, 3> kinds = {
        UrlListAccess::List::whitelist, UrlListAccess::List::blacklist, UrlListAccess::List::popupList};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // openInBrowser is passed on without being moved, since all three panes need it.
        m_urlPanes[k] =
            std::make_unique<UrlListPane>(builder(), urlPaneIds[k], lists, kinds[k], openInBrowser);
    }
    // Comes last, so that the group appears only when each of its pages has a pane.
    uiWidget<Gtk::Widget>(builder(), "urlgroep").set_visible(true);
}

void Taktiefthemaform::whitelistEntryClicked()
{
    selectPage(Page::whitelist);
    if (m_urlPanes[0]) {
        // The lists are loaded again after the page is shown; the page shows them as they now are.
        m_urlPanes[0]->reloadAndShow();
    }
}

// Can be called again at any time: the labels, visibility and enabled state are worked out afresh
// from the new exporter.
void Taktiefthemaform::setExporter(Exporter exporter)
{
    m_exporter = std::move(exporter);
    // The local function alone decides whether export is offered. An exporter with only an email
    // function leaves the entries hidden.
    const bool exports = static_cast<bool>(m_exporter.local);
    uiWidget<Gtk::Widget>(builder(), "exportgroep").set_visible(exports);
    uiWidget<Gtk::Widget>(builder(), "exportlokaal").set_visible(exports);
    for (const char* id : emailEntries) {
        auto& entry = uiWidget<Gtk::Button>(builder(), id);
        entry.set_visible(exports);
        entry.set_sensitive(m_exporter.emailAvailable && m_exporter.email);
        // The "not available" wording needs a local export together with emailAvailable false.
        // Without a local export the label is "Email", whatever emailAvailable says.
        entry.set_label(!exports || m_exporter.emailAvailable ? "Email" : emailNotAvailable);
    }
}

std::optional<Taktiefthemaform::Page> Taktiefthemaform::selectedPage() const
{
    return shownPage(pageIds);
}

void Taktiefthemaform::showActiveName()
{
    const std::string text = "Active theme: " + manager().activeTheme();
    // All seven labels are set at once, so the name is right whichever page is visible.
    for (const char* id : {"actief1", "actief2", "actief3", "actief4", "actief5", "actief6", "actief7"}) {
        uiWidget<Gtk::Label>(builder(), id).set_text(text);
    }
}

void Taktiefthemaform::nameChanged()
{
    m_save.set_sensitive(!onlyBlanks(m_nameField.get_text()));
}

void Taktiefthemaform::addSelectionChanged()
{
    const std::string name = m_addList.selected();
    m_addStatus.set_text(name.empty() ? std::string(noSelection) : name);
    m_add.set_sensitive(!name.empty());
}

// The manager gives two separate answers: saved decides whether the name joins the list, and field
// decides what happens to the typed text. Blank names are held back by the Save button's state,
// not here.
void Taktiefthemaform::saveClicked()
{
    const std::string name = m_nameField.get_text();
    bool saved = false;
    const ThemeManager::NameField field = manager().saveThemeAs(name, &saved);
    if (saved) {
        m_savedNames.push_back(name);
        std::string lines;
        for (const std::string& each : m_savedNames) {
            // The break goes in front of each name but the first: "A" and "B" give "A\nB", with no
            // empty line at either end.
            lines += (lines.empty() ? "" : "\n") + each;
        }
        m_savedList.set_text(lines);
        m_savedHead.set_visible(true);
        m_savedList.set_visible(true);
    }
    if (field != ThemeManager::NameField::keep) {
        // Emptying the field also runs nameChanged, which disables Save until a new name is typed.
        m_nameField.set_text("");
    }
    if (field == ThemeManager::NameField::clearFocus) {
        m_nameField.grab_focus();
    }
}

void Taktiefthemaform::deleteClicked()
{
    // The dialog stays open when the manager reports that nothing was deleted.
    if (manager().deleteActiveTheme()) {
        close();
    }
}

void Taktiefthemaform::addClicked()
{
    // The name is passed on unchecked; addSelectionChanged keeps the button disabled while it is
    // empty.
    manager().addTheme(m_addList.selected());
}

} // namespace zoobrix
