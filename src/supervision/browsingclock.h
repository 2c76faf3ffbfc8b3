#pragma once

#include "filter/gateservices.h"
#include "platform/repeatingtimer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zoobrix {

// The time clock: a bar that fills in 1000 steps over the chosen minutes; when it is full, browsing
// time is up and the navigation gate refuses every navigation until the clock is started or stopped again.
// The clock is a service of the program's context; the main window shows it through a View.
class BrowsingClock final : public TimeClock
{
public:
    static constexpr int fullPosition = 1000;
    static constexpr int msPerMinuteStep = 60; // 1000 steps of minutes × 60 ms make up the minutes

    static constexpr const char* emptyMessage = "You activated the clock, but did not enter a time span";
    static constexpr const char* notWholeMessage = "Only whole numbers are allowed";

    // How the clock shows itself in the main window.
    class View
    {
    public:
        virtual ~View() = default;
        virtual void showTimeBar(bool visible) = 0;
        virtual void setTimeBarPosition(int position) = 0;
        virtual void showTimeUpPage() = 0;
        virtual void showBrowserPage() = 0;
    };

    enum class StartResult
    {
        started,
        emptyMinutes,  // emptyMessage; the clock is unchanged
        notWholeNumber // notWholeMessage; the clock is unchanged
    };

    explicit BrowsingClock(TimerSource& timers);
    ~BrowsingClock() override;
    BrowsingClock(const BrowsingClock&) = delete;
    BrowsingClock& operator=(const BrowsingClock&) = delete;

    void setView(View* view);
    // Called after every change of the clock's state (a start, a stop, the run-out).
    void addListener(std::function<void()> listener);

    // startTimeClock with the text of the minutes field: runs from 0 (again) and shows the browser page.
    StartResult start(const std::string& minutesText);
    // stopTimeClock: the bar is hidden and back at 0; a "Time's up!" page stays.
    void stop();

    bool timeIsUp() const override { return m_position == fullPosition; }
    bool running() const { return m_timer->running(); }
    int position() const { return m_position; }
    bool barVisible() const { return m_barVisible; }
    std::chrono::milliseconds stepInterval() const { return m_timer->interval(); }

    // One step of the bar; the timer calls it.
    void tick();

private:
    void changed();

    std::unique_ptr<RepeatingTimer> m_timer;
    View* m_view = nullptr;
    std::vector<std::function<void()>> m_listeners;
    int m_position = 0;
    bool m_barVisible = false;
};

} // namespace zoobrix
