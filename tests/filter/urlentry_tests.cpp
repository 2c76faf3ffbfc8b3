/*
 * Checks how a list entry or a web address is brought to a key, and how keys and addresses are
 * compared. Tables of cases pin the exact results of entryKey, pathKeyMatches, hostMatches and
 * namesAddress. Two more tests feed the same random texts to a shortcut and to the full parse: the
 * shortcut must give the same key, or decline and leave its output as it was.
 */
#include "filter/namesaddress.h"
#include "filter/urlentry.h"
#include "filter/urlparser.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

// A row with a null host is done after the first check, so its path is not looked at; in the other
// rows "" stands for the root path.
struct EntryCase
{
    const char* entry;
    const char* host; // nullptr: names no web site
    const char* path;
    const char* query; // nullptr: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntryCase; without it a failing case is shown as raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << '"' << c.entry << '"';
}

class EntryKeyTest : public ::testing::TestWithParam<EntryCase>
{};

TEST_P(EntryKeyTest, ReadsEntriesWithOrWithoutScheme)
{
    const EntryCase& c = GetParam();
    const auto key = entryKey(c.entry);
    if (c.host == nullptr) {
        // The streamed part runs only when the check fails, which is when there is a key, so
        // key->host is not read from an empty optional.
        EXPECT_FALSE(key.has_value()) << key->host;
        return;
    }
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->host, c.host);
    EXPECT_EQ(key->path, c.path);
    // An empty query counts as none: "kids.example/watch?" expects no query rather than an empty
    // one.
    if (c.query == nullptr) {
        EXPECT_FALSE(key->query.has_value());
    } else {
        EXPECT_EQ(key->query, c.query);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryKeyTest,
    ::testing::Values(EntryCase{"kids.example", "kids.example", "", nullptr},
                      EntryCase{"http://kids.example/games", "kids.example", "/games", nullptr},
                      EntryCase{"https://Kids.Example./Games/", "kids.example", "/games", nullptr},
                      EntryCase{"  kids.example/a  ", "kids.example", "/a", nullptr},
                      EntryCase{"kids.example:8080/a", "kids.example", "/a", nullptr},
                      EntryCase{"localhost:8080", "localhost", "", nullptr},
                      EntryCase{"user:pw@kids.example", "kids.example", "", nullptr},
                      EntryCase{"kids.example//a///b/", "kids.example", "/a/b", nullptr},
                      EntryCase{"kids.example/%41%2d%7e%2F", "kids.example", "/a-~%2f", nullptr},
                      EntryCase{"kids.example/a/../b/./c", "kids.example", "/b/c", nullptr},
                      EntryCase{"kids.example/watch?v=1", "kids.example", "/watch", "v=1"},
                      EntryCase{"kids.example/watch?", "kids.example", "/watch", nullptr},
                      EntryCase{"ftp://media.example/clips", "media.example", "/clips", nullptr},
                      EntryCase{"0x7f.1", "127.0.0.1", "", nullptr},
                      EntryCase{"b\xC3\xBC"
                                "cher.example",
                                "xn--bcher-kva.example", "", nullptr},
                      EntryCase{"", nullptr, "", nullptr}, EntryCase{"   ", nullptr, "", nullptr},
                      EntryCase{"http://", nullptr, "", nullptr},
                      EntryCase{"about:blank", nullptr, "", nullptr},
                      EntryCase{"javascript:x", nullptr, "", nullptr},
                      EntryCase{"file:///etc", nullptr, "", nullptr},
                      EntryCase{"bad host.example", nullptr, "", nullptr}));

