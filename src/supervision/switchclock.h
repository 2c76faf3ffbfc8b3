#pragma once

#include "platform/repeatingtimer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zoobrix {

// The switch clock: a figure walks along a strip, one pixel a tick, from one end to the other in the
// chosen minutes; at the end a whistle sounds and the other figure walks back. The interval is worked out
// afresh at every tick from the minutes and the strip's width. Positions are the figures' left edges in
// pixels from the strip's left edge.
class SwitchClock
{
public:
    static constexpr int firstInterval = 2000; // ms, until the first tick sets it
    static constexpr int rightStart = 3;       // the right-walking figure's place when the clock starts
    static constexpr int endMargin = 50;       // the end position is the strip's width minus this

    static constexpr const char* emptyMessage =
        "You activated the switch clock, but did not enter a time span ";

    enum class Figure
    {
        rightWalking, // Image8
        leftWalking   // Image10
    };

    // How the clock shows itself in the main window.
    class View
    {
    public:
        virtual ~View() = default;
        virtual void showStrip(bool visible) = 0;
        // Which figure shows and where both stand.
        virtual void placeFigures(Figure visible, int rightPosition, int leftPosition) = 0;
        virtual void whistle() = 0;
        virtual int stripWidth() const = 0;
    };

    // minutesText gives, at each tick, the minutes text the clock goes by.
    SwitchClock(TimerSource& timers, std::function<std::string()> minutesText);
    ~SwitchClock();
    SwitchClock(const SwitchClock&) = delete;
    SwitchClock& operator=(const SwitchClock&) = delete;

    void setView(View* view);
    void addListener(std::function<void()> listener);

    // startSwitchClock with the text of the dialog's minutes field: false (and nothing changes) when it is
    // empty; otherwise the strip shows, the timer runs, the figures go to their starting places.
    bool start(const std::string& fieldText);
    // stopSwitchClock: the strip hides, the timer stops.
    void stop();
    // The profile's switch: on shows and starts the clock with the figures at their starting places, off
    // hides and stops it.
    void applyProfile(bool on);

    // A click on a figure: pauses a running clock, resumes a paused one.
    void figureClicked();
    // A double click on a figure: it goes to its own end.
    void figureDoubleClicked(Figure figure);

    void tick();

    bool running() const { return m_timer->running(); }
    bool stripVisible() const { return m_stripVisible; }
    Figure visibleFigure() const { return m_visible; }
    int rightPosition() const { return m_right; }
    int leftPosition() const { return m_left; }
    std::chrono::milliseconds interval() const { return m_timer->interval(); }

private:
    void showStrip(bool visible);
    void show();
    void changed();
    int endPosition() const;

    std::unique_ptr<RepeatingTimer> m_timer;
    std::function<std::string()> m_minutesText;
    View* m_view = nullptr;
    std::vector<std::function<void()>> m_listeners;
    bool m_stripVisible = false;
    Figure m_visible = Figure::rightWalking;
    int m_right = 8;
    int m_left = 0;
};

} // namespace zoobrix
