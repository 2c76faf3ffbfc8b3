/*
 * Follows the time clock and the switch clock from the dialog to the window. A test starts a clock
 * through the dialog, fires its fake timer by hand, and reads the result from the window's
 * controls, the dialog's buttons and the recorded messages and sounds. Timers are found by the
 * order in which they were made, the time clock's at 0 and the switch clock's at 1, so making
 * another one earlier would shift both. The dialog works on clocks it doesn't own and therefore
 * lives within the window's lifetime.
 */
#include "supervision/clockspart.h"
#include "supervision/faketimers.h"
#include "supervision/ttijdklokform.h"
#include "windowfixture.h"

namespace zoobrix::test {
namespace {

// The clocks in the real main window with the real navigation gate and the clock dialog; the clocks'
// timers tick when the test says so.
class ClocksWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // code below would use a window that may not be there.
        if (HasFatalFailure()) {
            return;
        }
        m_dialog = Ttijdklokform::create(context().timeClock, window().clocks().switchClock(),
                                         [this](const std::string& text) { messages.push_back(text); });
        // As the program connects them: the switch clock reads the dialog's minutes.
        window().clocks().setSwitchMinutesField([this] { return m_dialog->switchClockMinutes(); });
    }

    void TearDown() override
    {
        // The dialog was made from the context's time clock and the window's switch clock, so it
        // goes while both still exist.
        m_dialog.reset();
        WindowTest::TearDown();
    }

    std::unique_ptr<TimerSource> makeTimers() override
    {
        auto timers = std::make_unique<FakeTimerSource>();
        // Taken before the return hands the ownership to the caller; from then on this pointer is
        // good only as long as the new owner keeps the source.
        m_timers = timers.get();
        return timers;
    }

    // The time clock's timer is the first the context makes.
    FakeTimerSource::Timer& timeClockTimer() { return *m_timers->timers.at(0); }

    bool pageShown(const char* name)
    {
        return window().control<Gtk::Stack>("PageControl1").get_visible_child_name() == name;
    }

    FakeTimerSource* m_timers = nullptr;
    std::unique_ptr<Ttijdklokform> m_dialog;
    std::vector<std::string> messages;
};

TEST_F(ClocksWindowTest, TheRunOutShowsTheTimeUpPageAndTheGateRefusesUntilTheClockStops)
{
    m_dialog->setTimeClockMinutes("1");
    m_dialog->startTimeClock();
    EXPECT_TRUE(shown("ProgressBar1"));
    EXPECT_TRUE(m_dialog->control<Gtk::Button>("tijdstop").is_sensitive());
    EXPECT_FALSE(m_dialog->control<Gtk::Button>("tijdstart").is_sensitive());

    // A thousand ticks are enough to use up the one minute set above. The bar then stays in sight,
    // full, until the clock is stopped.
    timeClockTimer().fire(1000);
    EXPECT_TRUE(pageShown("Timeup"));
    EXPECT_EQ(text("Timeuplabel"), "Time's up!");
    EXPECT_TRUE(shown("ProgressBar1"));
    EXPECT_DOUBLE_EQ(window().control<Gtk::ProgressBar>("ProgressBar1").get_fraction(), 1.0);
    EXPECT_FALSE(m_dialog->control<Gtk::Button>("tijdstop").is_sensitive());
    EXPECT_TRUE(m_dialog->control<Gtk::Button>("tijdstart").is_sensitive());

    // Every navigation is refused and the page stays.
    const int pages = m_pagesFinished;
    window().prepareUserNavigation();
    window().navigateTo("file://" + m_startPage.string());
    // A refused navigation gives no event to wait for, so the main loop runs for half a second in
    // which a load that did start could show itself.
    runFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(pageShown("Timeup"));
    EXPECT_EQ(m_pagesFinished, pages);

    // Stopped: the bar goes, the page stays until the next navigation, which is allowed.
    m_dialog->stopTimeClock();
    EXPECT_FALSE(shown("ProgressBar1"));
    EXPECT_TRUE(pageShown("Timeup"));
    window().prepareUserNavigation();
    window().navigateTo("file://" + m_startPage.string());
    // The count was taken before the refused attempt, so one more page means that only this second
    // navigation loaded.
    EXPECT_TRUE(waitForPages(pages + 1));
    EXPECT_TRUE(pageShown("BrowserPage"));
}

