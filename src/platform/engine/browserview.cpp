#include "platform/engine/browserview.h"

#include "base/glibptr.h"
#include "base/gobjectref.h"
#include "base/log.h"
#include "platform/engine/engineguards.h"
#include "platform/engine/extensionprotocol.h"
#include "platform/engine/hiddenbrowser.h"
#include "platform/handlerguard.h"
#include "platform/network/proxyenvironment.h"

#include <bit>
#include <deque>
#include <gtkmm/widget.h>
#include <memory>
#include <system_error>
#include <vector>
#include <webkit/webkit.h>

namespace zoobrix {

namespace {

constexpr double printMarginMm = 19.05;
constexpr std::size_t maxPendingNavigations = 8;

// Schools often browse through a proxy named in the environment. When http_proxy or https_proxy is set,
// the session uses exactly those proxies (with no_proxy's exceptions); otherwise it keeps the default,
// which follows the desktop's proxy settings.
void applyEnvironmentProxy(WebKitNetworkSession* session)
{
    const ProxyEnvironment proxies = ProxyEnvironment::read([](const char* name) { return g_getenv(name); });
    if (!proxies.namesProxy()) {
        return;
    }
    if (proxies.noProxyForAll) {
        webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_NO_PROXY, nullptr);
        return;
    }
    std::vector<const char*> ignore;
    ignore.reserve(proxies.ignoreHosts.size() + 1);
    for (const std::string& host : proxies.ignoreHosts) {
        ignore.push_back(host.c_str());
    }
    ignore.push_back(nullptr);
    // No default proxy: addresses of other schemes are reached directly.
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(nullptr, ignore.data());
    if (!proxies.httpProxy.empty()) {
        webkit_network_proxy_settings_add_proxy_for_scheme(settings, "http", proxies.httpProxy.c_str());
    }
    if (!proxies.httpsProxy.empty()) {
        webkit_network_proxy_settings_add_proxy_for_scheme(settings, "https", proxies.httpsProxy.c_str());
    }
    webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
}

using engine::text;

// The engine opens a connection (with its TLS handshake) to the host of a link as soon as the link is
// clicked, before the navigation is judged, and to every host a page names for preconnection, also in an
// early-hints answer: a blocked site would be contacted although nothing of it is loaded.
void switchOffPreconnection(WebKitSettings* settings)
{
    const OwnedPtr<WebKitFeatureList, webkit_feature_list_unref> features(webkit_settings_get_all_features());
    for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
        const std::string name = text(webkit_feature_get_identifier(feature));
        if (name == "LinkPreconnect" || name == "LinkPreconnectEarlyHints") {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
}

} // namespace

class BrowserView::Private
{
public:
    explicit Private(const Options& options);
    ~Private();
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    // The engine's address: the one it is asked for or loading as soon as a load is asked for, else the
    // page's.
    std::string viewAddress() const { return text(webkit_web_view_get_uri(m_view.get())); }
    // Asks the engine for a load (load_uri, go_back, go_forward). The engine names the address asked for
    // as its own at once; the page shown stays until the new one commits.
    template <typename Ask> void askEngine(Ask&& ask)
    {
        m_asking = true;
        m_askedDuringLoad = true;
        ask();
        m_asking = false;
    }
    void expectNavigation(WebKitNavigationType type, std::string address);
    bool takeExpectedNavigation(WebKitNavigationType type, const std::string& address);
    void decideNavigation(WebKitPolicyDecision* decision);
    void finishNavigation(WebKitPolicyDecision* decision, const std::string& url, bool ours, bool cancel);
    class Held;
    void reportLoadFailed(const std::string& address, bool cancelledByUs);

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void onAddressChanged(WebKitWebView*, GParamSpec*, gpointer self);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* address, GError* error,
                                 gpointer self);
    static gboolean onLoadFailedWithTlsErrors(WebKitWebView*, const char* address, GTlsCertificate*,
                                              GTlsCertificateFlags, gpointer self);
    static void onProgress(WebKitWebView*, GParamSpec*, gpointer self);
    static void onMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self);
    static void onHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer self);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer self);
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static void onDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer self);
    static gboolean onDecideDestination(WebKitDownload* download, gchar*, gpointer);
    void reportDownload(const std::optional<std::string>& address);

    struct ExpectedNavigation
    {
        WebKitNavigationType type;
        std::string address;
    };

    Options m_options;
    // Held decisions answered after the view is gone find this empty.
    std::shared_ptr<Private*> m_self = std::make_shared<Private*>(this);
    GObjectPtr<WebKitWebContext> m_context;
    GObjectPtr<WebKitNetworkSession> m_session;
    GObjectPtr<WebKitUserContentManager> m_content;
    OwnedPtr<WebKitUserStyleSheet, webkit_user_style_sheet_unref> m_hideScrollBars;
    GObjectPtr<WebKitWebView> m_view; // our reference
    Gtk::Widget* m_widget = nullptr;  // its wrapper, which lives as long as the view

    std::deque<ExpectedNavigation> m_expected; // navigations we asked the engine for, oldest first
    // The last load asked for with navigateTo, until its page commits, its load fails or is refused, or
    // another of our requests replaces it. The engine drops such a load while the page of another site is
    // being put in place in a new web process, before or even after the load was asked about: the other
    // page then commits and completes as if nothing had been asked. Such a load is asked for again.
    struct PendingLoad
    {
        std::string address;   // as navigateTo was given it
        std::string spelling;  // as the navigation decision will carry it
        bool allowed = false;  // asked about and let through
        bool loading = false;  // the page's load that started after it was let through is this one
        bool replaced = false; // another page committed while this one was not loading
        int retries = 0;
    };
    static constexpr int maxRetries = 2;
    std::optional<PendingLoad> m_pending;
    void askFor(const std::string& address, int retries);
    bool m_mainProvisional = false; // the page's load started and has not committed yet
    bool m_mainFailed = false;      // the page's current load failed (reported once)
    bool m_mainRefused = false;     // the server or a proxy refused the page's current load
    std::string m_loadStartAddress;
    // The page's current load as far as it got (redirects included); its address once it commits.
    std::string m_provisionalAddress;
    // The page now shown (holds the frames that load): what the child sees, whatever is being asked for or
    // loaded. Empty until a page has been shown.
    std::string m_shownAddress;
    bool m_asking = false;          // inside our own request to the engine
    bool m_askedDuringLoad = false; // we asked for a load since the page's current load started
    std::string m_statusText;
    bool m_silent = true;

    sigc::signal<bool(const NavigationRequest&)> m_navigation;
    sigc::signal<void()> m_loadStarted;
    sigc::signal<void()> m_loadFinished;
    sigc::signal<void(const std::string&, bool)> m_loadFailed;
    sigc::signal<void(double)> m_progress;
    sigc::signal<void(const std::string&)> m_statusTextChanged;
    sigc::signal<void()> m_historyChanged;
    sigc::signal<HiddenBrowser*(const NewWindowRequest&)> m_newWindow;
    sigc::signal<void(const std::optional<std::string>&)> m_download;
};

