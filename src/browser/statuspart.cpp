/*
 * Carries the decisions of the status indicator out on the window's widgets. setStatus() asks the
 * indicator for the effects of a state, copies its pictures to the widgets and then handles timer,
 * sound, address and caption. While the timer runs, blinkTick() advances the same indicator and
 * copies the pictures again.
 */
#include "browser/statuspart.h"

#include "core/mainwindowhost.h"
#include "filter/addresslist.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"

#include <algorithm>
#include <glibmm/main.h>
#include <string>

namespace zoobrix {

StatusPart::StatusPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host,
                       const AddressList& blocked)
    : m_host(host), m_blocked(blocked), m_image9(uiWidget(builder, "Image9")),
      m_image12(uiWidget(builder, "Image12")), m_image13(uiWidget(builder, "Image13")),
      m_toegestaan2(uiWidget(builder, "toegestaan2")), m_verboden2(uiWidget(builder, "verboden2")),
      m_kapot2(uiWidget(builder, "kapot2")), m_status2(uiWidget(builder, "status2")),
      m_reviewCaption(uiWidget<Gtk::Label>(builder, "accepteerblokkeer")),
      m_gauge(uiWidget<Gtk::ProgressBar>(builder, "Gauge2")), m_listOffers{&uiWidget(builder, "Label41"),
                                                                           &uiWidget(builder, "Image41"),
                                                                           &uiWidget(builder, "Label37"),
                                                                           &uiWidget(builder, "Image37")}
{}

StatusPart::~StatusPart()
{
    // The timer's slot holds a plain pointer to this object, so it must not outlive it.
    m_blinkTimer.disconnect();
}

void StatusPart::setStatus(StatusState state)
{
    const StatusEffects effects = m_status.setStatus(state, m_blocked.empty());
    applyPictures();
    // Stopped for every state, so that two timers never tick one counter. When a finished page
    // sets forbidden and then ready, this also ends the blinking just begun.
    m_blinkTimer.disconnect();
    if (effects.startBlinking) {
        m_blinkTimer = Glib::signal_timeout().connect(sigc::mem_fun(*this, &StatusPart::blinkTick),
                                                      StatusIndicator::blinkIntervalMs);
    }
    if (effects.playForbiddenSound) {
        m_host.playSound(StatusIndicator::forbiddenSound);
    }
    if (effects.setAddressBoxes) {
        m_showAddress.emit();
    }
    if (effects.reviewCaption) {
        m_reviewCaption.set_text(std::string(*effects.reviewCaption));
    }
}

void StatusPart::setProgress(int percent)
{
    // The bar takes a fraction from 0 to 1: 45 becomes 0.45. The text shows the number as given.
    m_gauge.set_fraction(std::clamp(percent, 0, 100) / 100.0);
    m_gauge.set_text(std::to_string(percent) + " %");
}

void StatusPart::hideListOffers()
{
    // Nothing in this class shows them again.
    for (Gtk::Widget* offer : m_listOffers) {
        offer->set_visible(false);
    }
}

void StatusPart::applyPictures()
{
    const StatusPictures& shown = m_status.pictures();
    m_image9.set_visible(shown.image9);
    m_image12.set_visible(shown.image12);
    m_image13.set_visible(shown.image13);
    m_toegestaan2.set_visible(shown.toegestaan2);
    m_verboden2.set_visible(shown.verboden2);
    m_kapot2.set_visible(shown.kapot2);
    m_status2.set_visible(shown.status2);
}

bool StatusPart::blinkTick()
{
    // Stays false until tick() answers; returning false makes glibmm remove the timer.
    bool goesOn = false;
    guarded("the blink timer", [&] {
        goesOn = m_status.tick();
        applyPictures();
    });
    return goesOn;
}

} // namespace zoobrix
