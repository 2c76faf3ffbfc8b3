// The main window on a virtual display, with its real handlers and the real web engine.

#include "common/textfile.h"
#include "filter/blacklistsnapshot.h"
#include "support/enginescript.h"
#include "windowfixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

// --- Layout and texts --------------------------------------------------------------------------------

TEST_F(WindowTest, CaptionsAreTheEnglishTexts)
{
    // Each pair is a control's name and the caption it must show. The names are the keys
    // window().control() looks up, so renaming a control breaks this table before it breaks a
    // text.
    const std::vector<std::pair<const char*, const char*>> captions = {{"gebruikerlabel", "User"},
                                                                       {"themalabel", "Theme"},
                                                                       {"Label28", "Navigate browser"},
                                                                       {"Label52", "Edit options"},
                                                                       {"Label36", "URL"},
                                                                       {"Label39", "Filter on"},
                                                                       {"Label30", "Block popup"},
                                                                       {"Label29", "Turn filter off"},
                                                                       {"Label43", "Go to URL manager"},
                                                                       {"Label41", "Add to whitelist"},
                                                                       {"Label37", "Add to blacklist"},
                                                                       {"Timeuplabel", "Time's up!"}};
    // The control's name is streamed into the failure message, and EXPECT lets the loop go on, so
    // one run reports every caption that differs.
    for (const auto& [control, caption] : captions) {
        EXPECT_EQ(text(control), caption) << control;
    }
    // The review label's English caption stands until the status indicator sets it; the start page has
    // been completed, so it reads as the ready state has it.
    EXPECT_EQ(text("accepteerblokkeer"), "Block active site");
}

TEST_F(WindowTest, HintsKeepTheirDutchTexts)
{
    const std::vector<std::pair<const char*, const char*>> hints = {
        {"terug2", "Vorige"},
        {"vooruit2", "Vooruit"},
        {"refresh2", "Vernieuwen"},
        {"stop2", "Stoppen"},
        {"home2", "Startpagina"},
        {"go2", "Ga naar"},
        {"toegestaan2", "Geschikt voor kinderen"},
        {"verboden2", "Niet geschikt voor kinderen"},
        {"popupimage", "De website was een pop-up"}};
    // A tooltip belongs to any GTK widget, so the plain control() without a widget type serves all
    // the names in this table.
    for (const auto& [control, hint] : hints) {
        EXPECT_EQ(window().control(control).get_tooltip_text(), hint) << control;
    }
}

TEST_F(WindowTest, StartsFullScreenOnTheBrowserPageWithTheNavigationTab)
{
    EXPECT_EQ(window().get_title(), "Zoobrix 3.0");
    EXPECT_FALSE(window().get_decorated());
    EXPECT_TRUE(window().centrePageShowing(CentrePage::BrowserPage));
    EXPECT_FALSE(window().themeAreaOpen());
    EXPECT_FALSE(window().control("ImgBtn1").is_sensitive());
    EXPECT_FALSE(shown("Panel33"));
    EXPECT_FALSE(shown("Panel15"));

    // The window covers the screen, with or without a window manager.
    auto monitors = window().get_display()->get_monitors();
    // The monitor list hands out plain objects, hence the cast. The test takes the first monitor
    // as the screen that the window covers.
    auto monitor = std::dynamic_pointer_cast<Gdk::Monitor>(monitors->get_object(0));
    Gdk::Rectangle screen;
    monitor->get_geometry(screen);
    // The size arrives with a later layout pass, so the width is waited for. It is an ASSERT
    // because the height and the boxes below are read once and mean nothing before that pass.
    ASSERT_TRUE(runUntil([&] { return window().get_width() == screen.get_width(); }, 5s));
    EXPECT_EQ(window().get_height(), screen.get_height());

    EXPECT_EQ(window().control("Panel9").get_height(), NavigationBarsPart::navigationTabHeight);
    EXPECT_TRUE(window().control("Panel9").has_css_class("navigatie"));
    EXPECT_EQ(window().control("Panel2").get_width(), 81);
    // The frame, its blue border included, fills the browser page.
    auto& page = window().control("BrowserPage");
    // boxOf() measures the border box in the page's coordinates, so a frame that fills the page
    // has its origin at 0,0 and the page's own size. A box that cannot be computed comes back as
    // -1 in all four fields and fails here.
    const Box frame = boxOf(window().control("JvSizeablePanel1"), page);
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    EXPECT_EQ(frame.width, page.get_width());
    EXPECT_EQ(frame.height, page.get_height());
}

