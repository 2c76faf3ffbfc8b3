#pragma once

#include "browser/appcontext.h"
#include "browser/closerule.h"
#include "browser/framegeometry.h"
#include "core/maininitialiser.h"
#include "browser/statusindicator.h"
#include "filter/gateservices.h"
#include "filter/navigationgate.h"
#include "filter/popuphandler.h"

#include <cstdint>
#include <filesystem>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zoobrix {

class BrowserView;
class DownloadHandler;
class HiddenBrowser;
struct NavigationRequest;
struct NewWindowRequest;
class SoundPlayer;
class ZoobrixDownloadMgr;

// The main window: the child's full-screen, borderless screen with the navigation bar, the favourites
// column, the browser in its resizable frame and the status bar; for a parent the theme area with the
// parents' navigation bar. Creating it runs the main initialiser. The window composes the parts that
// decide (the navigation gate, the status indicator, the frame geometry, the address rules); it takes no
// decisions of its own beyond wiring them to its controls. Pop-up windows are loaded in a hidden browser on
// the page HiddenEmbedded and shown in the main browser; every download of either browser is refused.
class TForm1 : public Gtk::Window, public GateWindow, public PopupWindow, private CloseRule::Steps
{
public:
    static constexpr const char* title = "Zoobrix 3.0";
    static constexpr const char* clickSound = "klik.wav";
    static constexpr int clickTimerMs = 250;
    static constexpr int firstRunTimerMs = 5000;
    static constexpr int navigationTabHeight = 111;
    static constexpr int themeAreaHeight = 177;
    static constexpr const char* wizardWelcomeTitle = "Welcome at the Zoobrix!";

    // What the window needs besides the program's context.
    struct Setup
    {
        MainInitialiser::Input input;
        std::filesystem::path extensionFolder; // the web-process extension of the engine
        bool engineSandbox = true;             // only tests running as root switch it off
        std::filesystem::path snapshotFile;    // the blacklist for the web processes; empty: the default
    };

    // The pages of the centre; exactly one is shown.
    enum class CentrePage
    {
        BrowserPage,
        SelectPage,
        HiddenEmbedded,
        Timeup,
        video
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

    // A control of the window by its name; throws std::out_of_range when there is none of that type.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        if (auto* widget = m_builder->get_widget<T>(name)) {
            return *widget;
        }
        throw std::out_of_range(std::string("no control ") + name);
    }

    // --- Operations offered to the other windows ---------------------------------------------------
    void navigateTo(const std::string& address) override;
    void goBack();
    void goForward();
    void stopLoading();
    void refreshPage();
    std::string currentAddress() const;
    void prepareUserNavigation();
    // The parents' Exit and the exit button: ends the program even when "Nieteruit" is on.
    void exitProgram();

    void showPage(CentrePage page);
    bool pageShowing(CentrePage page) const;

    // The top area: the child's navigation tab or the parent's theme area.
    void showNavigationTab();
    void showThemeArea();

    // The browser frame: the size a favourite or a pop-up asks for, or the whole page.
    void setFrameSize(int width, int height);
    void fillBrowserPage();
    const FrameGeometry& frameGeometry() const { return m_frame; }

    // The active theme's URL lists: loaded from (saved to) its files; the web processes are told of the
    // change so that sub-resources of blocked sites stay refused.
    bool reloadUrlLists();
    bool saveUrlLists() override;
    // After a change of the lists, the profile or the filter switch: the web processes are handed the
    // blacklist as it is now (nothing is written when nothing they read has changed).
    void updateSubresourceFilter();

    // The user and theme labels after a profile was loaded.
    void showUserAndTheme();

    // The reset that message 0x0464 asks for (no sender on this system; kept callable): in 3 seconds the
    // page is no longer treated as a pop-up's.
    void popupResetRequested();
    bool popupResetTimerRunning() const { return m_popupResetTimer.connected(); }

    // --- The message hook --------------------------------------------------------------------------
    // Sees a mouse press before any control of the window, the browser's included. Returns true when the
    // press is swallowed: a right press while this window is active. A left press while it is active
    // marks the coming navigation as the user's own (the click timer runs again).
    bool hookPress(unsigned button);

    // --- Seams for the windows that come later -----------------------------------------------------
    void setNewUserWizard(NewUserWizard* wizard) { m_wizard = wizard; }
    sigc::signal<void()>& signalQuickMenuRequested() { return m_quickMenuRequested; }
    sigc::signal<void()>& signalParentsButton() { return m_parentsButton; }
    sigc::signal<void(const std::string&)>& signalThemePackage() { return m_themePackage; }
    sigc::signal<void()>& signalThemeAreaHidden() { return m_themeAreaHidden; }

    // --- Parts, for other windows and tests ---------------------------------------------------------
    BrowserView& browser() { return *m_browser; }
    NavigationGate& gate() { return *m_gate; }
    PopupHandler& popups() { return *m_popups; }
    // The hidden browser of the last pop-up let through; nullptr before the first.
    HiddenBrowser* hiddenBrowser() { return m_hidden.get(); }
    ZoobrixDownloadMgr& downloadManager() { return *m_downloadMgr; }
    SoundPlayer& sounds() { return *m_sounds; }
    const StatusIndicator& statusIndicator() const { return m_status; }
    bool clickTimerRunning() const { return m_clickTimer.connected(); }
    bool blinkTimerRunning() const { return m_blinkTimer.connected(); }
    bool firstRunTimerRunning() const { return m_firstRunTimer.connected(); }

    // --- GateWindow ---------------------------------------------------------------------------------
    void setStatus(StatusState state) override;
    void setProgress(int percent) override;
    void stopClickTimer() override;
    void showBrowserPage() override;
    void setPopupImageVisible(bool visible) override;
    void setSilent(bool silent) override;
    bool themeAreaOpen() const override;
    void downloadThemePackage(const std::string& address) override;

    // --- PopupWindow --------------------------------------------------------------------------------
    void setPopupSwitchCaption(const std::string& caption) override;
    void setPopupSwitchVisible(bool visible) override;
    void resizeFrame(std::optional<int> width, std::optional<int> height) override;

    // --- Handlers (public so that tests press the controls as the user does) -----------------------
    void imgBtn1Click(); // Back
    void imgBtn2Click(); // Forward
    void imgBtn3Click(); // Stop
    void imgBtn4Click(); // Refresh
    void imgBtn5Click(); // Home
    void imgBtn6Click(); // Go (and Enter in Edit1)
    void imgBtn7Click(); // Print
    void terug2Click();
    void vooruit2Click();
    void refresh2Click();
    void stop2Click();
    void home2Click(); // also kapot2
    void go2Click();   // also Enter in adresedit
    void firstRunTimerTimer();
    void label30Click(); // the pop-up switch

