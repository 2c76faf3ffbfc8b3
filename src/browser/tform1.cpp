#include "browser/tform1.h"

#include "browser/browserframepart.h"
#include "browser/closerule.h"
#include "browser/displaypart.h"
#include "browser/modalquestion.h"
#include "browser/navigationbarspart.h"
#include "browser/progressgauge.h"
#include "browser/statuspart.h"
#include "filter/gatepart.h"
#include "filter/popuppart.h"
#include "filter/reviewpart.h"
#include "filter/ttoevoeger.h"
#include "media/downloadspart.h"
#include "media/mediapagepart.h"
#include "media/mediaplayer.h"
#include "platform/desktop/soundplayer.h"
#include "platform/desktop/uiwidget.h"
#include "platform/desktop/x11desktoplock.h"
#include "platform/engine/browserview.h"
#include "platform/engine/enginelockdown.h"
#include "platform/handlerguard.h"
#include "quickmenu/tpopper.h"
#include "supervision/clockspart.h"
#include "supervision/desktopguard.h"
#include "supervision/parentsmenupart.h"
#include "themes/favouriteeditorpart.h"
#include "themes/favouritespart.h"
#include "themes/themeareapart.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

extern "C" void zoobrix_browser_register_resource(void);

namespace zoobrix {

namespace {

constexpr const char* resourcePrefix = "/org/zoobrix/browser/";

// The window's layout and pictures are compiled into the program; they are registered once.
void registerResources()
{
    static const bool registered = [] {
        zoobrix_browser_register_resource();
        return true;
    }();
    static_cast<void>(registered);
}

// The texts that replace the layout's Dutch captions while the window is created.
struct InterfaceText
{
    const char* control;
    const char* text;
};

constexpr std::array<InterfaceText, 13> interfaceTexts = {{
    {"gebruikerlabel", "User"},
    {"themalabel", "Theme"},
    {"Label28", "Navigate browser"},
    {"Label52", "Edit options"},
    {"Label36", "URL"},
    {"Label39", "Filter on"},
    {"accepteerblokkeer", "Allow blocked site"},
    {"Label30", "Block popup"},
    {"Label29", "Turn filter off"},
    {"Label43", "Go to URL manager"},
    {"Label41", "Add to whitelist"},
    {"Label37", "Add to blacklist"},
    {"Timeuplabel", "Time's up!"},
}};

const char* pageName(CentrePage page)
{
    switch (page) {
    case CentrePage::BrowserPage:
        return "BrowserPage";
    case CentrePage::SelectPage:
        return "SelectPage";
    case CentrePage::HiddenEmbedded:
        return "HiddenEmbedded";
    case CentrePage::Timeup:
        return "Timeup";
    case CentrePage::video:
        return "video";
    }
    return "BrowserPage";
}

// The steps around the close decision.
class CloseSteps final : public CloseRule::Steps
{
public:
    CloseSteps(Gtk::Window& window, MediaDecision& media, sigc::signal<void()>& closing)
        : m_window(window), m_media(media), m_closing(closing)
    {}

