// Pop-up windows and downloads through the real main window and web engine, browsing a test web server
// on 127.0.0.1 that every host name reaches as the engine's proxy. Pages open their pop-ups and click
// their links by script as soon as they are shown.

#include "common/textfile.h"
#include "platform/engine/hiddenbrowser.h"
#include "servedwindowfixture.h"
#include "support/enginescript.h"

#include <algorithm>
#include <cstdlib>
#include <glib.h>
#include <optional>
#include <webkit/webkit.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

SitePage html(const std::string& body)
{
    SitePage page;
    page.body = body;
    return page;
}

SitePage file(const std::string& type, const std::string& body)
{
    SitePage page = html(body);
    page.type = type;
    return page;
}

// A page that opens address in a window of the given features 300 ms after it is shown (when it is
// complete: the page's completion hides the switch again unless the page came from a pop-up).
SitePage opener(const std::string& address, const std::string& features)
{
    return html("<p>opener</p><script>setTimeout(function(){window.open('" + address + "','popup','" +
                features + "');},300);</script>");
}

// A page that clicks the link with the given attributes `times` times, 150 ms apart, and then reports
// "clicked" to the server.
SitePage clicker(const std::string& attributes, int times = 1)
{
    return html("<a id=l " + attributes +
                ">link</a><script>var n=0;function go(){document.getElementById('l').click();if(++n<" +
                std::to_string(times) +
                ")setTimeout(go,150);else setTimeout(function(){fetch('http://kids.example/clicked');},"
                "300);}go();</script>");
}

SiteMap siteMap()
{
    const std::string tall = "<div style='height:3000px;width:3000px'>pop-up</div>";
    return {
        {"http://kids.example/open-400x300", opener("http://kids.example/popup", "width=400,height=300")},
        {"http://kids.example/open-80x300", opener("http://kids.example/popup", "width=80,height=300")},
        {"http://kids.example/open-listed",
         opener("http://kids.example/listed/popup", "width=400,height=300")},
        {"http://kids.example/open-stranger",
         opener("http://stranger.example/popup", "width=400,height=300")},
        {"http://kids.example/open-unsized",
         html("<script>setTimeout(function(){window.open('http://kids.example/popup');},300);</script>")},
        {"http://kids.example/link-unsized",
         html("<a id=l target=_blank href='http://kids.example/popup'>link</a>"
              "<script>setTimeout(function(){document.getElementById('l').click();},300);</script>")},
        {"http://kids.example/popup", html(tall)},
        {"http://kids.example/listed/popup", html(tall)},
        {"http://stranger.example/popup", html(tall)},
        {"http://kids.example/zip-link", clicker("href='http://kids.example/files/game.zip'")},
        {"http://kids.example/download-link",
         clicker("download href='http://kids.example/files/picture.png'")},
        {"http://kids.example/stranger-download",
         clicker("download href='http://stranger.example/game.zip'", 3)},
        {"http://kids.example/files/game.zip", file("application/zip", "PK game")},
        {"http://kids.example/files/picture.png", file("image/png", "picture")},
        {"http://stranger.example/game.zip", file("application/zip", "PK stranger")},
        {"http://kids.example/clicked", html("ok")},
        {"http://kids.example/popup-storm",
         html("<script>for(var i=0;i<100;i++){window.open('http://kids.example/storm/'+i);}</script>")},
        {"http://kids.example/download-storm",
         html("<body><script>for(var j=0;j<100;j++){var f=document.createElement('iframe');"
              "f.src='http://kids.example/files/game.zip?'+j;document.body.appendChild(f);}"
              "setTimeout(function(){fetch('http://kids.example/storm-done');},2500);</script>")},
        {"http://kids.example/storm-done", html("ok")},
    };
}

class PopupWindowTest : public ServedWindowTest
{
protected:
    SiteMap site() const override { return siteMap(); }

    void beforeCreation(AppContext& context) override
    {
        context.state.activeTheme = "Dieren";
        std::filesystem::create_directories(m_root / "common" / "zoobrix2" / "themas");
    }