private:
    void initialise(const Setup& setup);
    void replaceInterfaceTexts();
    void installStyle();
    void createBrowser(const Setup& setup);
    void connectControls();
    void connectBrowserEvents();
    void installMessageHook();
    void installFrameSizing();
    void showStartPage();
    void activated();

    void playSound(const char* fileName);
    void restartClickTimer();
    void applyStatusPictures();
    void setAddressBoxes();
    void clickTimerTimer();
    bool blinkTimerTimer();

    bool browserNavigation(const NavigationRequest& request);
    void browserProgress(double fraction);
    void browserHistoryChanged();
    void browserLoadStarted();
    void browserLoadFinished();
    void browserLoadFailed(const std::string& address, bool cancelledByUs);
    void browserStatusText(const std::string& text);
    HiddenBrowser* browserNewWindow(const NewWindowRequest& request);
    HiddenBrowser* makeHiddenBrowser(bool withSizeRequest);
    void discardHiddenBrowser();

    bool placeFrame(Gtk::Widget* child, Gdk::Rectangle& allocation);
    void layoutParentsBar();

    bool onCloseRequest();
    void showNoDataFolderMessage();
    void stopMediaPlayback() override;
    void releasePictureFrame() override;
    void stopMainLoop() override;

    AppContext& m_context;
    Glib::RefPtr<Gtk::Builder> m_builder;
    std::unique_ptr<SoundPlayer> m_sounds;
    std::unique_ptr<BrowserView> m_browser;
    std::unique_ptr<NavigationGate> m_gate;
    std::unique_ptr<PopupHandler> m_popups;
    std::unique_ptr<HiddenBrowser> m_hidden; // made by m_browser: goes before it
    std::unique_ptr<DownloadHandler> m_downloads;
    std::unique_ptr<ZoobrixDownloadMgr> m_downloadMgr;
    StatusIndicator m_status;
    FrameGeometry m_frame;

    Glib::RefPtr<Gtk::GestureClick> m_hook;
    Glib::RefPtr<Gtk::CssProvider> m_style;
    std::unique_ptr<Gtk::MessageDialog> m_message;
    NewUserWizard* m_wizard = nullptr;

    sigc::connection m_clickTimer;      // geklikt
    sigc::connection m_blinkTimer;      // knipperverboden
    sigc::connection m_firstRunTimer;   // Timer2
    sigc::connection m_popupResetTimer; // vertrager
    sigc::connection m_parentsBarTick;

    bool m_topFrameCaptured = false; // a page's navigation was reported and its document is not complete
    bool m_startPageShown = false;
    std::filesystem::path m_snapshotFile;
    std::optional<std::uint64_t> m_snapshotFingerprint; // of what the snapshot last written holds

    sigc::signal<void()> m_quickMenuRequested;
    sigc::signal<void()> m_parentsButton;
    sigc::signal<void(const std::string&)> m_themePackage;
    sigc::signal<void()> m_themeAreaHidden;
};

} // namespace zoobrix
