// The user manager's rules against a temporary data folder: names, copies and new users, opening and
// deleting, the start-user file, the allowed themes, launchers and the checks before closing.

#include "common/textfile.h"
#include "profiles/profilefile.h"
#include "profiles/startuserfile.h"
#include "profiles/usermanagerrules.h"
#include "userfakes.h"

#include <gtest/gtest.h>

namespace zoobrix::test {
namespace {

// Plays the user in a dialog: statements and questions land in one list in the order they were
// made, and questions are answered from a queue filled beforehand.
class Answers final : public UserManagerRules::Questions
{
public:
    void tell(const std::string& text) override { shown.push_back(text); }
    bool ask(const std::string& question) override
    {
        shown.push_back(question);
        // With an empty queue the answer is no, so a test that expects no question needs no setup,
        // and an unexpected one does not confirm anything. An answer is used up once, so a second
        // question needs a new one.
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }

    std::vector<std::string> shown;
    std::deque<bool> answers;
};

class UserManagerRulesTest : public ::testing::Test
{
protected:
    UserManagerRulesTest()
    {
        // Gives the record known settings. The expected files are written from this same record,
        // so a test that changes a setting changes both sides of the comparison.
        w.profile.Kindvriendelijk = true;
        w.profile.MinTijdKlok = "30";
        w.profile.MinWisselKlok = "5";
        w.profile.StartURL = "http://kids.example/";
        w.profile.gebruikfav = {"Dieren", "Vogels"};
    }

    // The file a profile of the record gives when written anew, with these allowed themes.
    std::string freshProfile(const std::vector<std::string>& allowed)
    {
        const auto file = w.root / "fresh.usr";
        // The old file goes first, so the result depends on the record and the allowed themes
        // alone and not on what an earlier call in the same test left behind.
        std::filesystem::remove(file);
        EXPECT_TRUE(writeProfile(file, w.profile, allowed));
        return readBytes(file);
    }

    std::vector<std::string> startLines() const
    {
        return readTextLines(w.folders.dataFolder / "start.zst").value_or(std::vector<std::string>{"<none>"});
    }

    // The order of these members matters: the initialiser of rules uses both w and answers, so
    // they must be declared before it.
    UsersWorld w;
    Answers answers;
    std::vector<std::string> menuLocks;
    // The menu lock is noted in the list that the parts also write to. That lets a test check its
    // place relative to their requests.
    UserManagerRules rules{UserManagerRules::Services{
        w.state, w.profile, w.folders, w.profiles, answers,
        DesktopLauncher::Target{"/opt/zoobrix/Glimmerwick", "/opt/zoobrix", w.root / "Desktop"},
        [this] { w.parts.calls.push_back("menu lock"); }}};
};

struct NameCase
{
    const char* name;
    const char* message; // nullptr: written without a message
};

class RefusedNames : public UserManagerRulesTest, public ::testing::WithParamInterface<NameCase>
{};

// Each of the two calls must give the message, hence the pair in the expected list. The second
// call asks for the new user to become active, yet Anna stays active because a refused name
// changes nothing.
TEST_P(RefusedNames, SaveAsAndNewRefuseWithTheirMessageAndWriteNothing)
{
    w.state.activeUser = "Anna";
    EXPECT_NE(rules.saveAs(GetParam().name), UserManagerRules::NameOutcome::written);
    EXPECT_NE(rules.createUser(GetParam().name, true), UserManagerRules::NameOutcome::written);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{GetParam().message, GetParam().message}));
    EXPECT_TRUE(std::filesystem::is_empty(w.folders.usersFolder));
    EXPECT_EQ(w.state.activeUser, "Anna");
}

// Two kinds of refusal: a name that is empty or only blanks, and a name that cannot be a file
// name. The blanks around the first message are part of the text compared.
INSTANTIATE_TEST_SUITE_P(Names, RefusedNames,
                         ::testing::Values(NameCase{"", "     You did not enter a name     "},
                                           NameCase{"   ", "     You did not enter a name     "},
                                           NameCase{"a/b", "You did not enter a valid name. Try again!."},
                                           NameCase{"..", "You did not enter a valid name. Try again!."}));

