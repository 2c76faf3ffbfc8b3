#include "base/percentdecoding.h"

#include <gtest/gtest.h>
#include <string>

namespace zoobrix {
namespace {

struct DecodeCase
{
    std::string text;
    std::string decoded;
};

// The program's own reading of download addresses.
class DecodedUpToBlank : public ::testing::TestWithParam<DecodeCase>
{};

TEST_P(DecodedUpToBlank, CountsOtherCharactersAsZeroAndStopsAtABlank)
{
    EXPECT_EQ(percentDecodedUpToBlank(GetParam().text), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DecodedUpToBlank,
    ::testing::Values(DecodeCase{"Wilde%20dieren", "Wilde dieren"}, DecodeCase{"Wilde dieren", "Wilde"},
                      DecodeCase{"%41%62", "Ab"}, DecodeCase{"a%4g", "a@"},
                      DecodeCase{"%zz", std::string(1, '\0')},
                      DecodeCase{"%%41", "\x04"
                                         "1"},
                      DecodeCase{"100%25", "100%"},
                      // A "%" at the very end, or with one character after it, stays as it is.
                      DecodeCase{"50%", "50%"}, DecodeCase{"50%4", "50%4"}, DecodeCase{"%", "%"},
                      // The two characters after a "%" are read even when one is a blank.
                      DecodeCase{"a%4 b", "a@b"}, DecodeCase{"", ""}));

// The URL standard's reading.
class Decoded : public ::testing::TestWithParam<DecodeCase>
{};

TEST_P(Decoded, LeavesEveryPercentThatIsNotAnEscape)
{
    EXPECT_EQ(percentDecoded(GetParam().text), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Hosts, Decoded,
                         ::testing::Values(DecodeCase{"ex%41mple", "exAmple"},
                                           DecodeCase{"%c3%A9", "\xc3\xa9"}, DecodeCase{"a%4g", "a%4g"},
                                           DecodeCase{"%zz", "%zz"}, DecodeCase{"%%41", "%A"},
                                           DecodeCase{"a b", "a b"}, DecodeCase{"x%41", "xA"},
                                           DecodeCase{"x%4", "x%4"}, DecodeCase{"x%", "x%"},
                                           DecodeCase{"%", "%"}, DecodeCase{"", ""}));

TEST(PercentEscapeAt, ReadsAnEscapeOnlyWhereBothDigitsAreThere)
{
    EXPECT_EQ(percentEscapeAt("a%2F", 1), '/');
    EXPECT_EQ(percentEscapeAt("a%2F", 0), std::nullopt); // no "%" there
    EXPECT_EQ(percentEscapeAt("a%2", 1), std::nullopt);
    EXPECT_EQ(percentEscapeAt("a%", 1), std::nullopt);
    EXPECT_EQ(percentEscapeAt("a%2F", 4), std::nullopt); // past the end
}

} // namespace
} // namespace zoobrix