BrowserView::Private::Private(const Options& options) : m_options(options)
{
    if (!m_options.sandbox) {
        // The engine reads this switch when it starts its first web process.
        g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
    }

    m_context.reset(webkit_web_context_new());
    // One window with one page, and Back now and then: the engine keeps no pages of other sites alive in
    // processes of their own for Back, and no spare processes for sites to come; memory caches stay small.
    // Back loads its page again (from the disk cache where it can).
    webkit_web_context_set_cache_model(m_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // The sandbox gives each web process a private /tmp and hides most of the file system: the folder of
    // the snapshot must be shared (read-only) before the first web process starts.
    if (!m_options.blacklistSnapshot.empty()) {
        const std::filesystem::path folder = m_options.blacklistSnapshot.parent_path();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
            webkit_web_context_add_path_to_sandbox(m_context.get(), folder.c_str(), TRUE);
        }
    }
    if (!m_options.extensionFolder.empty()) {
        webkit_web_context_set_web_process_extensions_directory(m_context.get(),
                                                                m_options.extensionFolder.c_str());
    }
    const std::string& snapshot = m_options.blacklistSnapshot.native();
    webkit_web_context_set_web_process_extensions_initialization_user_data(
        m_context.get(), g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, snapshot.data(), snapshot.size(), 1));

    if (m_options.websiteDataFolder.empty()) {
        m_session.reset(webkit_network_session_new_ephemeral());
    } else {
        const std::string cache =
            m_options.websiteCacheFolder.empty() ? std::string() : m_options.websiteCacheFolder.native();
        m_session.reset(webkit_network_session_new(m_options.websiteDataFolder.c_str(),
                                                   cache.empty() ? nullptr : cache.c_str()));
        const std::filesystem::path cookies = m_options.websiteDataFolder / "cookies.sqlite";
        webkit_cookie_manager_set_persistent_storage(
            webkit_network_session_get_cookie_manager(m_session.get()), cookies.c_str(),
            WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    if (m_options.networkGuard.empty()) {
        applyEnvironmentProxy(m_session.get());
    } else {
        // Everything, of every scheme and to every host (this computer's included), goes through the guard.
        const char* noExceptions[] = {nullptr};
        WebKitNetworkProxySettings* proxy =
            webkit_network_proxy_settings_new(m_options.networkGuard.c_str(), noExceptions);
        webkit_network_session_set_proxy_settings(m_session.get(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
        webkit_network_proxy_settings_free(proxy);
    }
    // The last net under downloads: whatever the policy decisions let through is cancelled before it
    // has a file.
    g_signal_connect(m_session.get(), "download-started", G_CALLBACK(&Private::onDownloadStarted), this);

    const GObjectPtr<WebKitSettings> ownedSettings(webkit_settings_new());
    WebKitSettings* settings = ownedSettings.get();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_fullscreen(settings, FALSE);
    // Every new window a page asks for, with or without a click, is judged in "create".
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    webkit_settings_set_allow_modal_dialogs(settings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, FALSE);
    webkit_settings_set_enable_webrtc(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_allow_top_navigation_to_data_urls(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    switchOffPreconnection(settings);

    m_content.reset(webkit_user_content_manager_new());

    auto* view = static_cast<GtkWidget*>(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "network-session", m_session.get(),
                     "settings", settings, "user-content-manager", m_content.get(), nullptr));
    m_view.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
    // The wrapper of a widget that gtkmm did not make belongs to the widget: it goes when the view goes.
    m_widget = Glib::wrap(view);
    m_widget->set_expand(true);

    g_signal_connect(m_view.get(), "decide-policy", G_CALLBACK(&Private::onDecidePolicy), this);
    g_signal_connect(m_view.get(), "load-changed", G_CALLBACK(&Private::onLoadChanged), this);
    g_signal_connect(m_view.get(), "notify::uri", G_CALLBACK(&Private::onAddressChanged), this);
    g_signal_connect(m_view.get(), "load-failed", G_CALLBACK(&Private::onLoadFailed), this);
    g_signal_connect(m_view.get(), "load-failed-with-tls-errors",
                     G_CALLBACK(&Private::onLoadFailedWithTlsErrors), this);
    g_signal_connect(m_view.get(), "notify::estimated-load-progress", G_CALLBACK(&Private::onProgress), this);
    g_signal_connect(m_view.get(), "mouse-target-changed", G_CALLBACK(&Private::onMouseTarget), this);
    g_signal_connect(m_view.get(), "web-process-terminated", G_CALLBACK(&Private::onWebProcessTerminated),
                     this);
    g_signal_connect(webkit_web_view_get_back_forward_list(m_view.get()), "changed",
                     G_CALLBACK(&Private::onHistoryChanged), this);

    engine::guardAgainstPage(m_view.get());
    g_signal_connect(m_view.get(), "create", G_CALLBACK(&Private::onCreate), this);
}

BrowserView::Private::~Private()
{
    *m_self = nullptr;
    // The view may outlive us inside its parent: nothing of it may call us any more.
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_view.get()), this);
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
    g_signal_handlers_disconnect_by_data(m_session.get(), this);
    webkit_web_view_stop_loading(m_view.get());
    // A parent that still holds the view keeps it (harmless now) until the parent goes. The view goes
    // first; the style sheet, the content manager, the session and the context follow as members.
    m_view.reset();
}

void BrowserView::Private::expectNavigation(WebKitNavigationType type, std::string address)
{
    m_expected.push_back({type, std::move(address)});
    while (m_expected.size() > maxPendingNavigations) {
        m_expected.pop_front();
    }
}

bool BrowserView::Private::takeExpectedNavigation(WebKitNavigationType type, const std::string& address)
{
    for (auto it = m_expected.begin(); it != m_expected.end(); ++it) {
        if (it->type == type && it->address == address) {
            // Older requests of ours were replaced by this one.
            m_expected.erase(m_expected.begin(), it + 1);
            return true;
        }
    }
    return false;
}

// A navigation decision that waits for its handler's answer; the engine holds the navigation meanwhile.
class BrowserView::Private::Held final : public HeldNavigation
{
public:
    Held(WebKitPolicyDecision* decision, const std::shared_ptr<Private*>& view, std::string url, bool ours)
        : m_decision(GObjectRef<WebKitPolicyDecision>::share(decision)), m_view(view), m_url(std::move(url)),
          m_ours(ours)
    {}
    ~Held() override
    {
        if (!m_answered) {
            webkit_policy_decision_ignore(m_decision.get());
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    void answer(bool cancel) override
    {
        if (m_answered) {
            return;
        }
        m_answered = true;
        const std::shared_ptr<Private*> view = m_view.lock();
        logDebug("view: held navigation to %s %s", m_url.c_str(), cancel ? "refused" : "allowed");
        if (view && *view != nullptr) {
            (*view)->finishNavigation(m_decision.get(), m_url, m_ours, cancel);
        } else {
            webkit_policy_decision_ignore(m_decision.get());
        }
    }

private:
    GObjectRef<WebKitPolicyDecision> m_decision;
    std::weak_ptr<Private*> m_view;
    std::string m_url;
    bool m_ours;
    bool m_answered = false;
};

// The engine does not say whether a navigation is for the page or for a frame in it. What is certain:
// a navigation we asked for (navigateTo, goBack, goForward) is the page's, and a redirect hop while the
// page's own load is under way, to the address the engine already shows as the page's, is the page's.
// Everything else (links, scripts, frames, form submissions) is reported as not known to be the page.
void BrowserView::Private::decideNavigation(WebKitPolicyDecision* decision)
{
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    NavigationRequest request;
    request.url = text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    request.redirect = webkit_navigation_action_is_redirect(action);
    request.userGesture = webkit_navigation_action_is_user_gesture(action);
    const bool ours =
        !request.redirect &&
        takeExpectedNavigation(webkit_navigation_action_get_navigation_type(action), request.url);
    request.pageInitiated = !ours;
    request.mainFrame = ours || (request.redirect && m_mainProvisional && request.url == viewAddress());
    request.pageAddress = m_shownAddress;

    // A handler that holds the decision answers later, through Held.
    auto held = std::make_shared<std::shared_ptr<Held>>();
    auto open = std::make_shared<bool>(true);
    request.hold = [held, open, decision, this, url = request.url,
                    ours]() -> std::shared_ptr<HeldNavigation> {
        if (!*open) {
            return nullptr;
        }
        if (!*held) {
            *held = std::make_shared<Held>(decision, m_self, url, ours);
        }
        return *held;
    };

    bool cancel = true;
    try {
        cancel = m_navigation.emit(request);
    } catch (...) {
        // A handler that failed decided nothing: a child's browser does not open what was not judged.
        logHandlerFailure("a navigation decision");
        cancel = true;
    }
    *open = false;
    logDebug("view: navigation to %s (%s%s) %s", request.url.c_str(), ours ? "ours" : "the page's",
             request.redirect ? ", redirect" : "",
             *held    ? "held"
             : cancel ? "refused"
                      : "allowed");
    if (!*held) {
        finishNavigation(decision, request.url, ours, cancel);
    }
}

void BrowserView::Private::finishNavigation(WebKitPolicyDecision* decision, const std::string& url, bool ours,
                                            bool cancel)
{
    if (ours && m_pending && url == m_pending->spelling) {
        if (cancel) {
            m_pending.reset(); // refused: it fails as cancelled
        } else {
            m_pending->allowed = true;
        }
    }
    if (cancel) {
        webkit_policy_decision_ignore(decision);
    } else {
        webkit_policy_decision_use(decision);
    }
}

void BrowserView::Private::reportLoadFailed(const std::string& address, bool cancelledByUs)
{
    if (m_mainFailed) {
        return;
    }
    m_mainFailed = true;
    m_mainProvisional = false;
    guarded("a failed load", [&] { m_loadFailed.emit(address, cancelledByUs); });
}

gboolean BrowserView::Private::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                              WebKitPolicyDecisionType type, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        d->decideNavigation(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // A link that opens a window: judged when the engine asks for the window ("create").
        webkit_policy_decision_use(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        // What the view cannot show would become a download: none is started; the address is reported.
        if (engine::decideResponse(decision, [d](const std::optional<std::string>& address) {
                d->reportDownload(address);
            }) == engine::ResponseVerdict::refusal) {
            // The page could not be had: its load fails, though the engine reports it as interrupted.
            if (webkit_response_policy_decision_is_main_frame_main_resource(
                    WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
                d->m_mainRefused = true;
            }
        }
        return TRUE;
    }
    return FALSE;
}

void BrowserView::Private::reportDownload(const std::optional<std::string>& address)
{
    guarded("a download report", [&] { m_download.emit(address); });
}

GtkWidget* BrowserView::Private::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    NewWindowRequest request;
    request.url = text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    request.userGesture = webkit_navigation_action_is_user_gesture(action);
    HiddenBrowser* hidden = nullptr;
    try {
        hidden = d->m_newWindow.emit(request);
    } catch (...) {
        // A request that was not judged opens nothing.
        logHandlerFailure("a new window");
        hidden = nullptr;
    }
    if (hidden == nullptr) {
        return nullptr;
    }
    // The engine loads the pop-up into the view we answer with; the view stays ours.
    hidden->takeWindowRequest();
    return GTK_WIDGET(hidden->engineView());
}

void BrowserView::Private::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    logDebug("view: load event %d at %s", static_cast<int>(event), d->viewAddress().c_str());
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        if (d->m_pending && d->m_pending->allowed) {
            d->m_pending->loading = true;
        }
        d->m_mainProvisional = true;
        d->m_mainFailed = false;
        d->m_mainRefused = false;
        d->m_loadStartAddress = d->viewAddress();
        d->m_provisionalAddress = d->m_loadStartAddress;
        d->m_askedDuringLoad = false;
        guarded("a started load", [d] { d->m_loadStarted.emit(); });
        break;
    case WEBKIT_LOAD_REDIRECTED:
        break;
    case WEBKIT_LOAD_COMMITTED:
        d->m_mainProvisional = false;
        if (d->m_pending && d->m_pending->loading) {
            d->m_pending.reset(); // our page (or where its redirects led) is in place
        } else if (d->m_pending) {
            d->m_pending->replaced = true;
        }
        // The engine's address is the committed one, unless we asked for another load meanwhile: then it
        // names that one, and the page that commits is the load as far as it got.
        d->m_shownAddress = d->m_askedDuringLoad ? d->m_provisionalAddress : d->viewAddress();
        // The engine refuses some addresses (ports reserved for other services) by showing an empty page
        // without reporting an error: that is a failed load all the same.
        if (d->m_shownAddress == "about:blank" && d->m_loadStartAddress.rfind("about:", 0) != 0) {
            d->reportLoadFailed(d->m_loadStartAddress, false);
        }
        break;
    case WEBKIT_LOAD_FINISHED:
        d->m_mainProvisional = false;
        // Another page completed in place of the one we asked for last: the engine dropped ours.
        if (d->m_pending && d->m_pending->replaced) {
            const PendingLoad dropped = *d->m_pending;
            d->m_pending.reset();
            if (dropped.retries < maxRetries) {
                logDebug("view: %s was dropped by the engine; asked again", dropped.address.c_str());
                d->askFor(dropped.address, dropped.retries + 1);
            }
        }
        if (!d->m_mainFailed) {
            guarded("a finished load", [d] { d->m_loadFinished.emit(); });
        }
        break;
    }
}

// The engine's address changed. Inside our own request it names the load asked for, and during the page's
// load the load's address (with its redirects): neither is shown yet. Otherwise the shown page's address
// changed: a same-document navigation (an anchor, the history API), or the engine went back to the page's
// address after a load was refused or failed.
void BrowserView::Private::onAddressChanged(WebKitWebView*, GParamSpec*, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    if (d->m_asking) {
        return;
    }
    if (d->m_mainProvisional) {
        d->m_provisionalAddress = d->viewAddress();
    } else {
        d->m_shownAddress = d->viewAddress();
    }
}

gboolean BrowserView::Private::onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* address,
                                            GError* error, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    if (g_error_matches(error, WEBKIT_MEDIA_ERROR, WEBKIT_MEDIA_ERROR_WILL_HANDLE_LOAD)) {
        return TRUE; // not a failure: the engine loads the media anew
    }
    const bool cancelled =
        !d->m_mainRefused && (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                              g_error_matches(error, WEBKIT_POLICY_ERROR,
                                              WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE));
    const std::string failing = text(address);
    logDebug("view: load of %s failed: %s", failing.c_str(), error != nullptr ? error->message : "");
    if (d->m_pending &&
        (d->m_pending->loading || failing == d->m_pending->spelling || failing == d->m_pending->address)) {
        d->m_pending.reset(); // it failed: it was not dropped
    }
    d->reportLoadFailed(failing, cancelled);
    return TRUE; // the engine's own error page never shows
}

gboolean BrowserView::Private::onLoadFailedWithTlsErrors(WebKitWebView*, const char* address,
                                                         GTlsCertificate*, GTlsCertificateFlags,
                                                         gpointer self)
{
    // No certificate question: the page simply does not load.
    static_cast<Private*>(self)->reportLoadFailed(text(address), false);
    return TRUE;
}

void BrowserView::Private::onProgress(WebKitWebView* view, GParamSpec*, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    const double fraction = webkit_web_view_get_estimated_load_progress(view);
    guarded("the load progress", [&] { d->m_progress.emit(fraction); });
}

void BrowserView::Private::onMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    std::string status;
    if (webkit_hit_test_result_context_is_link(hit)) {
        status = text(webkit_hit_test_result_get_link_uri(hit));
    }
    if (status != d->m_statusText) {
        d->m_statusText = status;
        guarded("the status text", [d] { d->m_statusTextChanged.emit(d->m_statusText); });
    }
}

