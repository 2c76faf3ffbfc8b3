/*
 * Controls the theme area of the main window: a stack of pages, the buttons that switch between
 * them and the entries that open the two theme dialogs. The buttons are bound to member functions
 * through one table. What this part cannot do itself it reports by signals: closing, adding a
 * favourite, editing a link and more themes. The dialogs come from attachDialogs, and pages built
 * elsewhere are put in by addPage under the name that showPage and shownPage use.
 */
#include "themes/themeareapart.h"

#include "base/log.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "themes/taktiefthemaform.h"
#include "themes/talgemeenthemaform.h"

#include <array>
#include <glib.h>
#include <gtkmm/button.h>
#include <utility>

namespace zoobrix {

namespace {

// These have to equal the names of the stack's pages in the layout. The other names stand directly
// in pageName.
constexpr const char* navigatePage = "Themabewerkentab1";
constexpr const char* editThemesPage = "importeertab1";
constexpr const char* downloadPage = "Starttab";

// Searched by shownPage, which cannot report a page that is absent from this list.
constexpr std::array<ThemeAreaPart::Page, 8> allPages = {
    ThemeAreaPart::Page::navigate, ThemeAreaPart::Page::editThemes, ThemeAreaPart::Page::download,
    ThemeAreaPart::Page::addStep1, ThemeAreaPart::Page::addStep3,   ThemeAreaPart::Page::addStep4,
    ThemeAreaPart::Page::addStep5, ThemeAreaPart::Page::editLink};

} // namespace

// The one place that maps a page to its stack name. The numbers in the names do not follow the
// steps: step 3 is "voegtoetab2", step 4 "voegtoetab4" and step 5 "voegtoetab3", so a name must
// not be derived from a step.
const char* ThemeAreaPart::pageName(Page page)
{
    switch (page) {
    case Page::navigate:
        return navigatePage;
    case Page::editThemes:
        return editThemesPage;
    case Page::download:
        return downloadPage;
    case Page::addStep1:
        return "voegtoetab1";
    case Page::addStep3:
        return "voegtoetab2";
    case Page::addStep4:
        return "voegtoetab4";
    case Page::addStep5:
        return "voegtoetab3";
    case Page::editLink:
        return "bewerktab1";
    }
    // Reached only with a value outside the enum. The switch has no default, so that a compiler
    // can warn about a page left out.
    return navigatePage;
}

// Three of the entries are kept as members so that they can be made visible later; their clicks
// are connected through the table below like the others.
ThemeAreaPart::ThemeAreaPart(const Glib::RefPtr<Gtk::Builder>& builder)
    : m_pages(uiWidget<Gtk::Stack>(builder, "themapagina")),
      m_downloadList(uiWidget<Gtk::Label>(builder, "downloadlijst")),
      m_moreLinkPanel(uiWidget<Gtk::Widget>(builder, "meerthemaspaneel")),
      m_addFavouriteEntry(uiWidget<Gtk::Widget>(builder, "favorietknop")),
      m_editLinkEntry(uiWidget<Gtk::Widget>(builder, "linkknop")),
      m_urlManagerEntry(uiWidget<Gtk::Widget>(builder, "actiefurlbeheer"))
{
    using Handler = void (ThemeAreaPart::*)();
    const std::array<std::pair<const char*, Handler>, 11> entries = {{
        {"favorietknop", &ThemeAreaPart::addFavouriteClicked},
        {"linkknop", &ThemeAreaPart::editLinkClicked},
        {"actiefurlbeheer", &ThemeAreaPart::urlManagerClicked},
        {"navigeerknop", &ThemeAreaPart::navigateClicked},
        {"themaknop", &ThemeAreaPart::editThemesClicked},
        {"themasluitknop", &ThemeAreaPart::closeClicked},
        {"algemeenbewerk", &ThemeAreaPart::generalEditClicked},
        {"algemeenimport", &ThemeAreaPart::generalImportClicked},
        {"actiefbewerk", &ThemeAreaPart::activeEditClicked},
        {"actiefexport", &ThemeAreaPart::activeExportClicked},
        {"meerthemasknop", &ThemeAreaPart::moreThemesClicked},
    }};
    for (const auto& [id, handler] : entries) {
        // The table is local to the constructor, so each handler copies its id and member pointer.
        // The id also serves as the name given to guarded.
        uiWidget<Gtk::Button>(builder, id).signal_clicked().connect([this, id = id, handler = handler] {
            guarded(id, [this, handler] { (this->*handler)(); });
        });
    }
}

// Only the addresses are kept, so both dialogs must stay alive as long as these entries can be
// clicked. Until this call, a click on them leads to a warning.
void ThemeAreaPart::attachDialogs(Talgemeenthemaform& themeManager, Taktiefthemaform& activeTheme)
{
    m_themeManager = &themeManager;
    m_activeTheme = &activeTheme;
    // The editor's URL list pages are there: "URL Manager" opens them.
    m_urlManagerEntry.set_visible(true);
}

// The page must be added before showPage asks for it, as the stack finds its pages by this name.
void ThemeAreaPart::addPage(Page page, Gtk::Widget& content)
{
    m_pages.add(content, pageName(page));
}

void ThemeAreaPart::offerFavouriteEditor()
{
    m_addFavouriteEntry.set_visible(true);
    m_editLinkEntry.set_visible(true);
}

void ThemeAreaPart::addFavouriteClicked()
{
    m_addFavourite.emit();
}

void ThemeAreaPart::editLinkClicked()
{
    m_editLink.emit();
}

void ThemeAreaPart::urlManagerClicked()
{
    Gtk::Window* window = mainWindow();
    // Checked before use: the dialog is missing until attachDialogs, and the window is missing
    // while the stack is not placed in one.
    if (m_activeTheme == nullptr || window == nullptr) {
        logWarning("the active-theme editor is not there to open");
        return;
    }
    m_activeTheme->showOver(*window, Taktiefthemaform::Page::whitelist);
}

void ThemeAreaPart::showPage(Page page)
{
    // The download page takes its own way, so that it opens with an empty list each time.
    if (page == Page::download) {
        showDownloadPage();
        return;
    }
    m_pages.set_visible_child(pageName(page));
}

// Compares the visible child's name with each known page. The result is empty when nothing is
// visible or the child has another name.
std::optional<ThemeAreaPart::Page> ThemeAreaPart::shownPage() const
{
    const Glib::ustring name = m_pages.get_visible_child_name();
    for (const Page page : allPages) {
        if (name == pageName(page)) {
            return page;
        }
    }
    return std::nullopt;
}

void ThemeAreaPart::navigateClicked()
{
    showPage(Page::navigate);
}

void ThemeAreaPart::editThemesClicked()
{
    showPage(Page::editThemes);
}

void ThemeAreaPart::closeClicked()
{
    m_close.emit();
}

Gtk::Window* ThemeAreaPart::mainWindow() const
{
    // Looked up at each click and not stored, because the stack has a root only once it is placed
    // in a window. The cast gives null without a root or when the root is no window.
    return dynamic_cast<Gtk::Window*>(m_pages.get_root());
}

void ThemeAreaPart::generalEditClicked()
{
    Gtk::Window* window = mainWindow();
    if (m_themeManager == nullptr || window == nullptr) {
        logWarning("the theme manager is not there to open");
        return;
    }
    m_themeManager->showOver(*window, Talgemeenthemaform::Page::selectTheme);
}

void ThemeAreaPart::generalImportClicked()
{
    Gtk::Window* window = mainWindow();
    if (m_themeManager == nullptr || window == nullptr) {
        logWarning("the theme manager is not there to open");
        return;
    }
    // Opens the same dialog as the edit entry, but on its import page.
    m_themeManager->showOver(*window, Talgemeenthemaform::Page::import);
}

void ThemeAreaPart::activeEditClicked()
{
    Gtk::Window* window = mainWindow();
    if (m_activeTheme == nullptr || window == nullptr) {
        logWarning("the active-theme editor is not there to open");
        return;
    }
    m_activeTheme->showOver(*window, Taktiefthemaform::Page::saveAs);
}

} // namespace zoobrix