TEST_F(WindowTest, ThemeAreaIsBlueAndHigherAndSwitchesTheFilterOn)
{
    state().activeTheme = "Dieren";
    state().filterOn = false;
    // Both labels are put by hand on the texts for a filter that is off. The "on" texts found
    // further down can then come only from showThemeArea(), not from the captions the window
    // started with.
    window().control<Gtk::Label>("Label39").set_text("Filter off");
    window().control<Gtk::Label>("Label29").set_text("Turn filter on");

    window().showThemeArea();
    EXPECT_TRUE(window().themeAreaOpen());
    EXPECT_TRUE(state().filterOn);
    EXPECT_EQ(text("thematitel"), "Theme: Dieren");
    EXPECT_EQ(text("Label39"), "Filter on");
    EXPECT_EQ(text("Label29"), "Turn filter off");
    EXPECT_TRUE(window().control("Panel9").has_css_class("thema"));
    // The style class changes at once, but the height follows in a later layout pass and has to be
    // waited for.
    EXPECT_TRUE(runUntil(
        [&] { return window().control("Panel9").get_height() == NavigationBarsPart::themeAreaHeight; }, 5s))
        << window().control("Panel9").get_height();

    // On a strip wider than 800 pixels the parents' address box leaves the strip 429 pixels.
    auto& strip = window().control("navpan");
    auto& address = window().control("adresedit");
    // The 429 pixel rule holds only for a strip wider than 800 pixels, so a narrower display must
    // stop the test here instead of giving a misleading width failure.
    ASSERT_GT(strip.get_width(), 800);
    // Measured anew on each call, because the layout may still be moving while runUntil() turns
    // the main loop. On a strip of 1280 pixels the box must come to 851.
    const auto boxWidth = [&] { return boxOf(address, strip).width; };
    EXPECT_TRUE(runUntil([&] { return boxWidth() == strip.get_width() - 429; }, 5s))
        << boxWidth() << " in " << strip.get_width();

    // Switched off once more, so that the check below proves that going back to the navigation tab
    // also turns the filter on, and not just that it was left on.
    state().filterOn = false;
    window().showNavigationTab();
    EXPECT_FALSE(window().themeAreaOpen());
    EXPECT_TRUE(state().filterOn);
    EXPECT_TRUE(window().control("Panel9").has_css_class("navigatie"));
    EXPECT_TRUE(runUntil(
        [&] { return window().control("Panel9").get_height() == NavigationBarsPart::navigationTabHeight; },
        5s));
}

// The theme area opened while the top area is hidden (as the profile's "Hidenavbalk" hides it): the parents'
// strip has no width yet. Nothing runs until it is shown; then it is laid out.
TEST_F(WindowTest, ParentsBarWaitsForItsWidthWithoutPolling)
{
    auto& top = window().control("Panel9");
    // Hidden before the theme area opens. The other way round the strip could get a width first,
    // and the layout would have nothing to wait for.
    top.set_visible(false);
    window().showThemeArea();
    runFor(200ms);
    EXPECT_TRUE(window().navigationBars().parentsBarLayoutPending());
    // Nothing is left to do while the strip is hidden: the main loop has (next to) nothing to dispatch.
    int dispatched = 0;
    // With FALSE the call returns at once when nothing is ready, and it gives TRUE only if
    // something was dispatched. An idle handler that keeps rescheduling itself would bring the
    // count near 2000, while the limit of 100 leaves room for stray display events.
    for (int i = 0; i < 2000; ++i) {
        dispatched += g_main_context_iteration(nullptr, FALSE) ? 1 : 0;
    }
    EXPECT_LT(dispatched, 100) << "the main loop keeps running something while it waits";

    top.set_visible(true);
    // Showing the top area is the only thing done here, so the pending layout must be finished by
    // the strip getting its width. The box then follows the same 429 pixel rule as in the theme
    // area test.
    ASSERT_TRUE(runUntil([&] { return !window().navigationBars().parentsBarLayoutPending(); }, 5s));
    auto& strip = window().control("navpan");
    EXPECT_TRUE(runUntil(
        [&] { return boxOf(window().control("adresedit"), strip).width == strip.get_width() - 429; }, 5s));
}

// --- The Go buttons ----------------------------------------------------------------------------------

struct GoCase
{
    // Set as the text of the address box. In the parents' bar this same text must still stand
    // there after Go.
    const char* typed;
    const char* child; // Edit1 after Go
};

// Every address is refused, so a navigation shows in blockedList without any request being made.
class RefusingWindowTest : public WindowTest
{
protected:
    // Called from prepareContext(), before the window exists, so the rule already holds when the
    // window comes up.
    void beforeCreation(AppContext& context) override { context.profile.Kindvriendelijk = true; }
};

