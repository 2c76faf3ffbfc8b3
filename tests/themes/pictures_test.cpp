// The favourite editor's pixel work: the raised edge, the area-averaging reduction, the cut square and the
// frame that follows the mouse; and the climb of an address one folder up.
#include "themes/manipulatebitmaps.h"
#include "themes/picturecut.h"
#include "themes/webaddress.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace zoobrix::test {
namespace {

std::uint32_t grey(std::uint32_t v)
{
    return 0xFF000000u | v << 16 | v << 8 | v;
}

TEST(BevelPicture, ChangesExactlyTheEdgeBandsOfAHundredSquare)
{
    Bitmap picture(100, 100, grey(100));
    bevelPicture(picture, 5, 150);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool band = x <= 5 || x >= 94 || y <= 5 || y >= 94;
            EXPECT_EQ(picture.pixel(x, y) != grey(100), band) << x << "," << y;
        }
    }
}

// lighten(100) = 100 + 150·155 div 255 = 191, lighten(191) = 191 + 150·64 div 255 = 228;
// darken(100) = 100 − 150·100 div 255 = 42, darken(191) = 191 − 150·191 div 255 = 79,
// lighten(42) = 42 + 150·213 div 255 = 167, darken(42) = 42 − 150·42 div 255 = 18.
struct BevelCase
{
    int x;
    int y;
    std::uint32_t value;
};

class BevelValues : public testing::TestWithParam<BevelCase>
{};

TEST_P(BevelValues, CornersAndBandsTakeTheStatedValues)
{
    Bitmap picture(100, 100, grey(100));
    bevelPicture(picture, 5, 150);
    const BevelCase c = GetParam();
    EXPECT_EQ(picture.pixel(c.x, c.y), grey(c.value)) << c.x << "," << c.y;
}

INSTANTIATE_TEST_SUITE_P(Pixels, BevelValues,
                         testing::Values(BevelCase{0, 0, 228},   // top left: lightened twice
                                         BevelCase{99, 0, 79},   // top right: lightened, then darkened
                                         BevelCase{0, 99, 167},  // bottom left: darkened, then lightened
                                         BevelCase{99, 99, 18},  // bottom right: darkened twice
                                         BevelCase{5, 5, 228},   // the inner corner of the top band
                                         BevelCase{50, 3, 191},  // top band
                                         BevelCase{50, 96, 42},  // bottom band
                                         BevelCase{2, 50, 191},  // left band
                                         BevelCase{97, 50, 42},  // right band
                                         BevelCase{6, 6, 100})); // inside

TEST(BevelPicture, EdgeZeroOnlyMakesThePictureOpaque)
{
    Bitmap picture(3, 2, 0x00102030u);
    bevelPicture(picture, 0, 150);
    EXPECT_EQ(picture, Bitmap(3, 2, 0xFF102030u));
}

TEST(ShrinkPicture, OneColourStaysOneColour)
{
    const Bitmap shrunk = shrinkPicture(Bitmap(100, 100, 0xFF123456u), 70, 70);
    EXPECT_EQ(shrunk, Bitmap(70, 70, 0xFF123456u));
}

// Blue is twice the column, green twice the row, red 0. Target column 0 takes column 0 (weight 1) and
// column 1 (3/7): 2·(3/7) ÷ (10/7) = 0.6 → 1. Column 1: columns 1 (4/7) and 2 (6/7): (8 + 24) ÷ 10 = 3.2 → 3.
// Column 2: columns 2 (1/7), 3 (1), 4 (2/7): (4 + 42 + 16) ÷ 10 = 6.2 → 6. Column 6: columns 8 (3/7) and 9
// (1): (48 + 126) ÷ 10 = 17.4 → 17. Column 69: columns 98 (3/7) and 99 (1): 197.4 → 197. Rows alike.
TEST(ShrinkPicture, AKnownPatternGivesKnownValues)
{
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < 100; ++y) {
        for (std::uint32_t x = 0; x < 100; ++x) {
            pixels.push_back(0xFF000000u | (2 * y) << 8 | 2 * x);
        }
    }
    const Bitmap shrunk = shrinkPicture(Bitmap(100, 100, std::move(pixels)), 70, 70);
    ASSERT_EQ(shrunk.width(), 70);
    ASSERT_EQ(shrunk.height(), 70);
    const std::pair<int, std::uint32_t> known[] = {{0, 1}, {1, 3}, {2, 6}, {6, 17}, {69, 197}};
    for (const auto& [k, value] : known) {
        EXPECT_EQ(shrunk.pixel(k, 0) & 0xFFu, value) << "column " << k;
        EXPECT_EQ(shrunk.pixel(0, k) >> 8 & 0xFFu, value) << "row " << k;
        EXPECT_EQ(shrunk.pixel(k, k), 0xFF000000u | value << 8 | value) << k;
    }
}

