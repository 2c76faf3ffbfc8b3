/*
 * Checks how a reviewer's clicks and button presses turn into changes of the whitelist, the
 * blacklist and the set of blocked addresses, and into requests to the window. A test fills the
 * lists, notes blocked addresses, calls the review and then compares whole lists and the whole
 * call log. The log is shared by the fixture and its window, so one comparison settles both which
 * calls were made and in what order. Two table-driven suites cover blocking the active page and
 * shortening an address by one level.
 */
#include "filter/blockedreview.h"
#include "filter/filterworld.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using Strings = std::vector<std::string>;

// Only requests that act on the window are logged. The two address getters answer silently, so
// expected logs need not say how often the review asks for an address.
class RecordingReviewWindow final : public ReviewWindow
{
public:
    explicit RecordingReviewWindow(test::CallLog& log) : m_log(log) {}
    void navigateTo(const std::string& address) override { m_log.add("navigate:" + address); }
    void goBack() override { m_log.add("back"); }
    std::string currentAddress() const override { return current; }
    void setStatus(StatusState state) override
    {
        m_log.add(std::string("status:") + test::statusName(state));
    }
    std::string addressBoxText() const override { return addressBox; }
    void showReviewDialog() override { m_log.add("dialog"); }
    void showMessage(const std::string& text) override { m_log.add("message:" + text); }
    // Saving succeeds in these tests, so the expected calls after "save" describe the success path
    // only.
    bool saveUrlLists() override
    {
        m_log.add("save");
        return true;
    }
    void filterSwitched() override { m_log.add("filterSwitched"); }

    // Tests set this before a click to choose the page that blockActiveSite blocks.
    std::string current = "http://kids.example/page";
    std::string addressBox = "http://kids.example/page";

private:
    test::CallLog& m_log;
};

// The filter's world with a blacklist and a whitelist rule; the window records what it was asked.
struct ReviewFixture : test::FilterWorld
{
    ReviewFixture() { profile.Kindvriendelijk = true; }
    // Replaces both lists completely, so that a test can compare them entry by entry. Removing
    // index 0 until the list is empty needs no index bookkeeping while the entries shift.
    void setLists(const Strings& whitelist, const Strings& blacklist)
    {
        while (!lists.whitelist().empty()) {
            lists.removeAt(UrlListKind::whitelist, 0);
        }
        while (!lists.blacklist().empty()) {
            lists.removeAt(UrlListKind::blacklist, 0);
        }
        for (const std::string& entry : whitelist) {
            lists.add(UrlListKind::whitelist, entry);
        }
        for (const std::string& entry : blacklist) {
            lists.add(UrlListKind::blacklist, entry);
        }
    }

    // Must stay declared before review: members are initialised in declaration order, and review
    // is constructed with this window. The log belongs to the base class and therefore exists
    // before both.
    RecordingReviewWindow window{log};
    BlockedReview review{state, lists, rules, blocked, window};
};

TEST(BlockedReviewTest, OneBlockedAddressIsAllowedSavedAndOpened)
{
    ReviewFixture f;
    f.setLists({"http://kids.example"}, {"http://cdn.example"});
    f.blocked.addUnlessPresent("http://cdn.example/pic.png");
    f.review.reviewLabelClicked(BlockedReview::allowBlockedSite);
    // The entry added last stands first: the expected lists are in sorted order, not in the order
    // of adding.
    EXPECT_EQ(f.lists.whitelist(), (Strings{"http://cdn.example/pic.png", "http://kids.example"}));
    // "http://cdn.example" does not name the picture's address: it stays.
    EXPECT_EQ(f.lists.blacklist(), Strings{"http://cdn.example"});
    // The list is saved before the page is opened again.
    EXPECT_EQ(f.log.calls, (Strings{"save", "navigate:http://cdn.example/pic.png", "status:ready"}));
    EXPECT_TRUE(f.blocked.empty());
}

TEST(BlockedReviewTest, AnAllowedAddressLeavesTheBlacklist)
{
    ReviewFixture f;
    f.setLists({}, {"https://cdn.example/pic.png", "http://other.example"});
    f.blocked.addUnlessPresent("http://cdn.example/pic.png");
    f.review.reviewLabelClicked(BlockedReview::allowBlockedSite);
    // http and https name the same address.
    EXPECT_EQ(f.lists.blacklist(), Strings{"http://other.example"});
}