    void stopMediaPlayback() override { m_media.stopMediaPlayback(); }
    void releasePictureFrame() override { m_closing.emit(); }
    void stopMainLoop() override
    {
        if (auto application = m_window.get_application()) {
            application->quit();
        }
    }

private:
    Gtk::Window& m_window;
    MediaDecision& m_media;
    sigc::signal<void()>& m_closing;
};

} // namespace

// --- Creation ----------------------------------------------------------------------------------------

std::unique_ptr<TForm1> TForm1::create(AppContext& context, const Setup& setup)
{
    registerResources();
    auto builder = Gtk::Builder::create_from_resource(std::string(resourcePrefix) + "tform1.ui");
    std::unique_ptr<TForm1> window(
        Gtk::Builder::get_widget_derived<TForm1>(builder, "TForm1", context, setup));
    if (!window) {
        throw std::runtime_error("the main window's layout holds no TForm1");
    }
    return window;
}

TForm1::TForm1(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, AppContext& context,
               const Setup& setup)
    : Gtk::Window(object), m_context(context), m_builder(builder),
      m_centre(uiWidget<Gtk::Stack>(builder, "PageControl1")), m_parentsBar(uiWidget(builder, "Panel33"))
{
    // Every control is named after its id in the layout, so that the style sheet can address it.
    for (const auto& built : m_builder->get_objects()) {
        if (auto widget = std::dynamic_pointer_cast<Gtk::Widget>(built)) {
            if (const char* id = gtk_buildable_get_buildable_id(GTK_BUILDABLE(widget->gobj()))) {
                widget->set_name(id);
            }
        }
    }
    set_title(title);
    set_decorated(false);
    set_hide_on_close(true);
    installStyle();
    // The window's own surface shows no mouse cursor; its controls keep theirs.
    set_cursor("none");
    uiWidget(m_builder, "TForm1box").set_cursor("default");

    // Full screen. Without a window manager fullscreen() does nothing, so the window also takes the
    // monitor's size itself.
    if (auto monitors = get_display()->get_monitors(); monitors && monitors->get_n_items() > 0) {
        if (auto monitor = std::dynamic_pointer_cast<Gdk::Monitor>(monitors->get_object(0))) {
            Gdk::Rectangle area;
            monitor->get_geometry(area);
            set_default_size(area.get_width(), area.get_height());
        }
    }
    fullscreen();

    m_sounds = std::make_unique<SoundPlayer>(setup.input.programFolder);
    signal_close_request().connect(sigc::mem_fun(*this, &TForm1::onCloseRequest), false);
    signal_show().connect(sigc::mem_fun(*this, &TForm1::showStartPage));
    property_is_active().signal_changed().connect([this] {
        if (is_active()) {
            guarded("activating the main window", [this] { activated(); });
        }
    });

    // The click timer runs from the start.
    restartClickTimer();

    initialise(setup);
}

TForm1::~TForm1()
{
    m_clickTimer.disconnect();
    m_firstRunTimer.disconnect();
    // The context outlives the window: it no longer tells this window's browser of snapshot changes. (The
    // parts, declared after the browser, go before it.)
    m_context.subresourceFilter.setListener({});
    if (m_style) {
        Gtk::StyleContext::remove_provider_for_display(get_display(), m_style);
    }
}

void TForm1::initialise(const Setup& setup)
{
    // The main initialiser.
    EngineLockdown::write();
    replaceInterfaceTexts();

    const MainInitialiser::Report report =
        MainInitialiser::prepare(m_context.state, m_context.folders, setup.input);
    m_context.settings = ProgramSettings::load(m_context.folders.programFolder);

    // The browser and the parts belong to the window's layout: they exist whatever the initialiser reaches.
    createBrowser(setup);
    createParts();
    connectParts();

    if (report.noDataFolder) {
        showNoDataFolderMessage();
    }
    if (!report.completed) {
        // The first-run marker could not be written: the rest of the initialiser is skipped.
        return;
    }

    installMessageHook();
    MainInitialiser::finish(m_context.state);

    showCentrePage(CentrePage::BrowserPage);
    showNavigationTab();
}

void TForm1::replaceInterfaceTexts()
{
    for (const InterfaceText& text : interfaceTexts) {
        uiWidget<Gtk::Label>(m_builder, text.control).set_text(text.text);
    }
}

void TForm1::installStyle()
{
    add_css_class("zoobrix-main");
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(resourcePrefix) + "tform1.css");
    Gtk::StyleContext::add_provider_for_display(get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void TForm1::createBrowser(const Setup& setup)
{
    BrowserView::Options options;
    const Folders& folders = m_context.folders;
    if (!folders.dataFolder.empty()) {
        options.websiteDataFolder = folders.dataFolder / "websitedata";
    }
    options.websiteCacheFolder =
        std::filesystem::path(Glib::get_user_cache_dir()) / "zoobrix" / "websitecache";
    options.extensionFolder = setup.extensionFolder;
    options.sandbox = setup.engineSandbox;
    options.blacklistSnapshot = m_context.subresourceFilter.snapshotFile();
    options.networkGuard = m_context.guardAddress();

    m_browser = std::make_unique<BrowserView>(options);
    Gtk::Widget& view = m_browser->widget();
    view.set_hexpand(true);
    view.set_vexpand(true);
    auto& holder = uiWidget<Gtk::Box>(m_builder, "Panel41");
    holder.append(view);
    holder.set_cursor("default");

    // Refresh by the keyboard in the page (F5, Ctrl+R), which the engine has no keys for: a new navigation
    // to the page's address, judged by the gate like any other.
    auto refreshKeys = Gtk::AlternativeTrigger::create(
        Gtk::KeyvalTrigger::create(GDK_KEY_F5),
        Gtk::KeyvalTrigger::create(GDK_KEY_r, Gdk::ModifierType::CONTROL_MASK));
    auto refresh = Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
        guarded("refresh by the keyboard", [this] { m_browser->refreshPage(); });
        return true;
    });
    auto keys = Gtk::ShortcutController::create();
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->add_shortcut(Gtk::Shortcut::create(refreshKeys, refresh));
    view.add_controller(keys);
}