// Each of the four addresses runs through each of the three tests below, which makes twelve runs.
class GoButtonTest : public RefusingWindowTest, public ::testing::WithParamInterface<GoCase>
{};

// Covers the whole path of the child's Go: click sound, completed address, the engine's question
// to the gate, then the forbidden picture and sound.
TEST_P(GoButtonTest, GoPrefixesHttpExactlyAndNavigates)
{
    setEntry("Edit1", GetParam().typed);
    click("ImgBtn6");
    EXPECT_EQ(entryText("Edit1"), GetParam().child);
    // Calling front() on an empty vector is undefined, so an absent click sound must end the test
    // here.
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "klik.wav");
    // The engine asks the gate, which refuses the address.
    ASSERT_TRUE(runUntil([&] { return context().blockedList.size() == 1; }, 10s));
    EXPECT_TRUE(shown("Image12"));
    // The click sound is first and the forbidden sound last, because the refusal comes later,
    // through the engine.
    EXPECT_EQ(sounds.back(), "verboden.wav");
}

TEST_P(GoButtonTest, EnterInTheAddressBoxActsAsGo)
{
    setEntry("Edit1", GetParam().typed);
    // The signal is emitted on the text field inside the entry, so the test also covers the entry
    // passing Enter on to the window's handler.
    pressEnter("Edit1");
    EXPECT_EQ(entryText("Edit1"), GetParam().child);
    EXPECT_TRUE(runUntil([&] { return context().blockedList.size() == 1; }, 10s));
}