void BrowserView::Private::onHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                            gpointer self)
{
    auto* d = static_cast<Private*>(self);
    guarded("the history", [d] { d->m_historyChanged.emit(); });
}

void BrowserView::Private::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                                  gpointer self)
{
    auto* d = static_cast<Private*>(self);
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        d->m_mainFailed = false;
        d->reportLoadFailed(d->viewAddress(), false);
    }
}

void BrowserView::Private::onDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer self)
{
    // Cancelled before it is given a file; should the engine still ask for one, it gets none.
    g_signal_connect(download, "decide-destination", G_CALLBACK(&Private::onDecideDestination), nullptr);
    std::optional<std::string> address;
    if (WebKitURIRequest* request = webkit_download_get_request(download)) {
        if (const char* uri = webkit_uri_request_get_uri(request); uri != nullptr && *uri != '\0') {
            address = uri;
        }
    }
    webkit_download_cancel(download);
    static_cast<Private*>(self)->reportDownload(address);
}

gboolean BrowserView::Private::onDecideDestination(WebKitDownload* download, gchar*, gpointer)
{
    webkit_download_cancel(download);
    return TRUE;
}

BrowserView::BrowserView(const Options& options) : d(std::make_unique<Private>(options)) {}

BrowserView::~BrowserView() = default;