void TForm1::createParts()
{
    AppContext& c = m_context;
    m_status = std::make_unique<StatusPart>(m_builder, *this, c.blockedList);
    m_frame = std::make_unique<BrowserFramePart>(m_builder);
    m_navigation = std::make_unique<NavigationBarsPart>(
        m_builder, *this, *m_browser,
        NavigationBarsPart::Services{c.state, c.profile, *c.media, c.subresourceFilter});
    m_gate = std::make_unique<GatePart>(*this, *m_browser, c.state, c.profile, c.rules,
                                        NavigationGate::Lists{c.blockedList, c.visitedSites, c.reviewList},
                                        c.timeClock, *c.media);
    m_downloads =
        std::make_unique<DownloadsPart>(*this, *m_browser, c.state, c.rules, c.blockedList, *c.media);
    m_popups = std::make_unique<PopupPart>(
        m_builder, *this, *m_browser,
        PopupPart::Services{c.state, c.rules, c.lists, c.blockedList, c.subresourceFilter, m_gate->gate()});
    // The favourites column makes its 200 places here, once.
    m_favourites = std::make_unique<FavouritesPart>(
        m_builder, *this,
        FavouritesPart::Services{c.state, ThemeStorage(c.folders.themesFolder, c.folders.downloadsFolder),
                                 c.profile.ToonHint, c.profile.gebruikfav,
                                 [&c] { c.subresourceFilter.reloadUrlLists(); }});
    m_clocks = std::make_unique<ClocksPart>(m_builder, *this, c.timeClock, *c.timers, c.profile);
    m_desktop =
        std::make_unique<DesktopGuard>(*this, std::make_unique<X11DesktopLock>(*this), *c.timers, c.profile);
    // The window watcher runs from the window's creation until the profile or the parents' menu stop it.
    m_desktop->startWindowWatcher();
    if (c.mediaPlayer != nullptr) {
        m_mediaPage = std::make_unique<MediaPagePart>(m_builder, *this, *c.mediaPlayer);
        // The desktop's player of a film descriptor may stand in front of the window while its switch is on.
        c.mediaPlayer->setPlayerStarted([this](int pid, bool UserProfile::*profileSwitch) {
            m_desktop->setPlayerProcess(WindowTolerance::PlayerProcess{pid, profileSwitch});
        });
    }
    m_display = std::make_unique<DisplayPart>(m_builder);
    // The parents' menu bar, hidden; its entries are laid out once, here.
    m_parentsMenu = std::make_unique<ParentsMenuPart>(m_builder);
    // The parents' theme area in the top area, hidden until the menu bar opens it.
    m_themeArea = std::make_unique<ThemeAreaPart>(m_builder);
    // The parents' quick menu, hidden until a right click while the menu bar or the theme area shows.
    m_quickMenu = std::make_unique<Tpopper>(
        m_builder, *this, *m_browser,
        Tpopper::Services{c.state, c.lists, c.rules, c.blockedList, c.visitedSites, c.subresourceFilter});
    // The favourite editor's pages in the theme area and the selection page.
    m_favouriteEditor = std::make_unique<FavouriteEditorPart>(
        m_builder, *this, *m_browser, *m_favourites, *m_themeArea,
        FavouriteEditorPart::Services{
            c.state, ThemeStorage(c.folders.themesFolder, c.folders.downloadsFolder), c.listAccess,
            [this](const std::string& text) { ModalQuestion::tell(*this, text); }});
}