TEST_F(UserManagerRulesTest, SaveAsWritesACopyAndKeepsTheActiveUser)
{
    w.state.activeUser = "Anna";
    // The flag is set so the test can see that writing a copy clears it, although the active
    // user's own file has not been written at that point.
    rules.setProfileChanged(true);
    EXPECT_EQ(rules.saveAs("Kopie"), UserManagerRules::NameOutcome::written);
    EXPECT_EQ(w.state.activeUser, "Anna");
    EXPECT_FALSE(rules.profileChanged());
    EXPECT_EQ(readBytes(w.userFile("Kopie")), freshProfile(w.profile.gebruikfav));
    EXPECT_TRUE(answers.shown.empty());
    // A later Save writes to the active user's own file, not to the copy.
    EXPECT_TRUE(rules.save());
    EXPECT_TRUE(std::filesystem::exists(w.userFile("Anna")));
}

TEST_F(UserManagerRulesTest, SaveAsWithoutAnActiveUserMakesTheTrimmedNameActive)
{
    EXPECT_EQ(rules.saveAs("  Bob "), UserManagerRules::NameOutcome::written);
    EXPECT_EQ(w.state.activeUser, "Bob");
    // Only the active name is trimmed. The file keeps the typed blanks, so "  Bob " gives the
    // active user "Bob" and the file "  Bob .usr".
    EXPECT_TRUE(std::filesystem::exists(w.userFile("  Bob ")));
}

TEST_F(UserManagerRulesTest, SaveAsOverAnExistingUserAsksAndReplacesTheFileOnlyOnYes)
{
    // The existing file is "piet" while the test saves as "Piet", so the question shows that
    // existing users are found whatever the case. The odd section and key make any leftover of the
    // old contents visible.
    writeBytes(w.userFile("piet"), "[Oud]\r\nsleutel=1\r\n");
    answers.answers = {false};
    EXPECT_EQ(rules.saveAs("Piet"), UserManagerRules::NameOutcome::refused);
    EXPECT_EQ(answers.shown, std::vector<std::string>{"User Piet already exists. Overwrite?"});
    // Comparing the bytes shows that a no leaves the old file as it was.
    EXPECT_EQ(readBytes(w.userFile("piet")), "[Oud]\r\nsleutel=1\r\n");

    answers.answers = {true};
    EXPECT_EQ(rules.saveAs("Piet"), UserManagerRules::NameOutcome::written);
    // The old file (whatever its letter case) is replaced by a fresh one with exactly the 34 keys.
    EXPECT_EQ(readBytes(w.userFile("piet")), freshProfile(w.profile.gebruikfav));
}

TEST_F(UserManagerRulesTest, NewUserGetsTheSettingsWithoutThemesAndBecomesActiveOnlyWhenAsked)
{
    w.state.activeUser = "Anna";
    rules.setProfileChanged(true);
    // The second argument decides whether the new user becomes active: false leaves Anna in place,
    // true makes "Kees " active under the trimmed name.
    EXPECT_EQ(rules.createUser("Jan", false), UserManagerRules::NameOutcome::written);
    EXPECT_EQ(w.state.activeUser, "Anna");
    EXPECT_EQ(rules.createUser("Kees ", true), UserManagerRules::NameOutcome::written);
    EXPECT_EQ(w.state.activeUser, "Kees");
    // The record itself, its allowed themes and the changed flag are left alone.
    EXPECT_EQ(w.profile.gebruikfav, (std::vector<std::string>{"Dieren", "Vogels"}));
    EXPECT_TRUE(rules.profileChanged());
    const std::string file = readBytes(w.userFile("Jan"));
    // The expected file is built with an empty theme list although the record still allows two
    // themes. An empty list is written as the words "None selected", not as an empty value.
    EXPECT_EQ(file, freshProfile({}));
    EXPECT_NE(file.find("gebruikfav=None selected\r\n"), std::string::npos);
}

TEST_F(UserManagerRulesTest, SaveWithoutAnActiveUserAsksForANameAndClearsTheFlag)
{
    rules.setProfileChanged(true);
    // False tells the caller that a name is needed first. The flag is cleared all the same, even
    // though no file was written.
    EXPECT_FALSE(rules.save());
    EXPECT_FALSE(rules.profileChanged());
    EXPECT_TRUE(std::filesystem::is_empty(w.folders.usersFolder));
}

TEST_F(UserManagerRulesTest, OpenWithNothingSelectedSaysSo)
{
    EXPECT_FALSE(rules.openUser(std::nullopt));
    EXPECT_EQ(answers.shown, std::vector<std::string>{"     You did not select anything!     "});
}

