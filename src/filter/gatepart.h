#pragma once

#include "filter/gateservices.h"
#include "filter/navigationgate.h"

#include <sigc++/sigc++.h>
#include <string>

namespace zoobrix {

class BrowserView;
class MainWindowHost;
struct NavigationRequest;

// The navigation gate on the main browser: every navigation the browser is about to make, for the page
// and for each of its frames, passes the translation hook (when the page asked for it) and the gate.
class GatePart final : private GateWindow
{
public:
    GatePart(MainWindowHost& host, BrowserView& browser, ProgramState& state, const UserProfile& profile,
             const FilterRules& rules, NavigationGate::Lists lists, TimeClock& clock, MediaDecision& media);
    GatePart(const GatePart&) = delete;
    GatePart& operator=(const GatePart&) = delete;

    NavigationGate& gate() { return m_gate; }

    // The main browser is about to navigate; true cancels.
    bool navigationRequested(const NavigationRequest& request);

    // The gate shows or hides the pop-up picture.
    sigc::signal<void(bool)>& signalPopupImage() { return m_popupImage; }
    // A theme package found on the web while the theme area is open.
    sigc::signal<void(const std::string&)>& signalThemePackage() { return m_themePackage; }

private:
    void setStatus(StatusState state) override;
    void setProgress(int percent) override;
    void stopClickTimer() override;
    void showBrowserPage() override;
    void setPopupImageVisible(bool visible) override;
    void setSilent(bool silent) override;
    bool themeAreaOpen() const override;
    void downloadThemePackage(const std::string& address) override;

    MainWindowHost& m_host;
    BrowserView& m_browser;
    NavigationGate m_gate;
    sigc::signal<void(bool)> m_popupImage;
    sigc::signal<void(const std::string&)> m_themePackage;
};

} // namespace zoobrix
