/*
 * Checks how the quick menu chooses between Allow and Block, what both do to the URL lists and the
 * window, and where its draggable panel ends up. MenuFixture puts a QuickMenu on top of
 * FilterWorld's lists, rules and blocked list, with RecordingWindow as the browser window. The
 * menu's commands to that window land as strings in one shared call log, so tests compare whole
 * sequences, order included, and clear the log before a later step. The mode left by drawing or
 * choosing a site decides what the next actionClicked does. PopperPlacement is tested alone, on
 * plain coordinates.
 */
#include "filter/filterworld.h"
#include "quickmenu/popperplacement.h"
#include "quickmenu/quickmenu.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using Strings = std::vector<std::string>;

// The name of a table's case, for the test's name.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& param)
{
    // GoogleTest builds the test's name from this, so the names in one table must be unique and
    // hold only letters, digits and underscores.
    return param.param.name;
}

// Commands are written to the log, while the questions (currentAddress, addressBoxText) are
// answered from public fields and leave no trace there. An expected call list therefore needs no
// entries for what the menu merely reads.
class RecordingWindow final : public QuickMenuWindow
{
public:
    explicit RecordingWindow(test::CallLog& log) : m_log(log) {}
    void navigateTo(const std::string& address) override { m_log.add("navigate:" + address); }
    void goBack() override { m_log.add("back"); }
    std::string currentAddress() const override { return current; }
    void setStatus(StatusState state) override
    {
        m_log.add(std::string("status:") + test::statusName(state));
    }
    std::string addressBoxText() const override { return addressBox; }
    void showMessage(const std::string& text) override { m_log.add("message:" + text); }
    bool saveUrlLists() override
    {
        // Logged before the answer is given, so a refused save shows up as "save" with nothing
        // after it.
        m_log.add("save");
        return saves;
    }
    void redrawVisitedSites() override { m_log.add("redraw"); }

    // The "theCurrentPage" case chooses exactly this address and expects no navigation; change the
    // two together.
    std::string current = "http://kids.example/page";
    // Differs from the current page, so a navigation to the address box can be told from one to
    // the page already open.
    std::string addressBox = "http://kids.example/box";
    bool saves = true;

private:
    test::CallLog& m_log;
};

// The log, lists and rules come from the base class and so exist before the members below. The
// window must stay declared ahead of the menu, which is constructed with it.
struct MenuFixture : test::FilterWorld
{
    // Sets both rule switches and replaces the contents of both lists, so that a test's
    // expectations depend only on what it passes in.
    void useRules(bool whitelist, bool blacklist, const Strings& white, const Strings& black)
    {
        profile.Kindvriendelijk = whitelist;
        profile.Kindonvriendelijk = blacklist;
        for (UrlListKind kind : {UrlListKind::whitelist, UrlListKind::blacklist}) {
            // Removing index 0 until the list is empty needs no index that shifts as entries go.
            while (!lists.list(kind).empty()) {
                lists.removeAt(kind, 0);
            }
        }
        for (const std::string& entry : white) {
            lists.add(UrlListKind::whitelist, entry);
        }
        for (const std::string& entry : black) {
            lists.add(UrlListKind::blacklist, entry);
        }
    }
    // Returns a copy, which can be compared directly with the expected Strings.
    Strings whitelist() const { return Strings(lists.whitelist()); }
    Strings blacklist() const { return Strings(lists.blacklist()); }

    RecordingWindow window{log};
    QuickMenu menu{state, lists, rules, blocked, window};
};

// --- Colours and the mode ----------------------------------------------------------------------------

