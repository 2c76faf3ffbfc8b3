// Pop-up windows and downloads of the real program: a page opens pop-ups and offers files, the child
// clicks, and the server's log, the sounds heard and the folders on disk tell what happened.

#include "glimmerwicktest.h"
#include "kidssite.h"

#include <thread>

namespace zoobrix::test {
namespace {

const GlimmerwickTest::Rules blacklistRules{.whitelist = false, .blacklist = true, .blockDocuments = true};
const GlimmerwickTest::Lists blacklistLists{.whitelist = {}, .blacklist = {"http://bad.example"}};

// The tiles of http://kids.example/offers, in the page's own coordinates.
constexpr int popupTileX = 110;    // opens http://kids.example/popup in a 400 × 300 window
constexpr int listedTileX = 370;   // opens http://kids.example/ads/popup, which the pop-up list names
constexpr int zipTileX = 630;      // a link to http://kids.example/files/game.zip
constexpr int downloadTileX = 890; // a link with the download attribute to .../files/picture.png
constexpr int tileY = 60;

// Files of the given name anywhere under folder.
std::size_t copiesUnder(const std::filesystem::path& folder, const std::string& name)
{
    std::size_t found = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        found += it->path().filename().string().find(name) != std::string::npos ? 1 : 0;
    }
    return found;
}

class PopupProgramTest : public GlimmerwickTest
{
protected:
    void openOffers()
    {
        ASSERT_TRUE(typeAddress("kids.example/offers") && pressKey("Return"));
        ASSERT_TRUE(waitFor(KidsSite::shown("offers")));
    }
};

TEST_F(PopupProgramTest, AllowedPopupReplacesThePageAndAListedOneNeverLoads)
{
    popupList = {"http://kids.example/ads"};
    ASSERT_NO_FATAL_FAILURE(startProgram(blacklistRules, blacklistLists));
    ASSERT_NO_FATAL_FAILURE(openOffers());

    // The listed pop-up: nothing is fetched, nothing forbidden is heard, the page stays.
    const std::size_t forbidden = heard(forbiddenSound);
    ASSERT_TRUE(clickPage(listedTileX, tileY));
    EXPECT_TRUE(waitFor(KidsSite::beacon("opened-listed")));
    EXPECT_FALSE(waitFor("GET http://kids.example/ads/popup", 1, std::chrono::milliseconds(800)));
    EXPECT_EQ(heard(forbiddenSound), forbidden);

    // The allowed pop-up is fetched by the hidden browser and then shown by the main browser.
    ASSERT_TRUE(clickPage(popupTileX, tileY));
    EXPECT_TRUE(waitFor(KidsSite::shown("popup")));
    EXPECT_TRUE(waitFor("GET http://kids.example/popup", 2)) << "once hidden, once shown";
}

TEST_F(PopupProgramTest, DownloadsWriteNothingToDiskAndAreForbidden)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(blacklistRules, blacklistLists));
    ASSERT_NO_FATAL_FAILURE(openOffers());

    std::size_t forbidden = heard(forbiddenSound);
    ASSERT_TRUE(clickPage(zipTileX, tileY));
    EXPECT_TRUE(waitFor("GET http://kids.example/files/game.zip"));
    EXPECT_TRUE(waitHeard(forbiddenSound, forbidden));

    forbidden = heard(forbiddenSound);
    ASSERT_TRUE(clickPage(downloadTileX, tileY));
    EXPECT_TRUE(waitHeard(forbiddenSound, forbidden));

    // The page stays and still answers the child, and neither file is anywhere: not in the home folder
    // (its downloads folder included), not in the data folder (its downloads folder included), nor in
    // the program's other folders.
    EXPECT_TRUE(waitFor(KidsSite::beacon("stayed-download")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const char* name : {"game.zip", "picture.png"}) {
        EXPECT_EQ(copiesUnder(homeFolder(), name), 0u) << name;
        EXPECT_EQ(copiesUnder(dataFolder(), name), 0u) << name;
        EXPECT_EQ(copiesUnder(rootFolder(), name), 0u) << name;
    }
}

} // namespace
} // namespace zoobrix::test
