// The theme selector without widgets: the menu's names, the label, the arrows and the clicks.

#include "core/programstate.h"
#include "panelfakes.h"
#include "storagefixture.h"
#include "themes/thememenu.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

using Names = std::vector<std::string>;

// One case for ThemeMenu::refresh: the two lists given to it, the active theme before and after,
// and what the menu must show.
struct RefreshRow
{
    const char* name;
    Names themes;  // as listed in the themes folder
    Names allowed; // the user's allowed themes
    const char* activeBefore;
    Names names;
    const char* activeAfter;
    bool openArrow;
};

// GoogleTest finds this function through the namespace of RefreshRow and prints the row's name;
// without it a failing case would show the raw bytes of the struct.
void PrintTo(const RefreshRow& row, std::ostream* os)
{
    *os << row.name;
}

// Builds its own state, host and menu for each row, so no row depends on the one before.
class RefreshTest : public ::testing::TestWithParam<RefreshRow>
{};

// Names are matched without regard to letter case but kept as the folder spells them and in the
// folder's order: "dieren" stays although "Dieren" is allowed, and "Verboden" drops out because it
// is not in the allowed list.
TEST_P(RefreshTest, TheMenuHoldsTheAllowedThemesInFolderOrder)
{
    const RefreshRow& row = GetParam();
    ProgramState state;
    state.activeTheme = row.activeBefore;
    RecordingHost host;
    ThemeMenu menu(state, host);
    menu.openArrowClicked(); // an open menu, to see it closed by the refresh
    // Opening the menu has logged a click sound. Clearing it here lets the last check show that
    // the refresh itself makes no sound.
    host.log.clear();

    menu.refresh(row.themes, row.allowed);
    EXPECT_EQ(menu.names(), row.names);
    EXPECT_EQ(state.activeTheme, row.activeAfter);
    // The label shows the active theme as it was: an empty one stays empty.
    EXPECT_EQ(menu.label(), row.activeBefore);
    // For the row without names this is false because the click above hid the open arrow and the
    // refresh left it hidden.
    EXPECT_EQ(menu.openArrowShown(), row.openArrow);
    if (!row.names.empty()) {
        EXPECT_FALSE(menu.menuShown());
        EXPECT_FALSE(menu.closeArrowShown());
    } else {
        // Without names the arrows and the menu stay as they were.
        EXPECT_TRUE(menu.menuShown());
        EXPECT_TRUE(menu.closeArrowShown());
    }
    EXPECT_TRUE(host.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefreshTest,
    ::testing::Values(
        RefreshRow{"folderOrderLetterCaseIgnored",
                   {"Spelletjes", "dieren", "Muziek", "Verboden"},
                   {"Muziek", "Dieren", "Spelletjes"},
                   "dieren",
                   {"Spelletjes", "dieren", "Muziek"},
                   "dieren",
                   true},
        // One name that is the active theme: no arrow. The comparison counts letter case.
        RefreshRow{"oneNameIsActive", {"Dieren"}, {"Dieren"}, "Dieren", {"Dieren"}, "Dieren", false},
        RefreshRow{"oneNameOtherCase", {"Dieren"}, {"Dieren"}, "dieren", {"Dieren"}, "dieren", true},
        // An empty active theme becomes the first name.
        RefreshRow{"emptyActiveTakesTheFirst", {"B", "A"}, {"A", "B"}, "", {"B", "A"}, "B", true},
        RefreshRow{"noAllowedTheme", {"Dieren"}, {}, "Dieren", {}, "Dieren", false}));

// The profile's allowed themes applied (the user manager closed, a user opened): a copy of the list, the
// menu closed, the arrows by the number of names.
struct ApplyRow
{
    const char* name;
    Names allowed;
    const char* active;
    // Expected state of the open arrow; for the empty list it is false because the preceding click
    // hid it.
    bool openArrow;
};

class ApplyThemeListTest : public ::testing::TestWithParam<ApplyRow>
{};

TEST_P(ApplyThemeListTest, TheMenuIsACopyOfTheAllowedThemesClosed)
{
    const ApplyRow& row = GetParam();
    ProgramState state;
    state.activeTheme = row.active;
    RecordingHost host;
    ThemeMenu menu(state, host);
    // Gives the menu two names first, so a row with other names or none shows whether the old list
    // is really replaced.
    menu.refresh({"Dieren", "Muziek"}, {"Dieren", "Muziek"});
    menu.openArrowClicked(); // an open menu, to see it closed
    menu.applyThemeList(row.allowed);
    // The names are taken over as they are, without a look at the folder: "Weg" stays in the menu
    // although the refresh above never listed it.
    EXPECT_EQ(menu.names(), row.allowed);
    EXPECT_EQ(menu.openArrowShown(), row.openArrow);
    if (row.allowed.empty()) {
        // With no names nothing changes here.
        EXPECT_TRUE(menu.menuShown());
        EXPECT_TRUE(menu.closeArrowShown());
    } else {
        EXPECT_FALSE(menu.menuShown());
        EXPECT_FALSE(menu.closeArrowShown());
    }
    // Unlike a refresh with an empty active theme, applying a list leaves the active theme as it
    // is, even when the list does not contain it.
    EXPECT_EQ(state.activeTheme, row.active);
}

// The last argument turns each row's name into part of the test name, which may hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplyThemeListTest,
    ::testing::Values(ApplyRow{"oneNameIsActive", {"Dieren"}, "Dieren", false},
                      ApplyRow{"oneNameIsAnother", {"Muziek"}, "Dieren", true},
                      ApplyRow{"oneNameOtherCase", {"dieren"}, "Dieren", true},
                      ApplyRow{"twoNames", {"Muziek", "Dieren"}, "Dieren", true},
                      ApplyRow{"notInTheFolderIsKept", {"Weg", "Dieren"}, "Dieren", true},
                      ApplyRow{"none", {}, "Dieren", false}),
    [](const ::testing::TestParamInfo<ApplyRow>& param) { return std::string(param.param.name); });

