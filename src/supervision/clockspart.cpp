/*
 * Ties the two clocks to the widgets of the main window. Calls come in from both clocks through
 * their View interfaces and end in a widget or in the host, while clicks on the figures go the
 * other way, to the switch clock. The minutes of the switch clock are fetched through a callback,
 * so it gets the values of the moment it asks.
 */
#include "supervision/clockspart.h"

#include "core/mainwindowhost.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "profiles/userprofile.h"

namespace zoobrix {

// m_switch is declared last, so the profile and m_fieldText exist before its callback can be
// called.
ClocksPart::ClocksPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host,
                       BrowsingClock& timeClock, TimerSource& timers, const UserProfile& profile)
    : m_host(host), m_timeClock(timeClock), m_profile(profile),
      m_timeBar(uiWidget<Gtk::ProgressBar>(builder, "ProgressBar1")),
      m_strip(uiWidget<Gtk::Fixed>(builder, "Panel15")), m_rightFigure(uiWidget(builder, "Image8")),
      m_leftFigure(uiWidget(builder, "Image10")), m_browserArea(uiWidget(builder, "MainWindow")),
      m_switch(std::make_unique<SwitchClock>(timers, [this] { return switchMinutes(); }))
{
    connectFigure(m_rightFigure, SwitchClock::Figure::rightWalking);
    connectFigure(m_leftFigure, SwitchClock::Figure::leftWalking);
    m_timeClock.setView(this);
    m_switch->setView(this);
}

// The time clock is not owned here and holds a plain pointer to this view, which must be cleared
// before the object goes.
ClocksPart::~ClocksPart()
{
    m_timeClock.setView(nullptr);
    m_switch->setView(nullptr);
}

void ClocksPart::connectFigure(Gtk::Widget& figure, SwitchClock::Figure which)
{
    figure.set_cursor("pointer");
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    click->signal_pressed().connect(
        [this, which](int presses, double, double) {
            guarded("a click on a walking figure", [&] { figurePressed(which, presses); });
        },
        false);
    figure.add_controller(click);
}

void ClocksPart::figurePressed(SwitchClock::Figure figure, int presses)
{
    // GTK reports every press with its count, so a double click arrives as 1 and then 2:
    // figureClicked runs first, figureDoubleClicked after it. A third quick press counts 3 and is
    // taken as a single click.
    if (presses == 2) {
        m_switch->figureDoubleClicked(figure);
    } else {
        m_switch->figureClicked();
    }
}

std::string ClocksPart::switchMinutes() const
{
    // The profile's minutes as the record stands now, saved or not.
    if (m_profile.StartWisselKlok && !m_profile.MinWisselKlok.empty()) {
        return m_profile.MinWisselKlok;
    }
    // Reached when the profile's switch clock is off or has no minutes; without a field callback
    // the answer is empty text.
    return m_fieldText ? m_fieldText() : std::string();
}

void ClocksPart::showTimeBar(bool visible)
{
    m_timeBar.set_visible(visible);
}

void ClocksPart::setTimeBarPosition(int position)
{
    // GTK wants a fraction from 0 to 1: position 250 gives 0.25. Without the cast the integer
    // division would give 0 until the bar is full.
    m_timeBar.set_fraction(static_cast<double>(position) / BrowsingClock::fullPosition);
}

void ClocksPart::showTimeUpPage()
{
    m_host.showCentrePage(CentrePage::Timeup);
}

void ClocksPart::showBrowserPage()
{
    m_host.showCentrePage(CentrePage::BrowserPage);
}

void ClocksPart::showStrip(bool visible)
{
    m_strip.set_visible(visible);
}

void ClocksPart::placeFigures(SwitchClock::Figure visible, int rightPosition, int leftPosition)
{
    // Both figures are moved, the hidden one too, so it already stands in its place when it is
    // shown.
    m_strip.move(m_rightFigure, rightPosition, 0);
    m_strip.move(m_leftFigure, leftPosition, 0);
    m_rightFigure.set_visible(visible == SwitchClock::Figure::rightWalking);
    m_leftFigure.set_visible(visible == SwitchClock::Figure::leftWalking);
}

void ClocksPart::whistle()
{
    m_host.playSound(whistleSound);
}

int ClocksPart::stripWidth() const
{
    // The strip spans the browser area, also while it is hidden.
    return m_browserArea.get_width();
}

} // namespace zoobrix
