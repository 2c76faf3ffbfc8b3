/*
 * Tests how addresses are judged against the whitelist, the blacklist and the pop-up list.
 * FilterFixture ties a profile, settings and lists to one FilterRules object; a test fills the
 * lists, asks for a decision and compares it with the expected one. Two parameterized suites hold
 * tables of addresses, one for the whitelist rule and one that runs each case against both the
 * blacklist and the pop-up list. The single tests after them cover frames, rules that are off,
 * changes made between two questions, the reasons reported and the tidying of the whitelist.
 * Several of them change the profile, settings or lists after the rules object is built and expect
 * the next answer to follow.
 */
#include "common/programsettings.h"
#include "filter/filterrules.h"
#include "profiles/userprofile.h"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using Entries = std::vector<std::string>;

// The active profile, the program settings and the in-memory lists of one theme; the lists are filled
// through UrlLists' editing operations, so the index is kept in step as in the program.
class FilterFixture
{
public:
    // Switches both rules on, so a test that wants one of them alone must turn the other off. The
    // start page lies on home.example, which the whitelist cases expect to pass without an entry,
    // on other paths than the start page's as well.
    FilterFixture()
    {
        profile.Kindvriendelijk = true;
        profile.Kindonvriendelijk = true;
        profile.StartURL = "http://home.example/kinderen/start.htm";
    }

    // Appends to what the list already holds, in the order given. Tests that later remove or
    // replace an entry by index count on that order.
    void fill(UrlListKind kind, const Entries& entries)
    {
        for (const std::string& e : entries) {
            lists.add(kind, e);
        }
    }

    // The order of these members matters. They are initialized from top to bottom, lists from the
    // two members that name the theme, and rules from the profile, settings, lists and both
    // folders, so those must stand above them.
    UserProfile profile;
    ProgramSettings settings;
    std::filesystem::path themesFolder = "/nonexistent/themas";
    std::string activeTheme = "Dieren";
    std::filesystem::path dataFolder = "/data/zoobrix2";
    std::filesystem::path programFolder = "/opt/zoobrix/bin";
    UrlLists lists{themesFolder, activeTheme};
    FilterRules rules{profile, settings, lists, dataFolder, programFolder};
};

// ---- whitelist rule ("Kindvriendelijk" on) ----

struct WhitelistCase
{
    // Free text that may hold blanks. The suites pass no name generator, so gtest numbers the
    // tests itself and this text appears only where the parameter is printed.
    const char* name;
    Entries whitelist;
    const char* address;
    // The expected verdict of the whitelist rule alone: true also for addresses that cannot be
    // parsed or have a scheme that is not allowed.
    bool blocked;
};

// gtest finds this function through the namespace of its argument, so it must stay in the same one
// as the struct. Without it a failure would show the parameter as raw bytes.
void PrintTo(const WhitelistCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.address;
}

// Carries only the parameter. The filter objects are made inside the test body, so no case sees
// the lists of another.
class WhitelistRuleTest : public ::testing::TestWithParam<WhitelistCase>
{};

TEST_P(WhitelistRuleTest, Decides)
{
    const WhitelistCase& c = GetParam();
    FilterFixture f;
    f.fill(UrlListKind::whitelist, c.whitelist);
    // Asks for the detailed decision and then for the plain answer, which must agree. On a
    // mismatch, describe() adds the reason to the message.
    const FilterDecision d = f.rules.whitelistDecision(c.address);
    EXPECT_EQ(d.blocked, c.blocked) << d.describe();
    EXPECT_EQ(f.rules.blockedByWhitelist(c.address), c.blocked);
}

// Rules made without a program folder (the web processes', the command-line tool's) let no help page
// through, whatever folder it lies in.
TEST(FilterRulesWithoutProgramFolder, LetNoHelpPageThrough)
{
    FilterFixture f;
    // The last argument is left out here, while the fixture's own rules get a program folder and
    // let the first of these addresses through.
    const FilterRules rules(f.profile, f.settings, f.lists, f.dataFolder);
    EXPECT_TRUE(rules.blockedByWhitelist("file:///opt/zoobrix/bin/help/index.html"));
    // This is the path that would result if the help page were looked for below a folder with no
    // name, so it has to be blocked as well.
    EXPECT_TRUE(rules.blockedByWhitelist("file:///help/index.html"));
    // The data folder was passed, so the local page still gets through; only the help page depends
    // on the program folder.
    EXPECT_FALSE(rules.blockedByWhitelist("file:///data/zoobrix2/zoobrix.htm"));
}

