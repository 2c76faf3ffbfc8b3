// Applying the active profile: what each part of the main window is asked to do, and in which order.

#include "core/folders.h"
#include "core/programstate.h"
#include "profiles/profileapplication.h"
#include "profiles/userprofile.h"
#include "support/tempdir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zoobrix::test {
namespace {

using Calls = std::vector<std::string>;
using Control = ProfileApplication::Control;

// The returned names are what the expected lists below spell out, so changing one here means
// changing it there too. The switch has no default, which lets a compiler warn when a new Control
// is left out, and "?" is reached only by a value outside the cases.
const char* controlName(Control control)
{
    switch (control) {
    case Control::printButton:
        return "ImgBtn7";
    case Control::exitButton:
        return "Panel13";
    case Control::addressBar:
        return "adrespanel";
    case Control::navigationArea:
        return "Panel9";
    case Control::navigationBar:
        return "navigatiebalk";
    case Control::miniMenu:
        return "minimenu";
    case Control::navigationButtons:
        return "navigatieknoppen";
    case Control::themePanel:
        return "categoriepanel";
    case Control::userPanel:
        return "userpanel";
    }
    return "?";
}

// Each name is closed by a star, the last one too: Spelletjes and Dieren give
// "Spelletjes*Dieren*". An empty list gives an empty text, so the noted request then ends in a
// space, as in "use theme list ".
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += name + "*";
    }
    return text;
}

// Every part the application drives, writing down each request in one list, in order.
class RecordingParts final : public ProfileApplication::MainWindow,
                             public ProfileApplication::Themes,
                             public ProfileApplication::Clocks,
                             public ProfileApplication::Desktop,
                             public ProfileApplication::UserManager
{
public:
    void showControl(Control control, bool visible) override
    {
        calls.push_back(std::string(visible ? "show " : "hide ") + controlName(control));
    }
    void showUserLabel(const std::string& text) override { calls.push_back("user label " + text); }
    void setSilent(bool silent) override { calls.push_back(silent ? "silent" : "not silent"); }
    void showNavigationTab() override { calls.push_back("navigation tab"); }
    // A question and not a request, so it leaves nothing in calls; a test that compares the whole
    // list does not see it.
    std::string currentAddress() const override { return address; }
    void setLockEntryText(const std::string& text) override { calls.push_back("lock entry " + text); }

    void useThemeList(const std::vector<std::string>& themes) override
    {
        calls.push_back("use theme list " + joined(themes));
    }
    void applyThemeList(const std::vector<std::string>& themes) override
    {
        calls.push_back("apply theme list " + joined(themes));
    }
    void showThemeLabel(const std::string& text) override { calls.push_back("theme label " + text); }
    void hideThemeSelector() override { calls.push_back("hide theme selector"); }
    // The scroll flag becomes part of the noted text, so a panel filled without going back to the
    // top fails the comparison.
    void fillPanel(const std::string& theme, bool resetScroll) override
    {
        calls.push_back("fill panel " + theme + (resetScroll ? " from the top" : ""));
    }
    void reloadUrlLists() override { calls.push_back("reload URL lists"); }

    void startTimeClock(const std::string& minutes) override
    {
        calls.push_back("start time clock " + minutes);
    }
    void stopTimeClock() override { calls.push_back("stop time clock"); }
    void applySwitchClock(bool on) override { calls.push_back(on ? "switch clock on" : "switch clock off"); }

    void lockDown() override { calls.push_back("lock down"); }
    void liftLockdown() override { calls.push_back("lift lockdown"); }
    void startWindowWatcher() override { calls.push_back("start watcher"); }
    void stopWindowWatcher() override { calls.push_back("stop watcher"); }
    void setWatchdog(bool on) override { calls.push_back(on ? "watchdog on" : "watchdog off"); }

    // The prefix keeps the user manager's requests apart from the theme requests to the main
    // window, which land in the same list.
    void fillThemeList() override { calls.push_back("user manager fills its themes"); }
    void setProfileChanged(bool changed) override
    {
        calls.push_back(changed ? "user manager: changed" : "user manager: unchanged");
    }

    Calls calls;
    // Messages to the user are kept apart from calls. The order between a message and a request is
    // therefore not something these tests can check.
    Calls messages;
    std::string address = "http://kids.example/games/";
};