void TForm1::attachReviewDialog(Ttoevoeger& dialog)
{
    AppContext& c = m_context;
    m_review = std::make_unique<ReviewPart>(
        m_builder, *this, *this, *m_browser,
        ReviewPart::Services{c.state, c.lists, c.rules, c.blockedList, c.reviewList, c.subresourceFilter},
        dialog);
}

void TForm1::connectParts()
{
    BrowserView& view = *m_browser;
    m_context.subresourceFilter.setListener([this] { m_browser->refreshBlacklist(); });

    view.signalNavigation().connect(sigc::mem_fun(*m_gate, &GatePart::navigationRequested));
    view.signalNewWindow().connect([this](const NewWindowRequest& request) -> HiddenBrowser* {
        // A new window is a request to the browser's host like a download: right after the gate handed a
        // media address to the player, it is the request answered with nothing.
        guarded("a new window", [this] { m_downloads->manager().serviceQuery(); });
        return m_popups->newWindowRequested(request);
    });
    view.signalLoadStarted().connect([this] { guarded("a page started", [this] { pageStarted(); }); });
    view.signalLoadFinished().connect([this] { pageFinished(); });
    view.signalLoadFailed().connect([this](const std::string&, bool cancelledByUs) {
        guarded("a page failed", [&] { pageFailed(cancelledByUs); });
    });
    view.signalProgress().connect([this](double fraction) {
        guarded("the load gauge", [&] {
            constexpr long long scale = 1000000;
            if (const auto percent = ProgressGauge::percentFor(std::llround(fraction * scale), scale)) {
                setProgress(*percent);
            }
        });
    });
    view.signalHistoryChanged().connect(
        [this] { guarded("the history", [this] { m_navigation->historyChanged(); }); });
    view.signalStatusText().connect(
        [this](const std::string& text) { uiWidget<Gtk::Label>(m_builder, "StatusBar1").set_text(text); });

    m_status->signalShowAddress().connect([this] { m_navigation->showAddress(); });
    m_gate->signalPopupImage().connect([this](bool visible) { m_popups->setPopupImageVisible(visible); });
    m_favourites->signalShowAddress().connect(
        [this](const std::string& address) { m_navigation->showAddressText(address); });
    m_favourites->signalThemeTitle().connect([this] { m_navigation->showThemeTitle(); });

    uiWidget<Gtk::Button>(m_builder, "Image5").signal_clicked().connect([this] {
        guarded("the exit button", [this] { exitProgram(); });
    });
    uiWidget<Gtk::Button>(m_builder, "Image1").signal_clicked().connect([this] { m_parentsButton.emit(); });
    uiWidget<Gtk::Button>(m_builder, "Image16").signal_clicked().connect([this] { m_parentsButton.emit(); });
    // A click on the browser frame brings the favourite editor's "Save" back.
    m_frame->signalClicked().connect([this] { m_favouriteEditor->browserFrameClicked(); });
    // The theme area's "Close": the navigation tab again.
    m_themeArea->signalClose().connect([this] { showNavigationTab(); });
    // The quick menu: opened by the right click, its active site following the browser.
    m_quickMenuRequested.connect([this] { m_quickMenu->showMenu(); });
    view.signalHistoryChanged().connect(
        [this] { guarded("the quick menu's active site", [this] { m_quickMenu->updateActiveSite(); }); });
    m_pageComplete.connect([this] { m_quickMenu->pageFinished(); });
}

