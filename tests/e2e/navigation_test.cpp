// The child's navigation controls and the mouse, end to end on the real program.

#include "glimmerwicktest.h"
#include "kidssite.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <thread>

namespace zoobrix::test {
namespace {

const GlimmerwickTest::Rules blacklistRules{.whitelist = false, .blacklist = true, .blockDocuments = true};
const GlimmerwickTest::Lists blacklistLists{.whitelist = {}, .blacklist = {"http://bad.example"}};

// Waits up to 15 seconds for done().
bool waitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

TEST_F(GlimmerwickTest, GoAddsHttpToATypedAddressAndBackReturns)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(blacklistRules, blacklistLists));
    ASSERT_EQ(count("GET http://kids.example/"), 1u);

    // Enter in the address box acts as Go: "http://" is put in front, and the click is heard.
    const std::size_t clicks = heard(clickSound);
    ASSERT_TRUE(typeAddress("kids.example") && pressKey("Return"));
    EXPECT_TRUE(waitFor("GET http://kids.example/", 2));
    ASSERT_TRUE(waitFor(KidsSite::shown("start"), 2));
    EXPECT_TRUE(waitHeard(clickSound, clicks));

    // The Go button.
    ASSERT_TRUE(typeAddress("kids.example/by-button") && clickButton(Button::go));
    EXPECT_TRUE(waitFor("GET http://kids.example/by-button"));
    ASSERT_TRUE(waitFor(KidsSite::shown("by-button")));

    // Back: the page before shows again.
    ASSERT_TRUE(clickButton(Button::back));
    EXPECT_TRUE(waitFor(KidsSite::shown("start"), 3));
}

// A film on a site of the child's own: the media page takes it over, fetches it into the video folder
// through the network guard, and Back shows the page of before again, without loading anything.
class FilmTest : public GlimmerwickTest
{
protected:
    static constexpr const char* film = "http://kids.example/films/Dier%20Film.AVI";

    SiteMap site() const override
    {
        SiteMap pages = KidsSite::pages();
        pages["http://kids.example/films/Dier%20Film.AVI"] =
            SitePage{.status = 200, .type = "video/x-msvideo", .body = std::string(5000, 'f'), .headers = {}};
        return pages;
    }

    std::size_t pageClicks() const { return count(KidsSite::beacon("event-click-0")); }
};

TEST_F(FilmTest, AFilmPlaysOnTheMediaPageAndBackReturnsToThePage)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({.aviFilms = true}, blacklistLists));
    // A page before this one, so that Back can be pressed.
    ASSERT_TRUE(typeAddress("kids.example/by-button") && pressKey("Return"));
    ASSERT_TRUE(waitFor(KidsSite::shown("by-button")));
    ASSERT_TRUE(typeAddress("kids.example") && pressKey("Return"));
    ASSERT_TRUE(waitFor(KidsSite::shown("start"), 2));

    ASSERT_TRUE(typeAddress(film) && pressKey("Return"));
    // Asked about first, then fetched once, into the video folder under its decoded name.
    ASSERT_TRUE(waitFor(std::string("HEAD ") + film));
    ASSERT_TRUE(waitFor(std::string("GET ") + film));
    const std::filesystem::path cached = dataFolder() / "video" / "dier film.avi";
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(cached); }));
    EXPECT_EQ(readBytes(cached), std::string(5000, 'f'));

    // The media page lies over the page: a click there does not reach it.
    const std::size_t clicks = pageClicks();
    ASSERT_TRUE(clickPage(KidsSite::emptyX, KidsSite::emptyY));
    EXPECT_FALSE(waitFor(KidsSite::beacon("event-click-0"), clicks + 1, std::chrono::seconds(2)));

    // Back shows the page again as it was, without going back: nothing is loaded, and the page hears the
    // next click.
    const std::size_t starts = count(KidsSite::shown("start"));
    ASSERT_TRUE(clickButton(Button::back));
    ASSERT_TRUE(clickPage(KidsSite::emptyX, KidsSite::emptyY));
    EXPECT_TRUE(waitFor(KidsSite::beacon("event-click-0"), clicks + 1));
    EXPECT_EQ(count(KidsSite::shown("start")), starts);
    EXPECT_EQ(count(KidsSite::shown("by-button")), 1u);

    // The same film again plays from the folder: nothing more is fetched.
    ASSERT_TRUE(typeAddress(film) && pressKey("Return"));
    ASSERT_TRUE(waitFor(std::string("HEAD ") + film, 2));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(count(std::string("GET ") + film), 1u);
}