TEST_F(UserManagerRulesTest, OpenActivatesTheUserAndClearsTheFlag)
{
    // The file holds just two keys, and the theme list ends each name with a star. The one allowed
    // theme, Vogels, also becomes the active theme.
    writeBytes(w.userFile("Anna"),
               "[Favorieten]\r\ngebruikfav=Vogels*\r\nStartURL=http://vogels.example/\r\n");
    rules.setProfileChanged(true);
    EXPECT_TRUE(rules.openUser("Anna"));
    EXPECT_EQ(w.state.activeUser, "Anna");
    EXPECT_EQ(w.state.activeTheme, "Vogels");
    EXPECT_EQ(w.profile.StartURL, "http://vogels.example/");
    EXPECT_FALSE(rules.profileChanged());
}

struct StartFileCase
{
    const char* name;
    // A missing file and an empty one are separate cases, so nothing and an empty string must not
    // be mixed up here.
    std::optional<std::string> before; // nothing: no file
    std::vector<std::string> after;
};

class StartUserFileRules : public UserManagerRulesTest, public ::testing::WithParamInterface<StartFileCase>
{};

TEST_P(StartUserFileRules, TheStartUserSwitchWritesTheFirstLine)
{
    if (GetParam().before) {
        writeBytes(w.folders.dataFolder / "start.zst", *GetParam().before);
    }
    rules.makeStartUser("Anna Maria");
    EXPECT_EQ(answers.shown,
              std::vector<std::string>{"The next time the Zoobrix will start with Anna Maria"});
    EXPECT_EQ(startLines(), GetParam().after);
    // The result is an optional, so comparing with true or false also fails when the file could
    // not be read. The comparison respects case, unlike the lookup of existing users.
    EXPECT_EQ(rules.startsWith("Anna Maria"), true);
    EXPECT_EQ(rules.startsWith("anna maria"), false);
}