Gtk::Widget& BrowserView::widget()
{
    return *d->m_widget;
}

void BrowserView::Private::askFor(const std::string& address, int retries)
{
    askEngine([&] { webkit_web_view_load_uri(m_view.get(), address.c_str()); });
    logDebug("view: load asked for %s", address.c_str());
    // The engine shows the address it is about to load in its own spelling ("http://kids.example" becomes
    // "http://kids.example/"); that is the address its navigation decision will carry.
    const char* pending = webkit_web_view_get_uri(m_view.get());
    const std::string spelling = pending != nullptr ? pending : address;
    expectNavigation(WEBKIT_NAVIGATION_TYPE_OTHER, spelling);
    m_pending = PendingLoad{address, spelling};
    m_pending->retries = retries;
}

void BrowserView::navigateTo(const std::string& address)
{
    d->askFor(address, 0);
}

void BrowserView::goBack()
{
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(d->m_view.get());
    if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_back_item(list)) {
        d->expectNavigation(WEBKIT_NAVIGATION_TYPE_BACK_FORWARD,
                            text(webkit_back_forward_list_item_get_uri(item)));
        d->m_pending.reset();
        d->askEngine([&] { webkit_web_view_go_back(d->m_view.get()); });
    }
}

void BrowserView::goForward()
{
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(d->m_view.get());
    if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_forward_item(list)) {
        d->expectNavigation(WEBKIT_NAVIGATION_TYPE_BACK_FORWARD,
                            text(webkit_back_forward_list_item_get_uri(item)));
        d->m_pending.reset();
        d->askEngine([&] { webkit_web_view_go_forward(d->m_view.get()); });
    }
}

