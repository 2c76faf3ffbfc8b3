/*
 * Writes the browser's filter lists and settings to a snapshot file, loads that file through a
 * second object and checks which sub-resource requests it refuses. The data goes one way: Browser
 * holds the lists and settings, write puts them in the file, refresh loads the file, and
 * refusesSubresource answers from what was loaded last. A change in the lists therefore needs a
 * write and then a refresh before it counts. When refresh fails, on a damaged, missing or
 * folderless file, the tests expect that nothing is refused.
 */
#include "filter/blacklistsnapshot.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

// The browser's side: the lists and settings a snapshot is written from.
struct Browser
{
    // Members are initialised in the order of their declaration: dir has to come before the paths
    // built from it, and themes and theme before lists.
    test::TempDir dir;
    std::filesystem::path themes = dir / "themes";
    std::string theme = "Dieren";
    std::filesystem::path dataFolder = dir / "data";
    UserProfile profile;
    ProgramSettings settings;
    UrlLists lists{themes, theme};
    std::filesystem::path snapshot = dir / "engine" / "blacklist.snapshot";

    Browser()
    {
        profile.Kindonvriendelijk = true;
        // The same host is blacklisted below, so a request to it passes only because of the
        // exemption for the maker's site.
        settings.setMakerSiteHost("maker.example");
        lists.add(UrlListKind::blacklist, "http://bad.example");
        lists.add(UrlListKind::blacklist, "http://mixed.example/games");
        lists.add(UrlListKind::blacklist, "http://maker.example/");
        lists.add(UrlListKind::whitelist, "http://mixed.example/games/puzzles");
    }

    // With filterOn false a snapshot is still written and still loads; it just refuses nothing.
    // The lists are taken as they stand at the call, so later additions need another write.
    bool write(bool filterOn = true)
    {
        return BlacklistSnapshot::write(snapshot, profile, settings, lists, dataFolder, filterOn);
    }
};

struct RequestCase
{
    const char* address;
    const char* page;
    bool refused;
};

class SnapshotRequests : public ::testing::TestWithParam<RequestCase>
{};

// The asserts on write and refresh matter for the rows that expect false: a snapshot that failed
// to load refuses nothing, and those rows would then pass without testing the rule.
TEST_P(SnapshotRequests, JudgedByTheBlacklistRuleOnly)
{
    Browser browser;
    ASSERT_TRUE(browser.write());
    BlacklistSnapshot snapshot(browser.snapshot);
    ASSERT_TRUE(snapshot.refresh());

    const RequestCase& c = GetParam();
    std::string page = c.page;
    // The data folder lies in a temporary folder whose path is known only at run time, so the
    // table says "local" and the address is put together here.
    const std::string localPage = "file://" + (browser.dataFolder / "zoobrix.htm").string();
    if (page == "local") {
        page = localPage;
    }
    EXPECT_EQ(snapshot.refusesSubresource(c.address, page), c.refused) << c.address << " on " << page;
}

// A blacklisted host covers its subdomains, as with ads.bad.example, but not a name that merely
// ends in the same letters, as notbad.example does. On mixed.example, /games/puzzles/a.js matches
// both lists and the longer whitelist entry wins, /games/race.js matches the blacklist alone, and
// /other.js matches neither.
INSTANTIATE_TEST_SUITE_P(
    Table, SnapshotRequests,
    ::testing::Values(RequestCase{"http://bad.example/pic.png", "http://kids.example/", true},
                      RequestCase{"https://ads.bad.example/s.js", "http://kids.example/", true},
                      RequestCase{"http://BAD.example/Pic.PNG", "http://kids.example/", true},
                      RequestCase{"http://good.example/pic.png", "http://kids.example/", false},
                      RequestCase{"http://notbad.example/pic.png", "http://kids.example/", false},
                      // the whitelist outweighs a less specific blacklist entry, and only that
                      RequestCase{"http://mixed.example/games/puzzles/a.js", "http://kids.example/", false},
                      RequestCase{"http://mixed.example/games/race.js", "http://kids.example/", true},
                      RequestCase{"http://mixed.example/other.js", "http://kids.example/", false},
                      // the maker's site is never blocked
                      RequestCase{"http://maker.example/logo.png", "http://kids.example/", false},
                      // blob: by its origin; data: inside an allowed page, the local page included
                      RequestCase{"blob:http://bad.example/5d1c", "http://kids.example/", true},
                      RequestCase{"data:image/png;base64,AAAA", "http://kids.example/", false},
                      RequestCase{"data:image/png;base64,AAAA", "local", false},
                      // not web sites: the engine's own rules apply (the local page keeps its pictures)
                      RequestCase{"file:///usr/share/pic.png", "local", false}));

