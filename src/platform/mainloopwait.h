#pragma once

#include <chrono>
#include <glib.h>
#include <memory>

namespace zoobrix {

// One wait of a caller that needs an answer or a result before it goes on: run() turns this thread's main
// loop until quit(), so windows are drawn and answer, and timers, transfers' events and other handlers run
// meanwhile. Those handlers may start waits of their own: waits nest, and an inner one returns first. A
// wait serves one run. No GTK.
class MainLoopWait
{
public:
    MainLoopWait();
    MainLoopWait(const MainLoopWait&) = delete;
    MainLoopWait& operator=(const MainLoopWait&) = delete;

    // Turns the main loop until quit(); returns at once when quit() came first.
    void run();
    // Ends run(), or the run to come when it has not begun.
    void quit();

    // Turns the main loop for the given time.
    static void pause(std::chrono::milliseconds time);

private:
    struct Unref
    {
        void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
    };
    std::unique_ptr<GMainLoop, Unref> m_loop;
    bool m_quit = false;
};

} // namespace zoobrix