// Texts made of pieces that plain addresses and entries are made of, and of pieces that make them not
// plain, in random order.
std::vector<std::string> randomAddressTexts()
{
    const std::vector<std::string> pieces = {
        "http://", "https://", "HTTPS://", "ftp://", "about:", "a",   "Kids", "example", ".",    "/",
        "//",      "\\",       "?",        "#",      "%",      "%41", "1",    "0x",      "xn--", "-",
        ":",       "80",       "@",        " ",      "'",      "`",   "^",    "~",       "=",    "\xC3\xA9"};
    // The standard fixes the sequence of mt19937, so seed 7 gives the same texts in every run and
    // a failing one can be met again.
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int n = 0; n < 200000; ++n) {
        std::string text = (n % 2 == 0) ? "" : " ";
        const unsigned count = 1 + random() % 9;
        for (unsigned k = 0; k < count; ++k) {
            text += pieces[random() % pieces.size()];
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// Indexing takes a shortcut for plain entries; it must give the key entryKey gives.
TEST(EntryKey, ShortcutAgreesWithTheFullParse)
{
    for (const std::string& entry : randomAddressTexts()) {
        // The x stands for text already in the buffer: a key must be appended behind it, and a
        // refusal must leave it alone.
        std::string out = "x";
        const auto lengths = appendPlainEntryKey(entry, out);
        const auto key = entryKey(entry);
        if (!lengths) {
            EXPECT_EQ(out, "x") << entry;
            continue;
        }
        ASSERT_TRUE(key.has_value()) << entry;
        // The parts are appended without separators, so the lengths tell them apart: host example
        // with path /a gives "xexample/a", host length 7 and path length 2.
        std::string expected =
            "x" + key->host + key->path + key->query.value_or("") + key->fragment.value_or("");
        ASSERT_EQ(out, expected) << entry;
        ASSERT_EQ(lengths->host, key->host.size()) << entry;
        ASSERT_EQ(lengths->path, key->path.size()) << entry;
        // A missing part and an empty one both add nothing to the text, so presence is compared by
        // itself.
        ASSERT_EQ(lengths->query.has_value(), key->query.has_value()) << entry;
        ASSERT_EQ(lengths->fragment.has_value(), key->fragment.has_value()) << entry;
    }
}

bool sameKey(const UrlKey& a, const UrlKey& b)
{
    return a.hostKind == b.hostKind && a.host == b.host && a.path == b.path && a.query == b.query &&
           a.fragment == b.fragment;
}

// The rules take a shortcut for plain addresses, writing each key over the one before; it must give the
// key of the full parse, whatever the key held before, and leave the key alone for any other address.
TEST(AddressKey, ShortcutAgreesWithTheFullParse)
{
    // Kept across the whole loop, so that something left over from an earlier address, such as its
    // query, shows up as a difference from the full parse.
    UrlKey key;
    std::size_t plain = 0;
    std::vector<std::string> addresses;
    for (const std::string& text : randomAddressTexts()) {
        for (const char* scheme : {"", "http://", "HTTPS://"}) {
            addresses.push_back(scheme + text);
        }
    }
    for (const std::string& address : addresses) {
        const UrlKey before = key;
        if (!plainAddressKey(address, key)) {
            ASSERT_TRUE(sameKey(key, before)) << address;
            continue;
        }
        // Counted because a shortcut that refuses everything would skip the checks below; only the
        // total at the end would then fail.
        ++plain;
        auto url = parseUrlInFull(address, false);
        ASSERT_TRUE(url.has_value()) << address;
        ASSERT_TRUE(url->scheme == "http" || url->scheme == "https") << address;
        // The URL is given away here, so its scheme has to be checked before this line.
        const auto expected = addressKey(std::move(*url));
        ASSERT_TRUE(expected.has_value()) << address;
        ASSERT_TRUE(sameKey(key, *expected)) << address << ": " << key.host << key.path;
    }
    // The texts hold plain addresses of every shape (with and without path, query and fragment).
    EXPECT_GT(plain, 5000u);
}

struct MatchCase
{
    const char* entryPath;
    const char* addressPath;
    bool matches;
};

class PathMatchTest : public ::testing::TestWithParam<MatchCase>
{};

TEST_P(PathMatchTest, MatchesAtSlashBoundaries)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(pathKeyMatches(c.entryPath, c.addressPath), c.matches) << c.entryPath << " / " << c.addressPath;
}

// "/a" takes "/a/b" because a slash follows the shared part, but not "/ab", where a letter does.
// The empty path of a whole-site entry takes "/a" as well as the root.
INSTANTIATE_TEST_SUITE_P(Cases, PathMatchTest,
                         ::testing::Values(MatchCase{"", "", true}, MatchCase{"", "/a", true},
                                           MatchCase{"/a", "/a", true}, MatchCase{"/a", "/a/b", true},
                                           MatchCase{"/a", "/ab", false}, MatchCase{"/a/b", "/a", false},
                                           MatchCase{"/a", "", false}));

TEST(HostMatch, TakesSubdomainsButNotLookAlikes)
{
    EXPECT_TRUE(hostMatches("kids.example", "kids.example", HostKind::domain));
    EXPECT_TRUE(hostMatches("kids.example", "www.kids.example", HostKind::domain));
    EXPECT_FALSE(hostMatches("kids.example", "evilkids.example", HostKind::domain));
    EXPECT_FALSE(hostMatches("kids.example", "kids.example.evil.test", HostKind::domain));
    EXPECT_FALSE(hostMatches("0.0.1", "127.0.0.1", HostKind::ipv4));
    EXPECT_FALSE(hostMatches("", "kids.example", HostKind::domain));
}

struct NamesCase
{
    const char* entry;
    const char* address;
    bool names;
};

class NamesAddressTest : public ::testing::TestWithParam<NamesCase>
{};

TEST_P(NamesAddressTest, ComparesNormalForms)
{
    const NamesCase& c = GetParam();
    EXPECT_EQ(namesAddress(c.entry, c.address), c.names) << '"' << c.entry << "\" / \"" << c.address << '"';
}

// This comparison is stricter than the list keys above: the case of the path counts, and neither a
// subdomain nor a deeper path is taken. Scheme, user name and port 80 make no difference, but port
// 8080 does. The final slash works one way only: entry /a names address /a/, while entry /a/ does
// not name /a. Texts that are no address are compared as they stand, with the same allowance for a
// slash at the end of the address.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamesAddressTest,
    ::testing::Values(NamesCase{"http://bad.example", "http://bad.example", true},
                      NamesCase{"http://bad.example", "http://bad.example/", true},
                      NamesCase{"http://bad.example/", "http://bad.example", true},
                      NamesCase{"http://bad.example/a", "http://bad.example/a/", true},
                      NamesCase{"http://bad.example/a/", "http://bad.example/a", false},
                      NamesCase{"http://bad.example", "https://BAD.example./", true},
                      NamesCase{"http://bad.example", "http://bad.example:80/", true},
                      NamesCase{"http://bad.example", "http://bad.example:8080/", false},
                      NamesCase{"http://bad.example", "http://user@bad.example/", true},
                      NamesCase{"bad.example", "http://bad.example/", true},
                      NamesCase{"http://bad.example/Page", "http://bad.example/page", false},
                      NamesCase{"http://bad.example/page", "http://bad.example/page/x", false},
                      NamesCase{"http://bad.example", "http://www.bad.example/", false},
                      NamesCase{"http://bad.example/?a", "http://bad.example/?a", true},
                      NamesCase{"http://bad.example/?a", "http://bad.example/?b", false},
                      NamesCase{"", "", true}, NamesCase{"", "/", true},
                      NamesCase{"", "http://bad.example/", false},
                      NamesCase{"not an address", "not an address/", true},
                      NamesCase{"not an address", "NOT an address", false}));

} // namespace
} // namespace zoobrix
