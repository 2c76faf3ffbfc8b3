/*
 * Runs a PopupHandler inside a small filter world and checks three things: the verdict it returns,
 * the window calls it makes and the state it leaves behind. The fake window turns every call into
 * a text entry in the fixture's CallLog, so a test compares whole, ordered lists of calls.
 * Decisions and size requests are table-driven. The switch tests first call decide() where a click
 * needs a pop-up to act on, then empty the log so that only the click's own calls are compared.
 */
#include "common/programsettings.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "filter/filterworld.h"
#include "filter/gatefakes.h"
#include "filter/popuphandler.h"
#include "profiles/userprofile.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using test::CallLog;
using test::statusName;
using Strings = std::vector<std::string>;

// Each override writes one entry with its argument in the text, so a wrong value, an extra call
// and a changed order all show up as a difference between lists.
class FakePopupWindow final : public PopupWindow
{
public:
    explicit FakePopupWindow(CallLog& log) : m_log(log) {}

    void setStatus(StatusState state) override { m_log.add(std::string("status:") + statusName(state)); }
    void setPopupSwitchCaption(const std::string& caption) override { m_log.add("caption:" + caption); }
    void setPopupSwitchVisible(bool visible) override { m_log.add(visible ? "switch:1" : "switch:0"); }
    void setPopupImageVisible(bool visible) override { m_log.add(visible ? "popupImage:1" : "popupImage:0"); }
    void resizeFrame(std::optional<int> width, std::optional<int> height) override
    {
        // A side without a value is written as "-", which keeps "leave this side alone" apart from
        // any number: no width and a height of 310 give "frame:-x310".
        m_log.add("frame:" + (width ? std::to_string(*width) : std::string("-")) + "x" +
                  (height ? std::to_string(*height) : std::string("-")));
    }
    void navigateTo(const std::string& address) override { m_log.add("navigate:" + address); }
    bool saveUrlLists() override
    {
        m_log.add("save");
        return true;
    }

private:
    // Not owned. In PopupFixture the log belongs to the base class, so it is built before the
    // window and destroyed after it.
    CallLog& m_log;
};

// The filter's world (filterworld.h) with ads.kids.example in the pop-up list.
class PopupFixture : public test::FilterWorld
{
public:
    PopupFixture() { lists.add(UrlListKind::popupList, "http://ads.kids.example"); }

    // Must stay declared above popups: members are initialised in declaration order, and popups is
    // handed this window.
    FakePopupWindow window{log};
    PopupHandler popups{state, rules, lists, blocked, window};
};

// ---- the decision, table-driven ----

