// The lock of the parents' menu, without windows: what the bar, the dialogs and the desktop are asked to do.

#include "core/folders.h"
#include "core/programstate.h"
#include "faketimers.h"
#include "profiles/profileapplication.h"
#include "profiles/userprofile.h"
#include "supervision/menubarlayout.h"
#include "supervision/menulock.h"
#include "supervision/parentpassword.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

using Calls = std::vector<std::string>;

// The screen, the desktop and the rest of the main window, writing down each request in one list.
class Recorder final : public MenuLock::Screen,
                       public ProfileApplication::MainWindow,
                       public ProfileApplication::Themes,
                       public ProfileApplication::Clocks,
                       public ProfileApplication::Desktop
{
public:
    // MenuLock::Screen
    void showMenuBar(bool visible) override
    {
        // Remembered as well as recorded, so menuBarShowing() answers with the latest request, as
        // a real window would.
        barShowing = visible;
        calls.push_back(visible ? "show bar" : "hide bar");
    }
    bool menuBarShowing() const override { return barShowing; }
    void setLockEntryText(const std::string& text) override { calls.push_back("lock entry " + text); }
    void showSetPasswordDialog(bool modal) override
    {
        calls.push_back(modal ? "set-password dialog, modal" : "set-password dialog");
    }
    void showLockDialog(bool modal) override
    {
        calls.push_back(modal ? "lock dialog, modal" : "lock dialog");
    }
    bool askYesNo(const std::string& question) override
    {
        calls.push_back("ask " + question);
        // Set by the test beforehand; the default false is a "no" to the question.
        return answer;
    }
    bool themeAreaOpen() const override { return themeArea; }
    void showNavigationTab() override
    {
        // Cleared so that themeAreaOpen() answers false once the navigation tab has been asked
        // for.
        themeArea = false;
        calls.push_back("navigation tab");
    }

    // ProfileApplication's parts: only the desktop is asked anything here.
    void showControl(ProfileApplication::Control, bool) override { calls.push_back("show control"); }
    // The empty overrides from here on leave no trace, so a call to them cannot upset an expected
    // list. The ones that record, such as showControl and setWatchdog, do: no expected list holds
    // their text, so a call to them during a compared stretch fails the test.
    void showUserLabel(const std::string&) override {}
    void setSilent(bool) override {}
    std::string currentAddress() const override { return {}; }
    void useThemeList(const std::vector<std::string>&) override {}
    void applyThemeList(const std::vector<std::string>&) override {}
    void showThemeLabel(const std::string&) override {}
    void hideThemeSelector() override {}
    void fillPanel(const std::string&, bool) override {}
    void reloadUrlLists() override {}
    void startTimeClock(const std::string&) override {}
    void stopTimeClock() override {}
    void applySwitchClock(bool) override {}
    void lockDown() override { calls.push_back("lock down"); }
    void liftLockdown() override { calls.push_back("lift lockdown"); }
    void startWindowWatcher() override { calls.push_back("start watcher"); }
    void stopWindowWatcher() override { calls.push_back("stop watcher"); }
    void setWatchdog(bool on) override { calls.push_back(on ? "watchdog on" : "watchdog off"); }

    // One list for all five interfaces, so a comparison also checks the order between screen and
    // desktop requests, for instance that the bar is hidden before the desktop is locked down.
    Calls calls;
    bool barShowing = false;
    bool themeArea = false;
    bool answer = false;
};

// Runs a real MenuLock, ProfileApplication and ParentPassword on a temporary data folder, with the
// recorder and hand-driven timers around them. GoogleTest builds a new fixture for each test, so a
// test begins without a password file and with an empty call list.
class MenuLockTest : public ::testing::Test
{
protected:
    MenuLockTest()
    {
        m_lock.setUpdateCheck([this] { ++m_updateChecks; });
    }

    // A failed ASSERT_TRUE returns from this helper alone, not from the test that called it.
    // Callers therefore wrap it in ASSERT_NO_FATAL_FAILURE, which ends the test too.
    void writePassword()
    {
        ASSERT_TRUE(m_password.storeParentPassword(m_password.hashParentPassword("Geheim")));
    }
    // The first timer made from m_timers. The source keeps plain pointers while the caller of
    // makeTimer owns the timer, so the reference holds as long as that owner does; at() throws if
    // no timer was made.
    FakeTimerSource::Timer& updateTimer() { return *m_timers.timers.at(0); }