    // The filter rules and the active theme's lists, saved so that they hold across activations.
    void useRules(bool whitelist, bool blacklist, const std::vector<std::string>& white,
                  const std::vector<std::string>& black, const std::vector<std::string>& popups)
    {
        context().profile.Kindvriendelijk = whitelist;
        context().profile.Kindonvriendelijk = blacklist;
        for (const auto& [kind, entries] :
             {std::pair{UrlListKind::whitelist, white}, std::pair{UrlListKind::blacklist, black},
              std::pair{UrlListKind::popupList, popups}}) {
            for (const std::string& entry : entries) {
                context().lists.add(kind, entry);
            }
        }
        ASSERT_TRUE(context().subresourceFilter.saveUrlLists());
    }

    // Opens address in the main browser and waits until its page is complete.
    void open(const std::string& address)
    {
        const int pages = m_pagesFinished;
        window().navigateTo(address);
        ASSERT_TRUE(waitForPages(pages + 1)) << address;
        ASSERT_EQ(window().currentAddress(), address);
    }

    std::vector<std::string> popupFile()
    {
        return readTextLines(dataFolder() / "themas" / "Dieren.zpu").value_or(std::vector<std::string>{});
    }

    bool heardForbidden() const { return std::count(sounds.begin(), sounds.end(), "verboden.wav") > 0; }

    FrameRect frame() const { return m_window->frameGeometry().frame(); }
    FrameSize page() const { return m_window->frameGeometry().page(); }

    // The result of a script run in the main browser's page, as text.
    std::optional<std::string> evaluate(const std::string& script)
    {
        return test::evaluateScript(WEBKIT_WEB_VIEW(window().browser().widget().gobj()), script,
                                    [](const std::function<bool()>& done) { runUntil(done, 5s); });
    }
};

TEST_F(PopupWindowTest, ListedPopupIsSuppressedAndTheSwitchAllowsIt)
{
    // Listed in another letter case than the pop-up asks for.
    useRules(false, true, {}, {}, {"HTTP://KIDS.EXAMPLE/LISTED/POPUP"});
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/open-listed"));
    ASSERT_TRUE(runUntil([&] { return state().popupAddress == "http://kids.example/listed/popup"; }, 10s));
    runFor(300ms);
    EXPECT_EQ(m_server->count("GET http://kids.example/listed/popup"), 0u);
    EXPECT_EQ(window().popups().hiddenBrowser(), nullptr);
    EXPECT_EQ(text("Label30"), "Allow popup");
    EXPECT_TRUE(shown("Label30"));
    EXPECT_TRUE(shown("Image34"));
    EXPECT_EQ(window().currentAddress(), "http://kids.example/open-listed");
    EXPECT_FALSE(heardForbidden()) << "a listed pop-up is not forbidden";

    // The switch takes it out of the list, saves the list and opens the pop-up's address.
    const int pages = m_pagesFinished;
    window().popups().label30Click();
    EXPECT_TRUE(context().lists.popupList().empty());
    EXPECT_TRUE(popupFile().empty());
    EXPECT_FALSE(shown("Label30"));
    ASSERT_TRUE(waitForPages(pages + 1));
    EXPECT_EQ(window().currentAddress(), "http://kids.example/listed/popup");
}

struct SizeCase
{
    const char* opener;
    int width; // the frame's, -1: the page's
    int height;
};

class PopupSizeTest : public PopupWindowTest, public ::testing::WithParamInterface<SizeCase>
{};