struct ColourCase
{
    const char* name;
    bool whitelistRule;
    bool blacklistRule;
    std::string address;
    // Expected answer of blockedNow; it also fixes the expected mode and caption, since a red line
    // must offer Allow.
    bool red;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the case type. Failures then show the case's name instead of its raw bytes.
void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuickMenuColour : public ::testing::TestWithParam<ColourCase>
{};

TEST_P(QuickMenuColour, RedWhenARuleBlocksAndTheModeFollows)
{
    const ColourCase& c = GetParam();
    MenuFixture f;
    // Both lists are filled in every case and only the switches differ. That is how
    // "bothRulesOffBlacklisted" shows that a listed address is not blocked while its rule is off.
    f.useRules(c.whitelistRule, c.blacklistRule, {"http://kids.example"}, {"http://bad.example"});
    EXPECT_FALSE(f.menu.actionVisible());
    EXPECT_EQ(f.menu.blockedNow(c.address), c.red);
    // The action is hidden until a line has been drawn as selected; blockedNow above neither needs
    // that nor changes it.
    f.menu.selectionDrawn(c.address);
    EXPECT_TRUE(f.menu.actionVisible());
    EXPECT_EQ(f.menu.mode(), c.red ? QuickMenu::Mode::allow : QuickMenu::Mode::block);
    EXPECT_EQ(QuickMenu::captionFor(f.menu.mode()), c.red ? "Allow" : "Block");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuickMenuColour,
    ::testing::Values(ColourCase{"bothRulesOffBlacklisted", false, false, "http://bad.example/", false},
                      ColourCase{"bothRulesOffUnlisted", false, false, "http://other.example/", false},
                      ColourCase{"blacklistRuleListed", false, true, "http://bad.example/x", true},
                      ColourCase{"blacklistRuleSecureListed", false, true, "https://bad.example/", true},
                      ColourCase{"blacklistRuleUnlisted", false, true, "http://other.example/", false},
                      ColourCase{"whitelistRuleListed", true, false, "http://kids.example/a", false},
                      ColourCase{"whitelistRuleSecureListed", true, false, "https://kids.example/a", false},
                      ColourCase{"whitelistRuleUnlisted", true, false, "http://other.example/", true}),
    caseName<ColourCase>);

// --- Choosing a site ---------------------------------------------------------------------------------

struct ChooseCase
{
    const char* name;
    // No value means that nothing is selected in the list.
    std::optional<std::string> selected;
    // The complete log in order; an empty list asserts that the window got no command at all.
    Strings calls;
    QuickMenu::Mode mode;
    bool visible;
};

void PrintTo(const ChooseCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuickMenuChoose : public ::testing::TestWithParam<ChooseCase>
{};

TEST_P(QuickMenuChoose, EmptiesTheBlockedListThenSignalsOrOpens)
{
    const ChooseCase& c = GetParam();
    MenuFixture f;
    f.useRules(false, true, {}, {"http://bad.example"});
    // An old entry is put in first, as otherwise the check for an empty list would hold without
    // siteChosen doing anything. The list is emptied even when nothing was selected.
    f.blocked.addUnlessPresent("http://bad.example/old");
    f.menu.siteChosen(c.selected);
    EXPECT_TRUE(f.blocked.empty());
    EXPECT_EQ(f.log.calls, c.calls);
    EXPECT_EQ(f.menu.mode(), c.mode);
    EXPECT_EQ(f.menu.actionVisible(), c.visible);
}

// A blocked site only gets the forbidden status and is not opened, while a permitted one is
// navigated to. Choosing the page already shown sends no command, yet still makes the action
// visible, unlike choosing nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickMenuChoose,
    ::testing::Values(
        ChooseCase{"none", std::nullopt, {}, QuickMenu::Mode::block, false},
        ChooseCase{"blocked", "http://bad.example/x", {"status:forbidden"}, QuickMenu::Mode::allow, true},
        ChooseCase{"another",
                   "http://other.example/",
                   {"navigate:http://other.example/"},
                   QuickMenu::Mode::block,
                   true},
        ChooseCase{"theCurrentPage", "http://kids.example/page", {}, QuickMenu::Mode::block, true}),
    caseName<ChooseCase>);

// --- Block and Allow ---------------------------------------------------------------------------------

TEST(QuickMenu, BlockStoresTheAddressWithoutItsSlashAndOnlyOnce)
{
    MenuFixture f;
    // Two spellings of the same address and one page below it: blocking must remove both spellings
    // and leave "/other" alone.
    f.useRules(true, true, {"http://kids.example", "http://kids.example/", "http://kids.example/other"}, {});
    f.menu.selectionDrawn("http://kids.example/");
    ASSERT_EQ(f.menu.mode(), QuickMenu::Mode::block);
    f.menu.actionClicked("http://kids.example/");
    EXPECT_EQ(f.whitelist(), Strings{"http://kids.example/other"});
    EXPECT_EQ(f.blacklist(), Strings{"http://kids.example"});
    EXPECT_EQ(f.log.calls, (Strings{"save", "back", "redraw"}));

    // The list drawn again turns the line red: the entry offers Allow. Blocked once more (as the entry
    // still reads Block when drawn before the change): the message, and nothing changes.
    f.log.calls.clear();
    // A new menu starts in block mode, so this click, with no selectionDrawn before it, takes the
    // Block path although the address is blacklisted by now.
    QuickMenu again{f.state, f.lists, f.rules, f.blocked, f.window};
    again.actionClicked("http://kids.example/");
    EXPECT_EQ(f.log.calls, Strings{"message:http://kids.example has already been added to the blacklist. "});
    EXPECT_EQ(f.blacklist(), Strings{"http://kids.example"});
}

// A secure address is blocked and allowed as it is: the lists keep "https://", and the entries naming it
// with "http://" count as naming it.
TEST(QuickMenu, SecureAddressesAreBlockedAndAllowedAsTheyAre)
{
    MenuFixture f;
    f.useRules(false, true, {"http://secure.example"}, {});
    f.menu.selectionDrawn("https://secure.example/");
    f.menu.actionClicked("https://secure.example/");
    EXPECT_TRUE(f.whitelist().empty());
    EXPECT_EQ(f.blacklist(), Strings{"https://secure.example"});

    f.log.calls.clear();
    f.menu.selectionDrawn("http://secure.example/");
    ASSERT_EQ(f.menu.mode(), QuickMenu::Mode::allow);
    f.menu.actionClicked("http://secure.example/");
    // Allow stores the address as it was passed, final slash included, whereas Block drops the
    // slash.
    EXPECT_EQ(f.whitelist(), Strings{"http://secure.example/"});
    EXPECT_TRUE(f.blacklist().empty());
}

struct AllowCase
{
    const char* name;
    // The blacklist before the click; the two "After" fields hold what both lists must contain
    // once it is done.
    Strings blacklist;
    std::string address;
    Strings whitelistAfter;
    Strings blacklistAfter;
    Strings calls;
};

void PrintTo(const AllowCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuickMenuAllow : public ::testing::TestWithParam<AllowCase>
{};

TEST_P(QuickMenuAllow, OntoTheWhitelistOffTheBlacklistAndOpened)
{
    const AllowCase& c = GetParam();
    MenuFixture f;
    f.useRules(false, true, {}, c.blacklist);
    f.blocked.addUnlessPresent("http://bad.example/pic.png");
    f.menu.siteChosen(c.address); // a blocked address: the entry offers Allow
    ASSERT_EQ(f.menu.mode(), QuickMenu::Mode::allow);
    // Drops the "status:forbidden" that siteChosen has logged.
    f.log.calls.clear();
    // Needed a second time because siteChosen has already emptied the blocked list; without it the
    // last check would say nothing about actionClicked.
    f.blocked.addUnlessPresent("http://bad.example/pic.png");
    f.menu.actionClicked(c.address);
    EXPECT_EQ(f.whitelist(), c.whitelistAfter);
    EXPECT_EQ(f.blacklist(), c.blacklistAfter);
    EXPECT_EQ(f.log.calls, c.calls);
    EXPECT_TRUE(f.blocked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuickMenuAllow,
    ::testing::Values(AllowCase{"entryWithoutSlash",
                                {"http://bad.example", "http://other.example"},
                                "http://bad.example/",
                                {"http://bad.example/"},
                                {"http://other.example"},
                                {"save", "navigate:http://bad.example/", "status:ready", "redraw"}},
                      AllowCase{"entryWithSlash",
                                {"http://bad.example/"},
                                "http://bad.example/",
                                {"http://bad.example/"},
                                {},
                                {"save", "navigate:http://bad.example/", "status:ready", "redraw"}},
                      AllowCase{"secureEntry",
                                {"https://bad.example"},
                                "http://bad.example/",
                                {"http://bad.example/"},
                                {},
                                {"save", "navigate:http://bad.example/", "status:ready", "redraw"}}),
    caseName<AllowCase>);

TEST(QuickMenu, AllowWithAnEmptyListOpensTheAddressBox)
{
    MenuFixture f;
    // With the whitelist rule on and no entries, an unlisted address is blocked, which brings the
    // menu into allow mode.
    f.useRules(true, false, {}, {});
    f.menu.siteChosen("http://other.example/");
    ASSERT_EQ(f.menu.mode(), QuickMenu::Mode::allow);
    f.log.calls.clear();
    // A blank address adds nothing to the whitelist, but the lists are still saved and the address
    // box's text is opened in its place.
    f.menu.actionClicked("  ");
    EXPECT_TRUE(f.whitelist().empty());
    EXPECT_EQ(f.log.calls, (Strings{"save", "navigate:http://kids.example/box", "status:ready", "redraw"}));
}

TEST(QuickMenu, ListsThatCannotBeSavedEndTheAction)
{
    MenuFixture f;
    f.window.saves = false;
    f.useRules(false, true, {}, {});
    // Block path, the mode a new menu starts in. After the failed save neither "back" nor "redraw"
    // may follow.
    f.menu.actionClicked("http://other.example/");
    EXPECT_EQ(f.blacklist(), Strings{"http://other.example"}); // changed in memory, as the window told
    EXPECT_EQ(f.log.calls, Strings{"save"});

    f.log.calls.clear();
    // The entry kept in memory blocks the site, so the menu switches to Allow. That path must also
    // stop at the save, without navigating or setting the status.
    f.menu.siteChosen("http://other.example/");
    f.log.calls.clear();
    f.menu.actionClicked("http://other.example/");
    EXPECT_EQ(f.log.calls, Strings{"save"});
}

// --- Where the panel stands --------------------------------------------------------------------------

TEST(PopperPlacement, CentredFirstThenWhereItWasLeftWithinTheArea)
{
    PopperPlacement placement({400, 372});
    using Point = PopperPlacement::Point;
    // Half of the room left over on each axis: (1280 - 400) / 2 = 440 and (800 - 372) / 2 = 214.
    EXPECT_EQ(placement.placeForShow({1280, 800}), (Point{440, 214}));

    // The press is measured from the panel's corner, so a mouse at (110, 105) puts the corner at
    // (100, 100). In the 450 by 400 area further down, the furthest corner is (450 - 400, 400 -
    // 372) = (50, 28).
    placement.beginDrag({10, 5});
    EXPECT_EQ(placement.dragTo({110, 105}, {1280, 800}), (Point{100, 100}));
    EXPECT_EQ(placement.placeForShow({1280, 800}), (Point{100, 100}));
    // The window grew smaller meanwhile: the panel stays inside it.
    EXPECT_EQ(placement.placeForShow({450, 400}), (Point{50, 28}));
}

struct DragCase
{
    const char* name;
    // In the area's coordinates, unlike the press given to beginDrag, which is relative to the
    // panel.
    PopperPlacement::Point mouse;
    PopperPlacement::Size area;
    PopperPlacement::Point corner;
};

void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.name;
}

class PopperDrag : public ::testing::TestWithParam<DragCase>
{};

TEST_P(PopperDrag, TheCornerIsTheMouseLessThePressKeptWithin)
{
    const DragCase& c = GetParam();
    PopperPlacement placement({400, 372});
    placement.placeForShow(c.area);
    placement.beginDrag({20, 10});
    EXPECT_EQ(placement.dragTo(c.mouse, c.area), c.corner);
    // The stored position must be the clamped one, not the raw mouse difference.
    EXPECT_EQ(placement.position(), c.corner);
}

// With the press at (20, 10), the mouse at (1500, 900) gives (1480, 890), cut to the largest
// corner (880, 428); (900, 438) lands exactly on that limit. (5, 3) gives (-15, -7), raised to 0.
// If the area is smaller than the panel the limit itself is negative, and the corner must still be
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopperDrag,
    ::testing::Values(DragCase{"inside", {320, 210}, {1280, 800}, {300, 200}},
                      DragCase{"pastTheTopLeft", {5, 3}, {1280, 800}, {0, 0}},
                      DragCase{"pastTheBottomRight", {1500, 900}, {1280, 800}, {880, 428}},
                      DragCase{"onTheEdges", {900, 438}, {1280, 800}, {880, 428}},
                      DragCase{"areaSmallerThanThePanel", {200, 200}, {300, 300}, {0, 0}}),
    caseName<DragCase>);

} // namespace
} // namespace zoobrix
