#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>
#include <optional>
#include <sigc++/sigc++.h>
#include <string>
#include <vector>

namespace zoobrix {

class Taktiefthemaform;
class Talgemeenthemaform;

// The parents' theme area of the main window (the page "thematab" of the top area): the column of
// entries under "Theme manager" and, right of it, one page at a time: the navigation page "Navigate
// browser" (Themabewerkentab1) or the "Edit theme's" page (importeertab1), whose entries open the theme
// manager and the active-theme editor on their pages. The favourite editor adds its pages to the area;
// its entries "Add to favorites" and "Edit link" are offered once it has.
class ThemeAreaPart
{
public:
    enum class Page
    {
        navigate,   // Themabewerkentab1
        editThemes, // importeertab1
        download,   // Starttab
        addStep1,   // voegtoetab1 (steps 1 and 2)
        addStep3,   // voegtoetab2
        addStep4,   // voegtoetab4
        addStep5,   // voegtoetab3
        editLink    // bewerktab1
    };

    // The name of a page in the area's page set.
    static const char* pageName(Page page);

    explicit ThemeAreaPart(const Glib::RefPtr<Gtk::Builder>& builder);
    ThemeAreaPart(const ThemeAreaPart&) = delete;
    ThemeAreaPart& operator=(const ThemeAreaPart&) = delete;

    // The two theme dialogs, made after the main window.
    void attachDialogs(Talgemeenthemaform& themeManager, Taktiefthemaform& activeTheme);

    void showPage(Page page);
    std::optional<Page> shownPage() const;

    // The entries (public so that tests act as the parent does).
    void navigateClicked();
    void editThemesClicked();
    void closeClicked();
    void generalEditClicked();   // the theme manager on "Select a theme"
    void generalImportClicked(); // the theme manager on its import page
    void activeEditClicked();    // the active-theme editor on "Save as"
    void activeExportClicked();  // the active-theme editor on its export page
    void urlManagerClicked();    // the active-theme editor on its whitelist page
    void addFavouriteClicked();  // "Add to favorites"
    void editLinkClicked();      // "Edit link"

    // A page of the favourite editor joins the area's pages; with the last of them the editor's entries are
    // offered.
    void addPage(Page page, Gtk::Widget& content);
    void offerFavouriteEditor();
    sigc::signal<void()>& signalAddFavourite() { return m_addFavourite; }
    sigc::signal<void()>& signalEditLink() { return m_editLink; }

    // The download page: shown with an empty list; a downloaded theme added to the list; the panel of
    // its link "Download more theme's".
    void showDownloadPage();
    void addDownloaded(const std::string& name);
    const std::vector<std::string>& downloadedNames() const { return m_downloaded; }
    void setMoreLinkVisible(bool visible);
    bool moreLinkVisible() const;
    // "Download more theme's".
    void moreThemesClicked();
    sigc::signal<void()>& signalMoreThemes() { return m_moreThemes; }

    // "Close": the top area is to show the navigation tab again.
    sigc::signal<void()>& signalClose() { return m_close; }

private:
    Gtk::Window* mainWindow() const;

    Gtk::Stack& m_pages; // themapagina
    Gtk::Label& m_downloadList;
    Gtk::Widget& m_moreLinkPanel;
    Gtk::Widget& m_addFavouriteEntry; // favorietknop
    Gtk::Widget& m_editLinkEntry;     // linkknop
    Gtk::Widget& m_urlManagerEntry;   // actiefurlbeheer
    sigc::signal<void()> m_addFavourite;
    sigc::signal<void()> m_editLink;
    std::vector<std::string> m_downloaded;
    sigc::signal<void()> m_moreThemes;
    Talgemeenthemaform* m_themeManager = nullptr;
    Taktiefthemaform* m_activeTheme = nullptr;
    sigc::signal<void()> m_close;
};

} // namespace zoobrix
