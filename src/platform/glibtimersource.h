#pragma once

#include "platform/repeatingtimer.h"

namespace zoobrix {

// Timers of the GLib main loop (the user-interface thread's loop).
class GlibTimerSource final : public TimerSource
{
public:
    std::unique_ptr<RepeatingTimer> makeTimer(std::chrono::milliseconds interval,
                                              std::function<void()> tick) override;
};

} // namespace zoobrix