// One entry with neither scheme nor path. The cases expect it to cover http and https, another
// port and subdomains, but no host that merely contains or ends in the same letters.
const Entries kids = {"kids.example"};

INSTANTIATE_TEST_SUITE_P(
    Cases, WhitelistRuleTest,
    ::testing::Values(
        WhitelistCase{"entry host", kids, "http://kids.example/", false},
        WhitelistCase{"letter case", kids, "HTTP://KIDS.EXAMPLE/PAGE", false},
        WhitelistCase{"https", kids, "https://kids.example/a", false},
        WhitelistCase{"subdomain", kids, "http://www.kids.example/a", false},
        WhitelistCase{"trailing dot", kids, "http://kids.example./", false},
        WhitelistCase{"port", kids, "http://kids.example:8080/", false},
        WhitelistCase{"encoded host", kids, "http://%6Bids.example/", false},
        WhitelistCase{"backslash ends host", kids, "http://kids.example\\@evil.example/", false},
        WhitelistCase{"fragment with at", kids, "http://kids.example#@evil.example", false},
        WhitelistCase{"entry in query", kids, "http://other.example/?ref=kids.example", true},
        WhitelistCase{"entry in path", kids, "http://evil.example/kids.example/", true},
        WhitelistCase{"entry as user name", kids, "http://kids.example@evil.example/", true},
        WhitelistCase{"encoded slash in user name", kids, "http://kids.example%2f@evil.example/", true},
        WhitelistCase{"entry as subdomain of another", kids, "http://kids.example.evil.test/", true},
        WhitelistCase{"look-alike ending", kids, "http://evilkids.example/", true},
        WhitelistCase{"look-alike without dot", kids, "http://kidsexample.test/", true},
        WhitelistCase{"shorter host", kids, "http://kid.example/", true},
        WhitelistCase{"empty whitelist", {}, "http://kids.example/", true},
        WhitelistCase{"word javascript no exception", kids, "http://site.example/javascript/index.html",
                      true},
        WhitelistCase{"unparseable", kids, "kids.example", true},
        WhitelistCase{"forbidden host character", kids, "http://kids.example<x/", true},
        // paths
        WhitelistCase{"path entry", {"http://kids.example/games"}, "http://kids.example/games", false},
        WhitelistCase{"path below", {"http://kids.example/games"}, "http://kids.example/Games/x.htm", false},
        WhitelistCase{"path slash", {"http://kids.example/games"}, "http://kids.example/games/", false},
        WhitelistCase{"path encoded", {"http://kids.example/games"}, "http://kids.example/%67ames/", false},
        WhitelistCase{
            "path doubled slash", {"http://kids.example/games"}, "http://kids.example//games", false},
        WhitelistCase{
            "path not at boundary", {"http://kids.example/games"}, "http://kids.example/gamesx", true},
        WhitelistCase{
            "path climbs out", {"http://kids.example/games"}, "http://kids.example/games/../admin", true},
        WhitelistCase{
            "path encoded dots", {"http://kids.example/games"}, "http://kids.example/games/%2e%2e/x", true},
        WhitelistCase{"path root", {"http://kids.example/games"}, "http://kids.example/", true},
        WhitelistCase{"entry with slash", {"http://kids.example/games/"}, "http://kids.example/games", false},
        // queries
        WhitelistCase{"query entry", {"kids.example/watch?v=1"}, "http://kids.example/watch?v=1", false},
        WhitelistCase{
            "query with fragment", {"kids.example/watch?v=1"}, "http://kids.example/watch?v=1#t", false},
        WhitelistCase{"other query", {"kids.example/watch?v=1"}, "http://kids.example/watch?v=2", true},
        WhitelistCase{"no query", {"kids.example/watch?v=1"}, "http://kids.example/watch", true},
        // IP addresses and IDN names, in entries and addresses
        WhitelistCase{"ipv4 hex", {"127.0.0.1"}, "http://0x7f.1/", false},
        WhitelistCase{"ipv4 decimal", {"http://127.0.0.1/"}, "http://2130706433/", false},
        WhitelistCase{"ipv4 no subdomain", {"0.0.1"}, "http://127.0.0.1/", true},
        WhitelistCase{"ipv4 mapped entry", {"[::ffff:192.0.2.1]"}, "http://3221225985/", false},
        WhitelistCase{"idn entry",
                      {"b\xC3\xBC"
                       "cher.example"},
                      "http://xn--bcher-kva.example/",
                      false},
        WhitelistCase{"idn address",
                      {"xn--bcher-kva.example"},
                      "http://B\xC3\x9C"
                      "CHER.example/",
                      false},
        WhitelistCase{"full-width dot", kids,
                      "http://kids\xEF\xBC\x8E"
                      "example/",
                      false},
        WhitelistCase{"ideographic dot", kids,
                      "http://kids\xE3\x80\x82"
                      "example/",
                      false},
        WhitelistCase{"entry blanks", {"  http://kids.example  "}, "http://kids.example/", false},
        WhitelistCase{"https entry", {"https://kids.example"}, "http://kids.example/", false},
        // home host, exceptions, shortener
        WhitelistCase{"home host", {}, "http://home.example/other/page", false},
        WhitelistCase{"home subdomain https", {}, "https://www.home.example/", false},
        WhitelistCase{"home look-alike", {}, "http://home.example.evil.test/", true},
        WhitelistCase{"maker site", {}, "http://maker.zoobrix.invalid/x", false},
        WhitelistCase{"product site", {}, "https://www.zoobrix.invalid/themas/themas.php", false},
        WhitelistCase{"product parent domain", {}, "http://zoobrix.invalid/", true},
        WhitelistCase{"product look-alike", {}, "http://www.zoobrix.invalid.evil.test/", true},
        WhitelistCase{"shortener", {}, "http://tinyurl.com/abc", true},
        WhitelistCase{"shortener listed", {"tinyurl.com"}, "http://tinyurl.com/abc", true},
        WhitelistCase{"shortener subdomain", {"tinyurl.com"}, "https://www.tinyurl.com/abc", true},
        WhitelistCase{"shortener in query", kids, "http://kids.example/?u=tinyurl.com", false},
        // other schemes
        WhitelistCase{"about:blank", {}, "about:blank", false},
        WhitelistCase{"about other", {}, "about:config", true},
        WhitelistCase{"javascript", {}, "javascript:void(0)", false},
        WhitelistCase{"local page", {}, "file:///data/zoobrix2/zoobrix.htm", false},
        WhitelistCase{"local page dots", {}, "file:///data/zoobrix2/x/../zoobrix.htm", false},
        WhitelistCase{"local page encoded", {}, "file:///data/zoobrix2/zoobri%78.htm", false},
        WhitelistCase{"other local file", {}, "file:///data/zoobrix2/other.htm", true},
        WhitelistCase{"local page with encoded slash", {}, "file:///data/zoobrix2%2Fzoobrix.htm", true},
        WhitelistCase{"system file", {}, "file:///etc/passwd", true},
        WhitelistCase{"help page", {}, "file:///opt/zoobrix/bin/help/index.html", false},
        WhitelistCase{"help page dots", {}, "file:///opt/zoobrix/bin/x/../help/index.html", false},
        WhitelistCase{"help page with query", {}, "file:///opt/zoobrix/bin/help/index.html?a", true},
        WhitelistCase{"other help file", {}, "file:///opt/zoobrix/bin/help/other.html", true},
        WhitelistCase{"other program file", {}, "file:///opt/zoobrix/bin/zoobrix.ini", true},
        WhitelistCase{"help page of another folder", {}, "file:///data/zoobrix2/help/index.html", true},
        WhitelistCase{"view-source", kids, "view-source:http://kids.example/", true},
        WhitelistCase{"chrome", kids, "chrome://settings", true},
        WhitelistCase{"devtools", kids, "devtools://devtools/x", true},
        WhitelistCase{"engine page", kids, "webkit://gpu", true},
        WhitelistCase{"ftp file", kids, "ftp://kids.example/a.txt", true},
        WhitelistCase{"ftp media", kids, "ftp://kids.example/clip.MPG", false},
        WhitelistCase{"ftp media elsewhere", kids, "ftp://other.example/clip.mpg", true},
        WhitelistCase{"blob of listed site", kids, "blob:https://kids.example/0b3a-11", false},
        WhitelistCase{"blob of other site", kids, "blob:https://evil.example/0b3a-11", true},
        WhitelistCase{"blob without origin", kids, "blob:null/0b3a-11", true},
        WhitelistCase{"data as page", kids, "data:text/html,<p>hi</p>", true},
        WhitelistCase{"srcdoc as page", kids, "about:srcdoc", true}));

