/*
 * Checks the decisions ThemeManager takes around the theme files: when it asks or shows a message,
 * which theme becomes active, and what it tells the window to do. The manager works on real files
 * in the temporary folders of StorageTest, while two fakes stand in for the dialogs and the main
 * window and record what they receive. A test puts themes on disk, queues the answers, calls the
 * manager, then compares the file bytes, m_state.activeTheme and the recorded calls. Recorded
 * calls are compared as whole sequences, so an extra call or another order fails the test.
 */
#include "core/programstate.h"
#include "storagefixture.h"
#include "themes/thememanager.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

// The parent: answers the questions from a queue (No when it runs out) and notes every text shown.
class FakeQuestions : public ThemeManager::Questions
{
public:
    void message(const std::string& text) override { shown.push_back("message: " + text); }
    bool confirm(const std::string& text) override
    {
        // Noted before the queue is looked at, so a question shows up in the record even when no
        // answer was prepared.
        shown.push_back("confirm: " + text);
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Consumed from the front, one per question, so answers are queued in the order the questions
    // are expected.
    std::deque<bool> answers;
    // Messages and questions share one list and differ by their prefix, which keeps their order
    // relative to each other.
    std::vector<std::string> shown;
};

// The main window: notes each call in order.
class FakeWindow : public ThemeManager::Window
{
public:
    void fillPanel(const std::string& theme, bool resetScroll) override
    {
        // The flag becomes part of the text, so a call without a scroll reset does not compare
        // equal to one with it.
        calls.push_back("fillPanel " + theme + (resetScroll ? " reset" : ""));
    }
    void reloadUrlLists() override { calls.emplace_back("reloadUrlLists"); }
    void refreshThemeMenu() override { calls.emplace_back("refreshThemeMenu"); }
    // Recorded as "selectFavourite", unlike setSelectedFavourite, which is recorded as "selected",
    // so tests can tell which of the two the manager used.
    void selectFavourite(int slot) override { calls.push_back("selectFavourite " + std::to_string(slot)); }
    void setSelectedFavourite(int slot) override { calls.push_back("selected " + std::to_string(slot)); }

    std::vector<std::string> calls;
};

// Members are built in the order they are declared, after the base class. The folders therefore
// exist, and the state and both fakes are ready, when m_manager is constructed from them.
class ThemeManagerTest : public StorageTest
{
protected:
    // This sets just the name of the active theme. No such theme is on disk until a test calls
    // putTheme("Dieren", ...).
    ThemeManagerTest() { m_state.activeTheme = "Dieren"; }

    // A theme whose four files hold the given lines (CR LF ends, as on disk).
    void putTheme(const std::string& name, const std::string& tag) const
    {
        // The tag ends up in every line, so after a copy or merge the bytes tell which theme they
        // came from: tag "d" gives the links "d-1" and "d-2".
        writeBytes(theme(name + ".llt"), tag + "-1\r\n" + tag + "-2\r\n");
        writeBytes(theme(name + ".zvu"), "http://" + tag + ".example/\r\n");
        writeBytes(theme(name + ".zou"), "http://bad-" + tag + ".example/\r\n");
        writeBytes(theme(name + ".zpu"), "http://popup-" + tag + ".example/\r\n");
    }

    std::string bytes(const std::string& file) const { return readBytes(theme(file)); }

    // The calls expected whenever a theme is put on screen. Selecting the first favourite comes
    // last, after the panel has been filled, and is left out after a deletion.
    std::vector<std::string> shownSequence(const std::string& theme, bool selectFirst) const
    {
        std::vector<std::string> calls = {"fillPanel " + theme + " reset", "reloadUrlLists",
                                          "refreshThemeMenu"};
        if (selectFirst) {
            calls.emplace_back("selectFavourite 1");
        }
        return calls;
    }