void BrowserView::stopLoading()
{
    d->m_pending.reset();
    webkit_web_view_stop_loading(d->m_view.get());
}

void BrowserView::refreshPage()
{
    // Before any page was shown there is nothing to load again.
    const std::string shown = currentAddress();
    if (!shown.empty()) {
        navigateTo(shown);
    }
}

void BrowserView::print()
{
    const GObjectPtr<GtkPageSetup> ownedSetup(gtk_page_setup_new());
    GtkPageSetup* setup = ownedSetup.get();
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup, printMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, printMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, printMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, printMarginMm, GTK_UNIT_MM);
    WebKitPrintOperation* operation = webkit_print_operation_new(d->m_view.get());
    webkit_print_operation_set_page_setup(operation, setup);
    // Printed without a dialog to the default printer; the operation keeps itself until it ends, and a
    // failure is not reported (an error in printing is ignored).
    g_signal_connect(operation, "finished",
                     G_CALLBACK(+[](WebKitPrintOperation* op, gpointer) { g_object_unref(op); }), nullptr);
    webkit_print_operation_print(operation);
}

namespace {

// A snapshot asked of the engine, until its answer comes.
struct SnapshotRequest
{
    std::weak_ptr<void> view; // gone: the view was destroyed and nobody waits any more
    std::function<void(std::optional<PageSnapshot>)> done;
};

std::optional<PageSnapshot> pixelsOf(GdkTexture* texture)
{
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    PageSnapshot snapshot;
    snapshot.width = width;
    snapshot.height = height;
    snapshot.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The default memory format is B, G, R, A in memory: 0xAARRGGBB in a little-endian word.
    static_assert(std::endian::native == std::endian::little, "pixels are read as bytes B, G, R, A");
    gdk_texture_download(texture, reinterpret_cast<guchar*>(snapshot.pixels.data()),
                         static_cast<gsize>(width) * sizeof(std::uint32_t));
    for (std::uint32_t& pixel : snapshot.pixels) {
        pixel |= 0xFF000000u; // a page on the screen is opaque
    }
    return snapshot;
}

} // namespace