sigc::signal<void(const std::string&)>& TForm1::signalThemePackage()
{
    return m_gate->signalThemePackage();
}

sigc::signal<void()>& TForm1::signalThemeAreaHidden()
{
    return m_navigation->signalThemeAreaHidden();
}

const StatusIndicator& TForm1::statusIndicator() const
{
    return m_status->indicator();
}

const FrameGeometry& TForm1::frameGeometry() const
{
    return m_frame->frameGeometry();
}

// --- The message hook --------------------------------------------------------------------------------

void TForm1::installMessageHook()
{
    // A capture-phase gesture on the window sees every press before the control under the mouse does,
    // the browser's own included.
    m_hook = Gtk::GestureClick::create();
    m_hook->set_button(0);
    m_hook->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    m_hook->signal_pressed().connect([this](int, double, double) {
        if (hookPress(m_hook->get_current_button())) {
            m_hook->set_state(Gtk::EventSequenceState::CLAIMED);
        }
    });
    add_controller(m_hook);
}

bool TForm1::hookPress(unsigned button)
{
    if (!is_active()) {
        return false;
    }
    if (button == GDK_BUTTON_SECONDARY) {
        if (parentsMenuShowing() || themeAreaOpen()) {
            guarded("the quick menu", [this] { m_quickMenuRequested.emit(); });
        }
        return true;
    }
    if (button == GDK_BUTTON_PRIMARY) {
        m_context.state.recentClick = true;
        restartClickTimer();
    }
    return false;
}

void TForm1::restartClickTimer()
{
    m_clickTimer.disconnect();
    m_clickTimer = Glib::signal_timeout().connect(
        [this] {
            m_clickTimer.disconnect();
            m_context.state.recentClick = false;
            return false;
        },
        clickTimerMs);
}

void TForm1::startUserClick()
{
    m_context.state.recentClick = true;
    restartClickTimer();
}

void TForm1::endUserClick()
{
    m_clickTimer.disconnect();
}

void TForm1::showFirstRunWizard()
{
    m_firstRunTimer.disconnect();
    if (m_wizard != nullptr) {
        m_wizard->showModal();
    }
    m_context.state.firstRun = false;
}

void TForm1::popupResetRequested()
{
    m_popups->resetRequested();
}

// --- The page in the main browser --------------------------------------------------------------------

void TForm1::pageStarted()
{
    // The first report of a navigation is the page itself: it is the frame whose document completes.
    m_topFrameCaptured = true;
    m_popups->pageStarted();
}

void TForm1::pageFinished()
{
    if (!m_topFrameCaptured) {
        return;
    }
    guarded("a finished page", [this] {
        ProgramState& state = m_context.state;
        // 1. The frame keeps its size from now on.
        m_frame->stopFollowingPage();
        // 2.
        state.blockedListStale = true;
        // 3. Something was blocked on the way.
        if (!m_context.blockedList.empty()) {
            setStatus(StatusState::forbidden);
        }
        // 4.
        setProgress(100);
        // 5. The review's offers to add the page to a list.
        m_status->hideListOffers();
        // 6.
        setStatus(StatusState::ready);
        // 7.
        m_navigation->showAddress();
        // 8. The pop-up switch and the pop-up's scroll bars; the page is no longer a pop-up's.
        m_popups->pageFinished();
        m_pageComplete.emit();
    });
    m_topFrameCaptured = false;
}

void TForm1::pageFailed(bool cancelledByUs)
{
    // A navigation that the gate refused has been signalled by the gate already.
    if (cancelledByUs || centrePageShowing(CentrePage::video)) {
        return;
    }
    setStatus(StatusState::broken);
}

