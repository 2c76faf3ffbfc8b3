#include "browser/tform1.h"

#include "browser/addressinput.h"
#include "browser/progressgauge.h"
#include "media/downloadhandler.h"
#include "media/zoobrixdownloadmgr.h"
#include "filter/blacklistsnapshot.h"
#include "platform/browserview.h"
#include "platform/enginelockdown.h"
#include "platform/hiddenbrowser.h"
#include "platform/instancelock.h"
#include "platform/soundplayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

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

const char* pageName(TForm1::CentrePage page)
{
    switch (page) {
    case TForm1::CentrePage::BrowserPage:
        return "BrowserPage";
    case TForm1::CentrePage::SelectPage:
        return "SelectPage";
    case TForm1::CentrePage::HiddenEmbedded:
        return "HiddenEmbedded";
    case TForm1::CentrePage::Timeup:
        return "Timeup";
    case TForm1::CentrePage::video:
        return "video";
    }
    return "BrowserPage";
}

// An error raised while an event is handled ends that handler at that point, silently.
template <class Handler> void guarded(Handler&& handler)
{
    try {
        handler();
    } catch (...) {
    }
}

// Which edges of the browser frame a point on the browser page lies on (within the frame's border).
struct FrameEdges
{
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;

    bool any() const { return left || right || top || bottom; }
};

FrameEdges edgesAt(const FrameRect& frame, double x, double y)
{
    FrameEdges edges;
    const double border = FrameGeometry::borderWidth;
    if (x < frame.left || y < frame.top || x >= frame.left + frame.width || y >= frame.top + frame.height) {
        return edges;
    }
    edges.left = x < frame.left + border;
    edges.right = x >= frame.left + frame.width - border;
    edges.top = y < frame.top + border;
    edges.bottom = y >= frame.top + frame.height - border;
    return edges;
}

const char* cursorFor(const FrameEdges& edges)
{
    if ((edges.left && edges.top) || (edges.right && edges.bottom)) {
        return "nwse-resize";
    }
    if ((edges.right && edges.top) || (edges.left && edges.bottom)) {
        return "nesw-resize";
    }
    if (edges.left || edges.right) {
        return "ew-resize";
    }
    return "ns-resize";
}

// What the blacklist snapshot is made of: the whitelist and blacklist, the settings the blacklist rule
// reads and the filter switch. Equal fingerprints: the snapshot written last is still right.
class Fingerprint
{
public:
    void add(std::string_view text)
    {
        for (const char c : text) {
            addByte(static_cast<unsigned char>(c));
        }
        addByte(0);
        addByte(0xff);
    }
    void add(bool value) { addByte(value ? 1 : 2); }
    std::uint64_t value() const { return m_hash; }

private:
    void addByte(unsigned char byte)
    {
        m_hash ^= byte;
        m_hash *= 0x100000001b3ULL;
    }
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

std::uint64_t snapshotFingerprint(const AppContext& context)
{
    Fingerprint print;
    print.add(context.state.filterOn);
    print.add(context.state.activeTheme);
    print.add(context.folders.dataFolder.string());
    const UserProfile& profile = context.profile;
    print.add(profile.Kindonvriendelijk);
    print.add(profile.Kindvriendelijk);
    print.add(profile.StartURL);
    print.add(context.settings.makerSiteHost());
    print.add(context.settings.productSiteHost());
    print.add(context.settings.shortenerHost());
    for (const UrlListKind kind : {UrlListKind::whitelist, UrlListKind::blacklist}) {
        const auto& entries = context.lists.list(kind);
        print.add(std::to_string(entries.size()));
        for (const std::string& entry : entries) {
            print.add(entry);
        }
    }
    return print.value();
}

// The blacklist snapshot lives in the user's runtime folder, which only this user's session sees.
std::filesystem::path snapshotFile()
{
    return InstanceLock::runtimeFolder() / "zoobrix-blacklist" / "blacklist.snapshot";
}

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
    : Gtk::Window(object), m_context(context), m_builder(builder)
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
    control("TForm1box").set_cursor("default");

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
            guarded([this] { activated(); });
        }
    });

    // The click timer runs from the start.
    restartClickTimer();

    initialise(setup);
}

