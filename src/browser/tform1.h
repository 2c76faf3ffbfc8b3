#pragma once

#include "browser/appcontext.h"
#include "core/maininitialiser.h"
#include "core/mainwindowhost.h"
#include "platform/desktop/uiwidget.h"

#include <filesystem>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zoobrix {

class BrowserFramePart;
class BrowserView;
class ClocksPart;
class MediaPagePart;
class DesktopGuard;
class DisplayPart;
class DownloadsPart;
class FavouriteEditorPart;
class FavouritesPart;
class FrameGeometry;
class GatePart;
class HiddenBrowser;
class NavigationBarsPart;
class ParentsMenuPart;
class PopupPart;
class ReviewPart;
class Ttoevoeger;
class SoundPlayer;
class StatusIndicator;
class StatusPart;
class ThemeAreaPart;
class Tpopper;

// The main window: the child's full-screen, borderless screen with the navigation bar, the favourites
// column, the browser in its resizable frame and the status bar; for a parent the theme area with the
// parents' navigation bar. The window sets itself up from its layout, runs the main initialiser, creates
// the parts shown inside it and connects them; each part keeps its own widgets, handlers and decisions and
// reaches the window only through MainWindowHost.
class TForm1 : public Gtk::Window, public MainWindowHost
{
public:
    static constexpr const char* title = "Zoobrix 3.0";
    static constexpr int clickTimerMs = 250;
    static constexpr int firstRunTimerMs = 5000;
    static constexpr const char* wizardWelcomeTitle = "Welcome at the Zoobrix!";

    // What the window needs besides the program's context.
    struct Setup
    {
        MainInitialiser::Input input;
        std::filesystem::path extensionFolder; // the web-process extension of the engine
        bool engineSandbox = true;             // only tests running as root switch it off
    };

    // The new-user wizard as this window uses it on the first run.
    class NewUserWizard
    {
    public:
        virtual ~NewUserWizard() = default;
        virtual void setTitle(const std::string& title) = 0;
        // Shows the wizard as a modal dialog and returns when it has closed.
        virtual void showModal() = 0;
    };

    // Builds the window from its layout and runs the main initialiser.
    static std::unique_ptr<TForm1> create(AppContext& context, const Setup& setup);

    // For Gtk::Builder::get_widget_derived only; use create().
    TForm1(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, AppContext& context,
           const Setup& setup);
    ~TForm1() override;

    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // --- The window's operations (MainWindowHost) --------------------------------------------------
    void navigateTo(const std::string& address) override;
    std::string currentAddress() const override;
    void prepareUserNavigation() override;
    void abandonTransfers() override;
    void startUserClick() override;
    void endUserClick() override;
    void setFrameSize(std::optional<int> width, std::optional<int> height) override;
    BrowserArea browserArea() const override;
    void showCentrePage(CentrePage page) override;
    bool centrePageShowing(CentrePage page) const override;
    bool themeAreaOpen() const override;
    void setStatus(StatusState state) override;
    void setProgress(int percent) override;
    void playSound(std::string_view fileName) override;

    // The browser frame takes the whole browser page.
    void fillBrowserPage();
    // The top area: the child's navigation tab or the parent's theme area.
    void showNavigationTab();
    // Asks for the start user's start page, once: showing the window asks for it too.
    void showStartPage();
    void showThemeArea();
    // Whether the parents' menu bar is showing.
    bool parentsMenuShowing() const;
    // The parents' Exit and the exit button: ends the program even when "Nieteruit" is on.
    void exitProgram();
    // The reset that message 0x0464 asks for: in 3 seconds the page is no longer treated as a pop-up's.
    void popupResetRequested();

    // --- The message hook --------------------------------------------------------------------------
    // Sees a mouse press before any control of the window, the browser's own included. Returns true when the
    // press is swallowed: a right press while this window is active. A left press while it is active marks
    // the coming navigation as the user's own (the click timer runs again).
    bool hookPress(unsigned button);
    bool clickTimerRunning() const { return m_clickTimer.connected(); }

    // The first-run timer's end: the new-user wizard, modal; then the first run is over.
    void showFirstRunWizard();
    bool firstRunTimerRunning() const { return m_firstRunTimer.connected(); }
    void setNewUserWizard(NewUserWizard* wizard) { m_wizard = wizard; }