    // Tests change and read this object directly; the manager works on the same one, so a theme
    // activated by the manager is visible here.
    ProgramState m_state;
    FakeQuestions m_questions;
    FakeWindow m_window;
    ThemeManager m_manager{m_state, ThemeStorage(themes(), downloads()), m_questions, m_window};
};

// The four kinds a complete theme consists of; the loops below go through them to check that an
// operation treated each kind.
constexpr const char* extensions[] = {".llt", ".zvu", ".zou", ".zpu"};

TEST_F(ThemeManagerTest, CreateMakesFourEmptyFilesAndActivatesTheTheme)
{
    EXPECT_EQ(m_manager.createTheme("Vogels"), ThemeManager::NameField::keep);

    for (const char* extension : extensions) {
        EXPECT_EQ(bytes(std::string("Vogels") + extension), "") << extension;
    }
    EXPECT_EQ(m_state.activeTheme, "Vogels");
    EXPECT_EQ(m_window.calls, shownSequence("Vogels", true));
    EXPECT_TRUE(m_questions.shown.empty());
}

TEST_F(ThemeManagerTest, CreatingATakenNameAsksAndYesEmptiesItsListsButKeepsLinkFiles)
{
    // The theme on disk is "Dieren" and the name typed below is "dieren", so the clash has to be
    // found without regard to letter case.
    putTheme("Dieren", "d");
    putLink("20070619222217", "http://link.example/");
    m_questions.answers = {true};

    EXPECT_EQ(m_manager.createTheme("dieren"), ThemeManager::NameField::keep);

    // The question repeats the name as typed, not as it is written on disk.
    EXPECT_EQ(m_questions.shown,
              std::vector<std::string>{"confirm: Theme dieren already exists. Overwrite?"});
    for (const char* extension : extensions) {
        // The existing files are emptied under their own spelling, while the active theme below
        // takes the typed one.
        EXPECT_EQ(bytes(std::string("Dieren") + extension), "") << extension;
    }
    EXPECT_TRUE(std::filesystem::exists(theme("20070619222217.zld")));
    EXPECT_EQ(m_state.activeTheme, "dieren");
}

TEST_F(ThemeManagerTest, CreatingATakenNameAndAnsweringNoChangesNothing)
{
    putTheme("Dieren", "d");
    // A name other than the one being created: with "Dieren" already active, a wrong activation
    // would go unnoticed.
    m_state.activeTheme = "Other";
    m_questions.answers = {false};

    EXPECT_EQ(m_manager.createTheme("Dieren"), ThemeManager::NameField::keep);

    EXPECT_EQ(bytes("Dieren.llt"), "d-1\r\nd-2\r\n");
    EXPECT_EQ(m_state.activeTheme, "Other");
    EXPECT_TRUE(m_window.calls.empty());
}

// One bad name with the message it must cause and what the dialog must do with its name field
// afterwards.
struct RefusedName
{
    const char* name;
    const char* message;
    ThemeManager::NameField field;
};

// Runs on the fixture of ThemeManagerTest, so each name gets fresh folders, state and fakes.
class RefusedNameTest : public ThemeManagerTest, public testing::WithParamInterface<RefusedName>
{};

TEST_P(RefusedNameTest, CreateAndSaveAsRefuseTheNameAndLeaveNoTheme)
{
    putTheme("Dieren", "d");
    const auto before = allFiles();

    EXPECT_EQ(m_manager.createTheme(GetParam().name), GetParam().field);
    EXPECT_EQ(m_manager.saveThemeAs(GetParam().name), GetParam().field);

    const std::string shown = std::string("message: ") + GetParam().message;
    // Two entries, one for each of the two calls, as creating and saving refuse a name with the
    // same text.
    EXPECT_EQ(m_questions.shown, (std::vector<std::string>{shown, shown}));
    EXPECT_EQ(m_state.activeTheme, "Dieren");
    EXPECT_TRUE(m_window.calls.empty());
    // Saving as checks the name by writing an empty list in the downloads folder, nothing else.
    auto after = allFiles();
    // Erasing by key does nothing when the entry is absent, so this line suits both the names that
    // leave a check file and those that do not.
    after.erase("downloads/" + std::string(GetParam().name) + ".llt");
    EXPECT_EQ(after, before);
    EXPECT_EQ(m_manager.themeList(), std::vector<std::string>{"Dieren"});
}

// Two groups: names that are empty or only blanks leave the field as it is, while names that
// cannot be file names ask for it to be cleared and focused.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNameTest,
    testing::Values(RefusedName{"", "     You did not enter a name     ", ThemeManager::NameField::keep},
                    RefusedName{"   ", "     You did not enter a name     ", ThemeManager::NameField::keep},
                    RefusedName{"a/b", "You did not enter a valid name. Try again!.",
                                ThemeManager::NameField::clearFocus},
                    RefusedName{"..", "You did not enter a valid name. Try again!.",
                                ThemeManager::NameField::clearFocus}));

TEST_F(ThemeManagerTest, NamesKeepTheBlanksAtTheirEnds)
{
    putTheme("Dieren", "d");

    // Were the blanks trimmed, this would clash with the existing theme and put a question on
    // record.
    m_manager.createTheme(" Dieren ");
    EXPECT_TRUE(m_questions.shown.empty()); // " Dieren " is not "Dieren"
    EXPECT_EQ(bytes(" Dieren .llt"), "");
    EXPECT_EQ(m_state.activeTheme, " Dieren ");

    // Creating has just made " Dieren " active, and saving copies from the active theme, so the
    // filled theme is made active again first.
    m_state.activeTheme = "Dieren";
    EXPECT_EQ(m_manager.saveThemeAs("Vogels  "), ThemeManager::NameField::clear);
    EXPECT_EQ(bytes("Vogels  .llt"), bytes("Dieren.llt"));
    EXPECT_FALSE(std::filesystem::exists(theme("Vogels.llt")));
}

