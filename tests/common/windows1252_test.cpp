/*
 * Checks the conversion between Windows-1252 bytes and UTF-8, and the case rules built on that
 * code page. Conversion tests go both ways and watch the flag that reports lost characters. The
 * case functions take and return UTF-8, and the comparisons ignore case for accented letters as
 * well.
 */
#include "common/windows1252.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

TEST(Windows1252, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    // Starts as true, so the conversion has to clear it and cannot merely leave it alone.
    bool lossy = true;
    EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8(all), &lossy), all);
    EXPECT_FALSE(lossy);
}

struct Conversion
{
    std::string bytes;
    std::string utf8;
};

class Windows1252Conversion : public ::testing::TestWithParam<Conversion>
{};

TEST_P(Windows1252Conversion, MapsBothWays)
{
    EXPECT_EQ(windows1252ToUtf8(GetParam().bytes), GetParam().utf8);
    EXPECT_EQ(utf8ToWindows1252(GetParam().utf8), GetParam().bytes);
}

// Bytes without a character in the code page, such as 0x81, map to the control character of the
// same number (U+0081). That is what lets every byte survive a round trip.
INSTANTIATE_TEST_SUITE_P(Characters, Windows1252Conversion,
                         ::testing::Values(Conversion{"abc", "abc"}, Conversion{"\xE9", "\xC3\xA9"}, // é
                                           Conversion{"\x80", "\xE2\x82\xAC"},                       // €
                                           Conversion{"\x8A\x9A", "\xC5\xA0\xC5\xA1"},               // Š š
                                           Conversion{"\x9F\xFF", "\xC5\xB8\xC3\xBF"},               // Ÿ ÿ
                                           Conversion{"\x81\x8D", "\xC2\x81\xC2\x8D"}, // undefined
                                           Conversion{"caf\xE9 \x93x\x94",
                                                      "caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D"}));

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    bool lossy = false;
    EXPECT_EQ(utf8ToWindows1252("a\xE2\x86\x92z", &lossy), "a?z"); // → arrow
    EXPECT_TRUE(lossy);
    // Each broken byte gives its own question mark, and the "z" after the unfinished sequence is
    // not swallowed.
    EXPECT_EQ(utf8ToWindows1252("a\xFF\xC3z"), "a??z");    // broken UTF-8
    EXPECT_EQ(utf8ToWindows1252("\xF0\x9F\x98\x80"), "?"); // emoji
}

TEST(Windows1252, CaseRulesOfTheAnsiCodePage)
{
    // ÿ and Ÿ lie far apart in the code page (0xFF and 0x9F), so adding or subtracting 32 is not
    // enough. ß has no capital there and stays.
    EXPECT_EQ(toUpperAnsi("dieren \xC3\xA9t\xC3\xA9 \xC5\x93 \xC3\xBF \xC3\x9F"),
              "DIEREN \xC3\x89T\xC3\x89 \xC5\x92 \xC5\xB8 \xC3\x9F");
    EXPECT_EQ(toLowerAnsi("DIEREN \xC3\x89 \xC5\xA0 \xC3\x97"),
              "dieren \xC3\xA9 \xC5\xA1 \xC3\x97"); // × stays
    // × (0xD7) and ÷ (0xF7) are 32 apart like a letter pair, so a plain offset would turn one into
    // the other.
    EXPECT_EQ(toUpperAnsi("\xC3\xB7"), "\xC3\xB7"); // ÷ stays
}

TEST(Windows1252, ComparisonIgnoresCase)
{
    EXPECT_TRUE(equalsNoCase("Dieren", "dIEREN"));
    EXPECT_TRUE(equalsNoCase("\xC3\xA9l\xC3\xA9phant", "\xC3\x89L\xC3\x89PHANT"));
    EXPECT_FALSE(equalsNoCase("Dieren", "Dieren "));
    // By byte value "B" (66) comes before "a" (97); the order is right only after folding case.
    EXPECT_LT(compareNoCase("apple", "Banana"), 0);
    EXPECT_GT(compareNoCase("b", "A"), 0);
    EXPECT_LT(compareNoCase("ab", "AB c"), 0);
    EXPECT_EQ(compareNoCase("", ""), 0);
    EXPECT_TRUE(containsNoCase("HTTP://KIDS.example/x", "kids.EXAMPLE"));
    // An empty search text is found nowhere, unlike with std::string::find.
    EXPECT_FALSE(containsNoCase("http://kids.example", ""));
    EXPECT_FALSE(containsNoCase("kid", "kids"));
}

} // namespace
} // namespace zoobrix
