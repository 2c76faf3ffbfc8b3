#pragma once

#include "platform/desktop/uiwidget.h"
#include "quickmenu/popperplacement.h"
#include "quickmenu/quickmenu.h"

#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zoobrix {

class AddressList;
class BrowserView;
class FilterRules;
class MainWindowHost;
class SubresourceFilter;
class UrlLists;
struct ProgramState;

// The parents' quick menu "Shortcut menu": a borderless panel that stands over the main window, shown by
// a right click while the parents' menu bar or the theme area is open and dragged by its background
// within the window. Its entries activate the parents' commands by name (core/commandnames.h), which
// open the parents' dialogs; its list holds the sites visited in this run,
// green when the filter lets them through and red when it blocks them, and the entry under it blocks or
// allows the selected site at once in the active theme's lists.
class Tpopper final : private QuickMenuWindow
{
public:
    static constexpr int panelWidth = 400;
    static constexpr int panelHeight = 372;
    // The active site is shown shortened to this width, and in full as a hint when it is this wide.
    static constexpr int activeSiteWidth = 375;

    struct Services
    {
        ProgramState& state;
        UrlLists& lists;
        const FilterRules& rules;
        AddressList& blocked;
        const AddressList& visitedSites;
        SubresourceFilter& subresourceFilter;
    };

    enum class Entry
    {
        user,
        theme,
        clocks,
        help,
        userManager,
        themeManager
    };

    // mainBuilder: the main window's layout, over whose overlay the panel stands.
    Tpopper(const Glib::RefPtr<Gtk::Builder>& mainBuilder, MainWindowHost& host, BrowserView& browser,
            Services services);
    ~Tpopper() override;
    Tpopper(const Tpopper&) = delete;
    Tpopper& operator=(const Tpopper&) = delete;

    // The right click: shows the panel with the most recent site selected.
    void showMenu();
    bool showing() const;
    // The browser's history changed or a page finished: the active site follows; a finished page also
    // selects the most recent site.
    void updateActiveSite();
    void pageFinished();

    // The parent's clicks (public so that tests act as the parent does).
    void entryClicked(Entry entry);
    void siteSelected(unsigned index);
    void actionClicked();
    void homepageClicked();
    void closeClicked();
    // The drag of the background: pressed at a point inside the panel, moved to a point of the overlay.
    void dragBegun(double x, double y);
    void draggedTo(double overlayX, double overlayY);

    QuickMenu& rules() { return m_menu; }
    std::optional<std::string> selectedSite() const;
    // The lines of the list as drawn: address and whether it is red.
    std::vector<std::pair<std::string, bool>> lines() const;
    std::string activeSiteText() const;
    std::string activeSiteHint() const;
    std::string actionCaption() const;
    bool actionShowing() const;
    PopperPlacement::Point position() const;
    Gtk::Widget& panel() { return m_panel; }

    // For tests only: a control of the panel's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

private:
    // QuickMenuWindow
    void navigateTo(const std::string& address) override;
    void goBack() override;
    std::string currentAddress() const override;
    void setStatus(StatusState state) override;
    std::string addressBoxText() const override;
    void showMessage(const std::string& text) override;
    bool saveUrlLists() override;
    void redrawVisitedSites() override;

    void connectClick(Gtk::Widget& widget, const char* what, std::function<void()> handler);
    // Activates one of the program's commands by its name.
    void activateCommand(const char* name);
    void setUpList();
    void bindLine(const Glib::RefPtr<Gtk::ListItem>& item);
    // Fills the list from the visited sites, selecting index (none: the selection stays where it is).
    void fillList(std::optional<unsigned> select);
    void showMode();
    void placeAt(PopperPlacement::Point corner);
    PopperPlacement::Size area() const;

    Glib::RefPtr<Gtk::Builder> m_builder;
    Gtk::Overlay& m_overlay;
    Gtk::Entry& m_addressBox; // Edit1 of the main window
    MainWindowHost& m_host;
    BrowserView& m_browser;
    Services m_services;
    QuickMenu m_menu;
    PopperPlacement m_placement{{panelWidth, panelHeight}};
    Gtk::Box& m_panel;
    Gtk::Label& m_activeSite;
    Gtk::DropDown& m_list;
    Gtk::Widget& m_actionEntry;
    Gtk::Image& m_actionIcon;
    Gtk::Label& m_actionTitle;
    Glib::RefPtr<Gtk::StringList> m_sites;
    Glib::RefPtr<Gtk::CssProvider> m_style;
    Glib::RefPtr<Gtk::GestureDrag> m_drag;
    std::unique_ptr<Gtk::MessageDialog> m_message;
    bool m_filling = false; // the list is filled by the program: no site is chosen
};

} // namespace zoobrix
