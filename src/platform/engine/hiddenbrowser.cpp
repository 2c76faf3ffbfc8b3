#include "platform/engine/hiddenbrowser.h"

#include "base/glibptr.h"
#include "platform/engine/engineguards.h"
#include "platform/handlerguard.h"

#include <gtkmm/widget.h>
#include <webkit/webkit.h>

namespace zoobrix {

namespace {

int aliveCount = 0;

} // namespace

class HiddenBrowser::Private
{
public:
    Private(WebKitWebView* related, DownloadReport reportDownload);
    ~Private();
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char*, GError* error, gpointer self);
    static void onReadyToShow(WebKitWebView* view, gpointer self);
    static GtkWidget* refuseNewWindow(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
    static gboolean readNamedSides(gpointer self);

    GObjectPtr<WebKitWebView> m_view; // our reference
    Gtk::Widget* m_widget = nullptr;  // its wrapper, which lives as long as the view
    DownloadReport m_reportDownload;
    bool m_failed = false; // the current load failed
    guint m_namedSidesReader = 0;
    bool m_namesWidth = false;  // the page named the window's width
    bool m_namesHeight = false; // the page named the window's height
    sigc::signal<void(int, int)> m_sizeRequested;
    sigc::signal<void()> m_documentComplete;
};

HiddenBrowser::Private::Private(WebKitWebView* related, DownloadReport reportDownload)
    : m_reportDownload(std::move(reportDownload))
{
    ++aliveCount;
    // A related view shares the main view's web process, network session, settings and content.
    auto* view =
        static_cast<GtkWidget*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, nullptr));
    m_view.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
    m_widget = Glib::wrap(view);
    m_widget->set_expand(true);
    webkit_web_view_set_is_muted(m_view.get(), TRUE);

    engine::guardAgainstPage(m_view.get());
    // A pop-up cannot open pop-ups of its own.
    g_signal_connect(m_view.get(), "create", G_CALLBACK(&Private::refuseNewWindow), this);
    g_signal_connect(m_view.get(), "decide-policy", G_CALLBACK(&Private::onDecidePolicy), this);
    g_signal_connect(m_view.get(), "load-changed", G_CALLBACK(&Private::onLoadChanged), this);
    g_signal_connect(m_view.get(), "load-failed", G_CALLBACK(&Private::onLoadFailed), this);
    g_signal_connect(m_view.get(), "ready-to-show", G_CALLBACK(&Private::onReadyToShow), this);
}

HiddenBrowser::Private::~Private()
{
    if (m_namedSidesReader != 0) {
        g_source_remove(m_namedSidesReader);
    }
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
    webkit_web_view_stop_loading(m_view.get());
    // The page goes with the view; a parent that still holds the view keeps it (harmless now).
    m_view.reset();
    --aliveCount;
}

int HiddenBrowser::alive()
{
    return aliveCount;
}

gboolean HiddenBrowser::Private::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                                WebKitPolicyDecisionType type, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        // The pop-up's own address was judged when it was asked for; where it ends up is judged when
        // the main browser opens it.
        webkit_policy_decision_use(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        // A copy: handling the report may replace this hidden browser while the report runs.
        engine::decideResponse(decision, DownloadReport(d->m_reportDownload));
        return TRUE;
    }
    return FALSE;
}

void HiddenBrowser::Private::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
        d->m_failed = false;
    } else if (event == WEBKIT_LOAD_FINISHED && !d->m_failed) {
        guarded("a pop-up's finished page", [d] { d->m_documentComplete.emit(); });
    }
}

gboolean HiddenBrowser::Private::onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char*, GError* error,
                                              gpointer self)
{
    if (!g_error_matches(error, WEBKIT_MEDIA_ERROR, WEBKIT_MEDIA_ERROR_WILL_HANDLE_LOAD)) {
        static_cast<Private*>(self)->m_failed = true;
    }
    return TRUE; // no error page, not even a hidden one
}

// Which sides of the window the page named. The geometry of a fresh view is empty; the engine writes the
// position and size that the page's window features name into it as soon as our view is the answer to
// the page's request, in the same call, before the page's script goes on. Only later, in a message of its
// own, does the engine set the window's frame: every side filled in (from the opener's window when the
// page named none, from its smallest window of 100 × 100 for a link with a target) and clamped to at
// least 100. That message cannot come before the engine's web process has our answer, and the engine
// dispatches its messages at a lower priority than this reader's; so here the geometry still holds only
// what the page named, and a side above 0 is one it named.
gboolean HiddenBrowser::Private::readNamedSides(gpointer self)
{
    auto* d = static_cast<Private*>(self);
    d->m_namedSidesReader = 0;
    GdkRectangle geometry{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(d->m_view.get()), &geometry);
    d->m_namesWidth = geometry.width > 0;
    d->m_namesHeight = geometry.height > 0;
    return G_SOURCE_REMOVE;
}

void HiddenBrowser::Private::onReadyToShow(WebKitWebView* view, gpointer self)
{
    auto* d = static_cast<Private*>(self);
    if (!d->m_namesWidth && !d->m_namesHeight) {
        return; // a window of no particular size: no size request
    }
    // The engine's frame by now: the named sides as the engine made them (at least 100, at most the screen).
    GdkRectangle geometry{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    const int width = d->m_namesWidth ? geometry.width : 0;
    const int height = d->m_namesHeight ? geometry.height : 0;
    guarded("a pop-up's size", [&] { d->m_sizeRequested.emit(width, height); });
}

HiddenBrowser::HiddenBrowser(void* relatedView, DownloadReport reportDownload)
    : d(std::make_unique<Private>(static_cast<WebKitWebView*>(relatedView), std::move(reportDownload)))
{}

HiddenBrowser::~HiddenBrowser() = default;

void HiddenBrowser::takeWindowRequest()
{
    if (d->m_namedSidesReader == 0) {
        d->m_namedSidesReader = g_idle_add_full(G_PRIORITY_HIGH, &Private::readNamedSides, d.get(), nullptr);
    }
}

Gtk::Widget& HiddenBrowser::widget()
{
    return *d->m_widget;
}

std::string HiddenBrowser::currentAddress() const
{
    return engine::text(webkit_web_view_get_uri(d->m_view.get()));
}

sigc::signal<void(int, int)>& HiddenBrowser::signalSizeRequested()
{
    return d->m_sizeRequested;
}

sigc::signal<void()>& HiddenBrowser::signalDocumentComplete()
{
    return d->m_documentComplete;
}

void* HiddenBrowser::engineView() const
{
    return d->m_view.get();
}

} // namespace zoobrix
