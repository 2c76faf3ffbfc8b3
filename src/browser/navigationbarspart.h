#pragma once

#include <gtkmm/box.h>
#include <gtkmm/builder.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <sigc++/sigc++.h>
#include <string>

namespace zoobrix {

class BrowserView;
class MainWindowHost;
class MediaDecision;
class SubresourceFilter;
struct ProgramState;
struct UserProfile;

// The top area with its two navigation bars: the child's navigation tab (the picture buttons ImgBtn1 to
// ImgBtn7 and the address box Edit1) and the parents' theme area with its navigation strip navpan (terug2,
// vooruit2, refresh2, stop2, home2, go2, the address box adresedit and the one-level-up button).
class NavigationBarsPart
{
public:
    static constexpr const char* clickSound = "klik.wav";
    static constexpr int navigationTabHeight = 111;
    static constexpr int themeAreaHeight = 177;

    struct Services
    {
        ProgramState& state;
        const UserProfile& profile;
        MediaDecision& media;
        SubresourceFilter& subresourceFilter;
    };

    NavigationBarsPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host, BrowserView& browser,
                       Services services);
    ~NavigationBarsPart();
    NavigationBarsPart(const NavigationBarsPart&) = delete;
    NavigationBarsPart& operator=(const NavigationBarsPart&) = delete;

    // The top area: the child's navigation tab or the parents' theme area. Either switches the filter on.
    void showNavigationTab();
    void showThemeArea();
    bool themeAreaOpen() const;
    // Whether the parents' strip still waits for a width to be laid out by.
    bool parentsBarLayoutPending() const { return m_layoutPending; }

    // Both address boxes show the address of the page shown.
    void showAddress();
    // Both address boxes show an address (a favourite's, before its page is there).
    void showAddressText(const std::string& address);
    // The title of the theme area names the active theme.
    void showThemeTitle();
    // Back and forward follow the browser's history.
    void historyChanged();

    // The handlers of the buttons (public so that the program's commands and tests press them as the user
    // does). The child's buttons, ImgBtn1 to ImgBtn7, play the click sound; the parents' strip does not.
    void backClicked();
    void forwardClicked();
    void stopClicked();
    void refreshClicked();
    void homeClicked();
    void goClicked(); // also Enter in Edit1
    void printClicked();
    void parentsBackClicked();
    void parentsForwardClicked();
    void parentsRefreshClicked();
    void parentsStopClicked();
    void parentsHomeClicked(); // also kapot2
    void parentsGoClicked();   // also Enter in adresedit

    // The theme area was left for the navigation tab: the active user's appearance is applied again.
    sigc::signal<void()>& signalThemeAreaHidden() { return m_themeAreaHidden; }

private:
    void connectControls(const Glib::RefPtr<Gtk::Builder>& builder);
    void layoutParentsBarWhenSized();
    void startLayoutTick();
    void stopLayoutTick();
    void layoutParentsBar();

    MainWindowHost& m_host;
    BrowserView& m_browser;
    Services m_services;
    Gtk::Widget& m_topArea;   // Panel9
    Gtk::Stack& m_topPages;   // PageControl2
    Gtk::Entry& m_childBox;   // Edit1
    Gtk::Entry& m_parentsBox; // adresedit
    Gtk::Box& m_strip;        // navpan
    Gtk::Widget& m_levelUp;   // XiButton1
    Gtk::Label& m_themeTitle; // thematitel
    Gtk::Label& m_filterLabel;
    Gtk::Label& m_filterSwitch;
    Gtk::Widget& m_back;
    Gtk::Widget& m_forward;
    Gtk::Widget& m_back2;
    Gtk::Widget& m_forward2;
    guint m_layoutTick = 0;
    bool m_layoutPending = false;
    sigc::signal<void()> m_themeAreaHidden;
};

} // namespace zoobrix