namespace zoobrix {

void ThemeAreaPart::activeExportClicked()
{
    Gtk::Window* window = mainWindow();
    if (m_activeTheme == nullptr || window == nullptr) {
        logWarning("the active-theme editor is not there to open");
        return;
    }
    // The page is selected whether or not an exporter has been set; the dialog's setExporter
    // decides which export entries are visible.
    m_activeTheme->showOver(*window, Taktiefthemaform::Page::exportTheme);
}

void ThemeAreaPart::showDownloadPage()
{
    // The stored names and the label are emptied together; otherwise the next addDownloaded would
    // bring the old names back.
    m_downloaded.clear();
    m_downloadList.set_text("");
    m_pages.set_visible_child(downloadPage);
}

// Adds the name without changing the page, and a name given twice is listed twice. The text is
// rebuilt from all the names: after "A", adding "B" gives "A\nB".
void ThemeAreaPart::addDownloaded(const std::string& name)
{
    m_downloaded.push_back(name);
    std::string text;
    for (const std::string& downloaded : m_downloaded) {
        text += (text.empty() ? "" : "\n") + downloaded;
    }
    m_downloadList.set_text(text);
}

void ThemeAreaPart::setMoreLinkVisible(bool visible)
{
    // Affects the whole panel, and showing the download page does not reset it.
    m_moreLinkPanel.set_visible(visible);
}

bool ThemeAreaPart::moreLinkVisible() const
{
    return m_moreLinkPanel.get_visible();
}

void ThemeAreaPart::moreThemesClicked()
{
    m_moreThemes.emit();
}

} // namespace zoobrix
