/*
 * Checks how a frame is sized and placed inside a page: cut down to the page, kept at 80 x 60 or
 * more, and centred with halves rounded to even. The tests drive FrameGeometry through resize,
 * pageResized and fillPage and compare the rectangles these return. Where a test changes the page
 * under a frame of custom size, it calls resize first, because the outcome depends on the frameGap
 * that the resize left behind.
 */
#include "browser/framegeometry.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

struct ResizeCase
{
    const char* name;
    FrameSize page;
    FrameSize requested;
    FrameRect expected;
    // True where the request goes past the page in both directions. 1500 x 300 on a page of 1000 x
    // 600 goes past the width alone, so the frame keeps its own size.
    bool followsPage;
};

void PrintTo(const ResizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameResizeTest : public ::testing::TestWithParam<ResizeCase>
{};

TEST_P(FrameResizeTest, KeepsTheFrameWithinLimitsAndCentred)
{
    const ResizeCase& c = GetParam();
    FrameGeometry geometry{c.page};
    EXPECT_EQ(geometry.resize(c.requested.width, c.requested.height), c.expected);
    EXPECT_EQ(geometry.followsPage(), c.followsPage);
}

// The minimum wins over the page: on a page of 51 x 40 the frame stays 80 x 60, so left is (51 -
// 80) / 2 = -14.5, rounded to -14, and top is (40 - 60) / 2 = -10.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameResizeTest,
    ::testing::Values(
        ResizeCase{"favourite of 300 x 200", {1000, 600}, {300, 200}, {350, 200, 300, 200}, false},
        ResizeCase{"below the minimum", {1000, 600}, {50, 40}, {460, 270, 80, 60}, false},
        ResizeCase{"larger than the page", {1000, 600}, {1500, 900}, {0, 0, 1000, 600}, true},
        ResizeCase{"wider only", {1000, 600}, {1500, 300}, {0, 150, 1000, 300}, false},
        ResizeCase{
            "odd gap rounds to even: 349.5 to 350", {1000, 600}, {301, 200}, {350, 200, 301, 200}, false},
        ResizeCase{
            "odd gap rounds to even: 350.5 to 350", {1000, 600}, {299, 200}, {350, 200, 299, 200}, false},
        ResizeCase{"odd gap rounds to even: 0.5 to 0", {1001, 601}, {1000, 600}, {0, 0, 1000, 600}, false},
        ResizeCase{"page below the minimum: -14.5 to -14", {51, 40}, {300, 200}, {-14, -10, 80, 60}, true}));

TEST(FrameGeometry, HalfRoundedToEven)
{
    EXPECT_EQ(FrameGeometry::halfRoundedToEven(700), 350);
    EXPECT_EQ(FrameGeometry::halfRoundedToEven(699), 350);
    EXPECT_EQ(FrameGeometry::halfRoundedToEven(701), 350);
    EXPECT_EQ(FrameGeometry::halfRoundedToEven(3), 2);
    EXPECT_EQ(FrameGeometry::halfRoundedToEven(1), 0);
    EXPECT_EQ(FrameGeometry::halfRoundedToEven(-1), 0);
    EXPECT_EQ(FrameGeometry::halfRoundedToEven(-3), -2);
    EXPECT_EQ(FrameGeometry::halfRoundedToEven(-29), -14);
    EXPECT_EQ(FrameGeometry::halfRoundedToEven(-31), -16);
}

// The gap is the page height less the old top and the new height, so the second call gives 600 -
// 200 - 100 = 300. Using the new top, 250, would give 250.
TEST(FrameGeometry, FrameGapTakesTheTopBeforeTheChange)
{
    FrameGeometry geometry{{1000, 600}};
    geometry.resize(300, 200); // top 200
    EXPECT_EQ(geometry.frameGap(), 600 - 0 - 200);
    geometry.resize(300, 100); // top was 200
    EXPECT_EQ(geometry.frameGap(), 600 - 200 - 100);
    EXPECT_EQ(geometry.frame().top, 250);
}

TEST(FrameGeometry, FollowingFrameFillsTheResizedPage)
{
    FrameGeometry geometry{{1000, 600}};
    EXPECT_EQ(geometry.pageResized({1200, 700}), (FrameRect{0, 0, 1200, 700}));
    EXPECT_TRUE(geometry.followsPage());
    EXPECT_EQ(geometry.frameGap(), 0);
}

TEST(FrameGeometry, PageResizeWithFrameGap)
{
    FrameGeometry geometry{{1000, 600}};
    geometry.resize(300, 200);
    ASSERT_NE(geometry.frameGap(), 0);

    // A page that is still higher than the frame keeps the frame's height, centred.
    EXPECT_EQ(geometry.pageResized({800, 500}), (FrameRect{250, 150, 300, 200}));
    // A page lower than the frame: the frame becomes one pixel lower than the page.
    EXPECT_EQ(geometry.pageResized({800, 150}), (FrameRect{250, 0, 300, 149}));
}

// At the full height of 600 the gap is 600 - 0 - 600 = 0, and from then on the height goes along
// with the page, down to 400 and up to 800, while the width stays 300.
TEST(FrameGeometry, PageResizeWithoutFrameGapTakesThePageHeight)
{
    FrameGeometry geometry{{1000, 600}};
    geometry.resize(300, 600); // narrower only: custom size, no gap
    ASSERT_FALSE(geometry.followsPage());
    ASSERT_EQ(geometry.frameGap(), 0);
    EXPECT_EQ(geometry.pageResized({1000, 400}), (FrameRect{350, 0, 300, 400}));
    EXPECT_EQ(geometry.pageResized({1000, 800}), (FrameRect{350, 0, 300, 800}));
}

TEST(FrameGeometry, FinishedPageStopsFollowingAndFillPageRestoresFullSize)
{
    FrameGeometry geometry{{1000, 600}};
    geometry.stopFollowingPage();
    EXPECT_FALSE(geometry.followsPage());
    geometry.resize(300, 200);
    EXPECT_EQ(geometry.fillPage(), (FrameRect{0, 0, 1000, 600}));
}

} // namespace
} // namespace zoobrix
