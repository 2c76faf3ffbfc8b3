// The parents' review of blocked addresses on the real main window and web engine, browsing a test web
// server on 127.0.0.1 that every host name reaches as the engine's proxy.

#include "common/textfile.h"
#include "filter/reviewpart.h"
#include "filter/ttoevoeger.h"
#include "servedwindowfixture.h"

#include <gtkmm/messagedialog.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

SitePage html(const std::string& body)
{
    SitePage page;
    page.body = body;
    return page;
}

// The frames page waits 500 ms after its load event before it goes to four.example, so the three
// frames are asked for first and the page itself is already there when that navigation is blocked.
// four.example and secure.example have no entry here, because no test needs a page from them.
SiteMap siteMap()
{
    return {
        {"http://kids.example/", html("<p>kids</p>")},
        {"http://kids.example/frames",
         html("<iframe src='http://one.example/'></iframe><iframe src='http://two.example/'></iframe>"
              "<iframe src='http://three.example/'></iframe>"
              "<script>addEventListener('load',function(){setTimeout(function(){location='http://"
              "four.example/';},"
              "500);});</script>")},
        {"http://kids.example/picture", html("<img src='http://bad.example/pic.png'>")},
        {"http://stranger.example/page", html("<img src='http://bad.example/pic.png'>")},
        {"http://one.example/", html("one")},
        {"http://two.example/", html("two")},
        {"http://three.example/", html("three")},
        {"http://bad.example/pic.png", SitePage{200, "image/png", "png", {}}},
    };
}

// Holds the review dialog beside the window, since the window is only given a reference to it.
// Tests set the rules with useRules(), browse with open() or userOpens(), act through review() or
// the dialog, and then compare the list files, the label texts and the requests the server
// counted.
class ReviewWindowTest : public ServedWindowTest
{
protected:
    SiteMap site() const override { return siteMap(); }

    // The theme is set and its folder made before the window exists. The name must stay the same
    // as the one in listFile(), which builds the list files' names from it.
    void beforeCreation(AppContext& context) override
    {
        context.state.activeTheme = "Dieren";
        std::filesystem::create_directories(m_root / "common" / "zoobrix2" / "themas");
    }

    void SetUp() override
    {
        // The base class goes first: it starts the server and makes the window that the dialog is
        // attached to.
        ServedWindowTest::SetUp();
        m_dialog = Ttoevoeger::create();
        window().attachReviewDialog(*m_dialog);
    }

    void TearDown() override
    {
        // The window was given the dialog by reference, so the dialog is let go only after the
        // base class has finished its own teardown.
        ServedWindowTest::TearDown();
        m_dialog.reset();
    }

    // Switches each list on or off separately from filling it, so a test can have entries in a
    // list that is not in force. The lists are saved as well, which lets listFile() compare the
    // files from a known start.
    void useRules(bool whitelist, bool blacklist, const Strings& white, const Strings& black)
    {
        context().profile.Kindvriendelijk = whitelist;
        context().profile.Kindonvriendelijk = blacklist;
        for (const auto& [kind, entries] :
             {std::pair{UrlListKind::whitelist, white}, std::pair{UrlListKind::blacklist, black}}) {
            for (const std::string& entry : entries) {
                context().lists.add(kind, entry);
            }
        }
        ASSERT_TRUE(context().subresourceFilter.saveUrlLists());
    }

    // A navigation of the parent's own, as a button gives it.
    void userOpens(const std::string& address)
    {
        window().prepareUserNavigation();
        window().navigateTo(address);
    }

    // For addresses that are expected to load. The count is taken before the navigation, so that a
    // page that finishes quickly is still noticed. A failed ASSERT leaves only this function,
    // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE. Blocked addresses go through
    // userOpens() and a wait for some other sign.
    void open(const std::string& address)
    {
        const int pages = m_pagesFinished;
        userOpens(address);
        ASSERT_TRUE(waitForPages(pages + 1)) << address;
    }