// ---- blacklist and pop-up list rules ("Kindonvriendelijk" on) ----

struct ListCase
{
    const char* name;
    // Goes into the list under test, which is the blacklist in one run and the pop-up list in the
    // other.
    Entries listed;
    // Entries that may outweigh a listed one. They are consulted although the whitelist rule
    // itself is off in this suite.
    Entries whitelist;
    const char* address;
    // For the pop-up list this is the expected answer of inPopupList(), so true there means that
    // the address counts as listed.
    bool blocked;
};

// gtest prints a tuple element by element, so this serves the second half of the suite's
// parameter.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.address;
}

// The parameter pairs a list with a case. Combine() builds each pairing, so a case added to the
// table runs twice and has to hold for both lists.
class ListRuleTest : public ::testing::TestWithParam<std::tuple<UrlListKind, ListCase>>
{};

TEST_P(ListRuleTest, Decides)
{
    const auto& [kind, c] = GetParam();
    FilterFixture f;
    // Leaves the blacklist switch as the only one on. The "allowed page" case still expects the
    // whitelist entry to count, which shows that outweighing does not depend on this switch.
    f.profile.Kindvriendelijk = false;
    f.fill(kind, c.listed);
    f.fill(UrlListKind::whitelist, c.whitelist);
    // The choice knows two lists only: a kind other than blacklist goes to the pop-up list's
    // method, here and in the plain question below.
    const FilterDecision d = kind == UrlListKind::blacklist ? f.rules.blacklistDecision(c.address)
                                                            : f.rules.popupListDecision(c.address);
    EXPECT_EQ(d.blocked, c.blocked) << d.describe();
    const bool plain = kind == UrlListKind::blacklist ? f.rules.blockedByBlacklist(c.address)
                                                      : f.rules.inPopupList(c.address);
    // The yes-or-no method has to give the same verdict as the detailed one for the same list.
    EXPECT_EQ(plain, c.blocked);
}