// --- Start, activation, end --------------------------------------------------------------------------

void TForm1::showStartPage()
{
    if (m_startPageShown) {
        return;
    }
    m_startPageShown = true;
    guarded("the start page", [this] {
        const std::string startPage = m_context.profile.StartURL;
        m_context.state.lastAddress = startPage;
        m_browser->navigateTo(startPage);
    });
}

void TForm1::activated()
{
    if (m_context.state.firstRun) {
        if (m_wizard != nullptr) {
            m_wizard->setTitle(wizardWelcomeTitle);
        }
        // A timer that runs already goes on: the wizard opens five seconds after the first activation.
        if (!m_firstRunTimer.connected()) {
            m_firstRunTimer = Glib::signal_timeout().connect(
                [this] {
                    guarded("the first-run timer", [this] { showFirstRunWizard(); });
                    return false;
                },
                firstRunTimerMs);
        }
    }
    m_context.subresourceFilter.reloadUrlLists();
}

void TForm1::exitProgram()
{
    m_context.state.exitRequested = true;
    m_exiting.emit();
    m_context.media->stopMediaPlayback();
    abandonTransfers();
    close();
}

bool TForm1::onCloseRequest()
{
    CloseSteps steps(*this, *m_context.media, m_closing);
    bool closes = true;
    guarded("closing the main window",
            [&] { closes = CloseRule::handleCloseRequest(m_context.profile, m_context.state, steps); });
    // GTK closes (hides) the window when the handler returns false.
    return !closes;
}

void TForm1::showNoDataFolderMessage()
{
    m_message =
        std::make_unique<Gtk::MessageDialog>(*this, std::string(MainInitialiser::noDataFolderMessage), false,
                                             Gtk::MessageType::WARNING, Gtk::ButtonsType::OK, true);
    m_message->set_secondary_text(std::string(MainInitialiser::noDataFolderDetail));
    m_message->signal_response().connect([this](int) { m_message->hide(); });
    m_message->show();
}

// --- The window's operations -------------------------------------------------------------------------

void TForm1::navigateTo(const std::string& address)
{
    m_browser->navigateTo(address);
}

std::string TForm1::currentAddress() const
{
    return m_browser->currentAddress();
}

void TForm1::prepareUserNavigation()
{
    abandonTransfers();
    fillBrowserPage();
    startUserClick();
    m_context.reviewList.clear();
    m_context.blockedList.clear();
}

void TForm1::abandonTransfers()
{
    m_context.media->abandonMediaTransfer();
}

void TForm1::setFrameSize(std::optional<int> width, std::optional<int> height)
{
    m_frame->setFrameSize(width, height);
}

BrowserArea TForm1::browserArea() const
{
    const FrameGeometry& geometry = m_frame->frameGeometry();
    return {geometry.page().width, geometry.page().height, geometry.frame().width, geometry.frame().height};
}

void TForm1::fillBrowserPage()
{
    m_frame->fillBrowserPage();
}

void TForm1::showCentrePage(CentrePage page)
{
    m_centre.set_visible_child(pageName(page));
}

bool TForm1::centrePageShowing(CentrePage page) const
{
    return m_centre.get_visible_child_name() == pageName(page);
}

bool TForm1::themeAreaOpen() const
{
    return m_navigation->themeAreaOpen();
}

void TForm1::setStatus(StatusState state)
{
    m_status->setStatus(state);
}

void TForm1::setProgress(int percent)
{
    m_status->setProgress(percent);
}

void TForm1::playSound(std::string_view fileName)
{
    m_sounds->play(fileName);
}

void TForm1::showNavigationTab()
{
    m_navigation->showNavigationTab();
}

void TForm1::showThemeArea()
{
    m_navigation->showThemeArea();
    m_themeArea->showPage(ThemeAreaPart::Page::navigate);
}

bool TForm1::parentsMenuShowing() const
{
    return m_parentsBar.get_visible();
}

} // namespace zoobrix
