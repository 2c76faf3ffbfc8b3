// The new-user wizard's rules: the template for an age, the name test, the copy of a template, and what
// Finish asks of the parents' menu.

#include "common/textfile.h"
#include "profiles/newuserwizardrules.h"
#include "userfakes.h"

#include <gtest/gtest.h>

namespace zoobrix::test {
namespace {

// The parents' menu as Finish sees it: the dialogs write down that they showed, and the set-password
// dialog leaves a password behind when told to.
class NotedMenu final : public NewUserWizardRules::ParentsMenu
{
public:
    bool passwordExists() const override { return password; }
    // A password that already exists survives a dialog in which none is given, because the flag is
    // only ever combined with itself by "or". With passwordGiven false the dialog is noted and
    // passwordExists() answers as before.
    void showSetPasswordDialog() override
    {
        steps.push_back("set password");
        password = password || passwordGiven;
    }
    void showLockDialog() override { steps.push_back("lock dialog"); }
    // The scripted answers are used up front to back, one for each question. Once they run out the
    // answer is no, so a test that scripts nothing declines what it is asked.
    bool ask(const std::string& question) override
    {
        steps.push_back(question);
        // The check for emptiness has to come first, since front() on an empty deque is undefined
        // behaviour.
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }

    bool password = false;
    bool passwordGiven = false;
    std::deque<bool> answers;
    // Dialogs and questions share this one list, so a test can check their order among each other
    // and not just that they happened.
    std::vector<std::string> steps;
};

class NewUserWizardRulesTest : public ::testing::Test
{
protected:
    NewUserWizardRulesTest()
    {
        // Each template carries its own age in the start page, so a comparison of bytes shows
        // which of them was copied.
        for (int age = 2; age <= 15; ++age) {
            writeBytes(w.folders.programFolder / (std::to_string(age) + ".usr"),
                       "[Favorieten]\r\nStartURL=http://age" + std::to_string(age) + ".example/\r\n");
        }
    }

    UsersWorld w;
    NotedMenu menu;
    // Members are initialised in the order of declaration, and this initialiser reads w and menu,
    // so both have to stay above it.
    NewUserWizardRules rules{NewUserWizardRules::Services{
        w.state, w.profile, w.folders, w.profiles, menu,
        DesktopLauncher::Target{"/opt/zoobrix/Glimmerwick", "/opt/zoobrix", w.root / "Desktop"}}};
    const std::string lockQuestion =
        "Attention: The parents menu is not locked!\rDo you want to lock it now?";
};

struct AgeCase
{
    int age;
    int templateNumber;
};

class AgeTemplates : public NewUserWizardRulesTest, public ::testing::WithParamInterface<AgeCase>
{};

TEST_P(AgeTemplates, TheTemplateOfTheAgeBecomesTheProfileByteForByte)
{
    // An older profile is put in place first, which shows that the copy replaces the whole file
    // and leaves no trace of "[Oud]".
    writeBytes(w.userFile("Anna"), "[Oud]\r\n");
    EXPECT_TRUE(rules.copyTemplate("Anna", GetParam().age));
    EXPECT_EQ(readBytes(w.userFile("Anna")),
              readBytes(w.folders.programFolder / (std::to_string(GetParam().templateNumber) + ".usr")));
}

// Ages above 15 share the last template: 16 and 99 both end up with 15.usr.
INSTANTIATE_TEST_SUITE_P(Ages, AgeTemplates,
                         ::testing::Values(AgeCase{2, 2}, AgeCase{4, 4}, AgeCase{15, 15}, AgeCase{16, 15},
                                           AgeCase{99, 15}));

// The range is 2 to 99, so "1" becomes 2 and "100" becomes 99. A number with too many digits still
// counts as large and gives 99, while "4a" is not read as 4 but falls back to 2.
TEST(AgeField, TextsComeIntoTheRangeAndWhatIsNoNumberCountsAsTwo)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"4", 4},   {" 7 ", 7}, {"1", 2}, {"0", 2}, {"-5", 2}, {"100", 99}, {"99999999999999999999", 99},
        {"abc", 2}, {"", 2},    {"4a", 2}};
    for (const auto& [text, age] : cases) {
        EXPECT_EQ(NewUserWizardRules::ageFromText(text), age) << text;
    }
}

