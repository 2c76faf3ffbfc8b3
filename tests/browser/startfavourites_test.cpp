// The real program at start-up, on a virtual display of 1280 x 800 (ctest starts it under xvfb-run): the
// start user's favourites are in the column when the window is first shown, and a real click on one opens
// its site. The sites come from the test web server on 127.0.0.1, the program's proxy.

#include "support/childprocess.h"
#include "support/tempdir.h"
#include "support/webserver.h"
#include "themes/bitmap.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* startPage = "http://kids.example/start";
constexpr const char* favouritePage = "http://kids.example/favourite";

// The first place's picture: below the navigation tab (111 pixels) and the up arrow's strip (58 pixels),
// 5 pixels into its square; 7 pixels from the column's left edge, 70 pixels wide and high.
constexpr int firstPictureX = 7 + 35;
constexpr int firstPictureY = 111 + 58 + 5 + 35;

bool waitForRequest(const WebServer& server, const std::string& request, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (server.count(request) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(StartFavourites, TheStartUsersFavouritesAreInTheColumnAndAClickOpensOne)
{
    TempDir root;
    SitePage page;
    page.body = "<html><body><h1>page</h1></body></html>";
    WebServer server(ZOOBRIX_PYTHON, ZOOBRIX_TEST_SERVER, root / "server",
                     {{startPage, page}, {favouritePage, page}});
    ASSERT_TRUE(server.ready());

    // The start user "anna" with the theme "Dieren", whose list begins with a line that cannot be read:
    // the favourite of its second line takes the first place.
    const auto data = root / "common" / "zoobrix2";
    writeBytes(data / "start.zst", "anna\r\n");
    writeBytes(data / "gebruikers" / "anna.usr",
               "[Beveiliging]\r\nKindvriendelijk=0\r\nKindonvriendelijk=1\r\n[Extra]\r\nToonHint=1\r\n"
               "[Favorieten]\r\nStartURL=" +
                   std::string(startPage) + "\r\ngebruikfav=Dieren*\r\n");
    writeBytes(data / "themas" / "Dieren.llt", "unreadable\r\n20070619222217\r\n");
    writeBytes(data / "themas" / "20070619222217.zld",
               "[LinkProp]\r\nURL=" + std::string(favouritePage) + "\r\nHint=A favourite\r\n");
    writeBytes(data / "themas" / "20070619222217.bmp", encodeBmp(Bitmap(70, 70, 0xFFCC3366u)));

    for (const char* folder : {"run", "cache", "share", "config", "home"}) {
        std::filesystem::create_directories(root / folder);
    }
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    ChildProcess::Options options;
    options.outputFile = root / "program.log";
    options.environment = {
        {"ZOOBRIX_COMMON_APPDATA", (root / "common").string()},
        {"ZOOBRIX_EXIT_AFTER_MS", std::nullopt},
        {"XDG_RUNTIME_DIR", (root / "run").string()},
        {"HOME", (root / "home").string()},
        {"XDG_CACHE_HOME", (root / "cache").string()},
        {"XDG_DATA_HOME", (root / "share").string()},
        {"XDG_CONFIG_HOME", (root / "config").string()},
        {"GSETTINGS_BACKEND", "memory"},
        {"GST_PLUGIN_FEATURE_RANK", "openalsink:NONE,pulsesink:NONE,jackaudiosink:NONE"},
        {"http_proxy", server.proxyAddress()},
        {"https_proxy", server.proxyAddress()},
        {"no_proxy", ""},
        {"HTTP_PROXY", std::nullopt},
        {"HTTPS_PROXY", std::nullopt},
        {"all_proxy", std::nullopt},
        {"ALL_PROXY", std::nullopt},
    };
    ChildProcess program(GLIMMERWICK_PROGRAM, {}, options);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitForRequest(server, std::string("GET ") + startPage, 60s))
        << "the start page was not shown\n"
        << readBytes(root / "program.log");
    ASSERT_TRUE(program.running());

    ASSERT_EQ(
        runToEnd("xdotool",
                 {"mousemove", std::to_string(firstPictureX), std::to_string(firstPictureY), "click", "1"},
                 10s),
        0);
    EXPECT_TRUE(waitForRequest(server, std::string("GET ") + favouritePage, 20s))
        << "the favourite did not open\n"
        << readBytes(root / "program.log");
    program.stop();
}

} // namespace
} // namespace zoobrix::test
