#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <sigc++/sigc++.h>
#include <string>

namespace Gtk {
class Widget;
}

namespace zoobrix {

// The hidden browser that a pop-up is loaded into: a second view of the engine, related to the main
// view (it shares its web process, so the opening page's window.open() gets a working window), never
// shown to the child and muted. It opens no windows of its own, shows no dialogs, and every download it
// would start is refused and reported to the main view's download signal. Made by
// BrowserView::createHiddenBrowser; it must not outlive that view.
class HiddenBrowser
{
public:
    ~HiddenBrowser();
    HiddenBrowser(const HiddenBrowser&) = delete;
    HiddenBrowser& operator=(const HiddenBrowser&) = delete;

    // How many hidden browsers exist now.
    static int alive();

    // The view's widget. It needs no place in a window to load; placed in one, the engine adds the
    // window's surroundings to the size a pop-up asks for.
    Gtk::Widget& widget();
    std::string currentAddress() const;

    // The pop-up asked for a content area of width × height pixels; 0 for a side it does not name. Only a
    // pop-up that names a width or a height asks: a link with a target, or a script's window that names no
    // size (only a position, say), never reports here.
    sigc::signal<void(int width, int height)>& signalSizeRequested();
    // Its page (not a frame inside it) is complete. A failed load is not complete.
    sigc::signal<void()>& signalDocumentComplete();

    // The engine's view (for the main view's new-window answer).
    void* engineView() const;

private:
    friend class BrowserView;
    using DownloadReport = std::function<void(const std::optional<std::string>& address)>;
    HiddenBrowser(void* relatedView, DownloadReport reportDownload);
    // The main view has just given this view to the engine for a page's new window.
    void takeWindowRequest();

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace zoobrix