    // The members are built in the order declared and destroyed in reverse. The folders and the
    // password need the path of m_data, and m_profiles and m_lock are handed the members above
    // them, so keep the users below what they use.
    TempDir m_data;
    ProgramState m_state;
    UserProfile m_profile;
    Folders m_folders = Folders::forDataFolder(m_data.path());
    Recorder m_screen;
    FakeTimerSource m_timers;
    // The low iteration count of 1000 keeps hashing quick.
    ParentPassword m_password{m_data.path(), 1000};
    // The same recorder fills the four window, theme, clock and desktop parts here and is also
    // handed to m_lock, so requests land in one list whichever of the two objects makes them.
    ProfileApplication m_profiles{m_state, m_profile, m_folders,
                                  ProfileApplication::Parts{m_screen, m_screen, m_screen, m_screen, {}}};
    MenuLock m_lock{m_state, m_password, m_screen, m_screen, m_profiles, m_timers};
    int m_updateChecks = 0;
};

// --- The parents' button -------------------------------------------------------------------------------

struct ButtonRow
{
    const char* name;
    bool passwordFile;
    bool locked;
    // The complete list in order: an extra, missing or swapped request fails the row.
    Calls calls;
};

// GoogleTest finds this overload through the row's namespace and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ButtonRow& row, std::ostream* os)
{
    *os << row.name;
}

class ParentsButton : public MenuLockTest, public ::testing::WithParamInterface<ButtonRow>
{};

TEST_P(ParentsButton, AsksForThePasswordOnlyWhenItMust)
{
    const ButtonRow& row = GetParam();
    if (row.passwordFile) {
        ASSERT_NO_FATAL_FAILURE(writePassword());
    }
    // Set after the password is written and directly in the state, so the button press meets
    // exactly the lock of the row. Without a password file both lock values lead to the
    // set-password dialog.
    m_state.menuLocked = row.locked;
    m_lock.parentsButtonPressed();
    EXPECT_EQ(m_screen.calls, row.calls);
    EXPECT_EQ(m_state.menuLocked, row.locked);
}

// The row names become part of the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParentsButton,
    ::testing::Values(ButtonRow{"NoPasswordYetLocked", false, true, {"set-password dialog"}},
                      ButtonRow{"NoPasswordYetUnlocked", false, false, {"set-password dialog"}},
                      ButtonRow{"Locked", true, true, {"lock dialog"}},
                      ButtonRow{"Unlocked", true, false, {"show bar", "lift lockdown", "stop watcher"}}),
    [](const ::testing::TestParamInfo<ButtonRow>& param) { return std::string(param.param.name); });

TEST_F(MenuLockTest, TheLockEntryOpensTheLockDialogOrMakesAPasswordFirst)
{
    // No password file exists yet, so the first call asks for the set-password dialog and the
    // second, after writePassword(), for the lock dialog. Both are modal here, unlike the dialogs
    // the parents' button opens.
    m_lock.lockMenuEntry();
    ASSERT_NO_FATAL_FAILURE(writePassword());
    m_lock.lockMenuEntry();
    EXPECT_EQ(m_screen.calls, (Calls{"set-password dialog, modal", "lock dialog, modal"}));
}

// --- Flip and apply --------------------------------------------------------------------------------------

TEST_F(MenuLockTest, UnlockingShowsTheBarAndFreesTheDesktopLockingHidesTheBarOnly)
{
    m_state.menuLocked = true;
    // With nullptr there is no new password to store; the flip succeeds even though this test has
    // no password file.
    ASSERT_TRUE(m_lock.flip(nullptr));
    m_lock.applyMenuLock();
    EXPECT_FALSE(m_state.menuLocked);
    EXPECT_EQ(m_screen.calls, (Calls{"lock entry Lock menu", "show bar", "lift lockdown", "stop watcher"}));

    // Emptied so that the second comparison sees the locking half alone.
    m_screen.calls.clear();
    ASSERT_TRUE(m_lock.flip(nullptr));
    m_lock.applyMenuLock();
    EXPECT_TRUE(m_state.menuLocked);
    EXPECT_EQ(m_screen.calls, (Calls{"hide bar"}));
}