// The menu follows the themes folder: a theme added or removed on disk shows at the next refresh.
TEST_F(StorageTest, TheMenuFollowsThemesAddedAndRemovedOnDisk)
{
    ProgramState state;
    state.activeTheme = "Dieren";
    RecordingHost host;
    ThemeMenu menu(state, host);
    ASSERT_TRUE(m_storage.createTheme("Dieren"));
    // "Muziek" is allowed from the start but not yet on disk, so the first refresh must leave it
    // out.
    const Names allowed = {"Dieren", "Muziek"};

    menu.refresh(m_storage.listThemes(), allowed);
    EXPECT_EQ(menu.names(), Names{"Dieren"});
    EXPECT_FALSE(menu.openArrowShown());
    // Kept to show below that the number changes when the names do.
    const unsigned before = menu.namesVersion();

    ASSERT_TRUE(m_storage.createTheme("Muziek"));
    menu.refresh(m_storage.listThemes(), allowed);
    // Sorts a copy, as the menu follows the directory order, which is not fixed.
    Names names = menu.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"Dieren", "Muziek"}));
    EXPECT_TRUE(menu.openArrowShown());
    EXPECT_NE(menu.namesVersion(), before);

    // Just the files go; the state still names "Dieren" as the active theme, which is why the
    // arrow is expected for a single name.
    m_storage.deleteTheme("Dieren");
    menu.refresh(m_storage.listThemes(), allowed);
    EXPECT_EQ(menu.names(), Names{"Muziek"});
    // The only name is no longer the active theme: the arrow offers it.
    EXPECT_TRUE(menu.openArrowShown());
}

// The menu is built last because it takes the state and the host declared before it. It starts
// without names, so tests call refresh() first where the names matter.
class MenuClickTest : public ::testing::Test
{
protected:
    MenuClickTest() { m_state.activeTheme = "Dieren"; }

    // Passes the same names as folder content and as allowed themes, so nothing is filtered out.
    void refresh(const Names& names) { m_menu.refresh(names, names); }

    ProgramState m_state;
    RecordingHost m_host;
    ThemeMenu m_menu{m_state, m_host};
};

TEST_F(MenuClickTest, ThePictureOpensAndClosesTheMenuOnlyWithMoreThanOneName)
{
    // The single name is also the active theme, so there is nothing to switch to and the click
    // must be ignored, sound included.
    refresh({"Dieren"});
    m_menu.pictureClicked();
    EXPECT_FALSE(m_menu.menuShown());
    EXPECT_TRUE(m_host.log.empty()) << "no sound";

    refresh({"Dieren", "Muziek"});
    m_menu.pictureClicked();
    EXPECT_TRUE(m_menu.menuShown());
    EXPECT_FALSE(m_menu.openArrowShown());
    EXPECT_TRUE(m_menu.closeArrowShown());
    m_menu.pictureClicked();
    EXPECT_FALSE(m_menu.menuShown());
    EXPECT_TRUE(m_menu.openArrowShown());
    EXPECT_FALSE(m_menu.closeArrowShown());
    // Names(2, ...) is a list of two equal entries, one for each click that had an effect; the
    // ignored click added none.
    EXPECT_EQ(m_host.log, Names(2, "sound klik.wav"));
}

