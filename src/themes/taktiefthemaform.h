#pragma once

#include "themes/themedialog.h"
#include "themes/themelistbox.h"
#include "themes/urllistaccess.h"
#include "themes/urllistpane.h"

#include <array>
#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zoobrix {

// The active-theme editor "Edit active theme": saving the active theme under another name, deleting it
// and adding another theme to it, the three URL lists of the active theme, and the export of the active
// theme, each on its page, chosen by a side bar. The URL-list group of the side bar is shown once the lists
// are attached. What it shares with the theme manager is ThemeDialog's.
class Taktiefthemaform final : public ThemeDialog
{
public:
    static constexpr const char* title = "Edit active theme";
    static constexpr const char* noSelection = "No theme selected!";

    enum class Page
    {
        saveAs,      // opslaanalstab
        deleteTheme, // verwijdertab
        addTheme,    // toevoegentab
        exportTheme, // exporttab
        whitelist,   // kindvriendelijktab
        blacklist,   // Kindonvriendelijktab
        popupList    // popuptab
    };

    // The export entries: "Email" and "Local..." of the export group and of the export page.
    struct Exporter
    {
        bool emailAvailable = false; // the desktop can hand a message to a mail program
        std::function<void()> email;
        std::function<void()> local;
    };
    static constexpr const char* emailNotAvailable = "Email (not available)";

    static std::unique_ptr<Taktiefthemaform> create(ProgramState& state, ThemeStorage storage,
                                                    ThemeManager::Window& window, Tell tell, Ask ask);

    // For Gtk::Builder::get_widget_derived only; use create().
    Taktiefthemaform(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, ProgramState& state,
                     ThemeStorage storage, ThemeManager::Window& window, Tell tell, Ask ask);
    ~Taktiefthemaform() override;
    Taktiefthemaform(const Taktiefthemaform&) = delete;
    Taktiefthemaform& operator=(const Taktiefthemaform&) = delete;

    // The export group and page are shown once they can export; without e-mail the entry reads
    // "Email (not available)" and is disabled.
    void setExporter(Exporter exporter);

    // Shows the dialog modal over parent on page.
    void showOver(Gtk::Window& parent, Page page);
    // Shows a page as its side-bar entry does.
    void selectPage(Page page);
    std::optional<Page> selectedPage() const;
    // The active theme's URL lists for the list pages, and how "Show in browser" opens an address in the main
    // browser.
    void attachUrlLists(UrlListAccess& lists, std::function<void(const std::string&)> openInBrowser);
    // Whether the whitelist page is part of the dialog (the review's "Go to URL manager" opens it).
    bool hasWhitelistPage() const { return m_urlPanes[0] != nullptr; }
    // The pane of a URL list page; nullptr before the lists are attached.
    UrlListPane* urlPane(UrlListAccess::List list)
    {
        return m_urlPanes[static_cast<std::size_t>(list)].get();
    }
    // The side bar's "Whitelist": the page, then the lists loaded again.
    void whitelistEntryClicked();

    // The names saved during this visit of the save-as page.
    const std::vector<std::string>& savedNames() const { return m_savedNames; }

    // The buttons of the pages (public so that tests act as the parent does).
    void saveClicked();
    void deleteClicked();
    void addClicked();

    ThemeListBox& addList() { return m_addList; }

private:
    void showActiveName();
    void nameChanged();
    void addSelectionChanged();

    Gtk::Entry& m_nameField;  // URLedit
    Gtk::Button& m_save;      // "Save"
    Gtk::Widget& m_savedHead; // "The active thema has been saved as"
    Gtk::Label& m_savedList;
    Gtk::Label& m_addStatus;
    Gtk::Button& m_add; // "Add"
    ThemeListBox m_addList;
    std::vector<std::string> m_savedNames;
    Exporter m_exporter;
    std::array<std::unique_ptr<UrlListPane>, 3> m_urlPanes;
};

} // namespace zoobrix