// One RecordingParts object stands in for the four parts and for the user manager, so requests to
// different parts end up in a single sequence. The tests change m_state and m_profile after
// m_application was built and rely on it seeing those changes.
class ProfileApplicationTest : public ::testing::Test
{
protected:
    ProfileApplicationTest()
    {
        m_folders = Folders::forDataFolder(m_root / "zoobrix2");
        static_cast<void>(m_folders.createMissing());
        // These two files, empty as they are, stand for the themes that the profiles below allow.
        // A theme named in a profile counts only when it is available, so a test that needs
        // another one has to add its file here.
        for (const char* theme : {"Dieren", "Spelletjes"}) {
            writeBytes(m_folders.themesFolder / (std::string(theme) + ".llt"), "");
        }
        m_application.setUserManager(&m_parts);
    }

    void writeProfile(const std::string& user, const std::string& text)
    {
        writeBytes(m_folders.usersFolder / (user + ".usr"), text);
    }

    TempDir m_root;
    Folders m_folders;
    ProgramState m_state;
    UserProfile m_profile;
    RecordingParts m_parts;
    // Has to remain the last member, because its initialiser uses the ones above it. The callback
    // captures this and writes to m_parts, which therefore has to outlive any call made through
    // it.
    ProfileApplication m_application{
        m_state, m_profile, m_folders,
        ProfileApplication::Parts{m_parts, m_parts, m_parts, m_parts,
                                  [this](const std::string& text) { m_parts.messages.push_back(text); }}};
};

// The display settings of a profile with every control shown and no clock.
const Calls displayDefaults = {"show ImgBtn7",        "hide Panel13",    "switch clock off",
                               "show adrespanel",     "stop time clock", "show Panel9",
                               "show navigatiebalk",  "hide minimenu",   "show navigatieknoppen",
                               "show categoriepanel", "show userpanel"};