    // The whitelist is in the .zvu file and the blacklist in the .zou file. When the lines cannot
    // be had, the result is an empty list, the same as for a file without lines.
    Strings listFile(const char* extension)
    {
        return readTextLines(dataFolder() / "themas" / (std::string("Dieren") + extension))
            .value_or(Strings{});
    }

    ReviewPart& review() { return *window().review(); }

    std::unique_ptr<Ttoevoeger> m_dialog;
};

TEST_F(ReviewWindowTest, OneBlockedAddressIsAllowedSavedAndOpened)
{
    // With only the whitelist in force, an address that is not on it is blocked: kids.example
    // passes and stranger.example does not.
    useRules(true, false, {"http://kids.example"}, {});
    userOpens("http://stranger.example/page");
    ASSERT_TRUE(runUntil([&] { return text("accepteerblokkeer") == "Allow blocked site"; }, 10s));
    EXPECT_EQ(m_server->count("GET http://stranger.example/page"), 0u);

    // Counted before the click, because the click itself opens the allowed page.
    const int pages = m_pagesFinished;
    review().reviewLabelClicked();
    // Read straight after the click with no wait: the file has to be written before
    // reviewLabelClicked() returns.
    EXPECT_EQ(listFile(".zvu"), (Strings{"http://kids.example", "http://stranger.example/page"}));
    ASSERT_TRUE(waitForPages(pages + 1));
    EXPECT_EQ(window().currentAddress(), "http://stranger.example/page");
    EXPECT_EQ(m_server->count("GET http://stranger.example/page"), 1u);
    EXPECT_TRUE(context().blockedList.empty());
    EXPECT_EQ(text("accepteerblokkeer"), "Block active site");
}

// Three blacklisted frames, and a blacklisted page the page then goes to: the review label opens the
// dialog, whose lines are red for the blocked addresses and green for the page; allowing one line takes it
// off the blacklist, lists it and turns it green.
TEST_F(ReviewWindowTest, SeveralBlockedAddressesAreReviewedInTheDialog)
{
    // With only the blacklist in force, the frames page loads although no list names it.
    useRules(false, true, {},
             {"http://one.example", "http://two.example", "http://three.example", "http://four.example"});
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/frames"));
    // Three of the four are the frames; the fourth is the page's own move to four.example, which
    // comes only after its 500 ms timer.
    ASSERT_TRUE(runUntil([&] { return context().blockedList.size() == 4; }, 10s));
    ASSERT_TRUE(runUntil([&] { return text("accepteerblokkeer") == "Allow blocked site"; }, 10s));
    review().reviewLabelClicked();
    ASSERT_TRUE(runUntil([&] { return m_dialog->get_visible(); }, 5s));

    const auto lines = m_dialog->lines();
    // The four blocked addresses and the frames page itself.
    ASSERT_EQ(lines.size(), 5U);
    for (const auto& [address, red] : lines) {
        EXPECT_EQ(red, address != "http://kids.example/frames") << address;
    }

    // The line is looked up by its address, so the test does not depend on the order of the
    // dialog's lines.
    int twoAt = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].first == "http://two.example/") {
            twoAt = static_cast<int>(i);
        }
    }
    ASSERT_GE(twoAt, 0);
    m_dialog->selectLine(twoAt);
    EXPECT_EQ(m_dialog->caption(), BlockedReview::Action::allow);
    EXPECT_EQ(m_dialog->control<Gtk::Button>("btnAccept").get_label(), "Allow");
    m_dialog->pressButton();
    EXPECT_EQ(m_dialog->control<Gtk::Button>("btnAccept").get_label(), "Block");
    EXPECT_EQ(listFile(".zvu"), Strings{"http://two.example/"});
    // The entry without the closing slash is gone although the line allowed has one. The rest is
    // in alphabetical order, not in the order useRules() added it.
    EXPECT_EQ(listFile(".zou"),
              (Strings{"http://four.example", "http://one.example", "http://three.example"}));
    EXPECT_TRUE(runUntil([&] { return m_server->count("GET http://two.example/") >= 1; }, 10s));
    // The list may be empty for a while after the change, so its lines are read again only once
    // there are some.
    ASSERT_TRUE(runUntil([&] { return !m_dialog->lines().empty(); }, 5s));
    for (const auto& [address, red] : m_dialog->lines()) {
        if (address == "http://two.example/") {
            EXPECT_FALSE(red);
        }
    }
}