    // --- Signals for the windows created after this one ---------------------------------------------
    sigc::signal<void()>& signalQuickMenuRequested() { return m_quickMenuRequested; }
    sigc::signal<void()>& signalParentsButton() { return m_parentsButton; }
    sigc::signal<void(const std::string&)>& signalThemePackage();
    sigc::signal<void()>& signalThemeAreaHidden();
    // The page of the main browser is complete and shown with its address.
    sigc::signal<void()>& signalPageComplete() { return m_pageComplete; }
    // The program ends (the parents' Exit): open transfers end, the restart watchdog stops.
    sigc::signal<void()>& signalExiting() { return m_exiting; }
    // The window closes: what holds a picture of the screen lets it go.
    sigc::signal<void()>& signalClosing() { return m_closing; }

    // --- Parts -------------------------------------------------------------------------------------
    BrowserView& browser() { return *m_browser; }
    SoundPlayer& sounds() { return *m_sounds; }
    StatusPart& statusPart() { return *m_status; }
    const StatusIndicator& statusIndicator() const;
    NavigationBarsPart& navigationBars() { return *m_navigation; }
    BrowserFramePart& browserFrame() { return *m_frame; }
    const FrameGeometry& frameGeometry() const;
    GatePart& gatePart() { return *m_gate; }
    PopupPart& popups() { return *m_popups; }
    // The parents' review of blocked addresses, with its dialog (made after the main window).
    void attachReviewDialog(Ttoevoeger& dialog);
    ReviewPart* review() { return m_review.get(); }
    DownloadsPart& downloads() { return *m_downloads; }
    FavouritesPart& favourites() { return *m_favourites; }
    ClocksPart& clocks() { return *m_clocks; }
    DesktopGuard& desktopGuard() { return *m_desktop; }
    DisplayPart& display() { return *m_display; }
    ParentsMenuPart& parentsMenu() { return *m_parentsMenu; }
    ThemeAreaPart& themeArea() { return *m_themeArea; }
    Tpopper& quickMenu() { return *m_quickMenu; }
    FavouriteEditorPart& favouriteEditor() { return *m_favouriteEditor; }

    // For tests only: a control of the window's layout by its name; throws std::out_of_range when there
    // is none of that type. Code of the program reaches controls only through the part that owns them.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

private:
    void initialise(const Setup& setup);
    void replaceInterfaceTexts();
    void installStyle();
    void createBrowser(const Setup& setup);
    void createParts();
    void connectParts();
    void installMessageHook();
    void activated();
    void restartClickTimer();

    void pageStarted();
    void pageFinished();
    void pageFailed(bool cancelledByUs);

    bool onCloseRequest();
    void showNoDataFolderMessage();

    AppContext& m_context;
    Glib::RefPtr<Gtk::Builder> m_builder;
    Gtk::Stack& m_centre;      // PageControl1
    Gtk::Widget& m_parentsBar; // Panel33
    std::unique_ptr<SoundPlayer> m_sounds;
    std::unique_ptr<BrowserView> m_browser;
    // The parts; they go before the browser they use.
    std::unique_ptr<StatusPart> m_status;
    std::unique_ptr<BrowserFramePart> m_frame;
    std::unique_ptr<NavigationBarsPart> m_navigation;
    std::unique_ptr<GatePart> m_gate;
    std::unique_ptr<DownloadsPart> m_downloads;
    std::unique_ptr<PopupPart> m_popups;
    std::unique_ptr<ReviewPart> m_review;
    std::unique_ptr<FavouritesPart> m_favourites;
    std::unique_ptr<ClocksPart> m_clocks;
    std::unique_ptr<DesktopGuard> m_desktop;                // the lockdown and the window watcher (Timer1)
    std::unique_ptr<DisplayPart> m_display;                 // the controls the profile shows and hides
    std::unique_ptr<ParentsMenuPart> m_parentsMenu;         // Panel33
    std::unique_ptr<ThemeAreaPart> m_themeArea;             // thematab
    std::unique_ptr<FavouriteEditorPart> m_favouriteEditor; // its pages in the theme area, SelectPage
    std::unique_ptr<MediaPagePart> m_mediaPage;             // none when a test gave its own media decision
    std::unique_ptr<Tpopper> m_quickMenu;                   // the parents' quick menu over the window

    Glib::RefPtr<Gtk::GestureClick> m_hook;
    Glib::RefPtr<Gtk::CssProvider> m_style;
    std::unique_ptr<Gtk::MessageDialog> m_message;
    NewUserWizard* m_wizard = nullptr;

    sigc::connection m_clickTimer;    // geklikt
    sigc::connection m_firstRunTimer; // Timer2

    bool m_topFrameCaptured = false; // a page's navigation was reported and its document is not complete
    bool m_startPageShown = false;

    sigc::signal<void()> m_quickMenuRequested;
    sigc::signal<void()> m_parentsButton;
    sigc::signal<void()> m_pageComplete;
    sigc::signal<void()> m_exiting;
    sigc::signal<void()> m_closing;
};

} // namespace zoobrix
