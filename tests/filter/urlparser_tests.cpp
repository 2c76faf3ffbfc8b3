/*
 * Tests parseUrl in three ways: a table of inputs with the text each must serialise to, a few
 * addresses taken apart field by field, and random texts on which it must equal parseUrlInFull.
 * The table comes from test::urlParseCases and feeds one parameterised test, where a null expected
 * text means the input must be refused. The PrintTo overloads make a failing case print as
 * readable text.
 */
#include "filter/urlparser.h"
#include "urlparsecases.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace zoobrix {

// Stands in ParsedUrl's own namespace because GoogleTest looks it up by argument type. The host
// kind is printed too, so that a difference in it shows when both texts are the same.
void PrintTo(const ParsedUrl& url, std::ostream* os)
{
    *os << url.toString() << " (host kind " << static_cast<int>(url.hostKind) << ")";
}

namespace test {

// GoogleTest finds this beside the case type.
void PrintTo(const UrlParseCase& c, std::ostream* os)
{
    *os << c.input;
}

} // namespace test

namespace {

using test::UrlParseCase;

class UrlParserTest : public ::testing::TestWithParam<UrlParseCase>
{};

TEST_P(UrlParserTest, ParsesAsAWebEngineDoes)
{
    const UrlParseCase& c = GetParam();
    const auto url = parseUrl(c.input);
    if (c.expected == nullptr) {
        // The message is built only when the check fails, thus when url holds a value, so the
        // dereference never meets an empty optional.
        EXPECT_FALSE(url.has_value()) << url->toString();
    } else {
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlParserTest, ::testing::ValuesIn(test::urlParseCases));

TEST(UrlParser, KeepsQueryAndFragmentApart)
{
    const auto url = parseUrl("https://kids.example/watch?v=abc#t=10");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->hostKind, HostKind::domain);
    EXPECT_EQ(url->host, "kids.example");
    EXPECT_EQ(url->path, "/watch");
    EXPECT_EQ(url->query, "v=abc");
    EXPECT_EQ(url->fragment, "t=10");

    const auto ip = parseUrl("http://[::1]/");
    ASSERT_TRUE(ip);
    EXPECT_EQ(ip->hostKind, HostKind::ipv6);
    // 7f00 and 0001 are the bytes 127, 0, 0, 1: an IPv4 address written as IPv6 must be reported
    // as ipv4.
    const auto mapped = parseUrl("http://[::ffff:7f00:1]/");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->hostKind, HostKind::ipv4);
    const auto blank = parseUrl("about:blank");
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->opaquePath);
    EXPECT_EQ(blank->hostKind, HostKind::none);
}

// parseUrl takes a shortcut for plain addresses; it must agree with the full parse on every input.
TEST(UrlParser, ShortcutAgreesWithTheFullParse)
{
    const std::vector<std::string> pieces = {
        "http://",  "https://",     "HTTP://", "ftp://", "a", "Kids", "example", ".", "..",
        "/",        "\\",           "?",       "#",      "%", "%2e",  "%41",     "0", "1",
        "0x",       "xn--",         "-",       "_",      ":", "8080", "@",       " ", "\t",
        "'",        "\"",           "<",       "`",      "{", "^",    "~",       "=", "&",
        "\xC3\xA9", "\xE3\x80\x82", "[",       "]"};
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(99);
    for (int n = 0; n < 200000; ++n) {
        std::string text = (n % 3 == 0) ? "" : (n % 3 == 1 ? "http://" : "https://");
        const unsigned count = 1 + random() % 10;
        for (unsigned k = 0; k < count; ++k) {
            text += pieces[random() % pieces.size()];
        }
        for (const bool assumeHttp : {false, true}) {
            ASSERT_EQ(parseUrl(text, assumeHttp), parseUrlInFull(text, assumeHttp)) << text;
        }
    }
}

} // namespace
} // namespace zoobrix