// Either switch is enough to stop the refusals. The second half passes true for the filter again,
// so that Kindonvriendelijk alone is off.
TEST(BlacklistSnapshot, SwitchedOffRulesRefuseNothing)
{
    Browser browser;
    ASSERT_TRUE(browser.write(false));
    BlacklistSnapshot filterOff(browser.snapshot);
    ASSERT_TRUE(filterOff.refresh());
    EXPECT_FALSE(filterOff.refusesSubresource("http://bad.example/pic.png", "http://kids.example/"));

    browser.profile.Kindonvriendelijk = false;
    ASSERT_TRUE(browser.write(true));
    BlacklistSnapshot ruleOff(browser.snapshot);
    ASSERT_TRUE(ruleOff.refresh());
    EXPECT_FALSE(ruleOff.refusesSubresource("http://bad.example/pic.png", "http://kids.example/"));
}

// One snapshot object lives through all the rewrites, as a long-running reader would: it keeps its
// old answers until refresh, then takes over both new entries and a filter that was switched off.
TEST(BlacklistSnapshot, RefreshFollowsEveryRewrite)
{
    Browser browser;
    ASSERT_TRUE(browser.write());
    BlacklistSnapshot snapshot(browser.snapshot);
    ASSERT_TRUE(snapshot.refresh());
    EXPECT_FALSE(snapshot.refusesSubresource("http://worse.example/x.js", "http://kids.example/"));

    browser.lists.add(UrlListKind::blacklist, "http://worse.example");
    ASSERT_TRUE(browser.write());
    EXPECT_FALSE(snapshot.refusesSubresource("http://worse.example/x.js", "http://kids.example/"))
        << "nothing changes before the refresh";
    ASSERT_TRUE(snapshot.refresh());
    EXPECT_TRUE(snapshot.refusesSubresource("http://worse.example/x.js", "http://kids.example/"));

    ASSERT_TRUE(browser.write(false));
    ASSERT_TRUE(snapshot.refresh());
    EXPECT_FALSE(snapshot.refusesSubresource("http://worse.example/x.js", "http://kids.example/"));

    // An earlier good load does not help: refresh reports failure once the file is gone.
    std::filesystem::remove(browser.snapshot);
    EXPECT_FALSE(snapshot.refresh());
    EXPECT_FALSE(snapshot.refusesSubresource("http://bad.example/x.js", "http://kids.example/"));
}

// The file holds one Key=value per line with backslash escapes. Written raw, this folder name
// would break its line in two and start a false escape, and the equals sign could be mistaken for
// the separator.
TEST(BlacklistSnapshot, DataFolderWithLineBreaksAndBackslashesSurvives)
{
    Browser browser;
    browser.dataFolder = browser.dir / "odd\nname\\with=signs";
    ASSERT_TRUE(browser.write());
    BlacklistSnapshot snapshot(browser.snapshot);
    ASSERT_TRUE(snapshot.refresh());
    // data: in the local page passes only when the local page is recognised by its folder. The engine
    // writes the page's address percent-encoded.
    std::string localPage = "file://";
    // Only the two characters that need it here are encoded: the folder's name becomes
    // odd%0Aname%5Cwith=signs.
    for (const char c : (browser.dataFolder / "zoobrix.htm").string()) {
        localPage += c == '\n' ? std::string("%0A") : c == '\\' ? std::string("%5C") : std::string(1, c);
    }
    EXPECT_FALSE(snapshot.refusesSubresource("data:image/png;base64,AAAA", localPage));
    // The same file name in another folder is not the local page, so the folder decides.
    EXPECT_TRUE(snapshot.refusesSubresource("data:image/png;base64,AAAA", "file:///elsewhere/zoobrix.htm"));
}

// The contents "truncated", "no end" and "huge" stand for edits made to a freshly written
// snapshot; other contents go into the file as they are. The name becomes part of the test's name,
// so it must be unique and have no spaces.
struct DamageCase
{
    const char* name;
    std::string content;
};

class DamagedSnapshot : public ::testing::TestWithParam<DamageCase>
{};

