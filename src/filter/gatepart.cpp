#include "filter/gatepart.h"

#include "core/mainwindowhost.h"
#include "platform/engine/browserview.h"

#include <memory>
#include <optional>
#include <string_view>

namespace zoobrix {

GatePart::GatePart(MainWindowHost& host, BrowserView& browser, ProgramState& state,
                   const UserProfile& profile, const FilterRules& rules, NavigationGate::Lists lists,
                   TimeClock& clock, MediaDecision& media)
    : m_host(host), m_browser(browser), m_gate(state, profile, rules, lists, clock, media, *this)
{}

bool GatePart::navigationRequested(const NavigationRequest& request)
{
    // A frame is judged in its page (an embedded frame of an allowed page is allowed with it).
    const std::string_view page =
        request.mainFrame ? std::string_view() : std::string_view(request.pageAddress);
    // Addresses that the page itself asks for pass the translation hook first. Neither call throws.
    if (request.pageInitiated) {
        m_gate.translateAddress(request.url, page);
    }
    // A media address waits for its probe: the engine holds the navigation until the gate answers.
    struct Pending
    {
        bool returned = false;
        std::optional<bool> cancel;
        std::shared_ptr<HeldNavigation> held;
    };
    auto pending = std::make_shared<Pending>();
    m_gate.decideNavigation(request.url, page, [pending](bool cancel) {
        if (!pending->returned) {
            pending->cancel = cancel;
        } else if (pending->held) {
            pending->held->answer(cancel);
            pending->held.reset();
        }
    });
    pending->returned = true;
    if (pending->cancel) {
        return *pending->cancel;
    }
    if (request.hold) {
        pending->held = request.hold();
    }
    // Unheld (a caller that cannot wait), the navigation does not happen.
    return true;
}

void GatePart::setStatus(StatusState state)
{
    m_host.setStatus(state);
}

void GatePart::setProgress(int percent)
{
    m_host.setProgress(percent);
}

void GatePart::stopClickTimer()
{
    m_host.endUserClick();
}

void GatePart::showBrowserPage()
{
    m_host.showCentrePage(CentrePage::BrowserPage);
}

void GatePart::setPopupImageVisible(bool visible)
{
    m_popupImage.emit(visible);
}

void GatePart::setSilent(bool silent)
{
    m_browser.setSilent(silent);
}

bool GatePart::themeAreaOpen() const
{
    return m_host.themeAreaOpen();
}

void GatePart::downloadThemePackage(const std::string& address)
{
    m_themePackage.emit(address);
}

} // namespace zoobrix