TEST_P(PopupSizeTest, AllowedPopupReplacesThePageInAFrameOfItsSize)
{
    useRules(false, true, {}, {"http://bad.example"}, {});
    const int pages = m_pagesFinished;
    window().navigateTo(GetParam().opener);
    // The opener's page, then the pop-up's page in the main browser.
    ASSERT_TRUE(waitForPages(pages + 2));
    ASSERT_TRUE(runUntil([&] { return window().currentAddress() == "http://kids.example/popup"; }, 10s));
    ASSERT_NE(window().popups().hiddenBrowser(), nullptr);
    EXPECT_EQ(window().popups().hiddenBrowser()->currentAddress(), "http://kids.example/popup");
    EXPECT_EQ(HiddenBrowser::alive(), 1);
    EXPECT_TRUE(window().centrePageShowing(CentrePage::BrowserPage));

    EXPECT_EQ(frame().width, GetParam().width < 0 ? page().width : GetParam().width);
    EXPECT_EQ(frame().height, GetParam().height);
    EXPECT_EQ(text("Label30"), "Block popup");
    EXPECT_TRUE(shown("Label30"));
    EXPECT_TRUE(shown("popupimage")) << "the page came from a pop-up";
    EXPECT_FALSE(state().popupMode) << "cleared when the page is complete";
    // The pop-up's content is larger than its frame, and shows without scroll bars.
    EXPECT_EQ(evaluate("getComputedStyle(document.body).overflowY"), std::optional<std::string>("hidden"));

    // The switch lists the pop-up and saves the list.
    window().popups().label30Click();
    EXPECT_EQ(context().lists.popupList(), std::vector<std::string>{"http://kids.example/popup"});
    EXPECT_EQ(popupFile(), std::vector<std::string>{"http://kids.example/popup"});
    EXPECT_FALSE(shown("Label30"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PopupSizeTest,
                         ::testing::Values(SizeCase{"http://kids.example/open-400x300", 410, 310},
                                           SizeCase{"http://kids.example/open-80x300", -1, 310}));

class UnsizedPopupTest : public PopupWindowTest, public ::testing::WithParamInterface<const char*>
{};

// A pop-up that names no size (a link with a target, a script's window without features) is no size
// request: its page replaces the child's page in the frame as it was, and can be scrolled.
TEST_P(UnsizedPopupTest, PopupThatNamesNoSizeKeepsTheFrameAndItsScrollBars)
{
    useRules(false, true, {}, {"http://bad.example"}, {});
    const int pages = m_pagesFinished;
    window().navigateTo(GetParam());
    ASSERT_TRUE(waitForPages(pages + 2));
    ASSERT_TRUE(runUntil([&] { return window().currentAddress() == "http://kids.example/popup"; }, 10s));
    EXPECT_EQ(frame().width, page().width);
    EXPECT_EQ(frame().height, page().height);
    EXPECT_EQ(evaluate("getComputedStyle(document.documentElement).overflowY + ' ' + "
                       "getComputedStyle(document.body).overflowY"),
              std::optional<std::string>("visible visible"));
}

INSTANTIATE_TEST_SUITE_P(Openings, UnsizedPopupTest,
                         ::testing::Values("http://kids.example/link-unsized",
                                           "http://kids.example/open-unsized"));

TEST_F(PopupWindowTest, PopupOutsideTheWhitelistIsListedAndForbidden)
{
    useRules(true, false, {"http://kids.example"}, {}, {});
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/open-stranger"));
    ASSERT_TRUE(runUntil([&] { return !context().blockedList.empty(); }, 10s));
    EXPECT_EQ(context().blockedList.items(), std::vector<std::string>{"http://stranger.example/popup"});
    EXPECT_TRUE(heardForbidden());
    EXPECT_EQ(window().statusIndicator().state(), StatusState::forbidden);
    runFor(300ms);
    EXPECT_EQ(m_server->count("GET http://stranger.example/popup"), 0u);
    EXPECT_EQ(window().popups().hiddenBrowser(), nullptr);
    EXPECT_EQ(text("Label30"), "Block popup");
    EXPECT_EQ(window().currentAddress(), "http://kids.example/open-stranger");
}

TEST_F(PopupWindowTest, FilterOffLetsEveryPopupThroughWithoutResizing)
{
    useRules(true, true, {"http://friends.example"}, {"http://kids.example"}, {"http://kids.example"});
    state().filterOn = false;
    context().subresourceFilter.update();
    const int pages = m_pagesFinished;
    window().navigateTo("http://kids.example/open-400x300");
    ASSERT_TRUE(waitForPages(pages + 2));
    ASSERT_TRUE(runUntil([&] { return window().currentAddress() == "http://kids.example/popup"; }, 10s));
    EXPECT_EQ(frame().width, page().width);
    EXPECT_EQ(frame().height, page().height);
    EXPECT_FALSE(shown("popupimage"));
    EXPECT_EQ(text("Label30"), "Block popup") << "the caption stays as it was";
}

// Files that carry name, in the folders where a download could end up.
std::vector<std::filesystem::path> savedCopies(const std::vector<std::filesystem::path>& folders,
                                               const std::string& name)
{
    std::vector<std::filesystem::path> found;
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename().string().find(name) != std::string::npos) {
                found.push_back(it->path());
            }
        }
    }
    return found;
}

struct DownloadCase
{
    const char* page;
    const char* file;
};

class DownloadTest : public PopupWindowTest, public ::testing::WithParamInterface<DownloadCase>
{};