TEST_F(ThemeManagerTest, TheListsLeaveOutNamesOfOnlyBlanks)
{
    putTheme("Dieren", "d");
    // A valid file name with a proper ending, so the file itself exists; the manager's list has to
    // filter it out by its blank name.
    writeBytes(theme("  .llt"), "");
    const auto names = m_manager.themeList();
    EXPECT_EQ(names, std::vector<std::string>{"Dieren"});
}

TEST_F(ThemeManagerTest, OpenActivatesTheNameAndNothingWithoutOne)
{
    putTheme("Vogels", "v");

    // Checked before the successful call, since the window's record is never cleared and later
    // calls would hide a wrong one here.
    EXPECT_FALSE(m_manager.openTheme(""));
    EXPECT_TRUE(m_window.calls.empty());

    EXPECT_TRUE(m_manager.openTheme("Vogels"));
    EXPECT_EQ(m_state.activeTheme, "Vogels");
    EXPECT_EQ(m_window.calls, shownSequence("Vogels", true));
}

TEST_F(ThemeManagerTest, DeletingAnotherThemeMakesTheFirstThemeActive)
{
    putTheme("Aap", "a");
    putTheme("Dieren", "d");
    putTheme("Vogels", "v");
    // Directory order is not fixed, so the test asks which theme comes first instead of assuming
    // "Aap".
    const std::string first = m_manager.themeList().front();
    m_state.activeTheme = "Dieren";
    m_questions.answers = {true};

    EXPECT_TRUE(m_manager.deleteTheme("Vogels"));

    EXPECT_EQ(m_questions.shown, std::vector<std::string>{"confirm: Do you want to remove theme Vogels?"});
    for (const char* extension : extensions) {
        EXPECT_FALSE(std::filesystem::exists(theme(std::string("Vogels") + extension))) << extension;
    }
    // If the deleted theme was itself the first, the front of the list after the deletion counts.
    // Otherwise the earlier first theme is expected, even though "Dieren" was active and still
    // exists: with "Aap" in front, the active theme changes from "Dieren" to "Aap".
    const std::string expectedActive = first == "Vogels" ? m_manager.themeList().front() : first;
    EXPECT_EQ(m_state.activeTheme, expectedActive);
    // The selection is set to 1 before the panel is filled, and no selectFavourite call follows.
    std::vector<std::string> expected = {"selected 1"};
    for (const auto& call : shownSequence(expectedActive, false)) {
        expected.push_back(call);
    }
    EXPECT_EQ(m_window.calls, expected);
}

TEST_F(ThemeManagerTest, DeleteAnsweredNoOrWithoutAListDoesNothing)
{
    putTheme("Vogels", "v");
    // Three of the four files remain, which shows that the .llt file alone decides whether there
    // is a theme to delete.
    std::filesystem::remove(theme("Vogels.llt"));
    putTheme("Dieren", "d");
    const auto before = allFiles();

    EXPECT_FALSE(m_manager.deleteTheme("Vogels")); // its favourites list is missing: not even asked
    EXPECT_FALSE(m_manager.deleteTheme(""));
    EXPECT_TRUE(m_questions.shown.empty());

    // One answer for each of the two deletions below; the active theme is "Dieren", so both ask
    // about the same theme.
    m_questions.answers = {false, false};
    EXPECT_FALSE(m_manager.deleteTheme("Dieren"));
    EXPECT_FALSE(m_manager.deleteActiveTheme());
    EXPECT_EQ(m_questions.shown.size(), 2u);
    EXPECT_EQ(allFiles(), before);
    EXPECT_TRUE(m_window.calls.empty());
}

TEST_F(ThemeManagerTest, DeletingTheLastThemeLeavesNoThemeAndAnEmptyPanel)
{
    putTheme("Dieren", "d");
    m_questions.answers = {true};

    EXPECT_TRUE(m_manager.deleteActiveTheme());

    EXPECT_EQ(m_questions.shown, std::vector<std::string>{"confirm: Do you want to remove theme Dieren?"});
    // The active theme becomes the text the storage returns when it finds no theme, not an empty
    // string.
    EXPECT_EQ(m_state.activeTheme, "Geen thema aanwezig");
    // No theme is left: the selection is not touched and the panel is filled from a theme that is none.
    EXPECT_EQ(m_window.calls, shownSequence("Geen thema aanwezig", false));
    EXPECT_TRUE(m_manager.themeList().empty());
}

