/*
 * Checks the reading of minutes typed by the user and the two clocks that run on them, without
 * waiting for real time. FakeTimerSource hands the clocks timers whose ticks the tests fire by
 * hand, and fire returns how many ticks really ran, which is fewer than asked once the clock stops
 * its timer. ClockScreen and StripScreen are the clocks' views and keep the last values they were
 * sent. The time clock fixes its interval at start, whereas the switch clock works its interval
 * out again at each tick from the current minutes and strip width.
 */
#include "faketimers.h"
#include "supervision/browsingclock.h"
#include "supervision/minutestext.h"
#include "supervision/switchclock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using test::FakeTimerSource;

// --- Minutes -----------------------------------------------------------------------------------------

struct WholeCase
{
    const char* text;
    MinutesText::Whole kind;
    // 0 whenever the kind is not valid.
    int minutes;
};

class WholeMinutes : public ::testing::TestWithParam<WholeCase>
{};

TEST_P(WholeMinutes, ReadsTheTimeClocksField)
{
    const auto reading = MinutesText::whole(GetParam().text);
    EXPECT_EQ(reading.kind, GetParam().kind) << '"' << GetParam().text << '"';
    EXPECT_EQ(reading.minutes, GetParam().minutes);
}

using W = MinutesText::Whole;
// A leading blank or plus sign is accepted, a trailing blank is not. Blanks alone count as empty,
// not as a wrong number, because the clock reports the two differently. 527040 is the largest
// value accepted, and a number too long for an int is refused, not wrapped round.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeMinutes,
    ::testing::Values(WholeCase{"30", W::valid, 30}, WholeCase{" 30", W::valid, 30},
                      WholeCase{"+7", W::valid, 7}, WholeCase{"1", W::valid, 1},
                      WholeCase{"30 ", W::notAccepted, 0}, WholeCase{"", W::empty, 0},
                      WholeCase{"   ", W::empty, 0}, WholeCase{"0", W::notAccepted, 0},
                      WholeCase{"-5", W::notAccepted, 0}, WholeCase{"-0", W::notAccepted, 0},
                      WholeCase{"3.5", W::notAccepted, 0}, WholeCase{"abc", W::notAccepted, 0},
                      WholeCase{"+", W::notAccepted, 0}, WholeCase{"527040", W::valid, 527040},
                      WholeCase{"527041", W::notAccepted, 0},
                      WholeCase{"99999999999999999999", W::notAccepted, 0}));

struct DecimalCase
{
    const char* text;
    double minutes; // 0: not usable
};

class DecimalMinutes : public ::testing::TestWithParam<DecimalCase>
{};

TEST_P(DecimalMinutes, ReadsTheSwitchClocksMinutes)
{
    const auto value = MinutesText::decimal(GetParam().text);
    // 0 can mark the unusable cases because 0 minutes is itself refused. The check asks whether
    // there is a value at all, not whether it is zero.
    if (GetParam().minutes == 0) {
        EXPECT_FALSE(value) << GetParam().text;
    } else {
        ASSERT_TRUE(value) << GetParam().text;
        EXPECT_DOUBLE_EQ(*value, GetParam().minutes);
    }
}

// More lenient than the whole-minute field: blanks on both sides and a comma or point are
// accepted. Signs below zero, exponents and a second point are not.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalMinutes,
                         ::testing::Values(DecimalCase{"5", 5}, DecimalCase{" 5 ", 5},
                                           DecimalCase{"2,5", 2.5}, DecimalCase{"0.5", 0.5},
                                           DecimalCase{"0", 0}, DecimalCase{"-1", 0}, DecimalCase{"abc", 0},
                                           DecimalCase{"", 0}, DecimalCase{"1e3", 0},
                                           DecimalCase{"1.2.3", 0}));

// --- The time clock ------------------------------------------------------------------------------------

struct ClockScreen final : BrowsingClock::View
{
    void showTimeBar(bool visible) override { barVisible = visible; }
    void setTimeBarPosition(int position) override { barPosition = position; }
    void showTimeUpPage() override { page = "Timeup"; }
    void showBrowserPage() override { page = "BrowserPage"; }

    bool barVisible = false;
    // -1 is no position on the bar, so a position that was never sent cannot pass for 0.
    int barPosition = -1;
    std::string page = "BrowserPage";
};

class TimeClockTest : public ::testing::Test
{
protected:
    // The body runs after all members are constructed, so the screen declared last already exists
    // here.
    TimeClockTest() { clock.setView(&screen); }
    // The clock keeps using its first timer over restarts, which is why tests can read a new
    // interval from the same index.
    FakeTimerSource::Timer& timer() { return *timers.timers.at(0); }

    // Declared before the clock, so that it is constructed first and outlives it.
    FakeTimerSource timers;
    BrowsingClock clock{timers};
    ClockScreen screen;
};