TEST_F(ClocksWindowTest, RefusedMinutesAreToldAndLeaveTheClock)
{
    struct Case
    {
        const char* minutes;
        const char* message;
    };
    for (const Case& c :
         {Case{"", BrowsingClock::emptyMessage}, Case{"30 ", BrowsingClock::notWholeMessage},
          Case{"0", BrowsingClock::notWholeMessage}, Case{"-3", BrowsingClock::notWholeMessage}}) {
        // Emptied for each case, so that a size of 1 proves this start gave exactly one message.
        messages.clear();
        m_dialog->setTimeClockMinutes(c.minutes);
        m_dialog->startTimeClock();
        ASSERT_EQ(messages.size(), 1u) << '"' << c.minutes << '"';
        EXPECT_EQ(messages.front(), c.message);
        EXPECT_FALSE(context().timeClock.running()) << c.minutes;
        EXPECT_FALSE(shown("ProgressBar1")) << c.minutes;
    }
    // The field still holds "-3" from the last case. Some text is enough to enable the button;
    // whether it is a whole number is judged at the start. Blanks alone, as below, count as no
    // text.
    EXPECT_TRUE(m_dialog->control<Gtk::Button>("tijdstart").is_sensitive()) << "a stopped clock with minutes";
    m_dialog->setTimeClockMinutes("  ");
    EXPECT_FALSE(m_dialog->control<Gtk::Button>("tijdstart").is_sensitive()) << "no minutes";
}

TEST_F(ClocksWindowTest, TheSwitchClockWalksOnTheStripAndWhistles)
{
    m_dialog->selectPage(1);
    m_dialog->control<Gtk::Entry>("wisselklokedit").set_text("5");
    ASSERT_TRUE(m_dialog->control<Gtk::Button>("wisselstart").is_sensitive());
    m_dialog->startSwitchClock();
    // The strip gets its width only once the main loop has laid it out, and the figure's position
    // is measured against the strip.
    ASSERT_TRUE(
        runUntil([this] { return window().control("Panel15").get_width() > 100; }, std::chrono::seconds(10)));
    auto& timer = *m_timers->timers.at(1);
    timer.fire(3);
    Box figure;
    // Three ticks move the figure three pixels, but its box changes only with a later layout, so
    // it is measured again until it fits. The last box stays in figure for the failure text and
    // the width check.
    EXPECT_TRUE(runUntil(
        [&] {
            figure = boxOf(window().control("Image8"), window().control("Panel15"));
            return figure.x == SwitchClock::rightStart + 3;
        },
        std::chrono::seconds(10)))
        << figure.x;
    EXPECT_EQ(figure.width, 35);

    // To the end, where the whistle blows and the other figure walks back.
    const int end = window().control("MainWindow").get_width() - SwitchClock::endMargin;
    timer.fire(end);
    // Comparing the whole list also proves that the whistle blew only once.
    EXPECT_EQ(sounds, std::vector<std::string>{ClocksPart::whistleSound});
    EXPECT_FALSE(shown("Image8"));
    EXPECT_TRUE(shown("Image10"));

    // A click on the figure pauses the walk.
    window().clocks().figurePressed(SwitchClock::Figure::leftWalking, 1);
    // A pause stops the timer and makes the start button usable again, so the walk can be resumed;
    // stopping the clock is what hides the strip.
    EXPECT_FALSE(timer.running());
    EXPECT_TRUE(m_dialog->control<Gtk::Button>("wisselstart").is_sensitive());
    m_dialog->stopSwitchClock();
    EXPECT_FALSE(shown("Panel15"));
}

} // namespace
} // namespace zoobrix::test
