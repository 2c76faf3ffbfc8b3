#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sigc++/sigc++.h>
#include <string>
#include <vector>

namespace Gtk {
class Widget;
}

namespace zoobrix {

class HiddenBrowser;

// A navigation decision that its handler gives later (the engine waits; the window runs meanwhile).
class HeldNavigation
{
public:
    virtual ~HeldNavigation() = default;
    // Cancel or let through; only the first answer counts. A decision dropped unanswered is cancelled.
    virtual void answer(bool cancel) = 0;
};

// One navigation the engine is about to make, as the gate needs to see it.
struct NavigationRequest
{
    std::string url; // the address as the engine will load it
    // The page itself, not a frame inside it. The engine does not tell; true only when certain: a navigation
    // of navigateTo, goBack or goForward, and a redirect hop of the page's own load. Links, scripts, forms
    // and frames give false.
    bool mainFrame = true;
    bool redirect = false;      // a redirect hop of an earlier navigation
    bool userGesture = false;   // started by a click or key press in the page
    bool pageInitiated = false; // started by the page (link, script, form, redirect), not by navigateTo
    std::string pageAddress;    // the page the navigation starts from (for a frame: the page that holds it)
    // Called by the handler, while it runs, to answer later through the returned object; what the handler
    // returns is then not looked at.
    std::function<std::shared_ptr<HeldNavigation>()> hold;
};

// A page asks for a new window (a link with a target, a script opening a window).
struct NewWindowRequest
{
    std::string url; // the address the window is to show (may be empty or "about:blank")
    bool userGesture = false;
};

// A picture of the page as the engine shows it: width × height pixels, rows from the top, each 0xAARRGGBB.
struct PageSnapshot
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The embedded web engine (WebKitGTK), set up for a child: no dialogs of its own, no context menu, no
// developer tools, no fullscreen takeover, every permission request denied, pages cannot close the window,
// a navigation error never shows the engine's error page. Sub-resources of blocked sites are refused in
// the engine's web processes by our extension, which reads the snapshot file named in Options.
class BrowserView
{
public:
    struct Options
    {
        std::filesystem::path websiteDataFolder;  // cookies and site data, kept across runs
        std::filesystem::path websiteCacheFolder; // the engine's disk cache
        std::filesystem::path extensionFolder;    // folder holding the web-process extension library
        std::filesystem::path blacklistSnapshot;  // the file the extension reads (see refreshBlacklist)
        // The network guard (FilteringProxy::address()) that every request of the engine goes through; it
        // reaches the user's own proxies itself. Empty: the engine uses the user's proxy settings.
        std::string networkGuard;
        // The engine's sandbox for its web processes. Switching it off sets the engine's process-wide
        // switch (an environment variable) for every view made afterwards; only tests running as root may.
        bool sandbox = true;
    };

    explicit BrowserView(const Options& options);
    ~BrowserView();
    BrowserView(const BrowserView&) = delete;
    BrowserView& operator=(const BrowserView&) = delete;

    Gtk::Widget& widget();

    void navigateTo(const std::string& address);
    void goBack();
    void goForward();
    void stopLoading();
    // Loads the page shown again through navigateTo(currentAddress()), so the gate judges it again; nothing
    // before any page was shown.
    void refreshPage();
    void print();
    // The address of the page shown now, as the child sees it: a load asked for or under way shows its
    // address only once its page commits (after its redirects); a load refused or failed leaves the page
    // shown and its address; an anchor or the history API changes it at once. Empty until a page was shown.
    std::string currentAddress() const;
    bool canGoBack() const;
    bool canGoForward() const;
    // Hides the page's scroll bars (for a pop-up shown in the frame) from now on, for this page and the next.
    void setScrollBarsHidden(bool hidden);
    // The engine never shows dialogs of its own for a child, whatever this says: alerts are swallowed,
    // questions answered "no", prompts, log-ins, certificate questions, file and colour choosers refused.
    // The flag is kept for whoever asks.
    void setSilent(bool silent);
    bool silent() const;

    // A picture of the visible part of the page, as the engine draws it, handed to done when the engine has
    // made it; nothing when it could not. done is never called after this view is gone.
    void takeSnapshot(std::function<void(std::optional<PageSnapshot>)> done);

    // Tells the extension in every web process to read the snapshot file again (after it was rewritten
    // with BlacklistSnapshot::write).
    void refreshBlacklist();

    // A view related to this one, for a pop-up to load in; it must not outlive this view.
    std::unique_ptr<HiddenBrowser> createHiddenBrowser();

    // Answer true to cancel, or hold the request (NavigationRequest::hold) and answer later. Fired for the
    // page, every frame (nested too) and every redirect hop. A handler that throws cancels.
    sigc::signal<bool(const NavigationRequest&)>& signalNavigation();
    // The page (main frame) began loading / its document is complete / its load failed. A failed load is
    // not reported as complete. cancelledByUs: the load was cancelled (refused by signalNavigation, stopped,
    // replaced by another load), not a network or server failure. The engine's error page never shows.
    sigc::signal<void()>& signalLoadStarted();
    sigc::signal<void()>& signalLoadFinished();
    sigc::signal<void(const std::string& failingAddress, bool cancelledByUs)>& signalLoadFailed();
    sigc::signal<void(double fraction)>& signalProgress();
    sigc::signal<void(const std::string& text)>& signalStatusText(); // e.g. the link under the mouse
    sigc::signal<void()>& signalHistoryChanged();                    // back/forward availability
    // A page asks for a new window. Answer the hidden browser (made by createHiddenBrowser and kept by the
    // caller) to load it in, or nullptr to refuse it. A handler that throws refuses. No window is ever
    // shown.
    sigc::signal<HiddenBrowser*(const NewWindowRequest&)>& signalNewWindow();
    // This view or a hidden browser made by it was about to download address (nullopt when it could not
    // be told): a response it cannot show, an attachment, a download link. Nothing is ever downloaded; the
    // signal only reports.
    sigc::signal<void(const std::optional<std::string>& address)>& signalDownload();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace zoobrix