TForm1::~TForm1()
{
    m_clickTimer.disconnect();
    m_blinkTimer.disconnect();
    m_firstRunTimer.disconnect();
    m_popupResetTimer.disconnect();
    m_parentsBarTick.disconnect();
    discardHiddenBrowser();
    if (m_style) {
        Gtk::StyleContext::remove_provider_for_display(get_display(), m_style);
    }
}

void TForm1::initialise(const Setup& setup)
{
    // The main initialiser.
    EngineLockdown::write();
    replaceInterfaceTexts();
    // (The archive component of the theme packages needs no libraries loaded at run time.)

    const MainInitialiser::Report report =
        MainInitialiser::prepare(m_context.state, m_context.folders, setup.input);
    m_context.settings = ProgramSettings::load(m_context.folders.programFolder);

    // The browser belongs to the window's layout: it exists whatever the initialiser reaches.
    createBrowser(setup);
    connectControls();
    installFrameSizing();

    if (report.noDataFolder) {
        showNoDataFolderMessage();
    }
    if (!report.completed) {
        // The first-run marker could not be written: the rest of the initialiser is skipped.
        return;
    }

    installMessageHook();
    // The favourites panel's 200 places are created here once the panel exists.
    MainInitialiser::finish(m_context.state);

    showPage(CentrePage::BrowserPage);
    showNavigationTab();
    control("ImgBtn1").set_sensitive(false);
    // The hidden browser is made for the first pop-up that is let through: until then nothing would
    // load in it.
}