TEST_F(ReviewWindowTest, BlockingAnAddressTheBlacklistNamesShowsTheMessage)
{
    // The address is on both lists but only the whitelist is in force, so the page opens and the
    // label offers to block it, which the blacklist entry then makes a duplicate.
    useRules(true, false, {"http://kids.example"}, {"http://kids.example"});
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/"));
    ASSERT_EQ(text("accepteerblokkeer"), "Block active site");
    review().reviewLabelClicked();
    bool found = false;
    for (Gtk::Window* shownWindow : Gtk::Window::list_toplevels()) {
        if (auto* message = dynamic_cast<Gtk::MessageDialog*>(shownWindow);
            message && message->get_visible()) {
            found = message->property_text().get_value() ==
                    "http://kids.example has already been added to the blacklist. ";
        }
    }
    EXPECT_TRUE(found);
    // The refused entry is not written a second time.
    EXPECT_EQ(listFile(".zou"), Strings{"http://kids.example"});
}

// The filter switched off lets a blocked page and its blocked pictures through; switched on again, both
// are blocked again.
TEST_F(ReviewWindowTest, TheFilterSwitchOffAndOnAgain)
{
    useRules(true, true, {"http://kids.example"}, {"http://bad.example"});
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/picture"));
    // A request that must not come cannot be waited for, so the page gets some time in which the
    // picture would have been fetched.
    runFor(300ms);
    EXPECT_EQ(m_server->count("GET http://bad.example/pic.png"), 0u);

    review().filterSwitchClicked();
    EXPECT_FALSE(state().filterOn);
    EXPECT_EQ(text("Label39"), "Filter off");
    EXPECT_EQ(text("Label29"), "Turn filter on");
    ASSERT_NO_FATAL_FAILURE(open("http://stranger.example/page"));
    EXPECT_EQ(window().currentAddress(), "http://stranger.example/page");
    EXPECT_TRUE(runUntil([&] { return m_server->count("GET http://bad.example/pic.png") >= 1; }, 10s));

    review().filterSwitchClicked();
    EXPECT_TRUE(state().filterOn);
    EXPECT_EQ(text("Label39"), "Filter on");
    EXPECT_EQ(text("Label29"), "Turn filter off");
    // The picture was fetched while the filter was off, so from here the count must stay the same
    // rather than be zero.
    const std::size_t pictures = m_server->count("GET http://bad.example/pic.png");
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/picture"));
    runFor(300ms);
    EXPECT_EQ(m_server->count("GET http://bad.example/pic.png"), pictures);
    userOpens("http://stranger.example/page");
    // A blocked page is awaited through the blocked list, not through a finished page.
    ASSERT_TRUE(runUntil([&] { return !context().blockedList.empty(); }, 10s));
    // The one request is from the visit with the filter off; the blocked visit adds none.
    EXPECT_EQ(m_server->count("GET http://stranger.example/page"), 1u);
}

// A secure page is reviewed like any other: listed, allowed and opened.
TEST_F(ReviewWindowTest, ASecurePageIsReviewedAndAllowed)
{
    useRules(true, false, {"http://kids.example"}, {});
    userOpens("https://secure.example/");
    ASSERT_TRUE(runUntil([&] { return text("accepteerblokkeer") == "Allow blocked site"; }, 10s));
    EXPECT_EQ(context().reviewList.items(), Strings{"https://secure.example/"});
    review().reviewLabelClicked();
    EXPECT_EQ(listFile(".zvu"), (Strings{"http://kids.example", "https://secure.example/"}));
    // The test server does not speak TLS: the tunnel asked for is the evidence that the page was opened.
    EXPECT_TRUE(runUntil([&] { return m_server->count("CONNECT secure.example:443") >= 1; }, 10s));
}

} // namespace
} // namespace zoobrix::test
