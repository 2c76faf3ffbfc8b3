#include "platform/mainloopwait.h"

namespace zoobrix {

MainLoopWait::MainLoopWait() : m_loop(g_main_loop_new(nullptr, FALSE)) {}

void MainLoopWait::run()
{
    // A quit before the run would be lost to the loop itself (its run begins with "running").
    if (!m_quit) {
        g_main_loop_run(m_loop.get());
    }
}

void MainLoopWait::quit()
{
    m_quit = true;
    g_main_loop_quit(m_loop.get());
}

void MainLoopWait::pause(std::chrono::milliseconds time)
{
    MainLoopWait wait;
    g_timeout_add_once(
        static_cast<guint>(time.count()), [](gpointer data) { static_cast<MainLoopWait*>(data)->quit(); },
        &wait);
    wait.run();
}

} // namespace zoobrix