// Written with a scheme, unlike the whitelist's shared entry. The "https" case expects the entry
// to cover https too, so the scheme does not narrow it.
const Entries bad = {"http://bad.example"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ListRuleTest,
    ::testing::Combine(
        ::testing::Values(UrlListKind::blacklist, UrlListKind::popupList),
        ::testing::Values(
            ListCase{"exact", bad, {}, "http://bad.example", true},
            ListCase{"slash", bad, {}, "http://bad.example/", true},
            ListCase{"page", bad, {}, "http://bad.example/page", true},
            ListCase{"letter case", bad, {}, "http://BAD.example", true},
            ListCase{"https", bad, {}, "https://bad.example/", true},
            ListCase{"trailing dot", bad, {}, "http://bad.example./", true},
            ListCase{"subdomain", bad, {}, "http://www.bad.example/", true},
            ListCase{"port", bad, {}, "http://bad.example:8080/", true},
            ListCase{"user name", bad, {}, "http://kids.example@bad.example/", true},
            ListCase{"double slash", bad, {}, "http://bad.example//", true},
            ListCase{"encoded host", bad, {}, "http://%62%61%64.example/", true},
            ListCase{"ideographic dot",
                     bad,
                     {},
                     "http://bad\xE3\x80\x82"
                     "example/",
                     true},
            ListCase{
                "full-width letters", bad, {}, "http://\xEF\xBD\x82\xEF\xBD\x81\xEF\xBD\x84.example/", true},
            ListCase{"backslashes", bad, {}, "http:\\\\bad.example\\x", true},
            ListCase{"entry with slash", {"http://bad.example/"}, {}, "http://bad.example", true},
            ListCase{"entry without scheme", {"bad.example"}, {}, "https://bad.example/x", true},
            ListCase{"look-alike", bad, {}, "http://notbad.example/", false},
            ListCase{"as subdomain of another", bad, {}, "http://bad.example.good.test/", false},
            ListCase{"in query", bad, {}, "http://good.example/?u=http://bad.example", false},
            ListCase{"in path", bad, {}, "http://good.example/bad.example", false},
            ListCase{"as user name", bad, {}, "http://bad.example@good.example/", false},
            ListCase{"empty list", {}, {}, "http://bad.example/", false},
            ListCase{"empty entry", {""}, {}, "http://bad.example/", false},
            // IP addresses
            ListCase{"ip hex", {"http://127.0.0.1"}, {}, "http://0x7f.1/", true},
            ListCase{"ip decimal", {"http://127.0.0.1"}, {}, "http://2130706433/", true},
            ListCase{"ip octal", {"http://127.0.0.1"}, {}, "http://0177.0.0.1/", true},
            ListCase{"ip short", {"http://127.0.0.1"}, {}, "http://127.1/", true},
            ListCase{"ipv6", {"http://[::1]"}, {}, "http://[0:0::1]:81/", true},
            ListCase{"ip mapped", {"http://192.0.2.1"}, {}, "http://[::ffff:192.0.2.1]/", true},
            ListCase{"ip mapped hex", {"http://192.0.2.1"}, {}, "http://[0:0:0:0:0:FFFF:C000:0201]/", true},
            ListCase{"ip mapped entry", {"http://[::ffff:c000:201]"}, {}, "http://192.0.2.1/x", true},
            ListCase{"ipv6 not mapped", {"http://192.0.2.1"}, {}, "http://[1::ffff:c000:201]/", false},
            // IDN
            ListCase{"idn",
                     {"http://b\xC3\xBC"
                      "cher.example"},
                     {},
                     "http://xn--bcher-kva.example/",
                     true},
            ListCase{"idn upper",
                     {"http://b\xC3\xBC"
                      "cher.example"},
                     {},
                     "http://B\xC3\x9C"
                     "CHER.example/",
                     true},
            ListCase{"idn encoded",
                     {"http://b\xC3\xBC"
                      "cher.example"},
                     {},
                     "http://b%C3%BCcher.example/",
                     true},
            // paths
            ListCase{"path", {"bad.example/adult"}, {}, "http://bad.example/adult", true},
            ListCase{"path case", {"bad.example/adult"}, {}, "http://bad.example/ADULT/x", true},
            ListCase{"path encoded", {"bad.example/adult"}, {}, "http://bad.example/%61dult", true},
            ListCase{"path dots", {"bad.example/adult"}, {}, "http://bad.example/x/../adult", true},
            ListCase{
                "path encoded dots", {"bad.example/adult"}, {}, "http://bad.example/x/%2E%2E/adult", true},
            ListCase{"path doubled slash", {"bad.example/adult"}, {}, "http://bad.example//adult", true},
            ListCase{"path backslash", {"bad.example/adult"}, {}, "http://bad.example\\adult", true},
            ListCase{"path longer word", {"bad.example/adult"}, {}, "http://bad.example/adults", false},
            ListCase{"path root", {"bad.example/adult"}, {}, "http://bad.example/", false},
            // queries
            ListCase{"query", {"video.example/watch?v=bad"}, {}, "http://video.example/watch?v=bad", true},
            ListCase{
                "other query", {"video.example/watch?v=bad"}, {}, "http://video.example/watch?v=ok", false},
            ListCase{"no query", {"video.example/watch?v=bad"}, {}, "http://video.example/watch", false},
            // a whitelist entry at least as specific outweighs the listed entry
            ListCase{"allowed page", bad, {"http://bad.example/page"}, "http://bad.example/page/1", false},
            ListCase{"other page", bad, {"http://bad.example/page"}, "http://bad.example/other", true},
            ListCase{"allowed subdomain", bad, {"www.bad.example"}, "http://www.bad.example/x", false},
            ListCase{"equal entries", bad, {"https://bad.example/"}, "http://bad.example/x", false},
            ListCase{"less specific path",
                     {"bad.example/adult"},
                     {"bad.example"},
                     "http://bad.example/adult",
                     true},
            ListCase{"longer host shorter path",
                     {"bad.example/adult"},
                     {"www.bad.example"},
                     "http://www.bad.example/adult",
                     true},
            ListCase{"query outweighs",
                     {"video.example/watch?v=bad"},
                     {"video.example/watch"},
                     "http://video.example/watch?v=bad",
                     true},
            ListCase{"two listed one outweighed",
                     {"bad.example", "bad.example/a/b"},
                     {"bad.example/a"},
                     "http://bad.example/a/b",
                     true},
            ListCase{"whitelist entry not matching", bad, {"good.example"}, "http://bad.example/", true},
            // exceptions and schemes
            ListCase{
                "maker site listed", {"maker.zoobrix.invalid"}, {}, "http://maker.zoobrix.invalid/", false},
            ListCase{"javascript", {"javascript:x"}, {}, "javascript:x", false},
            ListCase{"about:blank", {"about:blank"}, {}, "about:blank", false},
            ListCase{"local page", {}, {}, "file:///data/zoobrix2/zoobrix.htm", false},
            ListCase{"file", {}, {}, "file:///home/child/x.htm", true},
            ListCase{"view-source", {}, {}, "view-source:http://good.example/", true},
            ListCase{"unparseable", {}, {}, "http://good example/", true},
            ListCase{"blob of listed site", bad, {}, "blob:http://bad.example/1", true},
            ListCase{"blob of other site", bad, {}, "blob:http://good.example/1", false},
            ListCase{"shortener not this rule", {}, {}, "http://tinyurl.com/abc", false})));