TEST_P(GoButtonTest, ParentsGoTakesTheAddressAsTyped)
{
    window().showThemeArea();
    setEntry("adresedit", GetParam().typed);
    click("go2");
    EXPECT_EQ(entryText("adresedit"), GetParam().typed);
    EXPECT_TRUE(sounds.empty());
    // Filled again so that the check for Enter starts from the typed text, whatever the click on
    // Go did to the box.
    setEntry("adresedit", GetParam().typed);
    pressEnter("adresedit");
    EXPECT_EQ(entryText("adresedit"), GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(Addresses, GoButtonTest,
                         ::testing::Values(GoCase{"kids.example", "http://kids.example"},
                                           GoCase{"HTTP://kids.example", "http://HTTP://kids.example"},
                                           GoCase{"http://kids.example/a", "http://kids.example/a"},
                                           GoCase{" http://kids.example", "http:// http://kids.example"}));

TEST_F(RefusingWindowTest, AnEnormousTypedAddressIsJudgedLikeAnyOther)
{
    // The toolkit's address box holds at most 65,535 characters; the rest of what is typed is dropped.
    const std::string typed = std::string("kids.example/") + std::string(100000, 'a');
    // The typed text is 13 + 100,000 = 100,013 characters, well over what the box can hold, so the
    // text is cut before Enter is pressed.
    setEntry("Edit1", typed);
    pressEnter("Edit1");
    const std::string shownAddress = entryText("Edit1");
    EXPECT_TRUE(shownAddress.starts_with("http://kids.example/aaaa"));
    // A loose lower bound: it shows that the long address was kept up to about the box's limit,
    // without fixing the exact length once the prefix is added.
    EXPECT_GT(shownAddress.size(), 60000u);
    EXPECT_TRUE(runUntil([&] { return context().blockedList.size() == 1; }, 10s));
    EXPECT_TRUE(shown("Image12"));
}

// --- Status indicator --------------------------------------------------------------------------------

struct StatusCase
{
    StatusState state;
    // Whether each of the six pictures, named after its control, is visible in this state.
    bool image9, image12, image13, toegestaan2, verboden2, kapot2;
    // Whether entering the state plays verboden.wav.
    bool sound;
    // Whether the state writes the window's current address into both address boxes. If not, what
    // was typed there must survive.
    bool boxesSet;
};

class StatusTest : public WindowTest, public ::testing::WithParamInterface<StatusCase>
{};

TEST_P(StatusTest, ShowsThePicturesOfTheState)
{
    const StatusCase& c = GetParam();
    // A marker that is no address of any page: it is still there after a state that leaves the
    // boxes alone, and gone after one that fills them.
    setEntry("Edit1", "typed by hand");
    window().setStatus(c.state);
    EXPECT_EQ(shown("Image9"), c.image9);
    EXPECT_EQ(shown("Image12"), c.image12);
    EXPECT_EQ(shown("Image13"), c.image13);
    EXPECT_EQ(shown("toegestaan2"), c.toegestaan2);
    EXPECT_EQ(shown("verboden2"), c.verboden2);
    EXPECT_EQ(shown("kapot2"), c.kapot2);
    EXPECT_TRUE(shown("status2"));
    // The whole list is compared, so a second forbidden sound or any other sound fails as well.
    EXPECT_EQ(sounds, c.sound ? std::vector<std::string>{"verboden.wav"} : std::vector<std::string>{});
    if (c.boxesSet) {
        EXPECT_EQ(entryText("Edit1"), window().currentAddress());
        EXPECT_EQ(entryText("adresedit"), entryText("Edit1"));
    } else {
        EXPECT_EQ(entryText("Edit1"), "typed by hand");
    }
    // In the table, the states that show Image12 are the forbidden ones, and those are the states
    // that blink. The one column therefore serves for both checks.
    EXPECT_EQ(window().statusPart().blinkTimerRunning(), c.image12);
}

// The digits are the pictures in the order of the struct. The row for loading, for instance, shows
// Image13 together with toegestaan2, plays nothing and leaves the boxes alone. The two forbidden
// states must look and sound alike.
INSTANTIATE_TEST_SUITE_P(States, StatusTest,
                         ::testing::Values(StatusCase{StatusState::ready, 0, 0, 0, 1, 0, 0, false, false},
                                           StatusCase{StatusState::forbidden, 0, 1, 0, 0, 1, 0, true, true},
                                           StatusCase{StatusState::loading, 0, 0, 1, 1, 0, 0, false, false},
                                           StatusCase{StatusState::broken, 1, 0, 0, 0, 0, 1, false, true},
                                           StatusCase{StatusState::forbidden2, 0, 1, 0, 0, 1, 0, true,
                                                      true}));

TEST_F(WindowTest, ForbiddenBlinksSixTimesAndEndsAsItBegan)
{
    window().setStatus(StatusState::forbidden);
    bool sawHidden = false;
    ASSERT_TRUE(runUntil(
        [&] {
            // Checked on each turn of the wait and remembered once true, since the hidden phase is
            // over by the time the timer stops. Both pictures must be hidden at the same moment,
            // so they have to blink together.
            sawHidden = sawHidden || (!shown("Image12") && shown("verboden2") == false);
            return !window().statusPart().blinkTimerRunning();
        },
        5s));
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(shown("Image12"));
    EXPECT_TRUE(shown("verboden2"));
    // Read after the timer has stopped, so six is the final count and not one caught on the way.
    EXPECT_EQ(window().statusIndicator().blinkCount(), 6);

    // A new state stops the blinking at once.
    window().setStatus(StatusState::forbidden);
    // Forbidden is set first to have the timer running. If it went on after ready, a later tick
    // could bring the forbidden pictures back over the ready state.
    window().setStatus(StatusState::ready);
    EXPECT_FALSE(window().statusPart().blinkTimerRunning());
    EXPECT_FALSE(shown("Image12"));
}

// The status pictures take turns in a place of their own: the buttons beside them never move.
TEST_F(WindowTest, StatusPicturesLeaveTheButtonsWhereTheyAre)
{
    // Gives x, y and width of four controls, twelve numbers in a fixed order, so that two layouts
    // can be compared as vectors. The 100 ms let the layout settle after a status change; without
    // them the old places would be measured.
    const auto buttonsAt = [this] {
        runFor(100ms);
        std::vector<int> places;
        for (const char* control : {"Image1", "ImgBtn1", "ImgBtn6", "adrespanel"}) {
            const Box box = boxOf(m_window->control(control), *m_window);
            places.insert(places.end(), {box.x, box.y, box.width});
        }
        return places;
    };
    window().setStatus(StatusState::ready);
    const std::vector<int> ready = buttonsAt();
    // Ends with ready again, so the way back from a forbidden state is compared too.
    for (const StatusState state : {StatusState::loading, StatusState::forbidden, StatusState::broken,
                                    StatusState::forbidden2, StatusState::ready}) {
        window().setStatus(state);
        EXPECT_EQ(buttonsAt(), ready) << static_cast<int>(state);
    }
}

TEST_F(WindowTest, ReviewCaptionFollowsTheBlockedList)
{
    // The blocked list is still empty here: the forbidden state alone does not turn the caption
    // into "Allow blocked site".
    window().setStatus(StatusState::forbidden);
    EXPECT_EQ(text("accepteerblokkeer"), "Block active site");
    context().blockedList.addUnlessPresent("http://bad.example/");
    window().setStatus(StatusState::forbidden);
    EXPECT_EQ(text("accepteerblokkeer"), "Allow blocked site");
    // Loading leaves the caption as it was, so the label does not change while a page is on its
    // way.
    window().setStatus(StatusState::loading);
    EXPECT_EQ(text("accepteerblokkeer"), "Allow blocked site");
    // The test itself has not taken the address off the list, yet ready brings back "Block active
    // site".
    window().setStatus(StatusState::ready);
    EXPECT_EQ(text("accepteerblokkeer"), "Block active site");
}

// --- Message hook and timers ------------------------------------------------------------------------

TEST_F(WindowTest, RightPressIsSwallowedAndOpensTheQuickMenuOnlyForTheParent)
{
    int quickMenus = 0;
    window().signalQuickMenuRequested().connect([&] { ++quickMenus; });

    // A true result means that the press is swallowed. Here neither the theme area nor Panel33 is
    // open, so no quick menu is asked for, and a right press does not count as the user's own
    // click either.
    EXPECT_TRUE(window().hookPress(GDK_BUTTON_SECONDARY));
    EXPECT_EQ(quickMenus, 0);
    EXPECT_FALSE(state().recentClick);

    window().showThemeArea();
    EXPECT_TRUE(window().hookPress(GDK_BUTTON_SECONDARY));
    EXPECT_EQ(quickMenus, 1);

    // Back to the navigation tab first, so that the second request can be owed only to Panel33
    // being visible.
    window().showNavigationTab();
    window().control("Panel33").set_visible(true);
    EXPECT_TRUE(window().hookPress(GDK_BUTTON_SECONDARY));
    EXPECT_EQ(quickMenus, 2);
}

TEST_F(WindowTest, LeftPressMarksTheUsersOwnNavigationFor250Ms)
{
    // A click timer left from opening the window could expire in the middle of the test and clear
    // the mark set below, so it is waited out first.
    runUntil([&] { return !window().clickTimerRunning(); }, 2s);
    state().recentClick = false;
    // False lets the press go on to the control under the pointer; the hook only notes that it
    // happened.
    EXPECT_FALSE(window().hookPress(GDK_BUTTON_PRIMARY));
    EXPECT_TRUE(state().recentClick);
    EXPECT_TRUE(window().clickTimerRunning());
    // The two seconds are just an upper limit. That the mark goes away is checked, not the exact
    // length of time.
    EXPECT_TRUE(runUntil([&] { return !state().recentClick; }, 2s));
    EXPECT_FALSE(window().clickTimerRunning());
}

TEST_F(WindowTest, PressesPassUntouchedWhileTheWindowIsNotActive)
{
    Gtk::Window other;
    other.set_transient_for(window());
    // Presenting a second window takes the activation away from the main window, which is the
    // condition tested here.
    other.present();
    ASSERT_TRUE(runUntil([&] { return !window().is_active(); }, 5s));
    int quickMenus = 0;
    window().signalQuickMenuRequested().connect([&] { ++quickMenus; });
    // With the theme area open, a right press would normally ask for the quick menu. The count of
    // zero is therefore due to the window being inactive.
    window().showThemeArea();
    state().recentClick = false;
    EXPECT_FALSE(window().hookPress(GDK_BUTTON_SECONDARY));
    EXPECT_FALSE(window().hookPress(GDK_BUTTON_PRIMARY));
    EXPECT_EQ(quickMenus, 0);
    EXPECT_FALSE(state().recentClick);
}

// --- Navigation controls ------------------------------------------------------------------------------

TEST_F(WindowTest, BackFromTheMediaPageReturnsWithoutSoundOrHistory)
{
    window().showCentrePage(CentrePage::video);
    // The button starts out insensitive, and click() insists on a sensitive one. Enabling it by
    // hand gives no browser history, so the return must come from the media page rule.
    window().control("ImgBtn1").set_sensitive(true);
    // Playback may have been stopped while the window was opening, so the counters are compared
    // with their values from just before the click.
    const int stopsBefore = m_media->stops;
    const int abandonsBefore = m_media->abandons;

    click("ImgBtn1");
    EXPECT_TRUE(window().centrePageShowing(CentrePage::BrowserPage));
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(m_media->stops, stopsBefore + 1);
    // No navigation preparation: nothing of it happened.
    EXPECT_EQ(m_media->abandons, abandonsBefore);
}

TEST_F(WindowTest, NavigationPreparationEmptiesTheListsAndFillsThePage)
{
    context().blockedList.addUnlessPresent("http://a.example/");
    context().reviewList.insertAtTopUnlessPresentNoCase("http://b.example/");
    // Gives the frame a size of its own first; otherwise it might fill the page already and the
    // width check at the end would prove nothing.
    window().setFrameSize(300, 200);
    const int abandonsBefore = m_media->abandons;
    window().prepareUserNavigation();
    EXPECT_TRUE(context().blockedList.empty());
    EXPECT_TRUE(context().reviewList.empty());
    EXPECT_TRUE(state().recentClick);
    EXPECT_EQ(m_media->abandons, abandonsBefore + 1);
    EXPECT_TRUE(window().clickTimerRunning());
    // Compared within the frame geometry's own numbers and not on the widgets, so no layout pass
    // has to be awaited.
    EXPECT_EQ(window().frameGeometry().frame().width, window().frameGeometry().page().width);
}

TEST_F(WindowTest, FrameGivenASizeStaysCentredOnThePage)
{
    auto& page = window().control("BrowserPage");
    auto& frameWidget = window().control("JvSizeablePanel1");
    const auto frame = [&] { return boxOf(frameWidget, page); };
    // The page must be clearly larger than the 300 by 200 frame, or there would be no margin to
    // centre it in.
    ASSERT_TRUE(runUntil([&] { return page.get_width() > 400 && page.get_height() > 300; }, 5s));
    const int pageWidth = page.get_width();
    const int pageHeight = page.get_height();

    window().setFrameSize(300, 200);
    ASSERT_TRUE(runUntil([&] { return frame().width == 300 && frame().height == 200; }, 5s));
    // Half a pixel of tolerance covers an odd remainder: on a page 1001 wide the exact place is
    // 350.5, and both 350 and 351 are accepted.
    EXPECT_NEAR(frame().x, (pageWidth - 300) / 2.0, 0.5);
    EXPECT_NEAR(frame().y, (pageHeight - 200) / 2.0, 0.5);

    // Below the smallest size. A request for 50 by 40 is raised to 80 by 60, each direction by
    // itself.
    window().setFrameSize(50, 40);
    EXPECT_TRUE(runUntil([&] { return frame().width == 80 && frame().height == 60; }, 5s));

    window().fillBrowserPage();
    EXPECT_TRUE(runUntil([&] { return frame().width == pageWidth && frame().height == pageHeight; }, 5s));
    EXPECT_EQ(frame().x, 0);
}

// --- Close rule and ending ---------------------------------------------------------------------------

struct CloseCase
{
    bool nieteruit;
    // True ends through exitProgram(), false asks the window to close as its close button would.
    bool throughExitProgram;
    bool closes;
};

class CloseTest : public WindowTest, public ::testing::WithParamInterface<CloseCase>
{};

TEST_P(CloseTest, ClosesUnlessNieteruitIsOnAndExitWasNotAsked)
{
    context().profile.Nieteruit = GetParam().nieteruit;
    const int stopsBefore = m_media->stops;
    if (GetParam().throughExitProgram) {
        // exitProgram() sets exitRequested, and that is what lets the close request through
        // although Nieteruit is on. It also abandons a media transfer.
        window().exitProgram();
        EXPECT_TRUE(state().exitRequested);
        EXPECT_GT(m_media->abandons, 0);
    } else {
        window().close();
    }
    runFor(50ms);
    EXPECT_EQ(window().get_visible(), !GetParam().closes);
    // Every close request stops media playback first, whatever the answer.
    EXPECT_GT(m_media->stops, stopsBefore);
}

// All four combinations of the two flags; only Nieteruit on with a plain close request keeps the
// window open.
INSTANTIATE_TEST_SUITE_P(Requests, CloseTest,
                         ::testing::Values(CloseCase{false, false, true}, CloseCase{true, false, false},
                                           CloseCase{true, true, true}, CloseCase{false, true, true}));

TEST_F(WindowTest, ExitButtonEndsTheProgramDespiteNieteruit)
{
    context().profile.Nieteruit = true;
    window().control("Panel13").set_visible(true);
    // click() returns as soon as the button has been clicked; the short run after it lets the rest
    // of the ending take place. The window object lives until TearDown(), so it can still be asked
    // whether it is visible.
    click("Image5");
    runFor(50ms);
    EXPECT_FALSE(window().get_visible());
}

// --- Activation and the first run --------------------------------------------------------------------

class FirstRunTest : public WindowTest
{
protected:
    // Whether a web process that reads the snapshot now refuses address as a picture of a page, with the
    // blacklist rule switched on.
    bool refusedInAWebProcess(const std::string& address)
    {
        // The order matters: the rule is switched on, update() then writes the snapshot, and only
        // after that does a new reader open it. The rule stays on for the rest of the test. A
        // snapshot that cannot be read gives false too, so callers should expect true to learn
        // anything.
        context().profile.Kindonvriendelijk = true;
        context().subresourceFilter.update();
        BlacklistSnapshot webProcess(m_root / "snapshot" / "blacklist.snapshot");
        return webProcess.refresh() && webProcess.refusesSubresource(address, "http://kids.example/");
    }

    void beforeCreation(AppContext& context) override
    {
        // The theme's blacklist is on disk before the window comes up.
        context.state.activeTheme = "Dieren";
        // The same folder that dataFolder() names later on, spelled out from the common data
        // folder that SetUp() passes to the window.
        std::filesystem::create_directories(m_root / "common" / "zoobrix2" / "themas");
        // A failure returns from this function only. SetUp() notices it through HasFatalFailure()
        // once createWindow() is done.
        ASSERT_TRUE(
            writeTextLines(m_root / "common" / "zoobrix2" / "themas" / "Dieren.zou", {"bad.example"}));
    }
};

TEST_F(FirstRunTest, ActivationLoadsTheListsAndStartsTheWizardTimerOnTheFirstRun)
{
    EXPECT_TRUE(state().firstRun);
    EXPECT_EQ(m_wizard.title, "Welcome at the Zoobrix!");
    EXPECT_TRUE(window().firstRunTimerRunning());
    EXPECT_EQ(context().lists.blacklist(), std::vector<std::string>{"bad.example"});
    // The web processes got the lists: the snapshot was written before they were told.
    EXPECT_TRUE(std::filesystem::exists(m_root / "snapshot" / "blacklist.snapshot"));
    EXPECT_TRUE(refusedInAWebProcess("http://bad.example/pic.png"));

    // Called directly instead of waiting for the timer. Showing the wizard must also end the first
    // run and stop that timer, or the wizard could come up a second time.
    window().showFirstRunWizard();
    EXPECT_EQ(m_wizard.shown, 1);
    EXPECT_FALSE(state().firstRun);
    EXPECT_FALSE(window().firstRunTimerRunning());
}

TEST_F(FirstRunTest, ListsChangedOnDiskTakeEffectAtTheNextActivation)
{
    // Rewrites the theme's file while the window is already up. The window has read the old list,
    // with one address, by now.
    ASSERT_TRUE(writeTextLines(dataFolder() / "themas" / "Dieren.zou", {"bad.example", "worse.example"}));
    Gtk::Window other;
    other.set_transient_for(window());
    other.present();
    // The loss of activation must really have happened before the window is presented again;
    // otherwise there is no new activation to load the lists.
    ASSERT_TRUE(runUntil([&] { return !window().is_active(); }, 5s));
    other.hide();
    window().present();
    ASSERT_TRUE(runUntil([&] { return window().is_active(); }, 5s));
    // Two and not three: bad.example was loaded before, so the new activation replaces the list
    // instead of adding the file to it.
    EXPECT_EQ(context().lists.blacklist().size(), 2u);
    EXPECT_TRUE(refusedInAWebProcess("http://worse.example/pic.png"));
}

// --- Pages through the engine ------------------------------------------------------------------------

TEST_F(WindowTest, HomeOpensTheStartPageAndTheFinishedPageShowsReady)
{
    const auto page = dataFolder() / "zoobrix.htm";
    writeBytes(page, "<html><body><h1>Hallo</h1></body></html>");
    const std::string address = "file://" + page.string();
    context().profile.StartURL = address;

    // Taken before the click, because the page may be complete before a later line gets to read
    // the counter.
    const int pages = m_pagesFinished;
    click("ImgBtn5");
    EXPECT_EQ(sounds, std::vector<std::string>{"klik.wav"});
    // A navigation of the user's own shows "loading" until its page is complete.
    EXPECT_TRUE(runUntil([&] { return shown("Image13") || m_pagesFinished > pages; }, 10s));
    EXPECT_TRUE(shown("Image13"));
    ASSERT_TRUE(waitForPages(pages + 1));
    EXPECT_EQ(entryText("Edit1"), address);
    EXPECT_EQ(entryText("adresedit"), address);
    EXPECT_EQ(window().statusIndicator().state(), StatusState::ready);
    EXPECT_TRUE(shown("toegestaan2"));
    EXPECT_FALSE(shown("Image13"));
    EXPECT_DOUBLE_EQ(window().control<Gtk::ProgressBar>("Gauge2").get_fraction(), 1.0);
    EXPECT_TRUE(state().blockedListStale);
    EXPECT_FALSE(window().frameGeometry().followsPage());
}

TEST_F(WindowTest, ARefusedConnectionShowsBroken)
{
    // Names ending in .example are reserved and belong to no real site, so this page cannot load.
    context().profile.StartURL = "http://unreachable.example/";
    window().showThemeArea();
    click("home2");
    // Waits for the state and not for the page counter, since a load that fails is not one to
    // count on as finished.
    ASSERT_TRUE(runUntil([&] { return window().statusIndicator().state() == StatusState::broken; }, 20s));
    EXPECT_TRUE(shown("Image9"));
    EXPECT_TRUE(shown("kapot2"));
    EXPECT_FALSE(shown("toegestaan2"));
}

TEST_F(WindowTest, APageWithABlockedAddressEndsReadyAfterTheForbiddenSound)
{
    const auto page = dataFolder() / "zoobrix.htm";
    writeBytes(page, "<html><body><iframe src=\"http://bad.example/\"></iframe></body></html>");
    // The rule and the list entry are both needed for a refusal, and both are set before Home is
    // clicked so that they hold for the whole load.
    context().profile.Kindonvriendelijk = true;
    context().lists.add(UrlListKind::blacklist, "bad.example");
    context().profile.StartURL = "file://" + page.string();

    const int pages = m_pagesFinished;
    click("ImgBtn5");
    ASSERT_TRUE(waitForPages(pages + 1));
    EXPECT_EQ(entryText("Edit1"), context().profile.StartURL);
    // The page itself is not listed, only the address of its frame, and just once.
    EXPECT_EQ(context().blockedList.items(), std::vector<std::string>{"http://bad.example/"});
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "verboden.wav");
    // The refusal of the frame falls during the load; the completed page then sets ready over it.
    // The sound and the list entry remain as its traces.
    EXPECT_EQ(window().statusIndicator().state(), StatusState::ready);
    EXPECT_EQ(text("accepteerblokkeer"), "Block active site");
}

// Frames that a page embeds (data: and srcdoc), also one added after the page completed, are judged in their
// page: an allowed page with them is not "forbidden" and plays no forbidden sound.
TEST_F(WindowTest, EmbeddedFramesOfAnAllowedPageAreNotForbidden)
{
    const auto page = dataFolder() / "zoobrix.htm";
    // Two frames are in the page from the start. The script adds a third 50 ms after the load
    // event, and that frame sets the document title to "late" once it has loaded, which is the
    // sign the test waits for.
    writeBytes(page, "<html><body><iframe src=\"data:text/html,<p>data</p>\"></iframe>"
                     "<iframe srcdoc=\"<p>srcdoc</p>\"></iframe><script>"
                     "addEventListener('load',function(){setTimeout(function(){"
                     "var f=document.createElement('iframe');f.onload=function(){document.title='late';};"
                     "f.src='data:text/html,<p>late</p>';document.body.appendChild(f);},50);});"
                     "</script></body></html>");
    context().profile.Kindonvriendelijk = true;
    context().profile.Kindvriendelijk = true;
    context().profile.StartURL = "file://" + page.string();

    const int pages = m_pagesFinished;
    click("ImgBtn5");
    ASSERT_TRUE(waitForPages(pages + 1));
    auto* view = WEBKIT_WEB_VIEW(window().browser().widget().gobj());
    // The title is asked for again until it is "late". The script's answer comes through the main
    // loop, so evaluateScript() is given a way to run that loop for up to five seconds per
    // question.
    ASSERT_TRUE(runUntil(
        [&] {
            return evaluateScript(view, "document.title", [](const std::function<bool()>& done) {
                       runUntil(done, 5s);
                   }) == std::optional<std::string>("late");
        },
        10s))
        << "the frame added later did not load";
    // Leaves time for a forbidden signal that comes in after the last frame, before its absence is
    // checked.
    runFor(100ms);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "verboden.wav"), 0);
    EXPECT_TRUE(context().blockedList.empty());
    EXPECT_EQ(window().statusIndicator().state(), StatusState::ready);
}

