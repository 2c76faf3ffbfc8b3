#pragma once

#include "filter/popuphandler.h"

#include <gtkmm/builder.h>
#include <gtkmm/label.h>
#include <memory>
#include <sigc++/sigc++.h>

namespace zoobrix {

class BrowserView;
class HiddenBrowser;
class MainWindowHost;
class NavigationGate;
class SubresourceFilter;
struct NewWindowRequest;

// Pop-up windows on the main window: a page's request for a new window is judged; an allowed pop-up
// loads in a hidden browser and then opens in the main browser, in a frame of the size it asked for and
// without scroll bars. The parents' switch Label30 (with its picture Image34) blocks or allows the last
// pop-up; popupimage shows while a pop-up's page is loading.
class PopupPart final : private PopupWindow
{
public:
    struct Services
    {
        ProgramState& state;
        const FilterRules& rules;
        UrlLists& lists;
        AddressList& blocked;
        SubresourceFilter& subresourceFilter;
        NavigationGate& gate;
    };

    PopupPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host, BrowserView& browser,
              Services services);
    ~PopupPart();
    PopupPart(const PopupPart&) = delete;
    PopupPart& operator=(const PopupPart&) = delete;

    // A page of the main browser asks for a new window: the hidden browser to load it in, or nullptr.
    HiddenBrowser* newWindowRequested(const NewWindowRequest& request);

    // The main browser's page began loading / is complete.
    void pageStarted();
    void pageFinished();

    void setPopupImageVisible(bool visible) override;
    void label30Click(); // the pop-up switch

    // The reset: in 3 seconds the page is no longer treated as a pop-up's. Asking while it runs changes
    // nothing.
    void resetRequested();
    bool resetTimerRunning() const { return m_resetTimer.connected(); }

    PopupHandler& handler() { return m_handler; }
    // The hidden browser of the last pop-up let through; nullptr before the first.
    HiddenBrowser* hiddenBrowser() { return m_hidden.get(); }

private:
    HiddenBrowser* makeHiddenBrowser(bool withSizeRequest);

    void setStatus(StatusState state) override;
    void setPopupSwitchCaption(const std::string& caption) override;
    void setPopupSwitchVisible(bool visible) override;
    void resizeFrame(std::optional<int> width, std::optional<int> height) override;
    void navigateTo(const std::string& address) override;
    bool saveUrlLists() override;

    MainWindowHost& m_host;
    BrowserView& m_browser;
    Services m_services;
    Gtk::Label& m_switch;       // Label30
    Gtk::Widget& m_switchImage; // Image34
    Gtk::Widget& m_popupImage;  // popupimage
    PopupHandler m_handler;
    std::unique_ptr<HiddenBrowser> m_hidden; // made by the main browser: goes before it
    sigc::connection m_resetTimer;           // vertrager
};

} // namespace zoobrix