TEST_F(MenuLockTest, ANewPasswordIsStoredAndFlipsTheLockEitherWay)
{
    // The first password made while the menu is locked unlocks it; made while unlocked, it locks it.
    for (const bool lockedBefore : {true, false}) {
        // Set by hand in each round, so the second round does not depend on the first. That round
        // also replaces a password file that already exists.
        m_state.menuLocked = lockedBefore;
        const HashedPassword hashed = m_password.hashParentPassword("Nieuw");
        ASSERT_TRUE(m_lock.flip(&hashed));
        EXPECT_EQ(m_state.menuLocked, !lockedBefore);
        EXPECT_EQ(m_password.checkParentPassword("Nieuw"), ParentPassword::Check::right);
    }
}

TEST_F(MenuLockTest, APasswordThatCannotBeStoredLeavesTheLockAsItWas)
{
    // The folder "gone" is never made, so storing a password there fails.
    const ParentPassword nowhere(m_data / "gone", 1000);
    // A second lock on the same state and recorder as m_lock; only this one is flipped, so what is
    // seen below comes from it.
    MenuLock lock(m_state, nowhere, m_screen, m_screen, m_profiles, m_timers);
    for (const bool lockedBefore : {true, false}) {
        m_state.menuLocked = lockedBefore;
        const HashedPassword hashed = nowhere.hashParentPassword("Nieuw");
        EXPECT_FALSE(lock.flip(&hashed));
        // Storing has to succeed before the lock changes; otherwise the menu could end up locked
        // with no password on disk to open it.
        EXPECT_EQ(m_state.menuLocked, lockedBefore);
        EXPECT_FALSE(nowhere.exists());
    }
    EXPECT_TRUE(m_screen.calls.empty());
}

// --- Closing the bar --------------------------------------------------------------------------------------

struct CloseRow
{
    // Five bools stand side by side and the rows fill them by position, so a swapped pair still
    // compiles. The order is locked, passwordFile, answer, themeArea, nieteruit.
    const char* name;
    bool locked;
    bool passwordFile;
    // Matters in the unlocked rows alone, since a locked menu closes without the question.
    bool answer;
    bool themeArea;
    // Decides the last two calls of a row: true gives "lock down" and "start watcher", false gives
    // "lift lockdown" and "stop watcher".
    bool nieteruit;
    Calls calls;
};

void PrintTo(const CloseRow& row, std::ostream* os)
{
    *os << row.name;
}

class CloseBar : public MenuLockTest, public ::testing::WithParamInterface<CloseRow>
{};

TEST_P(CloseBar, HidesTheBarOffersTheLockAndLocksTheDesktopAsTheProfileSays)
{
    const CloseRow& row = GetParam();
    if (row.passwordFile) {
        ASSERT_NO_FATAL_FAILURE(writePassword());
    }
    m_state.menuLocked = row.locked;
    m_screen.answer = row.answer;
    m_screen.themeArea = row.themeArea;
    m_screen.barShowing = true;
    m_profile.Nieteruit = row.nieteruit;
    m_lock.menuBarClosed();
    EXPECT_EQ(m_screen.calls, row.calls);
    EXPECT_EQ(m_state.menuLocked, row.locked); // only a dialog's OK changes the lock
}

// Compared as a whole, including the "ask " that the recorder puts in front and the "\r" between
// the sentences.
const std::string question = "ask Attention: The parents menu is not locked!\rDo you want to lock it now?";

// Take UnlockedAnswerYesWithoutPassword: the bar is hidden, the unlocked menu brings the question,
// the yes finds no password file and so opens the modal set-password dialog, and nieteruit false
// then lifts the lockdown.
INSTANTIATE_TEST_SUITE_P(
    Rows, CloseBar,
    ::testing::Values(
        CloseRow{
            "LockedWithLockdown", true, true, false, false, true, {"hide bar", "lock down", "start watcher"}},
        CloseRow{"UnlockedAnswerNo",
                 false,
                 true,
                 false,
                 false,
                 true,
                 {"hide bar", question, "lock down", "start watcher"}},
        CloseRow{"UnlockedAnswerNoWithoutLockdown",
                 false,
                 true,
                 false,
                 false,
                 false,
                 {"hide bar", question, "lift lockdown", "stop watcher"}},
        CloseRow{"UnlockedAnswerYes",
                 false,
                 true,
                 true,
                 false,
                 true,
                 {"hide bar", question, "lock dialog, modal", "lock down", "start watcher"}},
        CloseRow{"UnlockedAnswerYesWithoutPassword",
                 false,
                 false,
                 true,
                 false,
                 false,
                 {"hide bar", question, "set-password dialog, modal", "lift lockdown", "stop watcher"}},
        CloseRow{"FromTheThemeArea",
                 true,
                 true,
                 false,
                 true,
                 false,
                 {"navigation tab", "hide bar", "lift lockdown", "stop watcher"}}),
    [](const ::testing::TestParamInfo<CloseRow>& param) { return std::string(param.param.name); });