TEST_P(DamagedSnapshot, RefusesNothing)
{
    Browser browser;
    ASSERT_TRUE(browser.write());
    const std::string whole = test::readBytes(browser.snapshot);
    std::string content = GetParam().content;
    if (content == "truncated") {
        content = whole.substr(0, whole.size() / 2);
    } else if (content == "no end") {
        // Cuts at the last End, so the lines before it stay whole and the closing mark alone is
        // lost.
        content = whole.substr(0, whole.rfind("End"));
    } else if (content == "huge") {
        // Adds 2 << 20 = 2,097,152 bytes behind a complete snapshot.
        content = whole + std::string(2 << 20, 'x');
    }
    test::writeBytes(browser.snapshot, content);

    BlacklistSnapshot snapshot(browser.snapshot);
    EXPECT_FALSE(snapshot.refresh());
    // The undamaged snapshot would refuse this address, so false shows that no rule was taken from
    // the damaged file.
    EXPECT_FALSE(snapshot.refusesSubresource("http://bad.example/pic.png", "http://kids.example/"));
}

// The Binary row gives its length, 9, because the text contains a zero byte that would otherwise
// end it. Its literal is split after \x7f because the E that follows is a hex digit and would be
// read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedSnapshot,
    ::testing::Values(
        DamageCase{"Empty", ""}, DamageCase{"Truncated", "truncated"}, DamageCase{"NoEnd", "no end"},
        DamageCase{"Huge", "huge"},
        DamageCase{"Binary", std::string("\x7f"
                                         "ELF\0\x01\x02\xff\xfe",
                                         9)},
        DamageCase{"BadEscape", "ZoobrixBlacklistSnapshot 1\nFilter=1\nKindonvriendelijk=1\n"
                                "MakerSiteHost=\\q\nProductSiteHost=\nShortenerHost=\n"
                                "DataFolder=/d\nEnd\n"},
        DamageCase{"MissingKey", "ZoobrixBlacklistSnapshot 1\nFilter=1\nKindonvriendelijk=1\nEnd\n"},
        DamageCase{"BadFlag", "ZoobrixBlacklistSnapshot 1\nFilter=yes\nKindonvriendelijk=1\n"
                              "MakerSiteHost=\nProductSiteHost=\nShortenerHost=\nDataFolder=/d\nEnd\n"},
        DamageCase{"OtherVersion", "ZoobrixBlacklistSnapshot 2\nEnd\n"}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

TEST(BlacklistSnapshot, MissingSnapshotRefusesNothing)
{
    test::TempDir dir;
    BlacklistSnapshot snapshot(dir / "none" / "blacklist.snapshot");
    EXPECT_FALSE(snapshot.refresh());
    EXPECT_FALSE(snapshot.refusesSubresource("http://bad.example/pic.png", "http://kids.example/"));
    // An empty path is a failed refresh too, not an exception.
    BlacklistSnapshot unnamed{std::filesystem::path()};
    EXPECT_FALSE(unnamed.refresh());
}

// A snapshot named without a folder would be the current folder's; it is neither written nor read.
TEST(BlacklistSnapshot, FileWithoutAFolderIsNeitherWrittenNorRead)
{
    Browser browser;
    ASSERT_TRUE(browser.write());
    test::TempDir work;
    // Puts a good snapshot in the folder that becomes the current one, so the bare name does point
    // at a readable file and refresh can fail only over the name.
    std::filesystem::copy(browser.snapshot.parent_path(), work.path(),
                          std::filesystem::copy_options::recursive);
    const auto before = test::folderContents(work.path());
    const test::WorkingFolder inWork(work.path());

    // With a new entry a write that did go through would change the file, and the comparison of
    // the folder's contents at the end would show it.
    browser.lists.add(UrlListKind::blacklist, "http://new.example");
    EXPECT_FALSE(BlacklistSnapshot::write("blacklist.snapshot", browser.profile, browser.settings,
                                          browser.lists, browser.dataFolder, true));
    BlacklistSnapshot bare("blacklist.snapshot");
    EXPECT_FALSE(bare.refresh());
    EXPECT_FALSE(bare.refusesSubresource("http://bad.example/pic.png", "http://kids.example/"));
    EXPECT_EQ(test::folderContents(work.path()), before);
}

TEST(BlacklistSnapshot, WriteReportsAFolderThatCannotBeMade)
{
    Browser browser;
    // A plain file stands where the snapshot's folder would have to be, so the folder cannot be
    // created and write must return false.
    test::writeBytes(browser.dir / "plain", "a file, not a folder");
    EXPECT_FALSE(BlacklistSnapshot::write(browser.dir / "plain" / "blacklist.snapshot", browser.profile,
                                          browser.settings, browser.lists, browser.dataFolder, true));
}

} // namespace
} // namespace zoobrix