TEST_F(ThemeManagerTest, SaveAsCopiesTheFilesByteForByteAndKeepsTheActiveTheme)
{
    putTheme("Dieren", "d");

    // Starts as the opposite of the expected result, so the check proves that the call wrote it.
    bool saved = false;
    EXPECT_EQ(m_manager.saveThemeAs("Kopie", &saved), ThemeManager::NameField::clear);

    EXPECT_TRUE(saved);
    for (const char* extension : extensions) {
        // The bytes match because putTheme already writes CR LF line ends; the copy would change
        // others.
        EXPECT_EQ(bytes(std::string("Kopie") + extension), bytes(std::string("Dieren") + extension))
            << extension;
    }
    EXPECT_EQ(m_state.activeTheme, "Dieren");
    // The active theme stays as it was, so the panel and the URL lists need no refill; just the
    // menu has a new name to show.
    EXPECT_EQ(m_window.calls, std::vector<std::string>{"refreshThemeMenu"});
}

TEST_F(ThemeManagerTest, SaveAsATakenNameYesReplacesOnlyTheKindsTheActiveThemeHas)
{
    putTheme("Dieren", "d");
    // Without a source file the copy skips this kind, so the .zpu file of the overwritten theme
    // survives and "Vogels" ends up with a mix of both.
    std::filesystem::remove(theme("Dieren.zpu"));
    putTheme("Vogels", "v");
    m_questions.answers = {true};

    EXPECT_EQ(m_manager.saveThemeAs("Vogels"), ThemeManager::NameField::clear);

    EXPECT_EQ(m_questions.shown,
              std::vector<std::string>{"confirm: Theme Vogels already exists. Overwrite?"});
    EXPECT_EQ(bytes("Vogels.llt"), "d-1\r\nd-2\r\n");
    EXPECT_EQ(bytes("Vogels.zvu"), "http://d.example/\r\n");
    EXPECT_EQ(bytes("Vogels.zou"), "http://bad-d.example/\r\n");
    EXPECT_EQ(bytes("Vogels.zpu"), "http://popup-v.example/\r\n");
}

TEST_F(ThemeManagerTest, SaveAsATakenNameNoEmptiesTheFieldAndKeepsTheTheme)
{
    putTheme("Dieren", "d");
    putTheme("Vogels", "v");
    m_questions.answers = {false};

    // Starts as true so that a refused overwrite must set it to false. Answering No returns
    // clearFocus, where a finished save returns clear.
    bool saved = true;
    EXPECT_EQ(m_manager.saveThemeAs("Vogels", &saved), ThemeManager::NameField::clearFocus);

    EXPECT_FALSE(saved);
    EXPECT_EQ(bytes("Vogels.llt"), "v-1\r\nv-2\r\n");
    EXPECT_TRUE(m_window.calls.empty());
}

TEST_F(ThemeManagerTest, AddAppendsTheOtherThemesListsAndShowsTheActiveTheme)
{
    putTheme("Dieren", "d");
    putTheme("Vogels", "v");

    // An empty name must leave the window alone; the single sequence expected at the end would not
    // match if it had made calls too.
    EXPECT_FALSE(m_manager.addTheme(""));
    EXPECT_TRUE(m_manager.addTheme("Vogels"));

    // The active theme receives the lines after its own, and the other theme's list stays
    // unchanged.
    EXPECT_EQ(bytes("Dieren.llt"), "d-1\r\nd-2\r\nv-1\r\nv-2\r\n");
    EXPECT_EQ(bytes("Dieren.zvu"), "http://d.example/\r\nhttp://v.example/\r\n");
    EXPECT_EQ(bytes("Dieren.zou"), "http://bad-d.example/\r\nhttp://bad-v.example/\r\n");
    EXPECT_EQ(bytes("Dieren.zpu"), "http://popup-d.example/\r\nhttp://popup-v.example/\r\n");
    EXPECT_EQ(bytes("Vogels.llt"), "v-1\r\nv-2\r\n");
    EXPECT_EQ(m_window.calls, shownSequence("Dieren", true));
}

TEST_F(ThemeManagerTest, AddingTheActiveThemeToItselfDoublesIt)
{
    putTheme("Dieren", "d");

    EXPECT_TRUE(m_manager.addTheme("Dieren"));

    // The old content appears exactly twice, so the list was read before it was written.
    EXPECT_EQ(bytes("Dieren.llt"), "d-1\r\nd-2\r\nd-1\r\nd-2\r\n");
}

} // namespace
} // namespace zoobrix::test