TEST_F(MenuLockTest, AfterClosingUnlockedTheNextButtonOpensTheBarWithoutAPassword)
{
    ASSERT_NO_FATAL_FAILURE(writePassword());
    m_state.menuLocked = false;
    m_profile.Nieteruit = true;
    m_lock.parentsButtonPressed();
    // The recorder answers no by default, so the menu stays unlocked while Nieteruit locks the
    // desktop down. The next press must undo that lockdown without a lock dialog.
    m_lock.menuBarClosed();
    m_screen.calls.clear();
    m_lock.parentsButtonPressed();
    EXPECT_EQ(m_screen.calls, (Calls{"show bar", "lift lockdown", "stop watcher"}));
}

// --- The update timer --------------------------------------------------------------------------------------

TEST_F(MenuLockTest, TheUpdateTimerStartsOncePerRunAtTheFirstOpening)
{
    ASSERT_NO_FATAL_FAILURE(writePassword());
    // The bar is hidden at this point, so the end of start-up leaves the timer made but not
    // running.
    m_lock.startUpFinished();
    EXPECT_FALSE(m_state.updateCheckStarted);
    EXPECT_FALSE(updateTimer().running());
    EXPECT_EQ(updateTimer().interval(), std::chrono::milliseconds(5000));

    m_state.menuLocked = false;
    m_lock.parentsButtonPressed();
    EXPECT_TRUE(m_state.updateCheckStarted);
    EXPECT_TRUE(updateTimer().running());
    // One shot: it fires once, starts the update check, and stops.
    EXPECT_EQ(updateTimer().fire(3), 1);
    // The call above asked for three ticks; the loop in fire() ended after one because the tick
    // had stopped the timer.
    EXPECT_EQ(m_updateChecks, 1);

    // Opening the menu again, by button or by unlocking, never starts it again in this run.
    m_lock.menuBarClosed();
    m_lock.parentsButtonPressed();
    m_state.menuLocked = true;
    ASSERT_TRUE(m_lock.flip(nullptr));
    m_lock.applyMenuLock();
    // A restart by either opening would show here, as nothing has ticked the timer since its
    // single shot.
    EXPECT_FALSE(updateTimer().running());
    EXPECT_EQ(m_updateChecks, 1);
}

TEST_F(MenuLockTest, TheUpdateTimerStartsAtStartUpOnlyWhenTheBarShows)
{
    m_screen.barShowing = true;
    // Already set before start-up ends, yet the timer is still expected to run: this flag holds
    // back later openings, not the start with a visible bar.
    m_state.updateCheckStarted = true;
    m_lock.startUpFinished();
    EXPECT_TRUE(m_state.updateCheckStarted);
    EXPECT_TRUE(updateTimer().running());
}

// --- The bar's layout -------------------------------------------------------------------------------------

TEST(MenuBarLayout, EachIconFollowsThePreviousLabelWidthPlus36)
{
    using Place = MenuBarLayout::Place;
    // Worked out: the first place starts at 8, the second at 8 + 40 + 36 = 84, the third at 84 +
    // 30 + 36 = 150. The second number of a place lies 21 further: 29, 105 and 171. The last
    // width, 100, moves nothing.
    EXPECT_EQ(
        MenuBarLayout::place({40, 30, 100}),
        (std::vector<Place>{{8, 29}, {8 + 40 + 36, 8 + 40 + 36 + 21}, {8 + 76 + 66, 8 + 76 + 66 + 21}}));
    EXPECT_TRUE(MenuBarLayout::place({}).empty());
}

} // namespace
} // namespace zoobrix::test