TEST_F(FilmTest, AFilmWhoseKindIsOffIsNeitherFetchedNorShown)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({.aviFilms = false}, blacklistLists));
    ASSERT_TRUE(typeAddress(film) && pressKey("Return"));
    ASSERT_TRUE(waitFor(std::string("HEAD ") + film));
    // The page stays: it hears a click.
    const std::size_t clicks = pageClicks();
    ASSERT_TRUE(clickPage(KidsSite::emptyX, KidsSite::emptyY));
    EXPECT_TRUE(waitFor(KidsSite::beacon("event-click-0"), clicks + 1));
    EXPECT_EQ(count(std::string("GET ") + film), 0u);
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "video" / "dier film.avi"));
}

TEST_F(GlimmerwickTest, RightClickNeverReachesThePageLeftClickDoes)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(blacklistRules, blacklistLists));
    const auto reported = [this](const char* event) {
        return count(KidsSite::beacon(std::string("event-") + event));
    };

    ASSERT_TRUE(clickPage(KidsSite::emptyX, KidsSite::emptyY, 3));
    ASSERT_TRUE(clickPage(KidsSite::emptyX + 40, KidsSite::emptyY, 3));
    ASSERT_TRUE(clickPage(KidsSite::emptyX, KidsSite::emptyY, 1));
    // The page hears buttons other than the left one: the middle button passes (as "1").
    ASSERT_TRUE(clickPage(KidsSite::emptyX, KidsSite::emptyY, 2));
    // Everything the left and the middle click give the page; the page reports events in the order it
    // receives them, so what the right clicks gave would be reported by now.
    for (const char* event : {"pointerdown-0", "mousedown-0", "pointerup-0", "mouseup-0", "click-0",
                              "mousedown-1", "mouseup-1", "auxclick-1"}) {
        EXPECT_TRUE(waitFor(KidsSite::beacon(std::string("event-") + event))) << event;
    }
    for (const char* event : {"pointerdown-2", "mousedown-2", "pointerup-2", "mouseup-2", "click-2",
                              "auxclick-2", "contextmenu-2"}) {
        EXPECT_EQ(reported(event), 0u) << event;
    }
}

// A refresh is a new navigation to the page's address, judged by the gate like any other.
struct RefreshWay
{
    const char* name;
    bool byKey; // F5 in the page; otherwise the Refresh button
};

void PrintTo(const RefreshWay& way, std::ostream* out)
{
    *out << way.name;
}

class RefreshTest : public GlimmerwickTest, public ::testing::WithParamInterface<RefreshWay>
{
protected:
    bool refresh()
    {
        if (GetParam().byKey) {
            // The key goes to the page, as the child would give it after clicking into the page.
            return clickPage(KidsSite::emptyX, KidsSite::emptyY) && pressKey("F5");
        }
        return clickButton(Button::refresh);
    }
};

TEST_P(RefreshTest, PassesTheGateAgain)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(blacklistRules, blacklistLists));
    const std::string page = "GET http://kids.example/changing";
    ASSERT_TRUE(typeAddress("http://kids.example/changing") && pressKey("Return"));
    ASSERT_TRUE(waitFor(KidsSite::shown("changing")));

    ASSERT_TRUE(refresh());
    ASSERT_TRUE(waitFor(page, 2)) << "the refresh did not load the page again";
    ASSERT_TRUE(waitFor(KidsSite::shown("changing"), 2));

    // The page joins the blacklist on disk; the window reads the lists again when it is activated.
    writeList(".zou", {"http://bad.example", "http://kids.example/changing"});
    ASSERT_TRUE(reactivateWindow());
    const std::size_t before = heard(forbiddenSound);
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(waitHeard(forbiddenSound, before)) << "the refresh of a blacklisted page was not refused";

    // A last page: the refresh before it has been decided.
    ASSERT_TRUE(typeAddress("http://kids.example/end") && pressKey("Return"));
    ASSERT_TRUE(waitFor(KidsSite::shown("end")));
    EXPECT_EQ(count(page), 2u);
}

INSTANTIATE_TEST_SUITE_P(Ways, RefreshTest,
                         ::testing::Values(RefreshWay{"F5Key", true}, RefreshWay{"RefreshButton", false}),
                         [](const ::testing::TestParamInfo<RefreshWay>& way) {
                             return std::string(way.param.name);
                         });

} // namespace
} // namespace zoobrix::test