// Joins the pieces into one flat list, so an expected sequence can put displayDefaults between the
// requests that come before and after it.
Calls concat(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The user manager is asked for its themes before the profile is loaded, and the navigation tab
// comes last. No theme is active beforehand, so the first of the allowed list, Spelletjes, becomes
// the active one and fills the panel.
TEST_F(ProfileApplicationTest, StartUpActivationInItsOrder)
{
    // Each switch shows up in the expected list: Nieteruit=1 gives the lock down with its watcher,
    // Restart=1 turns the watchdog on, and Blokmenu=0 leaves the menu unlocked and sets the lock
    // entry text.
    writeProfile("anna", "[Beveiliging]\r\nNieteruit=1\r\nBlokmenu=0\r\nRestart=1\r\n"
                         "[Favorieten]\r\ngebruikfav=Spelletjes*Dieren*\r\n");
    m_state.activeUser = "anna";
    m_application.activateAtStartUp();

    EXPECT_EQ(m_parts.calls, concat({{"user manager fills its themes", "use theme list Spelletjes*Dieren*",
                                      "user label anna", "theme label Spelletjes", "reload URL lists",
                                      "fill panel Spelletjes from the top"},
                                     displayDefaults,
                                     {"silent", "watchdog on", "lock down", "start watcher",
                                      "lock entry Lock menu", "navigation tab"}}));
    EXPECT_EQ(m_state.activeTheme, "Spelletjes");
    EXPECT_FALSE(m_state.menuLocked);
    EXPECT_TRUE(m_parts.messages.empty());
}

// With Nieteruit=0 the start-up asks nothing at all of the desktop lock, where activateOnOpen
// lifts the lockdown and stops the watcher.
TEST_F(ProfileApplicationTest, StartUpNeverFreesTheDesktopAndTakesTheMenuLockFromTheProfile)
{
    writeProfile("anna", "[Beveiliging]\r\nNieteruit=0\r\n");
    m_state.activeUser = "anna";
    m_application.activateAtStartUp();
    for (const char* freeing : {"lift lockdown", "stop watcher", "lock down", "start watcher"}) {
        EXPECT_EQ(std::count(m_parts.calls.begin(), m_parts.calls.end(), freeing), 0) << freeing;
    }
    // "Blokmenu" is on by default: the menu is locked and the lock entry is left alone.
    EXPECT_TRUE(m_state.menuLocked);
    // Counted over the whole list, since the text is set only for an unlocked menu, as in the test
    // above.
    EXPECT_EQ(std::count(m_parts.calls.begin(), m_parts.calls.end(), "lock entry Lock menu"), 0);
    EXPECT_EQ(m_parts.calls.back(), "navigation tab");
}

// The user label is set twice, once while the profile loads and once more by the activation
// itself. The watchdog and the desktop lock follow, then the display settings, and only then the
// theme list and the panel. The user manager hears last that the profile is unchanged, after the
// requests that apply it.
TEST_F(ProfileApplicationTest, OpenActivationInItsOrder)
{
    writeProfile("Piet Jan",
                 "[Beveiliging]\r\nNieteruit=0\r\n[Extra]\r\nStartTijdKlok=1\r\nMinTijdKlok=20\r\n"
                 "[Favorieten]\r\ngebruikfav=Dieren*\r\n");
    m_state.activeTheme = "Dieren";
    m_application.activateOnOpen("Piet Jan");

    Calls display = displayDefaults;
    // Index 4 is "stop time clock" in displayDefaults. StartTijdKlok=1 turns that one request into
    // a start with the 20 minutes of the profile, and the other ten stay as they are.
    display[4] = "start time clock 20";
    EXPECT_EQ(m_parts.calls, concat({{"use theme list Dieren*", "user label Piet Jan", "theme label Dieren",
                                      "user label Piet Jan", "watchdog off", "lift lockdown", "stop watcher"},
                                     display,
                                     {"apply theme list Dieren*", "fill panel Dieren from the top",
                                      "reload URL lists", "user manager: unchanged"}}));
    EXPECT_EQ(m_state.activeUser, "Piet Jan");
}

// The fixture has registered a user manager here as well, so the missing "user manager: unchanged"
// at the end comes from the wizard path and not from the set-up. Nieteruit=1 also covers the
// locking side, which the open test above leaves out.
TEST_F(ProfileApplicationTest, WizardActivationIsOpenWithoutTheUserManager)
{
    writeProfile("anna", "[Beveiliging]\r\nNieteruit=1\r\n[Favorieten]\r\ngebruikfav=Dieren*\r\n");
    m_application.activateAfterWizard("anna");
    EXPECT_EQ(m_parts.calls,
              concat({{"use theme list Dieren*", "user label anna", "theme label Dieren", "user label anna",
                       "watchdog off", "lock down", "start watcher"},
                      displayDefaults,
                      {"apply theme list Dieren*", "fill panel Dieren from the top", "reload URL lists"}}));
}

// --- The display settings ------------------------------------------------------------------------------

struct DisplayRow
{
    const char* key;
    bool UserProfile::*field;
    // Each pair holds an index into displayDefaults and the request expected at that place.
    // Reordering or extending displayDefaults shifts these indexes.
    std::vector<std::pair<std::size_t, const char*>> changed; // the requests that differ from the defaults
};

// GoogleTest finds this function through the type's namespace and prints the key for a failing
// row; without it the row would appear as raw bytes.
void PrintTo(const DisplayRow& row, std::ostream* os)
{
    *os << row.key;
}

class DisplaySettings : public ProfileApplicationTest, public ::testing::WithParamInterface<DisplayRow>
{};

TEST_P(DisplaySettings, EachKeyShowsOrHidesItsControls)
{
    const DisplayRow& row = GetParam();
    // The profile is otherwise a fresh record, whose display switches are all off. One switch is
    // turned on through its member pointer, so a difference in the list belongs to that key alone.
    m_profile.*row.field = true;
    m_application.applyDisplaySettings();
    Calls expected = displayDefaults;
    for (const auto& [index, call] : row.changed) {
        // at() throws on an index outside the list, so a wrong row fails the test instead of
        // writing past the end.
        expected.at(index) = call;
    }
    EXPECT_EQ(m_parts.calls, expected);
}

// Most keys hide one control, but Hidenavbalk changes three requests: the area and the bar go away
// and the mini menu appears in their place. Toonsluit works the other way round and shows its
// control when on. The key doubles as the test name, so it has to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, DisplaySettings,
    ::testing::Values(DisplayRow{"Hideprint", &UserProfile::Hideprint, {{0, "hide ImgBtn7"}}},
                      DisplayRow{"Toonsluit", &UserProfile::Toonsluit, {{1, "show Panel13"}}},
                      DisplayRow{"StartWisselKlok", &UserProfile::StartWisselKlok, {{2, "switch clock on"}}},
                      DisplayRow{"Hideadres", &UserProfile::Hideadres, {{3, "hide adrespanel"}}},
                      DisplayRow{"Hidenavbalk",
                                 &UserProfile::Hidenavbalk,
                                 {{5, "hide Panel9"}, {6, "hide navigatiebalk"}, {7, "show minimenu"}}},
                      DisplayRow{"Hidenavigatieknoppen",
                                 &UserProfile::Hidenavigatieknoppen,
                                 {{8, "hide navigatieknoppen"}}},
                      DisplayRow{"Hidethema", &UserProfile::Hidethema, {{9, "hide categoriepanel"}}},
                      DisplayRow{"Hideuser", &UserProfile::Hideuser, {{10, "hide userpanel"}}}),
    [](const ::testing::TestParamInfo<DisplayRow>& param) { return std::string(param.param.key); });

