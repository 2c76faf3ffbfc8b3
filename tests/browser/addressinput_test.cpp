/*
 * Checks the calculations behind the address bar and the progress gauge. They are static functions
 * that take plain values, so no window is needed: one group turns typed text into the address to
 * open, one shares out the bar's width, and one turns a progress and its maximum into a
 * percentage.
 */
#include "browser/addressinput.h"
#include "browser/progressgauge.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zoobrix {
namespace {

struct GoCase
{
    std::string typed;
    std::string child;
};

class GoButtonTest : public ::testing::TestWithParam<GoCase>
{};

TEST_P(GoButtonTest, PrefixesUnlessExactlyHttp)
{
    const GoCase& c = GetParam();
    EXPECT_EQ(AddressInput::childGoAddress(c.typed), c.child);
    EXPECT_EQ(AddressInput::parentsGoAddress(c.typed), c.typed);
}

INSTANTIATE_TEST_SUITE_P(Go, GoButtonTest,
                         ::testing::Values(GoCase{"kids.example", "http://kids.example"},
                                           GoCase{"HTTP://kids.example", "http://HTTP://kids.example"},
                                           GoCase{"http://kids.example", "http://kids.example"},
                                           GoCase{"https://kids.example", "http://https://kids.example"},
                                           GoCase{" http://kids.example", "http:// http://kids.example"},
                                           GoCase{"http:/kids.example", "http://http:/kids.example"},
                                           GoCase{"", "http://"}));

TEST(AddressInput, ParentsBarLayout)
{
    // Both widths put levelUpLeft 50 past the address: 571 + 50 = 621 and 300 + 50 = 350. At 800
    // the address width equals the 300 passed in.
    EXPECT_EQ(AddressInput::parentsBarLayout(1000, 300).addressWidth, 571);
    EXPECT_EQ(AddressInput::parentsBarLayout(1000, 300).levelUpLeft, 621);
    EXPECT_EQ(AddressInput::parentsBarLayout(800, 300).addressWidth, 300);
    EXPECT_EQ(AddressInput::parentsBarLayout(800, 300).levelUpLeft, 350);
}

struct GaugeCase
{
    long long p;
    long long max;
    // Empty when the gauge is to keep what it shows, which is not the same as 0 percent.
    std::optional<int> percent;
};

class ProgressGaugeTest : public ::testing::TestWithParam<GaugeCase>
{};

TEST_P(ProgressGaugeTest, PercentOrUnchanged)
{
    const GaugeCase& c = GetParam();
    EXPECT_EQ(ProgressGauge::percentFor(c.p, c.max), c.percent) << c.p << "/" << c.max;
}

// A progress of -1 gives no value while -5 gives 0, so -1 is a case of its own and not part of a
// general test for negatives. A maximum of 0 gives none either, nor does a progress at or above
// the maximum. The last pair lies beyond 32 bits: 49.999999995 percent rounds to 50.
INSTANTIATE_TEST_SUITE_P(Gauge, ProgressGaugeTest,
                         ::testing::Values(GaugeCase{-1, 100, std::nullopt}, GaugeCase{5, 0, std::nullopt},
                                           GaugeCase{0, 100, 0}, GaugeCase{50, 100, 50},
                                           GaugeCase{1, 8, 12},      // 12.5 to even
                                           GaugeCase{3, 8, 38},      // 37.5 to even
                                           GaugeCase{1, 3, 33},      // 33.33
                                           GaugeCase{2, 3, 67},      // 66.67
                                           GaugeCase{199, 200, 100}, // 99.5 to even
                                           GaugeCase{100, 100, std::nullopt},
                                           GaugeCase{150, 100, std::nullopt}, GaugeCase{-5, 100, 0},
                                           GaugeCase{5'000'000'000LL, 10'000'000'001LL, 50}));

} // namespace
} // namespace zoobrix