void TForm1::replaceInterfaceTexts()
{
    for (const InterfaceText& text : interfaceTexts) {
        control<Gtk::Label>(text.control).set_text(text.text);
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
    m_snapshotFile = setup.snapshotFile.empty() ? snapshotFile() : setup.snapshotFile;
    options.blacklistSnapshot = m_snapshotFile;
    std::error_code ec;
    std::filesystem::create_directories(m_snapshotFile.parent_path(), ec);

    m_browser = std::make_unique<BrowserView>(options);
    Gtk::Widget& view = m_browser->widget();
    view.set_hexpand(true);
    view.set_vexpand(true);
    control<Gtk::Box>("Panel41").append(view);
    control("Panel41").set_cursor("default");

    m_gate = std::make_unique<NavigationGate>(
        m_context.state, m_context.profile, m_context.rules,
        NavigationGate::Lists{m_context.blockedList, m_context.visitedSites, m_context.reviewList},
        *m_context.timeClock, *m_context.media, *this);
    m_popups = std::make_unique<PopupHandler>(m_context.state, m_context.rules, m_context.lists,
                                              m_context.blockedList, *this);
    m_downloads = std::make_unique<DownloadHandler>(m_context.state, m_context.rules, m_context.blockedList,
                                                    *m_context.media, *this);
    m_downloadMgr = std::make_unique<ZoobrixDownloadMgr>(m_context.state);
    m_downloadMgr->onURLstring = [this](const std::string& address) { m_downloads->onURLstring(address); };
    connectBrowserEvents();
}

void TForm1::connectControls()
{
    const std::array<std::pair<const char*, void (TForm1::*)()>, 14> buttons = {{
        {"ImgBtn1", &TForm1::imgBtn1Click},
        {"ImgBtn2", &TForm1::imgBtn2Click},
        {"ImgBtn3", &TForm1::imgBtn3Click},
        {"ImgBtn4", &TForm1::imgBtn4Click},
        {"ImgBtn5", &TForm1::imgBtn5Click},
        {"ImgBtn6", &TForm1::imgBtn6Click},
        {"ImgBtn7", &TForm1::imgBtn7Click},
        {"terug2", &TForm1::terug2Click},
        {"vooruit2", &TForm1::vooruit2Click},
        {"refresh2", &TForm1::refresh2Click},
        {"stop2", &TForm1::stop2Click},
        {"home2", &TForm1::home2Click},
        {"kapot2", &TForm1::home2Click},
        {"go2", &TForm1::go2Click},
    }};
    for (const auto& [name, handler] : buttons) {
        control<Gtk::Button>(name).signal_clicked().connect(
            [this, handler = handler] { guarded([this, handler] { (this->*handler)(); }); });
    }
    control<Gtk::Entry>("Edit1").signal_activate().connect([this] { guarded([this] { imgBtn6Click(); }); });
    control<Gtk::Entry>("adresedit").signal_activate().connect([this] { guarded([this] { go2Click(); }); });
    control<Gtk::Button>("Image5").signal_clicked().connect([this] { guarded([this] { exitProgram(); }); });
    control<Gtk::Button>("Image1").signal_clicked().connect([this] { m_parentsButton.emit(); });
    control<Gtk::Button>("Image16").signal_clicked().connect([this] { m_parentsButton.emit(); });

    auto popupSwitch = Gtk::GestureClick::create();
    popupSwitch->signal_released().connect(
        [this](int, double, double) { guarded([this] { label30Click(); }); });
    control("Label30").add_controller(popupSwitch);
}

void TForm1::connectBrowserEvents()
{
    BrowserView& view = *m_browser;
    view.signalNavigation().connect(sigc::mem_fun(*this, &TForm1::browserNavigation));
    view.signalProgress().connect(sigc::mem_fun(*this, &TForm1::browserProgress));
    view.signalHistoryChanged().connect(sigc::mem_fun(*this, &TForm1::browserHistoryChanged));
    view.signalLoadStarted().connect(sigc::mem_fun(*this, &TForm1::browserLoadStarted));
    view.signalLoadFinished().connect(sigc::mem_fun(*this, &TForm1::browserLoadFinished));
    view.signalLoadFailed().connect(sigc::mem_fun(*this, &TForm1::browserLoadFailed));
    view.signalStatusText().connect(sigc::mem_fun(*this, &TForm1::browserStatusText));
    view.signalNewWindow().connect(sigc::mem_fun(*this, &TForm1::browserNewWindow));
    view.signalDownload().connect([this](const std::optional<std::string>& address) {
        guarded([&] { m_downloadMgr->downloadRequested(address); });
    });

    // Refresh by the keyboard in the page (F5, Ctrl+R), which the engine has no keys for: a new navigation
    // to the page's address, judged by the gate like any other.
    auto refreshKeys = Gtk::AlternativeTrigger::create(
        Gtk::KeyvalTrigger::create(GDK_KEY_F5),
        Gtk::KeyvalTrigger::create(GDK_KEY_r, Gdk::ModifierType::CONTROL_MASK));
    auto refresh = Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
        guarded([this] { refreshPage(); });
        return true;
    });
    auto keys = Gtk::ShortcutController::create();
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->add_shortcut(Gtk::Shortcut::create(refreshKeys, refresh));
    view.widget().add_controller(keys);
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
        if (control("Panel33").get_visible() || themeAreaOpen()) {
            guarded([this] { m_quickMenuRequested.emit(); });
        }
        return true;
    }
    if (button == GDK_BUTTON_PRIMARY) {
        m_context.state.recentClick = true;
        restartClickTimer();
    }
    return false;
}

void TForm1::popupResetRequested()
{
    // Enabling the timer while it runs changes nothing.
    if (m_popupResetTimer.connected()) {
        return;
    }
    m_popupResetTimer = Glib::signal_timeout().connect(
        [this] {
            m_popupResetTimer.disconnect();
            m_popups->resetTimerFired();
            return false;
        },
        PopupHandler::resetDelayMs);
}

void TForm1::label30Click()
{
    m_popups->switchClicked();
}

// --- Timers ------------------------------------------------------------------------------------------

void TForm1::restartClickTimer()
{
    m_clickTimer.disconnect();
    m_clickTimer = Glib::signal_timeout().connect(
        [this] {
            clickTimerTimer();
            return false;
        },
        clickTimerMs);
}

void TForm1::stopClickTimer()
{
    m_clickTimer.disconnect();
}