TEST_F(NewUserWizardRulesTest, AMissingTemplateWritesNothing)
{
    std::filesystem::remove(w.folders.programFolder / "6.usr");
    EXPECT_FALSE(rules.copyTemplate("Jan", 6));
    EXPECT_FALSE(std::filesystem::exists(w.userFile("Jan")));
}

TEST_F(NewUserWizardRulesTest, TheNameTestLeavesItsFileAndRefusesWhatCannotBeAFileName)
{
    EXPECT_TRUE(rules.testName("Anna Maria"));
    EXPECT_TRUE(std::filesystem::exists(w.folders.downloadsFolder / "Anna Maria.tst"));
    EXPECT_FALSE(rules.testName("a/b"));
    EXPECT_FALSE(rules.testName(".."));
}

TEST_F(NewUserWizardRulesTest, TheStartUserReplacesTheFirstLineOnly)
{
    writeBytes(w.folders.dataFolder / "start.zst", "Piet\r\nJan\r\n");
    EXPECT_EQ(rules.startUser(), "Piet");
    EXPECT_TRUE(rules.makeStartUser("Anna"));
    EXPECT_EQ(readTextLines(w.folders.dataFolder / "start.zst"), (std::vector<std::string>{"Anna", "Jan"}));
}

TEST_F(NewUserWizardRulesTest, FinishActivatesTheDefaultUser)
{
    writeBytes(w.userFile("Anna"), "[Beveiliging]\r\nBlokmenu=1\r\n[Favorieten]\r\ngebruikfav=Vogels*\r\n");
    menu.password = true;
    rules.finish("Anna");
    EXPECT_EQ(w.state.activeUser, "Anna");
    EXPECT_EQ(w.state.activeTheme, "Vogels");
    EXPECT_TRUE(w.state.menuLocked);
    EXPECT_TRUE(menu.steps.empty());
}

// Yes to the question opens the lock dialog. The fake dialog only notes that it showed, so
// menuLocked keeps the value from Blokmenu=0.
TEST_F(NewUserWizardRulesTest, FinishWithAPasswordAndAnUnlockedMenuOffersTheLock)
{
    writeBytes(w.userFile("Anna"), "[Beveiliging]\r\nBlokmenu=0\r\n");
    menu.password = true;
    menu.answers = {true};
    rules.finish("Anna");
    EXPECT_FALSE(w.state.menuLocked);
    EXPECT_EQ(menu.steps, (std::vector<std::string>{lockQuestion, "lock dialog"}));
}

// The first dialog leaves no password, so the question follows, and yes to it leads to the
// password dialog again instead of the lock dialog.
TEST_F(NewUserWizardRulesTest, FinishWithoutAPasswordAsksForOneAndAgainWhenNoneWasGiven)
{
    writeBytes(w.userFile("Anna"), "[Beveiliging]\r\nBlokmenu=1\r\n");
    menu.answers = {true};
    rules.finish("Anna");
    EXPECT_EQ(menu.steps, (std::vector<std::string>{"set password", lockQuestion, "set password"}));

    // A password given at the first asking: the menu lock follows the profile, and nothing more is asked.
    menu.steps.clear();
    menu.passwordGiven = true;
    // Cleared so that the true expected below can only come from the second finish().
    w.state.menuLocked = false;
    rules.finish("Anna");
    EXPECT_EQ(menu.steps, std::vector<std::string>{"set password"});
    EXPECT_TRUE(w.state.menuLocked);
}

TEST_F(NewUserWizardRulesTest, FinishWithAnEmptyDefaultUserMakesNoUserActive)
{
    w.state.activeUser = "Anna";
    menu.password = true;
    w.profile.Blokmenu = true;
    rules.finish("");
    EXPECT_EQ(w.state.activeUser, "");
}

TEST_F(NewUserWizardRulesTest, TheLauncherCarriesTheNameAsTyped)
{
    EXPECT_TRUE(rules.createShortcut("Anna Maria", "Zblauw2.ico"));
    const std::string launcher = readBytes(w.root / "Desktop" / "Anna Maria.desktop");
    EXPECT_NE(launcher.find("Name=Anna Maria\n"), std::string::npos);
    // The space travels as #&#$#. In a desktop entry the dollar inside quotes needs a backslash,
    // and that backslash is itself doubled in the file, which gives the two backslashes seen here.
    EXPECT_NE(launcher.find("\"Anna#&#\\\\$#Maria\""), std::string::npos);
    EXPECT_NE(launcher.find("Zblauw2.png"), std::string::npos);
}

} // namespace
} // namespace zoobrix::test