struct DecisionCase
{
    const char* name;
    // May be left empty; the test checks it before calling. It runs after the fixture is seeded
    // and before decide().
    std::function<void(PopupFixture&)> setup;
    std::string address;
    PopupHandler::Verdict verdict;
    // The complete blocked list after the decision, in order, including whatever is left from the
    // seeded entry.
    Strings blocked;
    Strings calls;
    std::string caption; // the switch's caption afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecisionCase. Without it a failing case would be reported as raw bytes instead of by its name.
void PrintTo(const DecisionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PopupDecisionTest : public ::testing::TestWithParam<DecisionCase>
{};

TEST_P(PopupDecisionTest, JudgesAndShowsTheSwitch)
{
    const DecisionCase& c = GetParam();
    PopupFixture f;
    // Shows whether decide() starts a new list or extends the old one: the entry is expected to
    // vanish when the list is stale and to survive in the cases that set blockedListStale to
    // false.
    f.blocked.addUnlessPresent("http://earlier.example/"); // from the page before
    if (c.setup) {
        c.setup(f);
    }
    EXPECT_EQ(f.popups.decide(c.address), c.verdict);
    EXPECT_EQ(f.blocked.items(), c.blocked);
    EXPECT_EQ(f.log.calls, c.calls);
    // Checked apart from the calls because with the filter off no caption call is expected, yet
    // the caption must still read "Block popup".
    EXPECT_EQ(f.popups.switchCaption(), c.caption);
    EXPECT_EQ(f.state.popupAddress, c.address);
    // Also expected in the cases that set the flag to false beforehand, so decide() has to raise
    // it again itself.
    EXPECT_TRUE(f.state.blockedListStale);
}

using Verdict = PopupHandler::Verdict;
const auto none = [](PopupFixture&) {};
// Stands for a further pop-up of the page already being loaded, whose blocked addresses must be
// kept.
const auto sameLoad = [](PopupFixture& f) { f.state.blockedListStale = false; };

INSTANTIATE_TEST_SUITE_P(
    Popups, PopupDecisionTest,
    ::testing::Values(DecisionCase{"allowed: opened with its size",
                                   none,
                                   "http://kids.example/game",
                                   Verdict::openWithSizeRequest,
                                   {},
                                   {"caption:Block popup", "switch:1", "popupImage:0"},
                                   "Block popup"},
                      DecisionCase{"listed: suppressed, the switch offers to allow it",
                                   none,
                                   "http://ads.kids.example/banner",
                                   Verdict::suppressed,
                                   {},
                                   {"caption:Allow popup", "switch:1", "popupImage:0"},
                                   "Allow popup"},
                      DecisionCase{"listed, but the blacklist rule off: the pop-up list is not asked",
                                   [](PopupFixture& f) { f.profile.Kindonvriendelijk = false; },
                                   "http://ads.kids.example/banner",
                                   Verdict::openWithSizeRequest,
                                   {},
                                   {"caption:Block popup", "switch:1", "popupImage:0"},
                                   "Block popup"},
                      DecisionCase{"blacklisted: suppressed, listed, forbidden",
                                   none,
                                   "http://bad.example/x",
                                   Verdict::suppressed,
                                   {"http://bad.example/x"},
                                   {"caption:Block popup", "status:forbidden", "switch:1", "popupImage:0"},
                                   "Block popup"},
                      DecisionCase{"outside the whitelist",
                                   [](PopupFixture& f) { f.profile.Kindvriendelijk = true; },
                                   "http://other.example/",
                                   Verdict::suppressed,
                                   {"http://other.example/"},
                                   {"caption:Block popup", "status:forbidden", "switch:1", "popupImage:0"},
                                   "Block popup"},
                      DecisionCase{"during the same load the list grows",
                                   sameLoad,
                                   "http://bad.example/x",
                                   Verdict::suppressed,
                                   {"http://earlier.example/", "http://bad.example/x"},
                                   {"caption:Block popup", "status:forbidden", "switch:1", "popupImage:0"},
                                   "Block popup"},
                      DecisionCase{"an address already listed is not listed twice",
                                   [](PopupFixture& f) {
                                       f.state.blockedListStale = false;
                                       // The list now holds the seeded entry and this one, so a
                                       // second copy from decide() would make three entries
                                       // instead of the expected two.
                                       f.blocked.addUnlessPresent("http://bad.example/x");
                                   },
                                   "http://bad.example/x",
                                   Verdict::suppressed,
                                   {"http://earlier.example/", "http://bad.example/x"},
                                   {"caption:Block popup", "status:forbidden", "switch:1", "popupImage:0"},
                                   "Block popup"},
                      DecisionCase{"filter off: every pop-up, no size, caption unchanged",
                                   [](PopupFixture& f) { f.state.filterOn = false; },
                                   "http://bad.example/x",
                                   Verdict::openUnfiltered,
                                   {},
                                   {"switch:1", "popupImage:0"},
                                   "Block popup"},
                      DecisionCase{"the pop-up picture follows popupMode",
                                   [](PopupFixture& f) { f.state.popupMode = true; },
                                   "http://kids.example/game",
                                   Verdict::openWithSizeRequest,
                                   {},
                                   {"caption:Block popup", "switch:1", "popupImage:1"},
                                   "Block popup"}));

TEST(PopupHandlerTest, ARequestThatFailsBeforeItIsLetThroughStaysSuppressed)
{
    PopupFixture f;
    // The caption is the first call in the table's expected lists, so a failure here comes before
    // the request has been let through.
    f.log.throwOn = "caption:Block popup";
    EXPECT_EQ(f.popups.decide("http://kids.example/game"), Verdict::suppressed);

    // Once let through, a later failure does not take it back.
    PopupFixture g;
    // The switch is shown after the caption, so by now the verdict stands and has to outlive the
    // failure.
    g.log.throwOn = "switch:1";
    EXPECT_EQ(g.popups.decide("http://kids.example/game"), Verdict::openWithSizeRequest);
}

// ---- the size request ----

struct SizeCase
{
    int width;
    int height;
    Strings calls;
};

class PopupSizeTest : public ::testing::TestWithParam<SizeCase>
{};

// The limit is exclusive and the border adds 10: 101 becomes 111, while 100 is ignored.
TEST_P(PopupSizeTest, SidesAbove100TakeTheRequestPlusTheBorder)
{
    PopupFixture f;
    f.popups.sizeRequested(GetParam().width, GetParam().height);
    EXPECT_EQ(f.log.calls, GetParam().calls);
    EXPECT_TRUE(f.state.popupMode) << "in any case";
}

// Each side is judged alone, so 80 by 300 changes just the height. When neither side passes, as
// with 100 by 100, no frame call is expected at all, not one with two empty sides.
INSTANTIATE_TEST_SUITE_P(Sizes, PopupSizeTest,
                         ::testing::Values(SizeCase{400, 300, {"frame:410x310"}},
                                           SizeCase{80, 300, {"frame:-x310"}},
                                           SizeCase{101, 50, {"frame:111x-"}}, SizeCase{100, 100, {}},
                                           SizeCase{0, 0, {}}));

// ---- the hidden page, the switch, the reset ----

TEST(PopupHandlerTest, CompleteHiddenPageOpensItsAddressInTheMainBrowser)
{
    PopupFixture f;
    f.popups.hiddenPageComplete("http://kids.example/game");
    EXPECT_EQ(f.state.lastAddress, "http://kids.example/game");
    EXPECT_EQ(f.log.calls, Strings{"navigate:http://kids.example/game"});

    // A failure leaves the main browser as it was, and is not passed on.
    f.log.throwOn = "navigate:http://kids.example/other";
    EXPECT_NO_THROW(f.popups.hiddenPageComplete("http://kids.example/other"));
}

TEST(PopupHandlerTest, AllowTakesTheFirstEqualEntryOutInAnyCaseAndOpensIt)
{
    PopupFixture f;
    f.lists.add(UrlListKind::popupList, "HTTP://ADS.KIDS.EXAMPLE/BANNER");
    f.lists.add(UrlListKind::popupList, "http://ads.kids.example/banner");
    // An assertion that stops the test, since the click below only means "allow" if this pop-up
    // was suppressed by the list. The address is in a third spelling, equal to both added entries
    // except for case.
    ASSERT_EQ(f.popups.decide("http://ads.kids.example/Banner"), Verdict::suppressed);
    f.log.calls.clear();

    f.popups.switchClicked();
    // The broader entry that suppressed it stays; one of the two equal ones goes.
    EXPECT_EQ(f.lists.popupList(), (Strings{"http://ads.kids.example", "http://ads.kids.example/banner"}));
    // The address is opened as it was requested, with its capital B, and not as the removed entry
    // spelled it.
    EXPECT_EQ(f.log.calls, (Strings{"navigate:http://ads.kids.example/Banner", "save", "switch:0"}));
}

TEST(PopupHandlerTest, BlockListsTheLastPopupAndSaves)
{
    PopupFixture f;
    ASSERT_EQ(f.popups.decide("http://kids.example/game"), Verdict::openWithSizeRequest);
    f.log.calls.clear();

    f.popups.switchClicked();
    // The new entry goes to the end, and no navigation is expected, as blocking opens nothing.
    EXPECT_EQ(f.lists.popupList(), (Strings{"http://ads.kids.example", "http://kids.example/game"}));
    EXPECT_EQ(f.log.calls, (Strings{"save", "switch:0"}));
}

TEST(PopupHandlerTest, SwitchWithoutAPopupOnlyHidesItself)
{
    PopupFixture f;
    f.popups.switchClicked();
    // With no earlier decide() there is no address to list, so the list stays as it was and
    // nothing is saved.
    EXPECT_EQ(f.lists.popupList(), Strings{"http://ads.kids.example"});
    EXPECT_EQ(f.log.calls, Strings{"switch:0"});
}

TEST(PopupHandlerTest, ResetEndsPopupMode)
{
    PopupFixture f;
    // Turns popupMode on first, so the check below sees a real change and not just a starting
    // value.
    f.popups.sizeRequested(400, 300);
    f.popups.resetTimerFired();
    EXPECT_FALSE(f.state.popupMode);
}

} // namespace
} // namespace zoobrix