// Home to a start page that the blacklist rule refuses: the page shown stays, and the address boxes, which
// the forbidden signal fills, keep naming it rather than the refused start page.
TEST_F(WindowTest, RefusedHomeLeavesTheAddressBoxesOnThePageShown)
{
    // The start page that SetUp() waited for; a file address, so a refused http address in the box
    // could not be mistaken for it.
    const std::string shownPage = entryText("Edit1");
    ASSERT_TRUE(shownPage.starts_with("file://")) << shownPage;
    context().profile.Kindonvriendelijk = true;
    context().lists.add(UrlListKind::blacklist, "bad.example");
    context().profile.StartURL = "http://bad.example/";
    // The parents' bar is on the theme area's page.
    window().showThemeArea();

    for (const char* button : {"ImgBtn5", "home2"}) {
        SCOPED_TRACE(button);
        click(button);
        // Both buttons lead to the same refused address, and the list must hold it once on either
        // turn.
        ASSERT_TRUE(runUntil([&] { return context().blockedList.size() == 1; }, 10s));
        EXPECT_TRUE(shown("Image12"));
        runFor(300ms); // the engine has given up the refused address by now
        EXPECT_EQ(entryText("Edit1"), shownPage);
        EXPECT_EQ(entryText("adresedit"), shownPage);
    }
}

} // namespace
} // namespace zoobrix::test