// ---- frames, rule switches, reasons, settings ----

TEST(FilterRules, DataIsAllowedOnlyInFramesOfAllowedPages)
{
    FilterFixture f;
    f.fill(UrlListKind::whitelist, {"kids.example"});
    f.fill(UrlListKind::blacklist, {"bad.example"});
    // Used further down as the address of the surrounding page: a data page is not an allowed page
    // itself, so it cannot vouch for a frame inside it.
    const std::string data = "data:text/html,<p>hi</p>";
    for (const char* srcdoc : {"data:text/html,<p>hi</p>", "about:srcdoc"}) {
        SCOPED_TRACE(srcdoc);
        // Asked without a frame, both addresses count as pages of their own, and both rules block
        // them.
        EXPECT_TRUE(f.rules.blockedByWhitelist(srcdoc));
        EXPECT_TRUE(f.rules.blockedByBlacklist(srcdoc));
        // The second argument holds a flag for being in a frame and the address of the page around
        // it. With the flag set, the verdict on that page decides.
        EXPECT_FALSE(f.rules.blockedByWhitelist(srcdoc, {true, "http://kids.example/"}));
        EXPECT_FALSE(f.rules.blockedByBlacklist(srcdoc, {true, "http://kids.example/"}));
        // The two rules need different pages to block: for the whitelist an unlisted site is
        // enough, while the blacklist blocks the frame only if the page's site is listed.
        EXPECT_TRUE(f.rules.blockedByWhitelist(srcdoc, {true, "http://other.example/"}));
        EXPECT_TRUE(f.rules.blockedByBlacklist(srcdoc, {true, "http://bad.example/"}));
        EXPECT_TRUE(f.rules.blockedByWhitelist(srcdoc, {true, data}));
        // With the flag off the page's address must not help, even though kids.example is allowed.
        EXPECT_TRUE(f.rules.blockedByWhitelist(srcdoc, {false, "http://kids.example/"}));
    }
}

