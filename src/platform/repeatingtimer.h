#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zoobrix {

// A timer that calls its tick again and again at an interval while it runs, on the user-interface
// thread. The clocks take their timers from a TimerSource, so tests drive them tick by tick.
class RepeatingTimer
{
public:
    virtual ~RepeatingTimer() = default;
    // Starts the timer (again, from now) with the interval it has.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // A new interval restarts a running timer from now; the same interval changes nothing.
    virtual void setInterval(std::chrono::milliseconds interval) = 0;
    virtual std::chrono::milliseconds interval() const = 0;
};

class TimerSource
{
public:
    virtual ~TimerSource() = default;
    // A stopped timer with the given interval, calling tick at each interval while it runs. The timer may
    // be started, stopped or given a new interval from inside its own tick.
    virtual std::unique_ptr<RepeatingTimer> makeTimer(std::chrono::milliseconds interval,
                                                      std::function<void()> tick) = 0;
};

} // namespace zoobrix
