#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zoobrix {

// How long the watchdog waits before it starts again a browser that ended abnormally. A browser that ran a
// while is started again at once; one that keeps failing soon after it starts is started again less and
// less often (at most once a minute), so that a failure at every start does not keep the computer busy.
// The pause travels from one watchdog to the next in the restarted browser's environment.
class RestartPause
{
public:
    using Milliseconds = std::chrono::milliseconds;

    static constexpr const char* variable = "ZOOBRIX_RESTART_PAUSE_MS";
    static constexpr Milliseconds first{300};
    static constexpr Milliseconds longest{60000};
    // A browser that ran this long before it failed counts as having settled.
    static constexpr Milliseconds settled{60000};

    // The pause before this restart: previous is the pause before the restart of the browser that just
    // ended (nothing when it was not restarted by us), ran how long it ran.
    static Milliseconds next(std::optional<Milliseconds> previous, Milliseconds ran);

    // The pause as the environment carries it; nothing for a missing or unreadable value.
    static std::optional<Milliseconds> read(const char* text);
    static std::string write(Milliseconds pause);
};

} // namespace zoobrix
