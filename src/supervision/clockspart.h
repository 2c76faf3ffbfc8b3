#pragma once

#include "supervision/browsingclock.h"
#include "supervision/switchclock.h"

#include <functional>
#include <gtkmm/builder.h>
#include <gtkmm/fixed.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/progressbar.h>
#include <memory>
#include <string>

namespace zoobrix {

class MainWindowHost;
struct UserProfile;

// The clocks in the main window: the time bar (ProgressBar1) along the bottom of the browser area and
// the "Time's up!" page (Timeup) of the time clock, and the switch clock's strip (Panel15) right above
// the bar with its two walking figures (Image8 walking right, Image10 walking left). The time clock
// itself is the program's service; the switch clock is this part's, with its timer (wisseltimer).
class ClocksPart final : private BrowsingClock::View, private SwitchClock::View
{
public:
    static constexpr const char* whistleSound = "fluit.wav";

    ClocksPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host, BrowsingClock& timeClock,
               TimerSource& timers, const UserProfile& profile);
    ~ClocksPart() override;
    ClocksPart(const ClocksPart&) = delete;
    ClocksPart& operator=(const ClocksPart&) = delete;

    SwitchClock& switchClock() { return *m_switch; }
    // Where the switch clock finds the minutes of the clock dialog's field, when the profile gives none.
    void setSwitchMinutesField(std::function<std::string()> fieldText) { m_fieldText = std::move(fieldText); }

    // Double and single clicks on a figure, as the mouse gives them.
    void figurePressed(SwitchClock::Figure figure, int presses);

private:
    // BrowsingClock::View
    void showTimeBar(bool visible) override;
    void setTimeBarPosition(int position) override;
    void showTimeUpPage() override;
    void showBrowserPage() override;
    // SwitchClock::View
    void showStrip(bool visible) override;
    void placeFigures(SwitchClock::Figure visible, int rightPosition, int leftPosition) override;
    void whistle() override;
    int stripWidth() const override;

    std::string switchMinutes() const;
    void connectFigure(Gtk::Widget& figure, SwitchClock::Figure which);

    MainWindowHost& m_host;
    BrowsingClock& m_timeClock;
    const UserProfile& m_profile;
    Gtk::ProgressBar& m_timeBar; // ProgressBar1
    Gtk::Fixed& m_strip;         // Panel15
    Gtk::Widget& m_rightFigure;  // Image8
    Gtk::Widget& m_leftFigure;   // Image10
    Gtk::Widget& m_browserArea;  // MainWindow: the strip spans it
    std::function<std::string()> m_fieldText;
    std::unique_ptr<SwitchClock> m_switch;
};

} // namespace zoobrix