// Empty minutes do not keep the clock from being started. The request goes out with an empty text,
// hence the space at the end of the expected string.
TEST_F(ProfileApplicationTest, TheTimeClockStartsWithTheProfilesMinutesAsTheyAre)
{
    m_profile.StartTijdKlok = true;
    m_profile.MinTijdKlok = "";
    m_application.applyDisplaySettings();
    // The clock itself says that the minutes are missing.
    EXPECT_EQ(m_parts.calls.at(4), "start time clock ");
}

// --- Lockdown, themes, loading --------------------------------------------------------------------------

TEST_F(ProfileApplicationTest, LockdownSettingLocksOrFreesTheDesktop)
{
    // Both directions run on the same objects, so the list is emptied in between. Locking and the
    // watcher go as a pair: the lock comes before the watcher starts, and the lift before it
    // stops.
    m_profile.Nieteruit = true;
    m_application.applyLockdownSetting();
    EXPECT_EQ(m_parts.calls, (Calls{"lock down", "start watcher"}));
    m_parts.calls.clear();
    m_profile.Nieteruit = false;
    m_application.applyLockdownSetting();
    EXPECT_EQ(m_parts.calls, (Calls{"lift lockdown", "stop watcher"}));
}

// Only an empty active theme is filled in, here with Spelletjes as the first of the list. The
// panel is filled before the URL lists are reloaded.
TEST_F(ProfileApplicationTest, ThemeListMakesTheFirstThemeActiveOnlyWhenNoneIs)
{
    m_profile.gebruikfav = {"Spelletjes", "Dieren"};
    m_application.applyThemeList();
    EXPECT_EQ(m_state.activeTheme, "Spelletjes");
    EXPECT_EQ(m_parts.calls, (Calls{"apply theme list Spelletjes*Dieren*",
                                    "fill panel Spelletjes from the top", "reload URL lists"}));

    // An active theme that is not allowed (any more) is kept.
    m_state.activeTheme = "Verwijderd";
    m_parts.calls.clear();
    m_application.applyThemeList();
    EXPECT_EQ(m_state.activeTheme, "Verwijderd");
    // Index 1 is the panel request, between the theme list and the reload of the URL lists.
    EXPECT_EQ(m_parts.calls.at(1), "fill panel Verwijderd from the top");
}

// An empty name has no profile file. The allowed themes are emptied all the same, so no themes of
// an earlier user stay allowed, and the labels fall back to their texts for nobody and nothing.
TEST_F(ProfileApplicationTest, LoadingAMissingProfileShowsNoUserAndNoTheme)
{
    m_profile.gebruikfav = {"Dieren"};
    m_profile.Hideprint = true;
    m_application.loadProfile("");
    EXPECT_TRUE(m_profile.gebruikfav.empty());
    EXPECT_TRUE(m_profile.Hideprint); // the switches stay as they were
    EXPECT_EQ(m_parts.calls,
              (Calls{"use theme list ", "user label No user available", "theme label None selected"}));
}

