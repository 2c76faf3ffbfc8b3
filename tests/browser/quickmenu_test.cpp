// The parents' quick menu on the real main window and web engine, browsing a test web server on 127.0.0.1
// that every host name reaches as the engine's proxy.

#include "common/textfile.h"
#include "quickmenu/tpopper.h"
#include "servedwindowfixture.h"

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

const std::string longAddress = "http://kids.example/" + std::string(160, 'a');

SitePage html(const std::string& body)
{
    SitePage page;
    page.body = body;
    return page;
}

class QuickMenuWindowTest : public ServedWindowTest
{
protected:
    SiteMap site() const override
    {
        return {
            {"http://kids.example/", html("<p>kids</p>")},
            {"http://other.example/page", html("<p>other</p>")},
            {longAddress, html("<p>long</p>")},
        };
    }

    void beforeCreation(AppContext& context) override
    {
        context.state.activeTheme = "Dieren";
        std::filesystem::create_directories(m_root / "common" / "zoobrix2" / "themas");
    }

    void open(const std::string& address)
    {
        const int pages = m_pagesFinished;
        window().prepareUserNavigation();
        window().navigateTo(address);
        ASSERT_TRUE(waitForPages(pages + 1)) << address;
    }

    Strings listFile(const char* extension)
    {
        return readTextLines(dataFolder() / "themas" / (std::string("Dieren") + extension))
            .value_or(Strings{});
    }

    Tpopper& menu() { return window().quickMenu(); }
};

// A right click opens the menu only while the parents' menu bar or the theme area is shown; the menu
// stands centred over the window with the most recent site selected.
TEST_F(QuickMenuWindowTest, ARightClickOpensItOnlyWithTheMenuBarOrTheThemeArea)
{
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/"));
    EXPECT_TRUE(window().hookPress(GDK_BUTTON_SECONDARY));
    runFor(50ms);
    EXPECT_FALSE(menu().showing());

    window().showThemeArea();
    EXPECT_TRUE(window().hookPress(GDK_BUTTON_SECONDARY));
    ASSERT_TRUE(menu().showing());
    EXPECT_EQ(menu().selectedSite(), "http://kids.example/");
    EXPECT_EQ(menu().activeSiteText(), "http://kids.example/");
    ASSERT_TRUE(runUntil([&] { return menu().panel().get_width() > 0; }, 5s));
    const Box box = boxOf(menu().panel(), window());
    EXPECT_EQ(box.width, Tpopper::panelWidth);
    EXPECT_EQ(box.height, Tpopper::panelHeight);
    EXPECT_NEAR(box.x, (window().get_width() - Tpopper::panelWidth) / 2, 1);
    EXPECT_NEAR(box.y, (window().get_height() - Tpopper::panelHeight) / 2, 1);
    menu().closeClicked();
    EXPECT_FALSE(menu().showing());

    window().showNavigationTab();
    EXPECT_TRUE(window().hookPress(GDK_BUTTON_SECONDARY));
    EXPECT_FALSE(menu().showing());
    window().control("Panel33").set_visible(true);
    EXPECT_TRUE(window().hookPress(GDK_BUTTON_SECONDARY));
    EXPECT_TRUE(menu().showing());

    // Dragged past the window's corner, it stops at the corner.
    menu().dragBegun(20, 10);
    menu().draggedTo(-50, -50);
    ASSERT_TRUE(runUntil([&] { return boxOf(menu().panel(), window()).x == 0; }, 5s));
    EXPECT_EQ(boxOf(menu().panel(), window()).y, 0);
}

// Block puts the selected site on the blacklist file and goes back; Allow takes it off again, puts it on
// the whitelist file and opens it.
TEST_F(QuickMenuWindowTest, BlockAndAllowChangeTheListFilesAndThePage)
{
    context().profile.Kindonvriendelijk = true;
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/"));
    ASSERT_NO_FATAL_FAILURE(open("http://other.example/page"));
    window().showThemeArea();
    ASSERT_TRUE(window().hookPress(GDK_BUTTON_SECONDARY));
    ASSERT_EQ(menu().selectedSite(), "http://other.example/page");
    EXPECT_TRUE(menu().actionShowing());
    EXPECT_EQ(menu().actionCaption(), "Block");
    for (const auto& [address, red] : menu().lines()) {
        EXPECT_FALSE(red) << address;
    }

    const int pages = m_pagesFinished;
    menu().actionClicked();
    EXPECT_EQ(listFile(".zou"), Strings{"http://other.example/page"});
    // Back to the page before; once it has finished, the list is drawn afresh.
    ASSERT_TRUE(waitForPages(pages + 1));
    EXPECT_EQ(window().currentAddress(), "http://kids.example/");
    int blockedAt = -1;
    const auto lines = menu().lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].second, lines[i].first == "http://other.example/page") << lines[i].first;
        if (lines[i].first == "http://other.example/page") {
            blockedAt = static_cast<int>(i);
        }
    }
    ASSERT_GE(blockedAt, 0);

    const std::size_t fetched = m_server->count("GET http://other.example/page");
    menu().siteSelected(static_cast<unsigned>(blockedAt)); // the blocked site: signalled, not opened
    EXPECT_EQ(window().statusIndicator().state(), StatusState::forbidden);
    EXPECT_EQ(menu().actionCaption(), "Allow");
    EXPECT_EQ(window().currentAddress(), "http://kids.example/");
    menu().actionClicked();
    EXPECT_TRUE(listFile(".zou").empty());
    EXPECT_EQ(listFile(".zvu"), Strings{"http://other.example/page"});
    ASSERT_TRUE(runUntil([&] { return window().currentAddress() == "http://other.example/page"; }, 10s));
    EXPECT_EQ(m_server->count("GET http://other.example/page"), fetched + 1);
    EXPECT_EQ(menu().actionCaption(), "Block");
}

// A long active site is shortened in the label and shown whole as its hint; a short one has no hint.
TEST_F(QuickMenuWindowTest, ALongActiveSiteIsShortenedWithAHint)
{
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/"));
    EXPECT_EQ(menu().activeSiteHint(), "");
    ASSERT_NO_FATAL_FAILURE(open(longAddress));
    EXPECT_EQ(menu().activeSiteText(), longAddress);
    EXPECT_EQ(menu().activeSiteHint(), longAddress);
    window().showThemeArea();
    ASSERT_TRUE(window().hookPress(GDK_BUTTON_SECONDARY));
    ASSERT_TRUE(runUntil([&] { return menu().panel().get_width() > 0; }, 5s));
    auto& label = menu().control<Gtk::Label>("activeSiteLabel");
    EXPECT_LE(label.get_width(), Tpopper::activeSiteWidth);
    EXPECT_EQ(menu().panel().get_width(), Tpopper::panelWidth);
}

} // namespace
} // namespace zoobrix::test