TEST(FilterRules, RulesThatAreOffBlockNothing)
{
    FilterFixture f;
    f.profile.Kindvriendelijk = false;
    f.profile.Kindonvriendelijk = false;
    f.fill(UrlListKind::blacklist, {"bad.example"});
    f.fill(UrlListKind::popupList, {"popup.example"});
    // Each address would be stopped or reported by a rule that is on: two by list entries, one as
    // the shortener, one because it cannot be parsed and one for its scheme. That way a check that
    // runs ahead of the switch shows up.
    for (const char* address : {"http://bad.example/", "http://popup.example/", "http://tinyurl.com/x",
                                "not an address", "file:///etc/passwd"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(f.rules.blockedByWhitelist(address));
        EXPECT_FALSE(f.rules.blockedByBlacklist(address));
        // The pop-up list has no switch of its own here; turning off Kindonvriendelijk silences it
        // together with the blacklist.
        EXPECT_FALSE(f.rules.inPopupList(address));
        EXPECT_EQ(f.rules.decide(address).reason, FilterReason::ruleOff);
    }
}

TEST(FilterRules, ReadsSettingsAtTheTimeOfTheCall)
{
    // One rules object answers all the questions while its inputs change. A copy of the settings,
    // or a host worked out once and kept, would fail here.
    FilterFixture f;
    EXPECT_FALSE(f.rules.blockedByWhitelist("http://home.example/"));
    // Only the host of the start page is taken over: it is set with https, and an http address
    // with another path on school.example passes.
    f.profile.StartURL = "https://school.example/start";
    EXPECT_TRUE(f.rules.blockedByWhitelist("http://home.example/"));
    EXPECT_FALSE(f.rules.blockedByWhitelist("http://school.example/other"));
    // A file address has no host, so the site that passed a moment ago must lose its exception and
    // nothing takes its place.
    f.profile.StartURL = "file:///home/start.htm";
    EXPECT_TRUE(f.rules.blockedByWhitelist("http://school.example/other"));

    // From here tinyurl.com is treated like other hosts: blocked while it is unlisted and allowed
    // once it is on the whitelist.
    f.settings.setShortenerHost("");
    EXPECT_TRUE(f.rules.blockedByWhitelist("http://tinyurl.com/x"));
    f.lists.add(UrlListKind::whitelist, "tinyurl.com");
    EXPECT_FALSE(f.rules.blockedByWhitelist("http://tinyurl.com/x"));
    // Set back in mixed case, the host is recognized again and blocked, although its whitelist
    // entry is still there. The shortener rule goes before the list, and letter case does not
    // matter.
    f.settings.setShortenerHost("TinyURL.com");
    EXPECT_TRUE(f.rules.blockedByWhitelist("http://tinyurl.com/x"));

    // The exception moves with the setting: a subdomain of the new host passes, and the host that
    // passed by default is blocked.
    f.settings.setMakerSiteHost("maker.example");
    EXPECT_FALSE(f.rules.blockedByWhitelist("http://www.maker.example/"));
    EXPECT_TRUE(f.rules.blockedByWhitelist("http://maker.zoobrix.invalid/"));
    // The shortener check belongs to the whitelist rule, so it ends when that rule is switched
    // off.
    f.profile.Kindvriendelijk = false;
    EXPECT_FALSE(f.rules.blockedByWhitelist("http://tinyurl.com/x"));
}

TEST(FilterRules, ListChangesTakeEffectAtOnce)
{
    FilterFixture f;
    // The order counts, since the calls below address entries by position: a.example is 0,
    // bad.example is 1 and c.example is 2.
    f.fill(UrlListKind::blacklist, {"a.example", "bad.example", "c.example"});
    EXPECT_TRUE(f.rules.blockedByBlacklist("http://bad.example/"));
    // Removing entry 1 moves c.example from position 2 to 1. A lookup that remembered the old
    // positions would now miss it or name the wrong entry, which the questions after this one
    // would reveal.
    f.lists.removeAt(UrlListKind::blacklist, 1);
    EXPECT_FALSE(f.rules.blockedByBlacklist("http://bad.example/"));
    EXPECT_TRUE(f.rules.blockedByBlacklist("http://c.example/"));
    // A replacement has two effects to check: the old text must stop matching and the new one must
    // start.
    f.lists.replaceAt(UrlListKind::blacklist, 0, "zz.example");
    EXPECT_FALSE(f.rules.blockedByBlacklist("http://a.example/"));
    EXPECT_TRUE(f.rules.blockedByBlacklist("http://zz.example/"));
    // The entry's text is compared as well as the verdict, because a stale position could still
    // block the address while reporting another entry.
    EXPECT_EQ(f.rules.blacklistDecision("http://zz.example/").entry, "zz.example");
    EXPECT_EQ(f.rules.blacklistDecision("http://c.example/").entry, "c.example");
}

TEST(FilterRules, ReportsWhatDecided)
{
    FilterFixture f;
    // The third entry lets one page of bad.example past the whitelist, so that decide() has to
    // weigh it against the blacklist. Of the first two, both match an address below /games.
    f.fill(UrlListKind::whitelist,
           {"http://kids.example", "http://kids.example/games", "http://bad.example/page"});
    f.fill(UrlListKind::blacklist, {"http://bad.example"});

    // Both rules allow this address. As no blacklist entry is involved, the reason reported is the
    // whitelist's.
    FilterDecision d = f.rules.decide("http://kids.example/games/1");
    EXPECT_FALSE(d.blocked);
    EXPECT_EQ(d.reason, FilterReason::listEntry);
    EXPECT_EQ(d.entry, "http://kids.example/games"); // the most specific entry
    EXPECT_EQ(d.describe(), "whitelist: entry \"http://kids.example/games\"");

    // Allowed by both rules again, but this time a blacklist entry matched and was outweighed, so
    // the blacklist's decision is the one reported, with both entries in its text.
    d = f.rules.decide("http://bad.example/page");
    EXPECT_FALSE(d.blocked);
    EXPECT_EQ(d.rule, FilterRule::blacklist);
    EXPECT_EQ(
        d.describe(),
        "blacklist: entry \"http://bad.example\" outweighed by whitelist entry \"http://bad.example/page\"");

    // An entry that lets the address pass the whitelist but outweighs nothing.
    const std::size_t wide = f.lists.add(UrlListKind::whitelist, "example");
    // The entry "example" covers bad.example as a parent domain, so the whitelist lets the address
    // through. It is less specific than the listed bad.example, so the blacklist blocks it and the
    // text names no whitelist entry.
    d = f.rules.decide("http://bad.example/x");
    EXPECT_TRUE(d.blocked);
    EXPECT_EQ(d.describe(), "blacklist: entry \"http://bad.example\"");
    // Must go before the next question, because it would cover other.example too and the expected
    // "no entry matches" would not come.
    f.lists.removeAt(UrlListKind::whitelist, wide);

    d = f.rules.decide("http://other.example/");
    EXPECT_TRUE(d.blocked);
    EXPECT_EQ(d.describe(), "whitelist: no entry matches");
    // The shortener is named as the reason, not the missing entry, though tinyurl.com is on no
    // list here.
    EXPECT_EQ(f.rules.decide("http://tinyurl.com/x").describe(),
              "whitelist: address-shortening service \"tinyurl.com\"");
    EXPECT_EQ(f.rules.decide("file:///etc/passwd").describe(),
              "whitelist: addresses beginning with \"file:\" are not allowed");
    EXPECT_EQ(f.rules.decide("http://home.example/").describe(),
              "whitelist: start page host \"home.example\"");
    EXPECT_EQ(f.rules.decide("about:blank").describe(), "whitelist: always allowed: about:blank");

    // The same address was stopped by the whitelist above. With that rule off, decide() goes on to
    // the blacklist and reports that rule's reason instead.
    f.profile.Kindvriendelijk = false;
    EXPECT_EQ(f.rules.decide("http://other.example/").describe(), "blacklist: no entry matches");
}

// A tidied whitelist decides every address as the whole one did, by all three rules.
TEST(FilterRules, TidyWhitelistKeepsEveryDecision)
{
    // The repeated element makes that choice about twice as likely as each of the others.
    const Entries schemes = {"", "", "http://", "https://", "file://"};
    // Chosen so that entries often overlap: one host in two spellings, its subdomain, a longer
    // name that only begins the same, and an IP address. Without overlaps there would be little to
    // tidy.
    const Entries hosts = {"kids.example", "KIDS.example", "www.kids.example", "kids.example.org",
                           "10.0.0.1"};
    // Holds equal paths in different spellings, a path below another, /gamesroom, which is no part
    // of /games, and queries that differ by a letter, by case or by a fragment. These are the
    // places where a wrongly dropped entry would change a verdict.
    const Entries paths = {"",
                           "/",
                           "/games",
                           "/Games/",
                           "/gamesroom",
                           "/games/ok",
                           "/games/ok/x",
                           "/watch?v=abc",
                           "/watch?v=abcd",
                           "/watch?v=ABC",
                           "/watch?v=abc#t",
                           "/watch/x?v=abc"};
    Entries probes;
    for (const char* host :
         {"kids.example", "www.kids.example", "a.www.kids.example", "kids.example.org", "10.0.0.1"}) {
        for (const std::string& path : paths) {
            probes.push_back("http://" + std::string(host) + path);
        }
    }
    // The fixed seed repeats the same rounds in each run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(20261216);
    // The list passed in must not be empty, as the remainder by zero is undefined.
    const auto pick = [&](const Entries& from) { return from[random() % from.size()]; };
    const auto randomEntries = [&](std::size_t most) {
        // Gives 0 to most entries, so empty lists occur as well. With most = 8 the remainder by 9
        // lies between 0 and 8.
        Entries entries(random() % (most + 1));
        for (std::string& e : entries) {
            e = pick(schemes) + pick(hosts) + pick(paths);
        }
        return entries;
    };
    // Gives one row of three verdicts for each address, in the order of the probes. Two results
    // can therefore be compared as a whole, with row i meaning the same address in both.
    const auto decisions = [&probes](const FilterFixture& f) {
        std::vector<std::array<bool, 3>> result;
        for (const std::string& probe : probes) {
            result.push_back({f.rules.blockedByWhitelist(probe), f.rules.blockedByBlacklist(probe),
                              f.rules.inPopupList(probe)});
        }
        return result;
    };

    std::size_t removed = 0;
    for (int round = 0; round < 400; ++round) {
        // A new fixture for each round starts with both rules on and without the entries of the
        // round before.
        FilterFixture f;
        f.fill(UrlListKind::whitelist, randomEntries(8));
        // The blacklist is needed because whitelist entries also outweigh. With kids.example and
        // kids.example/games allowed and kids.example/games listed, the second entry looks covered
        // by the first. Dropping it would leave only the less specific kids.example, and the page
        // would become blocked.
        f.fill(UrlListKind::blacklist, randomEntries(3));
        f.fill(UrlListKind::popupList, randomEntries(2));
        // A copy, since the list is changed below. It gives the old size for the count and lets a
        // failure message show the entries as they were before tidying.
        const Entries whole(f.lists.whitelist());
        // Has to be taken before tidying; the lists and settings are otherwise the same for both
        // runs.
        const auto before = decisions(f);
        f.lists.tidyWhitelist();
        // Adds up what tidying took out over all the rounds. The sizes are unsigned, so the
        // difference is meaningful only as long as tidying does not lengthen the list.
        removed += whole.size() - f.lists.whitelist().size();
        // Compares 60 rows of three verdicts. The message prints all three lists, because a
        // changed verdict may come from how they act together.
        EXPECT_EQ(decisions(f), before)
            << testing::PrintToString(whole) << " blacklist " << testing::PrintToString(f.lists.blacklist())
            << " pop-up list " << testing::PrintToString(f.lists.popupList());
    }
    // The rounds do tidy: the comparison is not between untouched lists.
    EXPECT_GT(removed, 100u);
}

} // namespace
} // namespace zoobrix