// Loading is stricter than applyThemeList(): an active theme outside the allowed list gives way to
// the first allowed one, where applyThemeList() would keep it. "Verwijderd" becomes "Dieren" here
// because Dieren comes first in the file.
TEST_F(ProfileApplicationTest, LoadingAProfileWithoutTheActiveThemeMakesTheFirstAllowedActive)
{
    writeProfile("anna", "[Favorieten]\r\ngebruikfav=Dieren*Spelletjes*\r\n");
    m_state.activeUser = "anna";
    m_state.activeTheme = "Verwijderd";
    m_application.loadProfile("anna");
    EXPECT_EQ(m_state.activeTheme, "Dieren");
    EXPECT_EQ(m_parts.calls.back(), "theme label Dieren");
}

// --- The start page --------------------------------------------------------------------------------------

TEST_F(ProfileApplicationTest, CreateHomepageWithoutAUserWritesNothing)
{
    // No active user is set, so the message appears before anything is changed: the start page in
    // the record stays empty and no profile file is made. The spaces around the message are part
    // of the text compared.
    m_application.createHomepage();
    EXPECT_EQ(m_parts.messages, (Calls{"     You did not select a user!    "}));
    EXPECT_TRUE(m_profile.StartURL.empty());
    EXPECT_TRUE(folderContents(m_folders.usersFolder).empty());
}

// The address comes from currentAddress(). It goes into the record in memory as well as into the
// file, and the new file gets no other keys, so a later read gives the read defaults for the rest.
TEST_F(ProfileApplicationTest, CreateHomepageMakesAMissingFileHoldingOnlyTheStartPage)
{
    m_state.activeUser = "anna";
    m_application.createHomepage();
    EXPECT_EQ(m_profile.StartURL, "http://kids.example/games/");
    EXPECT_EQ(readBytes(m_folders.usersFolder / "anna.usr"),
              "[Favorieten]\r\nStartURL=http://kids.example/games/\r\n");
    EXPECT_EQ(m_parts.messages, (Calls{"Homepage for anna created"}));
    // An edit of the profile, as the user manager sees it.
    EXPECT_EQ(m_parts.calls, (Calls{"user manager: changed"}));
}

// The record in memory says Nieteruit is off while the file says 1. The file keeps its 1, which
// shows that the single key is written and not the whole record. The message spells the user as in
// activeUser, not as in the file name.
TEST_F(ProfileApplicationTest, CreateHomepageChangesOnlyThatKey)
{
    writeProfile("Anna", "[Beveiliging]\r\nNieteruit=1\r\n[Favorieten]\r\nStartURL=http://old.example/\r\n"
                         "gebruikfav=Dieren*\r\n");
    m_state.activeUser = "anna"; // the file is found whatever the letter case
    m_profile.Nieteruit = false;
    m_application.createHomepage();
    EXPECT_EQ(readBytes(m_folders.usersFolder / "Anna.usr"),
              "[Beveiliging]\r\nNieteruit=1\r\n[Favorieten]\r\nStartURL=http://kids.example/games/\r\n"
              "gebruikfav=Dieren*\r\n");
    EXPECT_EQ(m_parts.messages, (Calls{"Homepage for anna created"}));
}

TEST_F(ProfileApplicationTest, CreateHomepageThatCannotBeWrittenSaysSo)
{
    // A user whose name cannot be a file name, and a profile file that is a folder.
    for (const char* user : {"a/b", "map"}) {
        // Making folders that already exist is no error, so this may run in both rounds. The
        // folder named map.usr takes the place where the profile of "map" would be written.
        std::filesystem::create_directories(m_folders.usersFolder / "map.usr" / "x");
        m_parts.messages.clear();
        m_state.activeUser = user;
        m_application.createHomepage();
        EXPECT_EQ(m_parts.messages, (Calls{"   Creating a homepage failed!   "})) << user;
    }
}

} // namespace
} // namespace zoobrix::test
