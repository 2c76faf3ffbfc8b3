#include "platform/mainloopwait.h"

#include <chrono>
#include <glib.h>
#include <gtest/gtest.h>
#include <vector>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;

// Calls f from the main loop after ms milliseconds.
template <class F> void after(guint ms, F& f)
{
    g_timeout_add_once(
        ms, [](gpointer data) { (*static_cast<F*>(data))(); }, &f);
}

TEST(MainLoopWaitTest, AQuitBeforeTheRunEndsItAtOnce)
{
    MainLoopWait wait;
    bool timerRan = false;
    // Ends the wait later, should the quit have been lost.
    auto timer = [&] {
        timerRan = true;
        wait.quit();
    };
    after(200, timer);
    wait.quit();
    const auto start = std::chrono::steady_clock::now();
    wait.run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(timerRan);
    // The timer still runs later, in the next wait.
    MainLoopWait::pause(300ms);
    EXPECT_TRUE(timerRan);
}

TEST(MainLoopWaitTest, AWaitStartedInsideAnotherReturnsFirstAndTheOuterOneStillEnds)
{
    MainLoopWait outer;
    MainLoopWait inner;
    std::vector<const char*> order;
    // While the inner wait runs, the outer one is told to end: it ends only after the inner one.
    auto quitOuter = [&] { outer.quit(); };
    auto quitInner = [&] { inner.quit(); };
    auto startInner = [&] {
        after(20, quitOuter);
        after(60, quitInner);
        inner.run();
        order.push_back("inner");
    };
    after(10, startInner);
    outer.run();
    order.push_back("outer");
    EXPECT_EQ(order, (std::vector<const char*>{"inner", "outer"}));
}

TEST(MainLoopWaitTest, APauseLastsItsTimeWhileTimersRun)
{
    int ticks = 0;
    const guint timer = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return G_SOURCE_CONTINUE;
        },
        &ticks);
    const auto start = std::chrono::steady_clock::now();
    MainLoopWait::pause(200ms);
    const auto took = std::chrono::steady_clock::now() - start;
    g_source_remove(timer);
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, 2s);
    EXPECT_GE(ticks, 5);
}

} // namespace
} // namespace zoobrix
