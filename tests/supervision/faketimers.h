#pragma once

#include "platform/repeatingtimer.h"

#include <functional>
#include <memory>
#include <vector>

namespace zoobrix::test {

// Timers that tick only when a test says so: a minute of a clock runs in no time.
class FakeTimerSource final : public TimerSource
{
public:
    class Timer final : public RepeatingTimer
    {
    public:
        Timer(std::chrono::milliseconds interval, std::function<void()> tick)
            : m_interval(interval), m_tick(std::move(tick))
        {}
        void start() override { m_running = true; }
        void stop() override { m_running = false; }
        bool running() const override { return m_running; }
        void setInterval(std::chrono::milliseconds interval) override { m_interval = interval; }
        std::chrono::milliseconds interval() const override { return m_interval; }

        // Ticks n times while the timer runs; returns the ticks that happened.
        int fire(int n = 1)
        {
            int fired = 0;
            while (fired < n && m_running) {
                m_tick();
                ++fired;
            }
            return fired;
        }

    private:
        std::chrono::milliseconds m_interval;
        std::function<void()> m_tick;
        bool m_running = false;
    };

    std::unique_ptr<RepeatingTimer> makeTimer(std::chrono::milliseconds interval,
                                              std::function<void()> tick) override
    {
        auto timer = std::make_unique<Timer>(interval, std::move(tick));
        timers.push_back(timer.get());
        return timer;
    }

    // In the order they were made.
    std::vector<Timer*> timers;
};

} // namespace zoobrix::test