// Only the first line is replaced: "Piet, Jan, blank, Kees" becomes "Anna Maria, Jan, blank,
// Kees", with the blank line kept. An empty first line is overwritten too, not pushed down. The
// lambda names the cases, and googletest accepts only letters, digits and underscores in such
// names.
INSTANTIATE_TEST_SUITE_P(
    Files, StartUserFileRules,
    ::testing::Values(StartFileCase{"Missing", std::nullopt, {"Anna Maria"}},
                      StartFileCase{"Empty", std::string(), {"Anna Maria"}},
                      StartFileCase{"SeveralLinesKept",
                                    std::string("Piet\r\nJan\r\n\r\nKees\r\n"),
                                    {"Anna Maria", "Jan", "", "Kees"}},
                      StartFileCase{"EmptyFirstLine", std::string("\r\nJan\r\n"), {"Anna Maria", "Jan"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(UserManagerRulesTest, AStartUserFileThatCannotBeWrittenIsReported)
{
    // A folder where the file should be can be neither read nor replaced.
    std::filesystem::create_directories(w.folders.dataFolder / "start.zst" / "inside");
    rules.makeStartUser("Anna");
    EXPECT_EQ(answers.shown,
              std::vector<std::string>{"You don't have administator rights. Use another account!"});
    // Nothing, rather than false, is the answer when the file cannot be read, so a caller can tell
    // "unknown" from "another user".
    EXPECT_EQ(rules.startsWith("Anna"), std::nullopt);
}

TEST_F(UserManagerRulesTest, DeletingTheActiveUserAsksAndThenForgetsUserAndTheme)
{
    writeBytes(w.userFile("Anna"), "[Favorieten]\r\ngebruikfav=Dieren*\r\n");
    writeBytes(w.folders.dataFolder / "start.zst", "Anna\r\n");
    w.state.activeUser = "Anna";
    w.state.activeTheme = "Dieren";
    // Set before the deletion so the test can see that this switch survives it in the record.
    w.profile.Nieteruit = true;

    // A no comes first and must leave the file in place; the second attempt then asks the same
    // question again, which is why it appears twice below.
    answers.answers = {false};
    EXPECT_FALSE(rules.deleteUser("Anna"));
    EXPECT_TRUE(std::filesystem::exists(w.userFile("Anna")));

    answers.answers = {true};
    EXPECT_TRUE(rules.deleteUser("Anna"));
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"Do you want to remove user Anna?",
                                                       "Do you want to remove user Anna?"}));
    EXPECT_FALSE(std::filesystem::exists(w.userFile("Anna")));
    EXPECT_EQ(w.state.activeUser, "");
    EXPECT_EQ(w.state.activeTheme, "");
    // The record keeps the deleted user's switches; only the allowed themes go. The start file stays.
    EXPECT_TRUE(w.profile.Nieteruit);
    EXPECT_TRUE(w.profile.Kindvriendelijk);
    EXPECT_TRUE(w.profile.gebruikfav.empty());
    EXPECT_EQ(startLines(), std::vector<std::string>{"Anna"});
}

TEST_F(UserManagerRulesTest, DeletingAnotherUserKeepsTheActiveOne)
{
    writeBytes(w.userFile("Jan"), "");
    w.state.activeUser = "Anna";
    answers.answers = {true};
    // The answer is used up here. Had the next deletion asked a question, it would have been
    // answered no and counted as a second entry in the list.
    EXPECT_TRUE(rules.deleteUser("Jan"));
    EXPECT_EQ(w.state.activeUser, "Anna");
    // A user without a file is not asked about.
    EXPECT_FALSE(rules.deleteUser("Niemand"));
    EXPECT_EQ(answers.shown.size(), 1U);
}

TEST_F(UserManagerRulesTest, TheThemeButtonsEditTheAllowedListAndAlwaysCountAsAChange)
{
    // A reference to the record's own list, so each comparison below sees what the rules did to
    // it.
    std::vector<std::string>& allowed = w.profile.gebruikfav;
    allowed = {"Dieren"};
    // Adding with nothing selected leaves the list alone but still sets the flag. Adding "Dieren"
    // a second time does not duplicate it.
    rules.addAllowed(std::nullopt);
    EXPECT_TRUE(rules.profileChanged());
    rules.addAllowed("Dieren");
    rules.addAllowed("Vogels");
    EXPECT_EQ(allowed, (std::vector<std::string>{"Dieren", "Vogels"}));

    // Cleared again so that the next check proves that a move sets the flag, even one that moves
    // nothing.
    rules.setProfileChanged(false);
    EXPECT_EQ(rules.moveAllowed(0, -1), 0U); // Up on the first entry: nothing moves
    EXPECT_TRUE(rules.profileChanged());
    EXPECT_EQ(rules.moveAllowed(1, 1), 1U); // Down on the last
    EXPECT_EQ(allowed, (std::vector<std::string>{"Dieren", "Vogels"}));
    // The return value is the entry's new position, so the selection can follow it: moving entry 1
    // up gives 0 and swaps the two themes. At either end the position stays the same, and without
    // a selection the result is nothing.
    EXPECT_EQ(rules.moveAllowed(1, -1), 0U);
    EXPECT_EQ(allowed, (std::vector<std::string>{"Vogels", "Dieren"}));
    EXPECT_EQ(rules.moveAllowed(std::nullopt, 1), std::nullopt);
    rules.removeAllowed(0);
    EXPECT_EQ(allowed, std::vector<std::string>{"Dieren"});
}

TEST_F(UserManagerRulesTest, CreateMakesALauncherForTheActiveUserWithBlanksCoded)
{
    w.state.activeUser = "Anna Maria";
    rules.createShortcut("Zgroen2.ico");
    EXPECT_TRUE(rules.profileChanged());
    EXPECT_EQ(answers.shown, std::vector<std::string>{"Shortcut for Anna Maria created"});
    const std::string launcher = readBytes(w.root / "Desktop" / "Anna Maria.desktop");
    // The blank in the name is written as the code "#&#$#". The dollar sign gets two backslashes
    // in the file, because a desktop entry is unescaped once as a string and once more inside the
    // quoted argument; the four in this literal are those two.
    EXPECT_NE(launcher.find("Exec=/opt/zoobrix/Glimmerwick \"Anna#&#\\\\$#Maria\"\n"), std::string::npos)
        << launcher;
    // The icon is chosen by its .ico name, but the launcher points to the .png with the same stem
    // in the program folder.
    EXPECT_NE(launcher.find("Icon=" + (w.folders.programFolder / "Zgroen2.png").string() + "\n"),
              std::string::npos);
}

TEST_F(UserManagerRulesTest, NoLauncherWithoutAnActiveUser)
{
    // With no active user the launcher would be called just ".desktop", so the test also checks
    // that no such file appears.
    rules.createShortcut("Zrood2.ico");
    EXPECT_EQ(answers.shown, std::vector<std::string>{"     Creating shortcut failed!     "});
    EXPECT_FALSE(std::filesystem::exists(w.root / "Desktop" / ".desktop"));
}

struct ClockCase
{
    bool timeClock;
    const char* timeMinutes;
    bool switchClock;
    const char* switchMinutes;
    UserManagerRules::CloseCheck outcome;
    // A null pointer means that closing must go through without any message.
    const char* message;
};

class CloseChecks : public UserManagerRulesTest, public ::testing::WithParamInterface<ClockCase>
{};

// Minutes count only for a clock that is switched on. The changed flag is left unset in these
// cases, so a case that closes also shows that no question about saving is asked.
TEST_P(CloseChecks, AClockWithoutMinutesRefusesToClose)
{
    w.profile.StartTijdKlok = GetParam().timeClock;
    w.profile.MinTijdKlok = GetParam().timeMinutes;
    w.profile.StartWisselKlok = GetParam().switchClock;
    w.profile.MinWisselKlok = GetParam().switchMinutes;
    EXPECT_EQ(rules.checkClose(), GetParam().outcome);
    if (GetParam().message != nullptr) {
        EXPECT_EQ(answers.shown, std::vector<std::string>{GetParam().message});
    } else {
        EXPECT_TRUE(answers.shown.empty());
    }
}

// Blanks count as no minutes. When both clocks lack them, as in the second case, only the time
// clock is reported, because it is checked first and ends the check.
INSTANTIATE_TEST_SUITE_P(
    Clocks, CloseChecks,
    ::testing::Values(ClockCase{true, "  ", false, "", UserManagerRules::CloseCheck::timeClockMinutes,
                                "You activated the clock, but did not enter a time span"},
                      ClockCase{true, "", true, "", UserManagerRules::CloseCheck::timeClockMinutes,
                                "You activated the clock, but did not enter a time span"},
                      ClockCase{false, "", true, " ", UserManagerRules::CloseCheck::switchClockMinutes,
                                "You activated the switch clock, but did not enter a time span "},
                      // Minutes that are not a whole number close: the clock reports them when applied.
                      ClockCase{true, "abc", true, "5", UserManagerRules::CloseCheck::close, nullptr},
                      ClockCase{false, "", false, "", UserManagerRules::CloseCheck::close, nullptr}));

TEST_F(UserManagerRulesTest, ChangesAnsweredNoAreNotWrittenButStayInEffect)
{
    w.state.activeUser = "Anna";
    w.profile.Toonavi = true;
    rules.setProfileChanged(true);
    // The no applies to the file only: closing goes on, and the record keeps the changed switch
    // for the rest of the session.
    answers.answers = {false};
    EXPECT_EQ(rules.checkClose(), UserManagerRules::CloseCheck::close);
    EXPECT_EQ(answers.shown, std::vector<std::string>{"Do you want to save the changes?"});
    EXPECT_FALSE(std::filesystem::exists(w.userFile("Anna")));
    EXPECT_TRUE(w.profile.Toonavi);
}

TEST_F(UserManagerRulesTest, ChangesAnsweredYesAreSavedOrAskForANewUser)
{
    rules.setProfileChanged(true);
    answers.answers = {true};
    // Without an active user there is no file to save to, so a yes leads to the page for a new
    // user instead of closing.
    EXPECT_EQ(rules.checkClose(), UserManagerRules::CloseCheck::newUserPage);

    // The flag is not set again here, yet the second close still writes Anna's file. The change
    // therefore stays pending while the user is sent to the new user page.
    w.state.activeUser = "Anna";
    answers.answers = {true};
    EXPECT_EQ(rules.checkClose(), UserManagerRules::CloseCheck::close);
    EXPECT_EQ(readBytes(w.userFile("Anna")), freshProfile(w.profile.gebruikfav));
}

TEST_F(UserManagerRulesTest, ClosingAppliesTheProfileInItsOrderWithTheMenuLockLast)
{
    w.state.activeUser = "Anna";
    w.state.activeTheme = "Dieren";
    // These two switches choose entries in the expected list: this one gives "lockdown", and
    // Restart at false gives "watchdog off".
    w.profile.Nieteruit = true;
    w.profile.Restart = false;
    rules.applyOnClose();
    EXPECT_EQ(w.parts.calls,
              (std::vector<std::string>{"user label Anna", "watchdog off", "lockdown", "display settings",
                                        "theme list", "theme label Dieren", "menu lock"}));

    // With no allowed themes the theme label says so.
    w.parts.calls.clear();
    w.profile.gebruikfav.clear();
    w.state.activeUser.clear();
    rules.applyOnClose();
    EXPECT_EQ(w.parts.calls.front(), "user label No user available");
    // Index 5 is the place "theme label Dieren" had in the first run, so the order is unchanged.
    // The active theme is still Dieren here, which shows that the empty allowed list decides the
    // label. at() throws if fewer requests were noted.
    EXPECT_EQ(w.parts.calls.at(5), "theme label None selected");
}

} // namespace
} // namespace zoobrix::test
