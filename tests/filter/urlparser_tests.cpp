#include "filter/urlparser.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace zoobrix {

void PrintTo(const ParsedUrl& url, std::ostream* os)
{
    *os << url.toString() << " (host kind " << static_cast<int>(url.hostKind) << ")";
}

namespace {

struct ParseCase
{
    const char* input;
    const char* expected; // the address written out again; nullptr: cannot be parsed
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.input;
}

class UrlParserTest : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(UrlParserTest, ParsesAsAWebEngineDoes)
{
    const ParseCase& c = GetParam();
    const auto url = parseUrl(c.input);
    if (c.expected == nullptr) {
        EXPECT_FALSE(url.has_value()) << url->toString();
    } else {
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlParserTest,
    ::testing::Values(
        // scheme and host case, blanks and controls around and inside
        ParseCase{"HTTP://Kids.EXAMPLE/Games", "http://kids.example/Games"},
        ParseCase{"  \t http://kids.example/ \n", "http://kids.example/"},
        ParseCase{"http://kids.\nexam\tple/a\rb", "http://kids.example/ab"},
        ParseCase{"http://kids.example", "http://kids.example/"},
        // user name, password and ports
        ParseCase{"http://kids.example@evil.example/", "http://evil.example/"},
        ParseCase{"http://a:b@c@evil.example:8080/x", "http://evil.example:8080/x"},
        ParseCase{"https://kids.example:443/", "https://kids.example/"},
        ParseCase{"http://kids.example:80/", "http://kids.example/"},
        ParseCase{"http://kids.example:/", "http://kids.example/"},
        ParseCase{"http://kids.example:65536/", nullptr}, ParseCase{"http://kids.example:8o/", nullptr},
        ParseCase{"http://user@/", nullptr},
        // slashes and backslashes after the scheme
        ParseCase{"http:kids.example/a", "http://kids.example/a"},
        ParseCase{"http:\\\\kids.example\\a\\b", "http://kids.example/a/b"},
        ParseCase{"https:////kids.example//a", "https://kids.example//a"}, ParseCase{"http://", nullptr},
        ParseCase{"http:///", nullptr},
        // trailing dots of the host
        ParseCase{"http://bad.example./", "http://bad.example/"},
        ParseCase{"http://bad.example../", "http://bad.example/"}, ParseCase{"http://./", nullptr},
        ParseCase{"http://0x7f../", nullptr}, ParseCase{"http://a.1../", nullptr},
        // IPv4 in every form
        ParseCase{"http://0x7f.1/", "http://127.0.0.1/"},
        ParseCase{"http://2130706433/", "http://127.0.0.1/"},
        ParseCase{"http://0177.0.0.1/", "http://127.0.0.1/"}, ParseCase{"http://127.1/", "http://127.0.0.1/"},
        ParseCase{"http://192.168.257/", "http://192.168.1.1/"},
        ParseCase{"http://0x7F000001/", "http://127.0.0.1/"},
        ParseCase{"http://127.0.0.1./", "http://127.0.0.1/"},
        ParseCase{"http://4294967295/", "http://255.255.255.255/"}, ParseCase{"http://4294967296/", nullptr},
        ParseCase{"http://256.0.0.1/", nullptr}, ParseCase{"http://1.2.3.4.5/", nullptr},
        ParseCase{"http://08.1/", nullptr}, ParseCase{"http://0x/", "http://0.0.0.0/"},
        ParseCase{"http://example.1a/", "http://example.1a/"},
        ParseCase{"http://%30%78%63%30%2e%30%32%35%30.01/", "http://192.168.0.1/"},
        ParseCase{
            "http://\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x92\xEF\xBC\x8E\xEF\xBC\x91\xEF\xBC\x96\xEF\xBC\x98"
            "\xEF\xBC\x8E\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x91/",
            "http://192.168.0.1/"},
        // IPv6
        ParseCase{"http://[1:0::]/", "http://[1::]/"},
        ParseCase{"http://[::127.0.0.1]/", "http://[::7f00:1]/"},
        ParseCase{"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"}, ParseCase{"http://[::1/", nullptr},
        ParseCase{"http://[1::2::3]/", nullptr},
        // an IPv4-mapped IPv6 address is the IPv4 address it reaches; look-alikes stay IPv6
        ParseCase{"http://[::ffff:192.0.2.1]/", "http://192.0.2.1/"},
        ParseCase{"http://[0:0:0:0:0:FFFF:C000:0201]:8080/", "http://192.0.2.1:8080/"},
        ParseCase{"http://[1::ffff:c000:201]/", "http://[1::ffff:c000:201]/"},
        ParseCase{"http://[::ffff:c000:201:1]/", "http://[::ffff:c000:201:1]/"},
        ParseCase{"http://[::ffff:1.2.3]/", nullptr}, ParseCase{"http://[::ffff:999.1.1.1]/", nullptr},
        // percent-encoded, full-width and IDN hosts
        ParseCase{"http://%62ad.example/", "http://bad.example/"},
        ParseCase{"http://bad%2Eexample/", "http://bad.example/"},
        ParseCase{"http://bad\xE3\x80\x82"
                  "example/",
                  "http://bad.example/"},
        ParseCase{"http://bad\xEF\xBC\x8E"
                  "example/",
                  "http://bad.example/"},
        ParseCase{"http://bad\xEF\xBD\xA1"
                  "example/",
                  "http://bad.example/"},
        ParseCase{"http://\xEF\xBC\xA7\xEF\xBD\x8F.com/", "http://go.com/"},
        ParseCase{"http://%ef%bc%a7%ef%bd%8f.com/", "http://go.com/"},
        ParseCase{"http://B\xC3\xBC"
                  "cher.example/",
                  "http://xn--bcher-kva.example/"},
        ParseCase{"http://fa\xC3\x9F.example/", "http://xn--fa-hia.example/"},
        ParseCase{"http://\xCE\xA3\xCE\x91\xCE\xA3.example/", "http://xn--mxa9ab.example/"},
        ParseCase{"http://xn--bcher-kva.example/", "http://xn--bcher-kva.example/"},
        ParseCase{"http://xn--a.example/", nullptr}, ParseCase{"http://%25/", nullptr},
        ParseCase{"http://%2541.example/", nullptr}, ParseCase{"http://a%00b.example/", nullptr},
        ParseCase{"http://bad%20example/", nullptr}, ParseCase{"http://a<b.example/", nullptr},
        ParseCase{"http://%ff.example/", nullptr},
        // paths: dot segments, also encoded, are resolved; the rest is kept
        ParseCase{"http://kids.example/a/./b/../c", "http://kids.example/a/c"},
        ParseCase{"http://kids.example/a/%2e/b/%2E%2e/c", "http://kids.example/a/c"},
        ParseCase{"http://kids.example/foo/%2e./%2e%2e/.%2e/%2e.bar", "http://kids.example/%2e.bar"},
        ParseCase{"http://kids.example/a/..", "http://kids.example/"},
        ParseCase{"http://kids.example/../../x", "http://kids.example/x"},
        ParseCase{"http://kids.example////../..", "http://kids.example//"},
        ParseCase{"http://kids.example/foo%2Ehtml", "http://kids.example/foo%2Ehtml"},
        ParseCase{"http://kids.example/a b\"<>`{}", "http://kids.example/a%20b%22%3C%3E%60%7B%7D"},
        ParseCase{"http://kids.example/\xC3\xA9t\xC3\xA9", "http://kids.example/%C3%A9t%C3%A9"},
        // query and fragment
        ParseCase{"http://kids.example/a?b=c d'#e f", "http://kids.example/a?b=c%20d%27#e%20f"},
        ParseCase{"http://kids.example?x", "http://kids.example/?x"},
        ParseCase{"http://kids.example#x", "http://kids.example/#x"},
        ParseCase{"http://kids.example/a\\b?c\\d", "http://kids.example/a/b?c\\d"},
        // other schemes
        ParseCase{"about:blank", "about:blank"}, ParseCase{"ABOUT:BLANK", "about:BLANK"},
        ParseCase{"javascript:alert(1)", "javascript:alert(1)"},
        ParseCase{"data:text/html,<b>hi</b>", "data:text/html,<b>hi</b>"},
        ParseCase{"view-source:http://kids.example/", "view-source:http://kids.example/"},
        ParseCase{"file:///home/a/../b.htm", "file:///home/b.htm"},
        ParseCase{"file://localhost/etc/x", "file:///etc/x"}, ParseCase{"file:///C:/x", "file:///C:/x"},
        ParseCase{"foo://Host/a", "foo://Host/a"},
        ParseCase{"ftp://media.example/clip.mpg", "ftp://media.example/clip.mpg"},
        ParseCase{"ftp://media.example:21/clip.mpg", "ftp://media.example/clip.mpg"},
        // no scheme
        ParseCase{"kids.example", nullptr}, ParseCase{"//kids.example/", nullptr}, ParseCase{"", nullptr},
        ParseCase{"1http://kids.example/", nullptr}));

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