void TForm1::clickTimerTimer()
{
    m_clickTimer.disconnect();
    m_context.state.recentClick = false;
}

bool TForm1::blinkTimerTimer()
{
    const bool goesOn = m_status.tick();
    applyStatusPictures();
    return goesOn;
}

void TForm1::firstRunTimerTimer()
{
    m_firstRunTimer.disconnect();
    if (m_wizard != nullptr) {
        m_wizard->showModal();
    }
    m_context.state.firstRun = false;
}

// --- Start, activation, end --------------------------------------------------------------------------

void TForm1::showStartPage()
{
    if (m_startPageShown) {
        return;
    }
    m_startPageShown = true;
    guarded([this] {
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
                    guarded([this] { firstRunTimerTimer(); });
                    return false;
                },
                firstRunTimerMs);
        }
    }
    reloadUrlLists();
}

void TForm1::exitProgram()
{
    // Open network transfers end here once there are any; the restart watchdog is stopped here once it
    // exists.
    m_context.state.exitRequested = true;
    m_context.media->stopMediaPlayback();
    m_context.state.mediaTransferAbandoned = true;
    close();
}

bool TForm1::onCloseRequest()
{
    // GTK closes (hides) the window when the handler returns false.
    return !CloseRule::handleCloseRequest(m_context.profile, m_context.state, *this);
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

void TForm1::stopMediaPlayback()
{
    m_context.media->stopMediaPlayback();
}

void TForm1::releasePictureFrame()
{
    // The favourite editor's picture frame is released here once it exists.
}

void TForm1::stopMainLoop()
{
    if (auto application = get_application()) {
        application->quit();
    }
}

// --- URL lists -----------------------------------------------------------------------------------------

bool TForm1::reloadUrlLists()
{
    const bool ok = m_context.lists.reloadUrlLists();
    updateSubresourceFilter();
    return ok;
}

bool TForm1::saveUrlLists()
{
    const bool ok = m_context.lists.saveUrlLists();
    updateSubresourceFilter();
    return ok;
}

void TForm1::updateSubresourceFilter()
{
    const std::uint64_t fingerprint = snapshotFingerprint(m_context);
    if (m_snapshotFingerprint == fingerprint) {
        return;
    }
    // The snapshot is written before the web processes are told to read it.
    const bool written =
        BlacklistSnapshot::write(m_snapshotFile, m_context.profile, m_context.settings, m_context.lists,
                                 m_context.folders.dataFolder, m_context.state.filterOn);
    m_snapshotFingerprint = written ? std::optional<std::uint64_t>(fingerprint) : std::nullopt;
    m_browser->refreshBlacklist();
}

// --- Operations --------------------------------------------------------------------------------------

void TForm1::navigateTo(const std::string& address)
{
    m_browser->navigateTo(address);
}

void TForm1::goBack()
{
    m_browser->goBack();
}

void TForm1::goForward()
{
    m_browser->goForward();
}

void TForm1::stopLoading()
{
    m_browser->stopLoading();
}

void TForm1::refreshPage()
{
    m_browser->refreshPage();
}

std::string TForm1::currentAddress() const
{
    return m_browser->currentAddress();
}

void TForm1::prepareUserNavigation()
{
    // Open transfers of the theme packages and the media player end here once there are any.
    m_context.state.mediaTransferAbandoned = true;
    fillBrowserPage();
    m_context.state.recentClick = true;
    restartClickTimer();
    m_context.reviewList.clear();
    m_context.blockedList.clear();
}

void TForm1::showPage(CentrePage page)
{
    control<Gtk::Stack>("PageControl1").set_visible_child(pageName(page));
}

bool TForm1::pageShowing(CentrePage page) const
{
    return control<Gtk::Stack>("PageControl1").get_visible_child_name() == pageName(page);
}

void TForm1::showNavigationTab()
{
    const bool wasThemeArea = themeAreaOpen();
    auto& panel = control("Panel9");
    panel.remove_css_class("thema");
    panel.add_css_class("navigatie");
    m_context.state.filterOn = true;
    panel.set_size_request(-1, navigationTabHeight);
    control<Gtk::Stack>("PageControl2").set_visible_child("navigatietab");
    updateSubresourceFilter();
    m_parentsBarTick.disconnect();
    if (wasThemeArea) {
        // The active user's appearance settings are applied again.
        m_themeAreaHidden.emit();
    }
}

void TForm1::showThemeArea()
{
    control<Gtk::Label>("thematitel").set_text("Theme: " + m_context.state.activeTheme);
    auto& panel = control("Panel9");
    panel.remove_css_class("navigatie");
    panel.add_css_class("thema");
    // The theme area's start page is shown here once the theme packages exist.
    m_context.state.filterOn = true;
    control<Gtk::Label>("Label39").set_text("Filter on");
    control<Gtk::Label>("Label29").set_text("Turn filter off");
    panel.set_size_request(-1, themeAreaHeight);
    control<Gtk::Stack>("PageControl2").set_visible_child("thematab");
    updateSubresourceFilter();

    // The parents' bar takes its width from the page once the page has been laid out.
    m_parentsBarTick.disconnect();
    auto& strip = control("navpan");
    m_parentsBarTick = Glib::signal_idle().connect(
        [this, &strip] {
            if (strip.get_width() <= 0) {
                return true;
            }
            guarded([this] { layoutParentsBar(); });
            return false;
        },
        Glib::PRIORITY_LOW);
}

bool TForm1::themeAreaOpen() const
{
    return control<Gtk::Stack>("PageControl2").get_visible_child_name() == "thematab";
}

void TForm1::layoutParentsBar()
{
    auto& strip = control<Gtk::Box>("navpan");
    auto& address = control<Gtk::Entry>("adresedit");
    int addressWidth = address.get_width();
    if (addressWidth <= 0) {
        int requestedHeight = 0;
        address.get_size_request(addressWidth, requestedHeight);
    }
    const AddressInput::ParentsBarLayout layout =
        AddressInput::parentsBarLayout(strip.get_width(), addressWidth);
    address.set_size_request(layout.addressWidth, -1);
    // The one-level-up button stands to the right of the address box, its left edge at the address
    // box's width + 50 within the strip where the strip leaves room for that.
    auto& levelUp = control("XiButton1");
    double addressLeft = 0;
    double addressTop = 0;
    if (!address.translate_coordinates(strip, 0, 0, addressLeft, addressTop)) {
        addressLeft = 0;
    }
    const int naturalLeft = static_cast<int>(addressLeft) + layout.addressWidth + strip.get_spacing();
    levelUp.set_margin_start(std::max(0, layout.levelUpLeft - naturalLeft));
}

// --- The browser frame -------------------------------------------------------------------------------

void TForm1::installFrameSizing()
{
    auto& page = control<Gtk::Overlay>("BrowserPage");
    page.signal_get_child_position().connect(sigc::mem_fun(*this, &TForm1::placeFrame), false);

    // Dragging an edge of the frame (its 5-pixel border) resizes it; the frame stays centred, so the
    // size changes by twice the distance dragged and the dragged edge follows the mouse.
    auto drag = Gtk::GestureDrag::create();
    struct DragState
    {
        FrameEdges edges;
        FrameRect start;
    };
    auto state = std::make_shared<DragState>();
    Gtk::GestureDrag* const gesture = drag.get(); // the gesture owns this handler: no reference to itself
    drag->signal_drag_begin().connect([this, gesture, state](double x, double y) {
        state->edges = edgesAt(m_frame.frame(), x, y);
        state->start = m_frame.frame();
        if (!state->edges.any()) {
            gesture->set_state(Gtk::EventSequenceState::DENIED);
            return;
        }
        gesture->set_state(Gtk::EventSequenceState::CLAIMED);
    });
    drag->signal_drag_update().connect([this, state](double dx, double dy) {
        if (!state->edges.any()) {
            return;
        }
        const int moveX = static_cast<int>(std::lround(dx));
        const int moveY = static_cast<int>(std::lround(dy));
        int width = state->start.width;
        int height = state->start.height;
        width += state->edges.right ? 2 * moveX : state->edges.left ? -2 * moveX : 0;
        height += state->edges.bottom ? 2 * moveY : state->edges.top ? -2 * moveY : 0;
        setFrameSize(width, height);
    });
    page.add_controller(drag);

    // A double click on the frame gives it the whole page.
    auto clicks = Gtk::GestureClick::create();
    clicks->signal_pressed().connect([this](int count, double x, double y) {
        if (count == 2 && edgesAt(m_frame.frame(), x, y).any()) {
            fillBrowserPage();
        }
        // A click on the frame shows the favourite editor's save button here once the editor exists.
    });
    page.add_controller(clicks);

    // The border shows which way it can be dragged.
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_motion().connect([this](double x, double y) {
        const FrameEdges edges = edgesAt(m_frame.frame(), x, y);
        control("JvSizeablePanel1").set_cursor(edges.any() ? cursorFor(edges) : "default");
    });
    page.add_controller(motion);
}

bool TForm1::placeFrame(Gtk::Widget* child, Gdk::Rectangle& allocation)
{
    auto& frame = control("JvSizeablePanel1");
    if (child != &frame) {
        return false;
    }
    auto& page = control("BrowserPage");
    const FrameSize pageSize{page.get_width(), page.get_height()};
    if (pageSize != m_frame.page()) {
        m_frame.pageResized(pageSize);
    }
    const FrameRect& rect = m_frame.frame();
    allocation = Gdk::Rectangle(rect.left, rect.top, std::max(rect.width, 0), std::max(rect.height, 0));
    return true;
}

void TForm1::setFrameSize(int width, int height)
{
    m_frame.resize(width, height);
    control("BrowserPage").queue_allocate();
}

void TForm1::fillBrowserPage()
{
    m_frame.fillPage();
    control("BrowserPage").queue_allocate();
}

// --- Navigation controls -----------------------------------------------------------------------------

void TForm1::playSound(const char* fileName)
{
    m_sounds->play(fileName);
}

void TForm1::imgBtn1Click()
{
    if (pageShowing(CentrePage::video)) {
        // Back from the media page: no sound, no step back in the history.
        showPage(CentrePage::BrowserPage);
        m_context.media->stopMediaPlayback();
        return;
    }
    playSound(clickSound);
    prepareUserNavigation();
    goBack();
}

void TForm1::imgBtn2Click()
{
    playSound(clickSound);
    prepareUserNavigation();
    goForward();
}

void TForm1::imgBtn3Click()
{
    playSound(clickSound);
    prepareUserNavigation();
    stopLoading();
}

void TForm1::imgBtn4Click()
{
    playSound(clickSound);
    guarded([this] {
        prepareUserNavigation();
        refreshPage();
    });
    control<Gtk::Entry>("Edit1").set_text(currentAddress());
}

void TForm1::imgBtn5Click()
{
    playSound(clickSound);
    prepareUserNavigation();
    navigateTo(m_context.profile.StartURL);
}

void TForm1::imgBtn6Click()
{
    playSound(clickSound);
    auto& box = control<Gtk::Entry>("Edit1");
    const std::string typed = box.get_text();
    const std::string address = AddressInput::childGoAddress(typed);
    if (address != typed) {
        box.set_text(address);
    }
    guarded([this, &box] {
        prepareUserNavigation();
        navigateTo(box.get_text());
    });
}

void TForm1::imgBtn7Click()
{
    if (!pageShowing(CentrePage::BrowserPage)) {
        return;
    }
    guarded([this] { m_browser->print(); });
}

void TForm1::terug2Click()
{
    prepareUserNavigation();
    goBack();
}

void TForm1::vooruit2Click()
{
    prepareUserNavigation();
    goForward();
}

void TForm1::refresh2Click()
{
    guarded([this] {
        prepareUserNavigation();
        refreshPage();
    });
}

void TForm1::stop2Click()
{
    prepareUserNavigation();
    stopLoading();
}

void TForm1::home2Click()
{
    prepareUserNavigation();
    navigateTo(m_context.profile.StartURL);
}

void TForm1::go2Click()
{
    prepareUserNavigation();
    navigateTo(AddressInput::parentsGoAddress(control<Gtk::Entry>("adresedit").get_text().raw()));
}

// --- Status indicator --------------------------------------------------------------------------------

void TForm1::setStatus(StatusState state)
{
    const StatusEffects effects = m_status.setStatus(state, m_context.blockedList.empty());
    applyStatusPictures();
    m_blinkTimer.disconnect();
    if (effects.startBlinking) {
        m_blinkTimer = Glib::signal_timeout().connect(sigc::mem_fun(*this, &TForm1::blinkTimerTimer),
                                                      StatusIndicator::blinkIntervalMs);
    }
    if (effects.playForbiddenSound) {
        m_sounds->play(StatusIndicator::forbiddenSound);
    }
    if (effects.setAddressBoxes) {
        setAddressBoxes();
    }
    if (effects.reviewCaption) {
        control<Gtk::Label>("accepteerblokkeer").set_text(std::string(*effects.reviewCaption));
    }
}

void TForm1::applyStatusPictures()
{
    const StatusPictures& shown = m_status.pictures();
    control("Image9").set_visible(shown.image9);
    control("Image12").set_visible(shown.image12);
    control("Image13").set_visible(shown.image13);
    control("toegestaan2").set_visible(shown.toegestaan2);
    control("verboden2").set_visible(shown.verboden2);
    control("kapot2").set_visible(shown.kapot2);
    control("status2").set_visible(shown.status2);
}

void TForm1::setAddressBoxes()
{
    auto& edit1 = control<Gtk::Entry>("Edit1");
    edit1.set_text(currentAddress());
    control<Gtk::Entry>("adresedit").set_text(edit1.get_text());
}

void TForm1::setProgress(int percent)
{
    auto& gauge = control<Gtk::ProgressBar>("Gauge2");
    gauge.set_fraction(std::clamp(percent, 0, 100) / 100.0);
    gauge.set_text(std::to_string(percent) + " %");
}

void TForm1::showBrowserPage()
{
    showPage(CentrePage::BrowserPage);
}

void TForm1::setPopupImageVisible(bool visible)
{
    control("popupimage").set_visible(visible);
}

void TForm1::setSilent(bool silent)
{
    m_browser->setSilent(silent);
}

void TForm1::downloadThemePackage(const std::string& address)
{
    m_themePackage.emit(address);
}

void TForm1::setPopupSwitchCaption(const std::string& caption)
{
    control<Gtk::Label>("Label30").set_text(caption);
}

void TForm1::setPopupSwitchVisible(bool visible)
{
    control("Label30").set_visible(visible);
    control("Image34").set_visible(visible);
}

void TForm1::resizeFrame(std::optional<int> width, std::optional<int> height)
{
    const FrameRect& frame = m_frame.frame();
    setFrameSize(width.value_or(frame.width), height.value_or(frame.height));
}

void TForm1::showUserAndTheme()
{
    const ProgramState& state = m_context.state;
    control<Gtk::Label>("Label12").set_text(state.activeUser.empty() ? "No user available"
                                                                     : state.activeUser);
    control<Gtk::Label>("Label3").set_text(state.activeTheme.empty() ? "None selected" : state.activeTheme);
}

// --- Browser events ----------------------------------------------------------------------------------

bool TForm1::browserNavigation(const NavigationRequest& request)
{
    bool cancel = false;
    guarded([&] {
        // Addresses that the page itself asks for pass the translation hook first.
        if (request.pageInitiated) {
            m_gate->translateAddress(request.url);
        }
        cancel = m_gate->beforeNavigate(
            request.url, request.mainFrame ? std::string_view() : std::string_view(request.pageAddress));
    });
    return cancel;
}

void TForm1::browserProgress(double fraction)
{
    guarded([&] {
        constexpr long long scale = 1000000;
        const auto percent = ProgressGauge::percentFor(std::llround(fraction * scale), scale);
        if (percent) {
            setProgress(*percent);
        }
    });
}

void TForm1::browserHistoryChanged()
{
    guarded([this] {
        const bool back = m_browser->canGoBack();
        const bool forward = m_browser->canGoForward();
        control("ImgBtn2").set_sensitive(forward);
        control("vooruit2").set_sensitive(forward);
        control("ImgBtn1").set_sensitive(back);
        control("terug2").set_sensitive(back);
        // The quick menu's site label follows the current address here once the quick menu exists.
    });
}

void TForm1::browserLoadStarted()
{
    // The first report of a navigation is the page itself: it is the frame whose document completes.
    m_topFrameCaptured = true;
    // A page that comes from a pop-up shows no scroll bars.
    guarded([this] { m_browser->setScrollBarsHidden(m_context.state.popupMode); });
}

void TForm1::browserLoadFinished()
{
    if (!m_topFrameCaptured) {
        return;
    }
    guarded([this] {
        ProgramState& state = m_context.state;
        // 1. The frame keeps its size from now on.
        m_frame.stopFollowingPage();
        // 2.
        state.blockedListStale = true;
        // 3. Something was blocked on the way.
        if (!m_context.blockedList.empty()) {
            setStatus(StatusState::forbidden);
        }
        // 4.
        setProgress(100);
        // 5. The pop-up switch.
        setPopupSwitchVisible(state.popupMode);
        // 6. The add labels of the review.
        control("Label41").set_visible(false);
        control("Image41").set_visible(false);
        control("Label37").set_visible(false);
        control("Image37").set_visible(false);
        // 7.
        setStatus(StatusState::ready);
        // 8.
        setAddressBoxes();
        // 9. A pop-up's content shows without scroll bars.
        guarded([this, &state] { m_browser->setScrollBarsHidden(state.popupMode); });
        // 10.
        state.popupMode = false;
        // 11. The quick menu selects its first visited site here once it exists.
    });
    // 12.
    m_topFrameCaptured = false;
}

void TForm1::browserLoadFailed(const std::string& /*address*/, bool cancelledByUs)
{
    guarded([this, cancelledByUs] {
        // A navigation that the gate refused has been signalled by the gate already.
        if (cancelledByUs || pageShowing(CentrePage::video)) {
            return;
        }
        setStatus(StatusState::broken);
    });
}

void TForm1::browserStatusText(const std::string& text)
{
    control<Gtk::Label>("StatusBar1").set_text(text);
}

// --- Pop-up windows ----------------------------------------------------------------------------------

HiddenBrowser* TForm1::browserNewWindow(const NewWindowRequest& request)
{
    HiddenBrowser* answer = nullptr;
    guarded([&] {
        m_downloadMgr->serviceQuery();
        // The page announces the pop-up's address, as it does every address it asks for; the decision
        // judges the address announced last.
        m_gate->translateAddress(request.url);
        switch (m_popups->decide(m_context.state.lastAddress)) {
        case PopupHandler::Verdict::suppressed:
            break;
        case PopupHandler::Verdict::openUnfiltered:
            answer = makeHiddenBrowser(false);
            break;
        case PopupHandler::Verdict::openWithSizeRequest:
            answer = makeHiddenBrowser(true);
            break;
        }
    });
    return answer;
}

HiddenBrowser* TForm1::makeHiddenBrowser(bool withSizeRequest)
{
    // There is one hidden browser: the last pop-up's goes with everything it still runs. It is placed in
    // no window: the engine loads it all the same, and a view in a window would have the engine add the
    // window's surroundings to the size the pop-up asks for.
    discardHiddenBrowser();
    m_hidden = m_browser->createHiddenBrowser();
    HiddenBrowser* hidden = m_hidden.get();
    hidden->signalDocumentComplete().connect(
        [this, hidden] { guarded([&] { m_popups->hiddenPageComplete(hidden->currentAddress()); }); });
    if (withSizeRequest) {
        hidden->signalSizeRequested().connect(
            [this](int width, int height) { guarded([&] { m_popups->sizeRequested(width, height); }); });
    }
    return hidden;
}

void TForm1::discardHiddenBrowser()
{
    m_hidden.reset();
}

} // namespace zoobrix