void BrowserView::takeSnapshot(std::function<void(std::optional<PageSnapshot>)> done)
{
    auto* request = new SnapshotRequest{std::shared_ptr<void>(d->m_self, d->m_self.get()), std::move(done)};
    webkit_web_view_get_snapshot(
        d->m_view.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<SnapshotRequest> asked(static_cast<SnapshotRequest*>(data));
            GErrorPtr error;
            const GObjectPtr<GdkTexture> texture(
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, outPtr(error)));
            std::optional<PageSnapshot> snapshot;
            if (texture) {
                snapshot = pixelsOf(texture.get());
            } else {
                logWarning("the engine made no picture of the page: %s", messageOf(error));
            }
            const auto alive = std::static_pointer_cast<Private*>(asked->view.lock());
            if (alive && *alive != nullptr && asked->done) {
                asked->done(std::move(snapshot));
            }
        },
        request);
}

std::string BrowserView::currentAddress() const
{
    return d->m_shownAddress;
}

bool BrowserView::canGoBack() const
{
    return webkit_web_view_can_go_back(d->m_view.get());
}

bool BrowserView::canGoForward() const
{
    return webkit_web_view_can_go_forward(d->m_view.get());
}

void BrowserView::setScrollBarsHidden(bool hidden)
{
    if (hidden && !d->m_hideScrollBars) {
        d->m_hideScrollBars.reset(webkit_user_style_sheet_new(
            "html, body { overflow: hidden !important; }", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
        webkit_user_content_manager_add_style_sheet(d->m_content.get(), d->m_hideScrollBars.get());
    } else if (!hidden && d->m_hideScrollBars) {
        webkit_user_content_manager_remove_style_sheet(d->m_content.get(), d->m_hideScrollBars.get());
        d->m_hideScrollBars.reset();
    }
}

void BrowserView::setSilent(bool silent)
{
    d->m_silent = silent;
}

bool BrowserView::silent() const
{
    return d->m_silent;
}

void BrowserView::refreshBlacklist()
{
    webkit_web_context_send_message_to_all_extensions(
        d->m_context.get(), webkit_user_message_new(webextension::snapshotChangedMessage, nullptr));
}

sigc::signal<bool(const NavigationRequest&)>& BrowserView::signalNavigation()
{
    return d->m_navigation;
}

sigc::signal<void()>& BrowserView::signalLoadStarted()
{
    return d->m_loadStarted;
}

sigc::signal<void()>& BrowserView::signalLoadFinished()
{
    return d->m_loadFinished;
}

sigc::signal<void(const std::string&, bool)>& BrowserView::signalLoadFailed()
{
    return d->m_loadFailed;
}

sigc::signal<void(double)>& BrowserView::signalProgress()
{
    return d->m_progress;
}

sigc::signal<void(const std::string&)>& BrowserView::signalStatusText()
{
    return d->m_statusTextChanged;
}

sigc::signal<void()>& BrowserView::signalHistoryChanged()
{
    return d->m_historyChanged;
}

std::unique_ptr<HiddenBrowser> BrowserView::createHiddenBrowser()
{
    Private* owner = d.get();
    return std::unique_ptr<HiddenBrowser>(
        new HiddenBrowser(d->m_view.get(), [owner](const std::optional<std::string>& address) {
            owner->reportDownload(address);
        }));
}

sigc::signal<HiddenBrowser*(const NewWindowRequest&)>& BrowserView::signalNewWindow()
{
    return d->m_newWindow;
}

sigc::signal<void(const std::optional<std::string>&)>& BrowserView::signalDownload()
{
    return d->m_download;
}

} // namespace zoobrix
