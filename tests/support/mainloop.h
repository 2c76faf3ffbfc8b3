#pragma once

#include <chrono>
#include <functional>
#include <glib.h>
#include <thread>

namespace zoobrix::test {

// Runs the main loop until done() holds or the time is up; returns done().
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        while (g_main_context_pending(nullptr)) {
            g_main_context_iteration(nullptr, FALSE);
        }
        if (!done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

} // namespace zoobrix::test
