/*
 * Checks the helpers that trim text and read hexadecimal digits. The first trimming function is
 * given its set of blanks by the caller, so each case pairs a text with a set; the second has a
 * fixed range, every byte from NUL to the space. Both must leave blanks inside the text alone.
 */
#include "base/text.h"

#include <gtest/gtest.h>
#include <string>

namespace zoobrix {
namespace {

struct TrimCase
{
    std::string text;
    // Only a view: the characters it refers to must outlive the cases, which are kept until the
    // tests run.
    std::string_view blanks;
    std::string trimmed;
};

class Trimmed : public ::testing::TestWithParam<TrimCase>
{};

TEST_P(Trimmed, TakesOnlyItsOwnBlanksOffBothEnds)
{
    EXPECT_EQ(trimmed(GetParam().text, GetParam().blanks), GetParam().trimmed);
}

// The "\x01" stands apart from "12" because a hexadecimal escape takes in every hexadecimal digit
// that follows it.
INSTANTIATE_TEST_SUITE_P(BlankSets, Trimmed,
                         ::testing::Values(TrimCase{"  Anna  ", spaces, "Anna"},
                                           TrimCase{"\tAnna ", spaces, "\tAnna"},
                                           TrimCase{" \tAn na\t ", spacesAndTabs, "An na"},
                                           TrimCase{"\r\nAnna\r\n", spacesAndTabs, "\r\nAnna\r\n"},
                                           TrimCase{" \t\r\n\v\f12\f\v\n\r\t ", whitespace, "12"},
                                           TrimCase{"\x01"
                                                    "12",
                                                    whitespace,
                                                    "\x01"
                                                    "12"},
                                           TrimCase{"   ", whitespace, ""}, TrimCase{"", spaces, ""},
                                           TrimCase{"a", whitespace, "a"}));

TEST(TrimmedControlsAndSpaces, TakesEveryByteUpToTheSpaceOffBothEnds)
{
    // A NUL byte at the start too; DEL (0x7f) is no control character here.
    constexpr char text[] = "\x00\x01\x1f http://a.example/ \t\x7f";
    // The explicit length keeps the leading NUL, at which a plain C string would end, and the
    // minus one drops the terminator.
    EXPECT_EQ(trimmedControlsAndSpaces(std::string_view(text, sizeof text - 1)), "http://a.example/ \t\x7f");
    EXPECT_EQ(trimmedControlsAndSpaces(" \x1f\n "), "");
    // Bytes of UTF-8 text are above 0x7f and stay.
    EXPECT_EQ(trimmedControlsAndSpaces("\xc3\xa9 "), "\xc3\xa9");
}

TEST(HexDigitValue, ReadsTheSixteenDigitsInEitherCaseAndNothingElse)
{
    const std::string digits = "0123456789abcdef";
    for (int value = 0; value < 16; ++value) {
        const char digit = digits[static_cast<std::size_t>(value)];
        EXPECT_EQ(hexDigitValue(digit), value) << digit;
        // toupper leaves 0 to 9 as they are, so only a to f bring new characters here.
        EXPECT_EQ(hexDigitValue(static_cast<char>(std::toupper(digit))), value) << digit;
    }
    // The neighbours of the ranges, and bytes above ASCII.
    for (const char other : {'/', ':', '@', 'G', '`', 'g', ' ', '%', '\0', '\xb0'}) {
        // '\xb0' is '0' (0x30) with the top bit set, so dropping that bit would wrongly give 0.
        // The failure text shows numbers because some of these characters can't be printed.
        EXPECT_EQ(hexDigitValue(other), -1) << static_cast<int>(other);
    }
}

} // namespace
} // namespace zoobrix