TEST(ShrinkPicture, TheFirstColumnWeighsColumnOneAtThreeSevenths)
{
    Bitmap source(100, 100, 0xFF000000u);
    for (int y = 0; y < 100; ++y) {
        source.setPixel(1, y, 0xFF000064u); // blue 100
    }
    // (0·1 + 100·3/7) ÷ (10/7) = 30; column 1 of the target takes 4/7 of it: 100·(4/7) ÷ (10/7) = 40.
    const Bitmap shrunk = shrinkPicture(source, 70, 70);
    EXPECT_EQ(shrunk.pixel(0, 35), 0xFF00001Eu);
    EXPECT_EQ(shrunk.pixel(1, 35), 0xFF000028u);
    EXPECT_EQ(shrunk.pixel(2, 35), 0xFF000000u);
}

TEST(CutSquare, TakesTheSquareAroundThePointAndWhiteBeyondThePicture)
{
    Bitmap screen(300, 200, 0xFF000000u);
    screen.setPixel(100, 80, 0xFFFF0000u); // top left of the square around (150, 130)
    screen.setPixel(199, 179, 0xFF00FF00u);
    screen.setPixel(200, 180, 0xFF0000FFu); // just outside it
    const Bitmap square = cutSquare(screen, 150, 130, 100);
    ASSERT_EQ(square.width(), 100);
    EXPECT_EQ(square.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(square.pixel(99, 99), 0xFF00FF00u);
    EXPECT_EQ(std::count(square.pixels().begin(), square.pixels().end(), 0xFF0000FFu), 0);

    const Bitmap corner = cutSquare(screen, 10, 10, 100);
    EXPECT_EQ(corner.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(corner.pixel(40, 40), 0xFF000000u);
}

TEST(SelectionFrame, InvertsItsOutlineOnlyAndWipesItselfOut)
{
    const Bitmap original(300, 200, 0xFF204060u);
    Bitmap screen = original;
    SelectionFrame frame;
    frame.moveTo(screen, 150, 100);
    EXPECT_EQ(screen.pixel(95, 45), 0xFFDFBF9Fu);  // the outline's top left corner, inverted
    EXPECT_EQ(screen.pixel(98, 100), 0xFFDFBF9Fu); // 52 left of the centre: still the pen
    EXPECT_EQ(screen.pixel(99, 100), 0xFF204060u); // 51 left: inside, unchanged
    EXPECT_EQ(screen.pixel(150, 100), 0xFF204060u);
    // The square that would be cut at the centre never holds the outline.
    EXPECT_EQ(cutSquare(screen, 150, 100, 100), cutSquare(original, 150, 100, 100));

    frame.moveTo(screen, 20, 30); // partly outside the picture
    frame.moveTo(screen, 200, 120);
    frame.reset();
    frame.moveTo(screen, 150, 100); // after a reset the old frame stays: this draws a second one
    SelectionFrame::drawInverted(screen, 200 - 55, 120 - 55);
    SelectionFrame::drawInverted(screen, 150 - 55, 100 - 55);
    EXPECT_EQ(screen, original);
}

struct LevelCase
{
    const char* text;
    const char* up;
};

class OneLevelUp : public testing::TestWithParam<LevelCase>
{};

TEST_P(OneLevelUp, ClimbsOneFolderAndNeverIntoTheScheme)
{
    EXPECT_EQ(webaddress::oneLevelUp(GetParam().text), GetParam().up) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OneLevelUp,
    testing::Values(LevelCase{"http://site/a/b", "http://site/a/"},
                    LevelCase{"http://site/a/", "http://site/"}, LevelCase{"http://site/", "http://site/"},
                    LevelCase{"http://site", "http://site"},
                    LevelCase{"https://site/a/b.htm", "https://site/a/"},
                    LevelCase{"https://site/a/", "https://site/"},
                    LevelCase{"https://site/", "https://site/"}, LevelCase{"https://site", "https://site"},
                    LevelCase{"https://s", "https://s"}, LevelCase{"site.example/a/b", "site.example/a/"},
                    LevelCase{"abc/efg/", "abc/efg/"}, // 8 characters
                    LevelCase{"", ""}));

struct PrefixCase
{
    const char* text;
    bool namesWebAddress;  // the wizard
    bool beginsWithScheme; // the edit page and the URL lists
};

class WebPrefix : public testing::TestWithParam<PrefixCase>
{};

TEST_P(WebPrefix, LetterCaseCountsAndHttpsPasses)
{
    const PrefixCase c = GetParam();
    EXPECT_EQ(webaddress::namesWebAddress(c.text), c.namesWebAddress) << c.text;
    EXPECT_EQ(webaddress::beginsWithWebScheme(c.text), c.beginsWithScheme) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, WebPrefix,
                         testing::Values(PrefixCase{"http://kids.example", true, true},
                                         PrefixCase{"https://kids.example", true, true},
                                         PrefixCase{"HTTP://kids.example", false, false},
                                         PrefixCase{"Http://kids.example", false, false},
                                         PrefixCase{"www.x.example/?u=http://kids.example", true, false},
                                         PrefixCase{"kids.example", false, false}));

} // namespace
} // namespace zoobrix::test
