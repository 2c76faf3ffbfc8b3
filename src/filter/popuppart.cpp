#include "filter/popuppart.h"

#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "filter/navigationgate.h"
#include "filter/subresourcefilter.h"
#include "platform/desktop/uiwidget.h"
#include "platform/engine/browserview.h"
#include "platform/engine/hiddenbrowser.h"
#include "platform/handlerguard.h"

#include <glibmm/main.h>
#include <gtkmm/gestureclick.h>

namespace zoobrix {

PopupPart::PopupPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host, BrowserView& browser,
                     Services services)
    : m_host(host), m_browser(browser), m_services(services),
      m_switch(uiWidget<Gtk::Label>(builder, "Label30")), m_switchImage(uiWidget(builder, "Image34")),
      m_popupImage(uiWidget(builder, "popupimage")),
      m_handler(services.state, services.rules, services.lists, services.blocked, *this)
{
    auto click = Gtk::GestureClick::create();
    click->signal_released().connect(
        [this](int, double, double) { guarded("Label30", [this] { label30Click(); }); });
    m_switch.add_controller(click);
}

PopupPart::~PopupPart()
{
    m_resetTimer.disconnect();
    m_hidden.reset();
}

HiddenBrowser* PopupPart::newWindowRequested(const NewWindowRequest& request)
{
    HiddenBrowser* answer = nullptr;
    guarded("a new window", [&] {
        // The page announces the pop-up's address, as it does every address it asks for; the decision
        // judges the address announced last.
        m_services.gate.translateAddress(request.url);
        switch (m_handler.decide(m_services.state.lastAddress)) {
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

HiddenBrowser* PopupPart::makeHiddenBrowser(bool withSizeRequest)
{
    // There is one hidden browser: the last pop-up's goes with everything it still runs. It is placed in
    // no window: the engine loads it all the same, and a view in a window would have the engine add the
    // window's surroundings to the size the pop-up asks for.
    m_hidden.reset();
    m_hidden = m_browser.createHiddenBrowser();
    HiddenBrowser* hidden = m_hidden.get();
    hidden->signalDocumentComplete().connect([this, hidden] {
        guarded("a pop-up's page", [&] { m_handler.hiddenPageComplete(hidden->currentAddress()); });
    });
    if (withSizeRequest) {
        hidden->signalSizeRequested().connect([this](int width, int height) {
            guarded("a pop-up's size", [&] { m_handler.sizeRequested(width, height); });
        });
    }
    return hidden;
}

void PopupPart::pageStarted()
{
    // A page that comes from a pop-up shows no scroll bars.
    m_browser.setScrollBarsHidden(m_services.state.popupMode);
}

void PopupPart::pageFinished()
{
    ProgramState& state = m_services.state;
    // The switch, for the pop-up whose page this is.
    setPopupSwitchVisible(state.popupMode);
    // A pop-up's content shows without scroll bars.
    guarded("the pop-up's scroll bars", [&] { m_browser.setScrollBarsHidden(state.popupMode); });
    state.popupMode = false;
}

void PopupPart::label30Click()
{
    m_handler.switchClicked();
}

void PopupPart::resetRequested()
{
    if (m_resetTimer.connected()) {
        return;
    }
    m_resetTimer = Glib::signal_timeout().connect(
        [this] {
            m_resetTimer.disconnect();
            guarded("the pop-up reset", [this] { m_handler.resetTimerFired(); });
            return false;
        },
        PopupHandler::resetDelayMs);
}

void PopupPart::setPopupImageVisible(bool visible)
{
    m_popupImage.set_visible(visible);
}

void PopupPart::setStatus(StatusState state)
{
    m_host.setStatus(state);
}

void PopupPart::setPopupSwitchCaption(const std::string& caption)
{
    m_switch.set_text(caption);
}

void PopupPart::setPopupSwitchVisible(bool visible)
{
    m_switch.set_visible(visible);
    m_switchImage.set_visible(visible);
}

void PopupPart::resizeFrame(std::optional<int> width, std::optional<int> height)
{
    m_host.setFrameSize(width, height);
}

void PopupPart::navigateTo(const std::string& address)
{
    m_host.navigateTo(address);
}

bool PopupPart::saveUrlLists()
{
    return m_services.subresourceFilter.saveUrlLists();
}

} // namespace zoobrix