TEST_F(MenuClickTest, TheArrowsOpenAndCloseTheMenuEvenWithOneName)
{
    // The single name differs from the active "Dieren", so the menu has something to offer.
    refresh({"Muziek"});
    m_menu.openArrowClicked();
    EXPECT_TRUE(m_menu.menuShown());
    EXPECT_TRUE(m_menu.closeArrowShown());
    m_menu.closeArrowClicked();
    EXPECT_FALSE(m_menu.menuShown());
    EXPECT_TRUE(m_menu.openArrowShown());
    EXPECT_EQ(m_host.log, Names(2, "sound klik.wav"));
}

TEST_F(MenuClickTest, WhileTheUserManagerIsOpenTheSelectorHidesUntilTheThemesAreAppliedAgain)
{
    refresh({"Dieren", "Muziek"});
    m_menu.openArrowClicked();
    // Called with the menu open, so that the menu and the close arrow both have something to hide.
    m_menu.hideSelector();
    EXPECT_FALSE(m_menu.menuShown());
    EXPECT_FALSE(m_menu.openArrowShown());
    EXPECT_FALSE(m_menu.closeArrowShown());
    // The same names as before, so the arrow returns because the list was applied and not because
    // the names changed.
    m_menu.applyThemeList({"Dieren", "Muziek"});
    EXPECT_TRUE(m_menu.openArrowShown());
    EXPECT_FALSE(m_menu.menuShown());
}

TEST_F(MenuClickTest, ANameOtherThanTheLabelBecomesTheActiveTheme)
{
    refresh({"Dieren", "Muziek"});
    m_menu.openArrowClicked();
    int changes = 0;
    // Records the active theme at the moment of the callback, which proves that the state is
    // already updated when the callback runs.
    std::string activeDuringChange;
    const auto changed = [&] {
        ++changes;
        activeDuringChange = m_state.activeTheme;
    };

    // The label already reads "Dieren", so the click just closes the menu and the callback is not
    // run.
    m_menu.nameClicked("Dieren", changed);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(m_menu.menuShown());

    m_menu.openArrowClicked();
    m_menu.nameClicked("Muziek", changed);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(activeDuringChange, "Muziek");
    EXPECT_EQ(m_menu.label(), "Muziek");
    EXPECT_FALSE(m_menu.menuShown());
    EXPECT_TRUE(m_menu.openArrowShown());
    EXPECT_FALSE(m_menu.closeArrowShown());
    // Four sounds: two clicks on the open arrow and two on names. The click on the name already
    // active makes one as well.
    EXPECT_EQ(m_host.log, Names(4, "sound klik.wav"));
}

TEST_F(MenuClickTest, WithOneNameTheArrowShowsOnlyWhileItIsNotTheActiveTheme)
{
    refresh({"Muziek"});
    m_menu.openArrowClicked();
    // The click makes the only name the active theme, so the arrow, which showed while "Dieren"
    // was active, has nothing left to offer.
    m_menu.nameClicked("Muziek", [] {});
    EXPECT_EQ(m_state.activeTheme, "Muziek");
    EXPECT_FALSE(m_menu.openArrowShown());
}

TEST_F(MenuClickTest, TheMenuOpensBelowAndLeftOfThePictureAsHighAsItsNames)
{
    refresh({"A", "B", "C"});
    // Worked out from the arguments: 1100 - 70 = 1030, 50 + 29 = 79, and three rows of 21 plus 12
    // give a height of 75.
    EXPECT_EQ(m_menu.placement(1100, 50, 21), (MenuPlacement{1030, 79, 3 * 21 + 12}));
    refresh(Names(40, "X"));
    // Forty rows would need 40 * 21 + 12 = 852, so the height stops at the limit of 300.
    EXPECT_EQ(m_menu.placement(1100, 50, 21).height, 300);
}

TEST_F(MenuClickTest, AProfilesThemeListHidesTheArrowForOneNameOrNone)
{
    // Opens the menu first, so that the closed menu checked below is the work of useThemeList.
    m_menu.openArrowClicked();
    m_menu.useThemeList({"Dieren"});
    EXPECT_EQ(m_menu.names(), Names{"Dieren"});
    EXPECT_FALSE(m_menu.openArrowShown());
    EXPECT_FALSE(m_menu.menuShown());

    m_menu.closeArrowClicked();
    // With a second name there is a choice again, so the arrow must show.
    m_menu.useThemeList({"Dieren", "Muziek"});
    EXPECT_TRUE(m_menu.openArrowShown());
}

} // namespace
} // namespace zoobrix::test