TEST_P(DownloadTest, DownloadWritesNothingAndIsForbidden)
{
    useRules(false, true, {}, {}, {});
    ASSERT_NO_FATAL_FAILURE(open(GetParam().page));
    ASSERT_TRUE(runUntil([&] { return heardForbidden(); }, 10s));
    EXPECT_EQ(window().statusIndicator().state(), StatusState::forbidden2);
    EXPECT_EQ(window().currentAddress(), GetParam().page) << "the page stays";
    runFor(300ms);
    // The downloads folder, the data folder, the toolkit's folders and the home folder's downloads.
    const std::vector<std::filesystem::path> folders = {
        m_root.path(), gtkScratchFolder(), Glib::get_home_dir() + "/Downloads",
        Glib::get_user_special_dir(Glib::UserDirectory::DOWNLOAD)};
    EXPECT_TRUE(savedCopies(folders, GetParam().file).empty());
    EXPECT_TRUE(savedCopies({Glib::get_home_dir()}, std::string(GetParam().file) + ".wkdownload").empty());
}

INSTANTIATE_TEST_SUITE_P(Links, DownloadTest,
                         ::testing::Values(DownloadCase{"http://kids.example/zip-link", "game.zip"},
                                           DownloadCase{"http://kids.example/download-link", "picture.png"}));

TEST_F(PopupWindowTest, BlockedSitesDownloadIsListedOnceHoweverOftenItIsClicked)
{
    useRules(true, false, {"http://kids.example"}, {}, {});
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/stranger-download"));
    ASSERT_TRUE(m_server->waitFor("GET http://kids.example/clicked", 1, 10s));
    runFor(300ms);
    EXPECT_EQ(context().blockedList.items(), std::vector<std::string>{"http://stranger.example/game.zip"});
    EXPECT_TRUE(heardForbidden());
    EXPECT_EQ(m_server->count("GET http://stranger.example/game.zip"), 0u);
}

// Whether the window still answers: a timer of the main loop fires and a button click is handled.
void expectResponsive(const std::function<void(const char*)>& click)
{
    bool fired = false;
    Glib::signal_timeout().connect_once([&] { fired = true; }, 10);
    EXPECT_TRUE(runUntil([&] { return fired; }, 2s));
    click("ImgBtn3");
}

TEST_F(PopupWindowTest, PopupStormLeavesOneHiddenPageAndAResponsiveWindow)
{
    useRules(false, true, {}, {}, {});
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/popup-storm"));
    // The last pop-up's page ends up in the main browser.
    ASSERT_TRUE(runUntil([&] { return window().currentAddress() == "http://kids.example/storm/99"; }, 60s));
    EXPECT_EQ(HiddenBrowser::alive(), 1);
    EXPECT_EQ(state().popupAddress, "http://kids.example/storm/99");
    expectResponsive([this](const char* button) { click(button); });
}

// A page whose frames are 100 downloads.
TEST_F(PopupWindowTest, DownloadStormWritesNothingAndLeavesAResponsiveWindow)
{
    useRules(false, true, {}, {}, {});
    ASSERT_NO_FATAL_FAILURE(open("http://kids.example/download-storm"));
    ASSERT_TRUE(m_server->waitFor("GET http://kids.example/storm-done", 1, 60s));
    ASSERT_TRUE(runUntil([&] { return heardForbidden(); }, 10s));
    runFor(500ms);
    // Each one was fetched as far as its headers, refused and signalled.
    EXPECT_EQ(m_server->count("GET http://kids.example/files/game.zip?*"), 100u);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "verboden.wav"), 100);
    EXPECT_EQ(window().currentAddress(), "http://kids.example/download-storm");
    EXPECT_TRUE(savedCopies({m_root.path(), gtkScratchFolder()}, "game.zip").empty());
    expectResponsive([this](const char* button) { click(button); });
}

TEST_F(PopupWindowTest, ResetEndsPopupModeAfterThreeSeconds)
{
    state().popupMode = true;
    window().popupResetRequested();
    EXPECT_TRUE(window().popups().resetTimerRunning());
    runFor(2500ms);
    EXPECT_TRUE(state().popupMode);
    EXPECT_TRUE(runUntil([&] { return !state().popupMode; }, 2s));
    EXPECT_FALSE(window().popups().resetTimerRunning());
}

} // namespace
} // namespace zoobrix::test