// The bar fills in 1000 steps, so the interval is the time divided by 1000: 60000 ms / 1000 = 60
// ms.
TEST_F(TimeClockTest, OneMinuteRunsOutAfterAThousandStepsOfSixtyMilliseconds)
{
    ASSERT_EQ(clock.start("1"), BrowsingClock::StartResult::started);
    EXPECT_EQ(timer().interval(), std::chrono::milliseconds(60));
    EXPECT_TRUE(screen.barVisible);
    EXPECT_EQ(timer().fire(999), 999);
    EXPECT_FALSE(clock.timeIsUp());
    EXPECT_EQ(screen.page, "BrowserPage");

    // Five ticks are asked for and one runs: the thousandth, which fills the bar.
    EXPECT_EQ(timer().fire(5), 1) << "the timer stops when the bar is full";
    EXPECT_TRUE(clock.timeIsUp());
    EXPECT_FALSE(clock.running());
    EXPECT_EQ(screen.page, "Timeup");
    EXPECT_TRUE(screen.barVisible);
    EXPECT_EQ(screen.barPosition, BrowsingClock::fullPosition);
}

TEST_F(TimeClockTest, StopAfterTheRunOutHidesTheBarAndLeavesThePage)
{
    clock.start("2");
    // 120000 ms / 1000 steps.
    EXPECT_EQ(timer().interval(), std::chrono::milliseconds(120));
    timer().fire(1000);
    ASSERT_TRUE(clock.timeIsUp());

    // Stop clears the time-up state and resets the bar, but does not ask the view for the browser
    // page.
    clock.stop();
    EXPECT_FALSE(clock.timeIsUp());
    EXPECT_FALSE(screen.barVisible);
    EXPECT_EQ(screen.barPosition, 0);
    EXPECT_EQ(screen.page, "Timeup") << "the page stays until the next navigation";
}

TEST_F(TimeClockTest, StartingAgainRunsFromZeroAndShowsTheBrowserPage)
{
    clock.start("1");
    timer().fire(1000);
    ASSERT_EQ(screen.page, "Timeup");

    // Unlike stop, a new start does bring the browser page back; the leading blank is accepted
    // here too.
    ASSERT_EQ(clock.start(" 3"), BrowsingClock::StartResult::started);
    EXPECT_FALSE(clock.timeIsUp());
    EXPECT_TRUE(clock.running());
    EXPECT_EQ(clock.position(), 0);
    EXPECT_EQ(screen.page, "BrowserPage");
    EXPECT_EQ(timer().interval(), std::chrono::milliseconds(180));

    // Half way through, so that the return to 0 shows a restart and not an untouched clock.
    timer().fire(500);
    clock.start("3");
    EXPECT_EQ(clock.position(), 0) << "a running clock starts again from 0";
}

TEST_F(TimeClockTest, RefusedMinutesLeaveTheClockAsItWas)
{
    clock.start("10");
    // One position per tick, so the clock stands at 250 when the refused starts come in.
    timer().fire(250);
    // A refused start must leave position, running state and interval alone; 10 minutes keep their
    // 600 ms.
    for (const char* text : {"", "  ", "30 ", "0", "-5", "ten"}) {
        const auto result = clock.start(text);
        EXPECT_NE(result, BrowsingClock::StartResult::started) << '"' << text << '"';
        EXPECT_EQ(clock.position(), 250) << text;
        EXPECT_TRUE(clock.running()) << text;
        EXPECT_EQ(timer().interval(), std::chrono::milliseconds(600)) << text;
    }
    EXPECT_EQ(clock.start(""), BrowsingClock::StartResult::emptyMinutes);
    EXPECT_EQ(clock.start("0"), BrowsingClock::StartResult::notWholeNumber);
}

// --- The switch clock ----------------------------------------------------------------------------------

struct StripScreen final : SwitchClock::View
{
    void showStrip(bool shown) override { stripVisible = shown; }
    // The right-walking figure's position comes first, then the left-walking one's; swapping the
    // two ints would still compile.
    void placeFigures(SwitchClock::Figure which, int right, int left) override
    {
        visible = which;
        rightPosition = right;
        leftPosition = left;
    }
    void whistle() override { ++whistles; }
    int stripWidth() const override { return width; }

    // Tests change this between ticks to resize the strip.
    int width = 650;
    bool stripVisible = false;
    SwitchClock::Figure visible = SwitchClock::Figure::rightWalking;
    int rightPosition = -1;
    int leftPosition = -1;
    int whistles = 0;
};

class SwitchClockTest : public ::testing::Test
{
protected:
    SwitchClockTest() { clock.setView(&screen); }
    FakeTimerSource::Timer& timer() { return *timers.timers.at(0); }

    // Ticks until the next whistle; the number of ticks it took.
    int ticksToWhistle(int limit = 5000)
    {
        // Compares with the count before the loop, so it can be called repeatedly in one test. The
        // tick that whistles is included in the result.
        const int before = screen.whistles;
        for (int ticks = 1; ticks <= limit; ++ticks) {
            timer().fire();
            if (screen.whistles != before) {
                return ticks;
            }
        }
        // The limit ends the loop if no whistle comes; -1 can then match no expected number of
        // ticks.
        return -1;
    }

    FakeTimerSource timers;
    std::string minutes = "5";
    // The clock asks for the minutes through this function while running, so changing the member
    // acts like editing the field. The text given to start is separate from it.
    SwitchClock clock{timers, [this] { return minutes; }};
    StripScreen screen;
};