TEST(BlockedReviewTest, SeveralBlockedAddressesOpenTheDialogOnly)
{
    ReviewFixture f;
    for (const char* address : {"http://a.example/", "http://b.example/", "http://c.example/"}) {
        f.blocked.addUnlessPresent(address);
    }
    // A copy taken before the click, so that it cannot follow later changes to the list.
    const Strings whitelistBefore(f.lists.whitelist());
    f.review.reviewLabelClicked(BlockedReview::allowBlockedSite);
    // With more than one candidate nothing is allowed on the reviewer's behalf: no save, no
    // navigation, and all three addresses stay blocked.
    EXPECT_EQ(f.log.calls, Strings{"dialog"});
    EXPECT_EQ(f.lists.whitelist(), whitelistBefore);
    EXPECT_EQ(f.blocked.size(), 3U);
}

TEST(BlockedReviewTest, NoBlockedAddressOpensTheAddressBox)
{
    ReviewFixture f;
    f.review.reviewLabelClicked(BlockedReview::allowBlockedSite);
    // The save takes place even though there was no blocked address to allow.
    EXPECT_EQ(f.log.calls, (Strings{"save", "navigate:http://kids.example/page", "status:ready"}));
}

struct BlockCase
{
    const char* name;
    Strings whitelist;
    Strings blacklist;
    std::string address;
    Strings whitelistAfter;
    Strings blacklistAfter;
    Strings calls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlockCase. A failing case is then shown by its name instead of a dump of its bytes.
void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockTest : public ::testing::TestWithParam<BlockCase>
{};

TEST_P(BlockTest, BlocksTheActivePage)
{
    const BlockCase& c = GetParam();
    ReviewFixture f;
    f.setLists(c.whitelist, c.blacklist);
    f.window.current = c.address;
    f.review.reviewLabelClicked(BlockedReview::blockActiveSite);
    EXPECT_EQ(f.lists.whitelist(), c.whitelistAfter);
    EXPECT_EQ(f.lists.blacklist(), c.blacklistAfter);
    EXPECT_EQ(f.log.calls, c.calls);
}

// In the first case "/a/" is stored as "/a", both whitelist spellings go and "/b" stays. In the
// second, the address without its slash equals the existing blacklist entry, so only the message
// appears: even the whitelist entry for the same site is kept. In the third, the http whitelist
// entry goes although the page is https, while the new entry keeps https.
INSTANTIATE_TEST_SUITE_P(
    Review, BlockTest,
    ::testing::Values(
        BlockCase{"both spellings on the whitelist go, the address goes on without its final slash",
                  {"http://kids.example/a/", "http://kids.example/a", "http://kids.example/b"},
                  {},
                  "http://kids.example/a/",
                  {"http://kids.example/b"},
                  {"http://kids.example/a"},
                  {"save", "back"}},
        BlockCase{"an address the blacklist names already changes nothing",
                  {"http://kids.example"},
                  {"http://kids.example"},
                  "http://kids.example/",
                  {"http://kids.example"},
                  {"http://kids.example"},
                  {"message:http://kids.example has already been added to the blacklist. "}},
        BlockCase{"an https page is blocked like an http one",
                  {"http://kids.example/game"},
                  {},
                  "https://kids.example/game",
                  {},
                  {"https://kids.example/game"},
                  {"save", "back"}}));

TEST(BlockedReviewTest, DialogButtonAllowsThenBlocks)
{
    ReviewFixture f;
    f.setLists({"http://kids.example"}, {"http://bad.example"});
    const std::string address = "https://bad.example/needed";
    // An http entry for the site also covers an https page below it.
    EXPECT_TRUE(f.review.blockedNow(address));
    EXPECT_EQ(f.review.actionFor(address), BlockedReview::Action::allow);
    EXPECT_FALSE(f.review.blockedNow("http://kids.example/x"));

    f.blocked.addUnlessPresent(address);
    // The returned action is the one the button offers next, so a successful allow yields block.
    EXPECT_EQ(f.review.dialogButtonPressed(address, BlockedReview::Action::allow),
              BlockedReview::Action::block);
    EXPECT_EQ(f.lists.whitelist(), (Strings{"http://kids.example", address}));
    // The site's blacklist entry does not name the page: it stays, and the more specific allow lets the
    // page through.
    EXPECT_EQ(f.lists.blacklist(), Strings{"http://bad.example"});
    EXPECT_TRUE(f.blocked.empty());
    EXPECT_FALSE(f.review.blockedNow(address));
    EXPECT_TRUE(f.review.blockedNow("https://bad.example/other"));
    // Unlike the label click, the dialog button sets no status.
    EXPECT_EQ(f.log.calls, (Strings{"save", "navigate:" + address}));

    // Cleared so that the next expectation holds the calls of the second press alone.
    f.log.calls.clear();
    EXPECT_EQ(f.review.dialogButtonPressed(address, BlockedReview::Action::block),
              BlockedReview::Action::allow);
    EXPECT_EQ(f.lists.whitelist(), Strings{"http://kids.example"});
    EXPECT_EQ(f.lists.blacklist(), (Strings{"http://bad.example", address}));
    EXPECT_EQ(f.log.calls, (Strings{"save", "back"}));

    // Blocked again: the message, and the caption stays.
    f.log.calls.clear();
    EXPECT_EQ(f.review.dialogButtonPressed(address, BlockedReview::Action::block),
              BlockedReview::Action::block);
    EXPECT_EQ(f.log.calls, Strings{"message:" + address + " has already been added to the blacklist. "});
}

TEST(BlockedReviewTest, ABlankSelectionIsNotListedAndOpensTheAddressBox)
{
    ReviewFixture f;
    const Strings before(f.lists.whitelist());
    // Three spaces count as no address: nothing is listed, yet the save, the navigation and the
    // switch to block still happen.
    EXPECT_EQ(f.review.dialogButtonPressed("   ", BlockedReview::Action::allow),
              BlockedReview::Action::block);
    EXPECT_EQ(f.lists.whitelist(), before);
    EXPECT_EQ(f.log.calls, (Strings{"save", "navigate:http://kids.example/page"}));
}

// An empty up means that there is no higher level to offer.
struct LevelCase
{
    std::string address;
    std::optional<std::string> up;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << c.address;
}

class OneLevelUpTest : public ::testing::TestWithParam<LevelCase>
{};

TEST_P(OneLevelUpTest, ShortensAtTheLastSlashButNeverIntoTheScheme)
{
    EXPECT_EQ(BlockedReview::oneLevelUp(GetParam().address), GetParam().up);
}

INSTANTIATE_TEST_SUITE_P(Review, OneLevelUpTest,
                         ::testing::Values(LevelCase{"http://kids.example/a/b.htm", "http://kids.example/a/"},
                                           LevelCase{"http://kids.example/a/", "http://kids.example/"},
                                           LevelCase{"http://kids.example/", std::nullopt},
                                           LevelCase{"https://kids.example/a/", "https://kids.example/"},
                                           LevelCase{"https://kids.example/", std::nullopt},
                                           LevelCase{"https://k/", std::nullopt},
                                           LevelCase{"kids.example/a/b", "kids.example/a/"},
                                           LevelCase{"", std::nullopt}, LevelCase{"/", std::nullopt}));

TEST(BlockedReviewTest, AddToWhitelistKeepsTheSlashAddToBlacklistDropsIt)
{
    ReviewFixture f;
    f.setLists({"http://kids.example"}, {"http://toys.example/shop"});
    // An unrelated blocked address shows whether a call empties the set.
    f.blocked.addUnlessPresent("http://x.example/");

    // Named already ("http://kids.example" + "/"): nothing changes.
    f.review.addToWhitelist("http://kids.example/");
    EXPECT_EQ(f.lists.whitelist(), Strings{"http://kids.example"});
    EXPECT_TRUE(f.log.calls.empty());
    EXPECT_FALSE(f.blocked.empty());

    f.review.addToWhitelist("http://toys.example/shop/");
    EXPECT_EQ(f.lists.whitelist(), (Strings{"http://kids.example", "http://toys.example/shop/"}));
    // The blacklist entry "/shop" goes although the allowed address ends in "/shop/": the final
    // slash makes no difference here.
    EXPECT_TRUE(f.lists.blacklist().empty());
    // Allowing one address empties the whole set, including x.example, which was not the address
    // allowed.
    EXPECT_TRUE(f.blocked.empty());

    f.review.addToBlacklist("http://games.example/");
    EXPECT_EQ(f.lists.blacklist(), Strings{"http://games.example"});
    // The browser does not go back.
    EXPECT_EQ(f.log.calls, (Strings{"save", "save"}));
}

TEST(BlockedReviewTest, TheFilterSwitchFollowsItsCaption)
{
    ReviewFixture f;
    // The caption shown while the filter is on offers to turn it off, so clicking it switches the
    // filter off.
    f.review.filterSwitchClicked(BlockedReview::switchCaptionFor(true));
    EXPECT_FALSE(f.state.filterOn);
    // The switch caption names the next action, while the state caption names the present state.
    EXPECT_EQ(BlockedReview::switchCaptionFor(f.state.filterOn), "Turn filter on");
    EXPECT_EQ(BlockedReview::stateCaptionFor(f.state.filterOn), "Filter off");
    f.review.filterSwitchClicked(BlockedReview::switchCaptionFor(false));
    EXPECT_TRUE(f.state.filterOn);
    EXPECT_EQ(f.log.calls, (Strings{"filterSwitched", "filterSwitched"}));
}

} // namespace
} // namespace zoobrix
