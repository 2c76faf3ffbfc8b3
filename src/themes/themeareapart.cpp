#include "themes/themeareapart.h"

#include "platform/handlerguard.h"
#include "platform/uiwidget.h"
#include "themes/taktiefthemaform.h"
#include "themes/talgemeenthemaform.h"

#include <array>
#include <glib.h>
#include <gtkmm/button.h>
#include <utility>

namespace zoobrix {

namespace {

constexpr const char* navigatePage = "Themabewerkentab1";
constexpr const char* editThemesPage = "importeertab1";
constexpr const char* downloadPage = "Starttab";

} // namespace

ThemeAreaPart::ThemeAreaPart(const Glib::RefPtr<Gtk::Builder>& builder)
    : m_pages(uiWidget<Gtk::Stack>(builder, "themapagina")),
      m_downloadList(uiWidget<Gtk::Label>(builder, "downloadlijst")),
      m_moreLinkPanel(uiWidget<Gtk::Widget>(builder, "meerthemaspaneel"))
{
    using Handler = void (ThemeAreaPart::*)();
    const std::array<std::pair<const char*, Handler>, 8> entries = {{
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
        uiWidget<Gtk::Button>(builder, id).signal_clicked().connect([this, id = id, handler = handler] {
            guarded(id, [this, handler] { (this->*handler)(); });
        });
    }
}

void ThemeAreaPart::attachDialogs(Talgemeenthemaform& themeManager, Taktiefthemaform& activeTheme)
{
    m_themeManager = &themeManager;
    m_activeTheme = &activeTheme;
}

void ThemeAreaPart::showPage(Page page)
{
    switch (page) {
    case Page::navigate:
        m_pages.set_visible_child(navigatePage);
        return;
    case Page::editThemes:
        m_pages.set_visible_child(editThemesPage);
        return;
    case Page::download:
        showDownloadPage();
        return;
    }
}

std::optional<ThemeAreaPart::Page> ThemeAreaPart::shownPage() const
{
    const Glib::ustring name = m_pages.get_visible_child_name();
    if (name == navigatePage) {
        return Page::navigate;
    }
    if (name == editThemesPage) {
        return Page::editThemes;
    }
    if (name == downloadPage) {
        return Page::download;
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
    return dynamic_cast<Gtk::Window*>(m_pages.get_root());
}

void ThemeAreaPart::generalEditClicked()
{
    Gtk::Window* window = mainWindow();
    if (m_themeManager == nullptr || window == nullptr) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "the theme manager is not there to open");
        return;
    }
    m_themeManager->showOver(*window, Talgemeenthemaform::Page::selectTheme);
}

void ThemeAreaPart::generalImportClicked()
{
    Gtk::Window* window = mainWindow();
    if (m_themeManager == nullptr || window == nullptr) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "the theme manager is not there to open");
        return;
    }
    m_themeManager->showOver(*window, Talgemeenthemaform::Page::import);
}

void ThemeAreaPart::activeEditClicked()
{
    Gtk::Window* window = mainWindow();
    if (m_activeTheme == nullptr || window == nullptr) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "the active-theme editor is not there to open");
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
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "the active-theme editor is not there to open");
        return;
    }
    m_activeTheme->showOver(*window, Taktiefthemaform::Page::exportTheme);
}

void ThemeAreaPart::showDownloadPage()
{
    m_downloaded.clear();
    m_downloadList.set_text("");
    m_pages.set_visible_child(downloadPage);
}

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