TEST_F(SwitchClockTest, AStripOf650PixelsWalksSixHundredStepsOfHalfASecondInFiveMinutes)
{
    // The figures walk the width less 50 pixels: 650 - 50 = 600 steps, and 300000 ms / 600 = 500
    // ms. Until the first tick the timer runs at firstInterval.
    ASSERT_TRUE(clock.start("5"));
    EXPECT_TRUE(screen.stripVisible);
    EXPECT_EQ(timer().interval(), std::chrono::milliseconds(SwitchClock::firstInterval));
    EXPECT_EQ(screen.rightPosition, 3);
    EXPECT_EQ(screen.leftPosition, 600);

    // 3 → 600, then the whistle.
    EXPECT_EQ(ticksToWhistle(), 598);
    EXPECT_EQ(timer().interval(), std::chrono::milliseconds(500));
    EXPECT_EQ(screen.visible, SwitchClock::Figure::leftWalking);
    EXPECT_EQ(screen.rightPosition, 0);
    EXPECT_EQ(screen.leftPosition, 600);
    // 600 → 0, then the whistle.
    EXPECT_EQ(ticksToWhistle(), 601);
    EXPECT_EQ(screen.visible, SwitchClock::Figure::rightWalking);
    EXPECT_EQ(screen.leftPosition, 600);
    // 0 → 600 from now on.
    EXPECT_EQ(ticksToWhistle(), 601);
    EXPECT_TRUE(clock.running());
}

TEST_F(SwitchClockTest, AnIntervalFollowsTheMinutesAndTheWidthAtEachTick)
{
    clock.start("5");
    // 150000 ms over 600 steps gives 250 ms. The width of 1050 below makes it 1000 steps, hence
    // 150 ms.
    minutes = "2,5";
    timer().fire();
    EXPECT_EQ(timer().interval(), std::chrono::milliseconds(250));
    screen.width = 1050;
    timer().fire();
    EXPECT_EQ(timer().interval(), std::chrono::milliseconds(150));
}

TEST_F(SwitchClockTest, UnusableMinutesHideTheStripWhileTheTimerGoesOn)
{
    for (const char* bad : {"0", "letters", ""}) {
        minutes = bad;
        // Start succeeds because its own text is usable; only the tick reads the bad minutes and
        // hides the strip.
        ASSERT_TRUE(clock.start("5"));
        timer().fire();
        EXPECT_FALSE(screen.stripVisible) << bad;
        EXPECT_TRUE(clock.running()) << bad;
        minutes = "5";
        timer().fire();
        EXPECT_FALSE(screen.stripVisible) << "only the next Start shows it again";
    }
    // A width of 50 leaves no distance to walk, so there is no interval to compute even with
    // usable minutes.
    screen.width = 50;
    clock.start("5");
    timer().fire();
    EXPECT_FALSE(screen.stripVisible) << "a strip no wider than 50 pixels";
}

TEST_F(SwitchClockTest, StartWithAnEmptyFieldChangesNothing)
{
    // Blanks count as empty; the result is false and neither the timer nor the strip is touched.
    EXPECT_FALSE(clock.start("  "));
    EXPECT_FALSE(clock.running());
    EXPECT_FALSE(screen.stripVisible);
}

TEST_F(SwitchClockTest, ClicksPauseAndResumeFromTheSamePlace)
{
    clock.start("5");
    timer().fire(10);
    const int place = screen.rightPosition;
    // One click handler serves both ways: it pauses a running clock and resumes a paused one. The
    // strip stays visible, and fire returns 0 since the timer is stopped.
    clock.figureClicked();
    EXPECT_FALSE(clock.running());
    EXPECT_TRUE(screen.stripVisible);
    EXPECT_EQ(timer().fire(5), 0);
    clock.figureClicked();
    EXPECT_TRUE(clock.running());
    timer().fire();
    // Resuming goes on one step from the remembered place instead of starting the walk again.
    EXPECT_EQ(screen.rightPosition, place + 1);

    // A double click puts the named figure at the start of its walk: 0 for the right-walking one,
    // 600 for the left-walking one.
    clock.figureDoubleClicked(SwitchClock::Figure::rightWalking);
    EXPECT_EQ(screen.rightPosition, 0);
    clock.figureDoubleClicked(SwitchClock::Figure::leftWalking);
    EXPECT_EQ(screen.leftPosition, 600);
}

TEST_F(SwitchClockTest, StopAndTheProfileSwitchHideAndShowTheStrip)
{
    // Switching the profile on starts the clock without a call to start.
    clock.applyProfile(true);
    EXPECT_TRUE(screen.stripVisible);
    EXPECT_TRUE(clock.running());
    clock.stop();
    EXPECT_FALSE(screen.stripVisible);
    EXPECT_FALSE(clock.running());
    // Started again first, so that the switch to false has a running clock and a visible strip to
    // end.
    clock.applyProfile(true);
    clock.applyProfile(false);
    EXPECT_FALSE(screen.stripVisible);
    EXPECT_FALSE(clock.running());
}

} // namespace
} // namespace zoobrix
