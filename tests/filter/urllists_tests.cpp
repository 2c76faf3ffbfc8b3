#include "common/atomicfile.h"
#include "common/textfile.h"
#include "common/windows1252.h"
#include "filter/compiledindexwriter.h"
#include "filter/listsources.h"
#include "filter/urllists.h"
#include "logcapture.h"
#include "support/tempdir.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <tuple>

namespace zoobrix {
namespace {

using test::readBytes;
using test::writeBytes;
using Entries = std::vector<std::string>;

class UrlListsTest : public ::testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories(themes); }

    std::filesystem::path file(std::string_view name) const { return themes / std::string(name); }

    test::TempDir dir;
    std::filesystem::path themes = dir / "themas";
    std::string theme = "Dieren";
    UrlLists lists{themes, theme};
};

TEST_F(UrlListsTest, LoadsTheLineFormatSorted)
{
    writeBytes(file("Dieren.zvu"), "b\r\na\nC\r  blank  \r\n\r\nlast");
    writeBytes(file("Dieren.zou"), "http://caf\xE9.example\r\nhttp://bad.example\r\n");
    writeBytes(file("Dieren.zpu"), "one\r\ntwo\0three\r\n");
    EXPECT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.whitelist(), (Entries{"", "  blank  ", "a", "b", "C", "last"}));
    EXPECT_EQ(lists.blacklist(), (Entries{"http://bad.example", "http://caf\xC3\xA9.example"}));
    EXPECT_EQ(lists.popupList(), (Entries{"one", "two"}));
}

TEST_F(UrlListsTest, ReadsLinesAsTheOtherDataFilesAreRead)
{
    for (const std::string& bytes :
         {std::string(""), std::string("\r\n"), std::string("\n\n\r\r\n"), std::string("a\rb\r\nc\n\nd"),
          std::string("x\0y\r\nz", 7), std::string("\0"), std::string("\xE9t\xE9\r\n\x80\x81\r"),
          std::string(" lead\ttab \r\n"),
          // lines across the blocks the file is read in, and a CR LF split between two blocks
          std::string((1 << 20) - 1, 'a') + "\r\nb\r\n" + std::string(1 << 20, '\xE9') + "\rc",
          std::string((1 << 20) - 2, 'a') + "\r\r\n" + std::string(3 << 20, 'd') + "\0e"}) {
        writeBytes(file("Dieren.zpu"), bytes);
        ASSERT_TRUE(lists.reloadUrlLists());
        auto expected = *readTextLines(file("Dieren.zpu"));
        std::stable_sort(expected.begin(), expected.end(),
                         [](const std::string& a, const std::string& b) { return compareNoCase(a, b) < 0; });
        EXPECT_EQ(lists.popupList(), expected);
    }
}

TEST_F(UrlListsTest, SavesEveryListWithLineEndsInPresentOrder)
{
    writeBytes(file("Dieren.zvu"), "b\r\na");
    ASSERT_TRUE(lists.reloadUrlLists());
    lists.add(UrlListKind::blacklist, "http://caf\xC3\xA9.example");
    lists.add(UrlListKind::blacklist, "");
    lists.replaceAt(UrlListKind::whitelist, 0, "z");
    ASSERT_TRUE(lists.saveUrlLists());
    EXPECT_EQ(readBytes(file("Dieren.zvu")), "z\r\nb\r\n");
    EXPECT_EQ(readBytes(file("Dieren.zou")), "\r\nhttp://caf\xE9.example\r\n");
    EXPECT_TRUE(std::filesystem::exists(file("Dieren.zpu")));
    EXPECT_EQ(readBytes(file("Dieren.zpu")), "");

    // A new load sorts the replaced entry into place.
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.whitelist(), (Entries{"b", "z"}));
}

// Another program (the theme installer) may replace a list file after the load: a save writes the lists
// changed here and leaves that file alone, while a file that merely differs from memory is written as before.
TEST_F(UrlListsTest, AnUnchangedListIsNotWrittenOverAFileReplacedSinceTheLoad)
{
    writeBytes(file("Dieren.zvu"), "a\r\n");
    writeBytes(file("Dieren.zou"), "old\r\n");
    writeBytes(file("Dieren.zpu"), "last");
    ASSERT_TRUE(lists.reloadUrlLists());
    ASSERT_TRUE(writeFileAtomically(file("Dieren.zou"), "new\r\n"));
    lists.add(UrlListKind::whitelist, "b");
    ASSERT_TRUE(lists.saveUrlLists());
    EXPECT_EQ(readBytes(file("Dieren.zvu")), "a\r\nb\r\n");
    EXPECT_EQ(readBytes(file("Dieren.zou")), "new\r\n");
    EXPECT_EQ(readBytes(file("Dieren.zpu")), "last\r\n");
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.blacklist(), (Entries{"new"}));
}

TEST_F(UrlListsTest, AddsInSortedPlaceIgnoringCase)
{
    EXPECT_EQ(lists.add(UrlListKind::popupList, "b"), 0u);
    EXPECT_EQ(lists.add(UrlListKind::popupList, "A"), 0u);
    EXPECT_EQ(lists.add(UrlListKind::popupList, "c"), 2u);
    EXPECT_EQ(lists.add(UrlListKind::popupList, "B"), 2u); // after the equal entry
    EXPECT_EQ(lists.popupList(), (Entries{"A", "b", "B", "c"}));
    lists.removeAt(UrlListKind::popupList, 7); // out of range: nothing
    lists.replaceAt(UrlListKind::popupList, 9, "x");
    EXPECT_EQ(lists.popupList().size(), 4u);
}

TEST_F(UrlListsTest, FindsFilesWhateverTheirLetterCase)
{
    writeBytes(file("dieren.ZOU"), "http://bad.example\r\n");
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.blacklist(), (Entries{"http://bad.example"}));
    lists.add(UrlListKind::blacklist, "http://worse.example");
    ASSERT_TRUE(lists.saveUrlLists());
    EXPECT_FALSE(std::filesystem::exists(file("Dieren.zou")));
    EXPECT_EQ(readBytes(file("dieren.ZOU")), "http://bad.example\r\nhttp://worse.example\r\n");
}

TEST_F(UrlListsTest, MissingFilesGiveEmptyLists)
{
    writeBytes(file("Dieren.zou"), "x\r\n");
    lists.add(UrlListKind::whitelist, "stale");
    EXPECT_TRUE(lists.reloadUrlLists());
    EXPECT_TRUE(lists.whitelist().empty());
    EXPECT_EQ(lists.blacklist(), (Entries{"x"}));
}

TEST_F(UrlListsTest, EmptyThemeUsesTheExtensionsAlone)
{
    theme.clear();
    writeBytes(file(".zvu"), "kids.example\r\n");
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.whitelist(), (Entries{"kids.example"}));
    ASSERT_TRUE(lists.saveUrlLists());
    EXPECT_TRUE(std::filesystem::exists(file(".zpu")));
}

TEST_F(UrlListsTest, ThemeNamesThatLeaveTheFolderAreRefused)
{
    writeBytes(dir / "evil.zvu", "kids.example\r\n");
    for (const char* name : {"../evil", "a/b", "..\\evil"}) {
        SCOPED_TRACE(name);
        theme = name;
        lists.add(UrlListKind::whitelist, "x");
        EXPECT_FALSE(lists.reloadUrlLists());
        EXPECT_TRUE(lists.whitelist().empty());
        lists.add(UrlListKind::whitelist, "x");
        EXPECT_FALSE(lists.saveUrlLists());
    }
    EXPECT_EQ(readBytes(dir / "evil.zvu"), "kids.example\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "evil.zou"));
}

// Without a data folder the themes folder is empty; the current folder is no stand-in for it.
TEST_F(UrlListsTest, NoThemesFolderReadsAndWritesNothing)
{
    const std::filesystem::path noFolder;
    UrlLists homeless(noFolder, theme);
    test::TempDir work;
    for (const char* name : {"Dieren.zvu", "Dieren.zou", "Dieren.zpu", ".zvu"}) {
        writeBytes(work / name, "kids.example\r\n");
    }
    const auto before = test::folderContents(work.path());
    {
        const test::WorkingFolder inWork(work.path());
        for (const std::string name : {"Dieren", ""}) {
            SCOPED_TRACE(name);
            theme = name;
            homeless.add(UrlListKind::blacklist, "bad.example");
            EXPECT_TRUE(homeless.reloadUrlLists());
            for (std::size_t k = 0; k < UrlLists::listCount; ++k) {
                EXPECT_TRUE(homeless.list(static_cast<UrlListKind>(k)).empty());
            }
            homeless.add(UrlListKind::whitelist, "other.example");
            EXPECT_FALSE(homeless.saveUrlLists());
        }
        theme = "Nieuw";
        EXPECT_FALSE(homeless.saveUrlLists());
    }
    EXPECT_EQ(homeless.filesRead(), 0u);
    EXPECT_EQ(test::folderContents(work.path()), before);
}

TEST_F(UrlListsTest, UnchangedFilesAreNotReadAgain)
{
    writeBytes(file("Dieren.zvu"), "a\r\n");
    writeBytes(file("Dieren.zou"), "b\r\n");
    ASSERT_TRUE(lists.reloadUrlLists());
    const std::size_t read = lists.filesRead();
    EXPECT_EQ(read, 2u); // the missing pop-up list is not read
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.filesRead(), read);

    // After a save, memory is what the files hold.
    lists.add(UrlListKind::whitelist, "c");
    ASSERT_TRUE(lists.saveUrlLists());
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.filesRead(), read);
    EXPECT_EQ(lists.whitelist(), (Entries{"a", "c"}));
}

TEST_F(UrlListsTest, ChangesAreReadBack)
{
    writeBytes(file("Dieren.zvu"), "aaa\r\n");
    ASSERT_TRUE(lists.reloadUrlLists());

    // Rewritten by another program with a file of the same size.
    ASSERT_TRUE(writeTextLines(file("Dieren.zvu"), {"bbb"}));
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.whitelist(), (Entries{"bbb"}));

    // Rewritten in place, same size, with the old modification time put back.
    struct stat before
    {};
    ASSERT_EQ(::stat(file("Dieren.zvu").c_str(), &before), 0);
    {
        FILE* f = std::fopen(file("Dieren.zvu").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fputs("ccc", f);
        std::fclose(f);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file("Dieren.zvu").c_str(), times, 0), 0);
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.whitelist(), (Entries{"ccc"}));

    // Changes in memory that were not saved are replaced by the file.
    lists.add(UrlListKind::whitelist, "unsaved");
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.whitelist(), (Entries{"ccc"}));

    // A file removed, and one appearing in other letter case.
    std::filesystem::remove(file("Dieren.zvu"));
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_TRUE(lists.whitelist().empty());
    writeBytes(file("DIEREN.zpu"), "pop\r\n");
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.popupList(), (Entries{"pop"}));

    // Another theme.
    writeBytes(file("Sport.zvu"), "sport.example\r\n");
    theme = "Sport";
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.whitelist(), (Entries{"sport.example"}));
    EXPECT_TRUE(lists.popupList().empty());
}

TEST_F(UrlListsTest, EntriesTheFileCannotHoldAreReadBack)
{
    lists.add(UrlListKind::whitelist, "http://\xE4\xBE\x8B.example"); // not in Windows-1252
    ASSERT_TRUE(lists.saveUrlLists());
    ASSERT_TRUE(lists.reloadUrlLists());
    EXPECT_EQ(lists.whitelist(), (Entries{"http://?.example"}));
}

struct TidyCase
{
    Entries whitelist;
    Entries expected;
    Entries blacklist = {};
    Entries popupList = {};
};

// A whitelist entry goes only where the entry before it decides every address just as it would.
TEST_F(UrlListsTest, TidyRemovesOnlyWhatChangesNoDecision)
{
    const TidyCase cases[] = {
        // The entry before covers the later one: the same site or a subdomain, a path at or below its
        // path, scheme and letter case aside.
        {{"http://a.example", "http://a.example/x", "http://a.example/x/y"}, {"http://a.example"}},
        {{"http://a.example", "http://A.EXAMPLE/x"}, {"http://a.example"}},
        {{"kids.example", "kids.example/games"}, {"kids.example"}},
        {{"KIDS.example", "kids.example/x"}, {"KIDS.example"}},
        {{"kids.example", "www.kids.example"}, {"kids.example"}},
        {{"kids.example/games", "kids.example/games/puzzle.htm"}, {"kids.example/games"}},
        {{"http://kids.example", "https://kids.example/games"}, {"http://kids.example"}},
        {{"video.example/watch?v=abc", "video.example/watch?v=abc#t"}, {"video.example/watch?v=abc"}},
        // Text that contains the entry before is no cover: another path segment, another site, another
        // video, a query in other letter case.
        {{"kids.example/games", "kids.example/gamesroom"}, {"kids.example/games", "kids.example/gamesroom"}},
        {{"kids.example", "kids.example.org"}, {"kids.example", "kids.example.org"}},
        {{"video.example/watch?v=abc", "video.example/watch?v=abcd"},
         {"video.example/watch?v=abc", "video.example/watch?v=abcd"}},
        {{"video.example/watch?v=ABC", "video.example/watch?v=abc"},
         {"video.example/watch?v=ABC", "video.example/watch?v=abc"}},
        {{"http://a.example", "http://a.example.b", "http://a.examplec"},
         {"http://a.example", "http://a.example.b", "http://a.examplec"}},
        // A later entry that alone outweighs a blacklist or pop-up list entry stays.
        {{"kids.example", "kids.example/games/ok"},
         {"kids.example", "kids.example/games/ok"},
         {"kids.example/games"}},
        {{"kids.example", "kids.example/games/ok"}, {"kids.example"}},
        {{"kids.example", "kids.example/games/ok"}, {"kids.example"}, {"kids.example/toys"}},
        {{"kids.example/games", "kids.example/games/ok"}, {"kids.example/games"}, {"kids.example/games"}},
        {{"video.example", "video.example/watch?v=abc"},
         {"video.example", "video.example/watch?v=abc"},
         {},
         {"video.example/watch?v=abc#t"}},
        {{"video.example", "video.example/watch?v=abc"},
         {"video.example"},
         {},
         {"video.example/watch?v=abd#t"}},
        // Entries that name no web site match nothing: only their copies go.
        {{"", "a"}, {"", "a"}},
        {{"file:///x", "FILE:///X"}, {"file:///x"}},
        {{"file:///x", "file:///x/y"}, {"file:///x", "file:///x/y"}},
    };
    theme = "Tidy";
    for (const TidyCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.whitelist) + " " + testing::PrintToString(c.blacklist) + " " +
                     testing::PrintToString(c.popupList));
        ASSERT_TRUE(lists.reloadUrlLists());
        for (const auto& [kind, entries] : {std::pair{UrlListKind::whitelist, &c.whitelist},
                                            std::pair{UrlListKind::blacklist, &c.blacklist},
                                            std::pair{UrlListKind::popupList, &c.popupList}}) {
            for (const std::string& e : *entries) {
                lists.add(kind, e);
            }
        }
        lists.tidyWhitelist();
        EXPECT_EQ(lists.whitelist(), c.expected);
    }

    // The index follows a tidy.
    ASSERT_TRUE(lists.reloadUrlLists());
    for (const char* e : {"http://a.example/x", "http://a.example", "http://b.example"}) {
        lists.add(UrlListKind::whitelist, e);
    }
    lists.tidyWhitelist();
    std::vector<ListMatch> matches;
    lists.findMatches(0, *entryKey("http://b.example/"), false, matches);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].entry(), "http://b.example");
}

// The index kept in step through every kind of change finds what an index built afresh finds.
TEST_F(UrlListsTest, IndexStaysInStepWithChanges)
{
    const std::vector<std::string> hosts = {"a.example",   "www.a.example", "B.example",
                                            "c.a.example", "127.0.0.1",     "0x7f.1"};
    const std::vector<std::string> paths = {"",       "/",       "/x",   "/x/y", "/X/y/z",   "/y", "/x?q=1",
                                            "/x?q=2", "/x/../y", "/%78", "/x#f", "/x?q=1#f", "/xy"};
    const std::vector<std::string> schemes = {"", "http://", "https://", "ftp://", "about:", " "};
    std::mt19937 random(20240611);
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    const auto randomEntry = [&] { return pick(schemes) + pick(hosts) + pick(paths); };

    std::vector<std::string> probes;
    for (const std::string host : {"a.example", "www.a.example", "x.c.a.example", "b.example", "127.0.0.1"}) {
        for (const std::string path : {"/", "/x", "/x/y", "/x/y/z/w", "/y", "/xy", "/x?q=1", "/x?q=1#f"}) {
            probes.push_back("http://" + host + path);
        }
    }
    const auto kind = UrlListKind::blacklist;
    const auto matchesOf = [](const ListLookup& index, std::size_t list, const std::string& address) {
        std::vector<ListMatch> found;
        index.findMatches(list, *addressKey(*parseUrl(address)), false, found);
        std::multiset<std::tuple<std::string, int, int, bool>> set;
        for (const auto& m : found) {
            set.emplace(m.entry(), m.hostLength, m.pathLength, m.hasQuery);
        }
        return set;
    };
    for (int step = 0; step < 600; ++step) {
        const std::size_t size = lists.blacklist().size();
        const unsigned op = random() % 10;
        if (op < 5 || size == 0) {
            lists.add(kind, randomEntry());
        } else if (op < 8) {
            lists.removeAt(kind, random() % size);
        } else {
            lists.replaceAt(kind, random() % size, randomEntry());
        }
        if (step % 20 != 19) {
            continue;
        }
        IndexedLists fresh;
        fresh.reset(CompiledIndex::fromBytes(
            CompiledIndexWriter::build({nullptr, &lists.blacklist(), nullptr}, 1), true));
        for (const std::string& probe : probes) {
            ASSERT_EQ(matchesOf(lists, 1, probe), matchesOf(fresh, 1, probe))
                << "step " << step << " " << probe;
        }
    }
    EXPECT_GT(lists.blacklist().size(), 40u);
}

// Many changes in a row to a large list are all in force at the next lookup.
TEST_F(UrlListsTest, IndexFollowsManyChangesInARow)
{
    const auto found = [this](const std::string& address) {
        std::vector<ListMatch> matches;
        lists.findMatches(0, *addressKey(*parseUrl(address)), false, matches);
        return matches.size() == 1 ? std::string(matches.front().entry()) : std::string("none");
    };
    for (int i = 0; i < 5000; ++i) {
        lists.add(UrlListKind::whitelist, "site" + std::to_string(i) + ".example");
    }
    EXPECT_EQ(found("http://site4999.example/"), "site4999.example");
    for (int i = 0; i < 100; ++i) {
        lists.removeAt(UrlListKind::whitelist, 0);
        lists.add(UrlListKind::whitelist, "new" + std::to_string(i) + ".example");
    }
    EXPECT_EQ(found("http://site0.example/"), "none");
    EXPECT_EQ(found("http://new99.example/"), "new99.example");
    EXPECT_EQ(found("http://site4999.example/"), "site4999.example");
}

// A later start over unchanged list files takes the index that an earlier one compiled, without reading
// the files; anything that makes that index another's, or damaged, has the files read again.
class IndexAtStartTest : public UrlListsTest
{
protected:
    void SetUp() override
    {
        UrlListsTest::SetUp();
        writeBytes(file("Dieren.zvu"), "good.example/games\r\n");
        writeBytes(file("Dieren.zou"), "http://zebra.example\r\nhttp://bad.example\r\nads.example/x?y=1\r\n");
        lists.setIndexFile(index);
        ASSERT_TRUE(lists.reloadUrlLists());
        lists.finishBackgroundWork();
        ASSERT_EQ(lists.filesRead(), 2u);
    }

    // A new start: its lists, loaded as the program loads them, and every check behind them done.
    std::unique_ptr<UrlLists> start()
    {
        auto later = std::make_unique<UrlLists>(themes, theme);
        later->setIndexFile(index);
        EXPECT_TRUE(later->reloadUrlLists());
        return later;
    }

    static std::string firstMatch(const UrlLists& l, std::size_t list, const std::string& address)
    {
        std::vector<ListMatch> matches;
        l.findMatches(list, *addressKey(*parseUrl(address)), false, matches);
        return matches.empty() ? "none" : std::string(matches.front().entry());
    }

    void expectListsOfTheFiles(const UrlLists& l)
    {
        EXPECT_EQ(l.whitelist(), (Entries{"good.example/games"}));
        EXPECT_EQ(l.blacklist(),
                  (Entries{"ads.example/x?y=1", "http://bad.example", "http://zebra.example"}));
        EXPECT_EQ(firstMatch(l, 1, "https://www.bad.example/a"), "http://bad.example");
        EXPECT_EQ(firstMatch(l, 1, "http://ads.example/x?y=1"), "ads.example/x?y=1");
        EXPECT_EQ(firstMatch(l, 0, "http://good.example/games/1"), "good.example/games");
    }

    std::filesystem::path index = dir / "cache" / "lists.index";
};

TEST_F(IndexAtStartTest, UnchangedFilesAreTakenFromTheIndex)
{
    auto later = start();
    EXPECT_EQ(later->filesRead(), 0u);
    expectListsOfTheFiles(*later);
    later->finishBackgroundWork(); // the whole index checked
    EXPECT_EQ(later->filesRead(), 0u);
    expectListsOfTheFiles(*later);

    // Changed and saved, the lists are what the next start takes as they are.
    later->add(UrlListKind::blacklist, "http://new.example");
    ASSERT_TRUE(later->saveUrlLists());
    auto third = start();
    third->finishBackgroundWork();
    EXPECT_EQ(third->filesRead(), 3u); // the index held the change only in memory: the files are read
    EXPECT_EQ(firstMatch(*third, 1, "http://new.example/"), "http://new.example");
    auto fourth = start();
    EXPECT_EQ(fourth->filesRead(), 0u);
    EXPECT_EQ(firstMatch(*fourth, 1, "http://new.example/"), "http://new.example");
}

struct Spoiler
{
    const char* name;
    void (*spoil)(const std::filesystem::path& themes, const std::filesystem::path& index);
    bool takenAtFirst; // the index decides until its whole check has found it wrong
};

class IndexAtStartSpoiledTest : public IndexAtStartTest, public ::testing::WithParamInterface<Spoiler>
{};

TEST_P(IndexAtStartSpoiledTest, TheFilesAreReadAgain)
{
    GetParam().spoil(themes, index);
    const std::size_t files = std::filesystem::exists(file("Dieren.zpu")) ? 3 : 2;
    auto later = start();
    if (GetParam().takenAtFirst) {
        // Only the whole check finds the damage: the index is taken at the load, and the files are read
        // once the check's outcome is taken in, which the load itself does when the check has ended
        // already.
        EXPECT_NE(CompiledIndex::open(index, false), nullptr);
        EXPECT_EQ(CompiledIndex::open(index, true), nullptr);
        EXPECT_TRUE(later->filesReadSoFar() == 0u || later->filesReadSoFar() == files)
            << later->filesReadSoFar();
    } else {
        EXPECT_EQ(later->filesReadSoFar(), files);
    }
    later->finishBackgroundWork();
    EXPECT_EQ(later->filesRead(), files);
    expectListsOfTheFiles(*later);
    // Read again, the index is the files' once more.
    auto third = start();
    third->finishBackgroundWork();
    EXPECT_EQ(third->filesRead(), 0u);
    expectListsOfTheFiles(*third);
}

void flipPoolByte(const std::filesystem::path& /*themes*/, const std::filesystem::path& index)
{
    const auto compiled = CompiledIndex::open(index, true);
    ASSERT_NE(compiled, nullptr);
    const std::size_t at = compiled->poolOffset() + 3;
    std::filesystem::permissions(index, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    std::string bytes = readBytes(index);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    writeBytes(index, bytes);
}

// A check held back (as the program holds it while it starts) changes nothing until it is let go, and
// holds up nothing that must wait for it: a load of other lists, the end of the lists.
TEST_F(IndexAtStartTest, AHeldCheckWaitsForItsTurnAndHoldsNothingUp)
{
    const auto held = [this](const std::string& activeTheme) {
        auto l = std::make_unique<UrlLists>(themes, activeTheme);
        l->setIndexFile(index);
        l->setCheckDelay(std::chrono::minutes(2));
        EXPECT_TRUE(l->reloadUrlLists());
        return l;
    };

    flipPoolByte(themes, index);
    auto later = held(theme);
    // The damage is found by the whole check only, which waits: the index decides meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(later->busy());
    EXPECT_EQ(later->filesRead(), 0u);
    later->checkNow();
    later->finishBackgroundWork();
    EXPECT_EQ(later->filesRead(), 2u);
    expectListsOfTheFiles(*later);

    // Neither the end of the lists nor a load of other lists (another theme) waits for the check's time
    // to be up.
    const auto begun = std::chrono::steady_clock::now();
    auto ended = held(theme);
    ASSERT_TRUE(ended->busy());
    ended.reset();
    std::string active = theme;
    auto switched = held(active);
    ASSERT_TRUE(switched->busy());
    writeBytes(file("Vogels.zou"), "http://other.example\r\n");
    active = "Vogels";
    EXPECT_TRUE(switched->reloadUrlLists());
    EXPECT_EQ(firstMatch(*switched, 1, "http://other.example/"), "http://other.example");
    EXPECT_EQ(firstMatch(*switched, 1, "http://bad.example/"), "none");
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::minutes(1));
}

INSTANTIATE_TEST_SUITE_P(
    Spoilers, IndexAtStartSpoiledTest,
    ::testing::Values(
        Spoiler{"ListFileReplaced",
                []([[maybe_unused]] const std::filesystem::path& themes,
                   [[maybe_unused]] const std::filesystem::path& index) {
                    // The same text in a new file (a parent's editor saving it): a new file to
                    // read.
                    const std::string bytes = readBytes(themes / "Dieren.zou");
                    std::filesystem::remove(themes / "Dieren.zou");
                    writeBytes(themes / "Dieren.zou", bytes);
                },
                false},
        Spoiler{"MissingListNowThere",
                []([[maybe_unused]] const std::filesystem::path& themes,
                   [[maybe_unused]] const std::filesystem::path& index) {
                    writeBytes(themes / "Dieren.zpu", "");
                },
                false},
        Spoiler{"SourcesDamaged",
                []([[maybe_unused]] const std::filesystem::path& themes,
                   [[maybe_unused]] const std::filesystem::path& index) {
                    writeBytes(ListSources::fileFor(index), "ZoobrixListSources 1\n7\n");
                },
                false},
        Spoiler{"IndexOfAnotherBuild",
                []([[maybe_unused]] const std::filesystem::path& themes,
                   [[maybe_unused]] const std::filesystem::path& index) {
                    const std::string other = CompiledIndexWriter::build({nullptr, nullptr, nullptr}, 42);
                    std::filesystem::remove(index);
                    writeBytes(index, other);
                },
                false},
        Spoiler{"IndexCutShort",
                []([[maybe_unused]] const std::filesystem::path& themes,
                   [[maybe_unused]] const std::filesystem::path& index) {
                    std::filesystem::permissions(index, std::filesystem::perms::owner_write,
                                                 std::filesystem::perm_options::add);
                    std::filesystem::resize_file(index, std::filesystem::file_size(index) - 8);
                },
                false},
        Spoiler{"IndexPoolFlipped", flipPoolByte, true}),
    [](const ::testing::TestParamInfo<Spoiler>& spoiler) { return std::string(spoiler.param.name); });

// A list file that cannot be read fails the load and is named in a warning; the other lists load.
TEST_F(UrlListsTest, AListFileThatCannotBeReadIsWarnedOf)
{
    for (const UrlListKind kind : {UrlListKind::whitelist, UrlListKind::blacklist, UrlListKind::popupList}) {
        const std::string name = UrlLists::fileName(theme, kind);
        SCOPED_TRACE(name);
        for (const UrlListKind other :
             {UrlListKind::whitelist, UrlListKind::blacklist, UrlListKind::popupList}) {
            std::filesystem::remove_all(file(UrlLists::fileName(theme, other)));
            writeBytes(file(UrlLists::fileName(theme, other)), "kids.example\r\n");
        }
        std::filesystem::remove(file(name));
        std::filesystem::create_directory(file(name)); // a folder where the list file belongs
        const test::LogCapture log;
        EXPECT_FALSE(lists.reloadUrlLists());
        EXPECT_TRUE(log.warned({"could not be read", name}));
        EXPECT_TRUE(log.warned({"URL lists", "not all loaded"}));
        for (const UrlListKind other :
             {UrlListKind::whitelist, UrlListKind::blacklist, UrlListKind::popupList}) {
            EXPECT_EQ(lists.list(other), other == kind ? Entries{} : Entries{"kids.example"});
        }
    }
}

TEST_F(UrlListsTest, AThemeNameThatNamesNoFileIsWarnedOf)
{
    theme = "../evil";
    const test::LogCapture log;
    EXPECT_FALSE(lists.reloadUrlLists());
    EXPECT_TRUE(log.warned({"cannot name a URL list file", "../evil"}));
}

// A list that cannot be saved over its file (a folder stands there) fails the save with a warning.
TEST_F(UrlListsTest, AListThatCannotBeSavedIsWarnedOf)
{
    std::filesystem::create_directory(file("Dieren.zou"));
    lists.add(UrlListKind::blacklist, "http://bad.example");
    const test::LogCapture log;
    EXPECT_FALSE(lists.saveUrlLists());
    EXPECT_TRUE(log.warned({"could not be saved", "Dieren.zou"}));
    EXPECT_TRUE(std::filesystem::is_directory(file("Dieren.zou")));
}

// An index file that cannot be written (its folder is a file) is warned of; the lists decide from an
// index in memory all the same.
TEST_F(UrlListsTest, AnIndexThatCannotBeWrittenIsWarnedOf)
{
    writeBytes(file("Dieren.zou"), "http://bad.example\r\n");
    writeBytes(dir / "cache", "not a folder");
    const std::filesystem::path index = dir / "cache" / "lists.index";
    lists.setIndexFile(index);
    const test::LogCapture log;
    EXPECT_TRUE(lists.reloadUrlLists());
    EXPECT_TRUE(log.warned({"index", index.string(), "was not written"}));
    EXPECT_TRUE(lists.indexed().base()->file().empty());
    std::vector<ListMatch> matches;
    lists.findMatches(1, *addressKey(*parseUrl("http://www.bad.example/")), false, matches);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].entry(), "http://bad.example");
}

// The changes made since the index was built are matched one by one; they report what an index compiled
// from the same entries reports, in the same order (the order decides which entry the review names).
TEST(IndexedListsOverlay, ReportsWhatACompiledIndexReportsInItsOrder)
{
    const std::vector<std::string> entries = {"http://a.example/x",
                                              "a.example/x",
                                              "HTTPS://A.Example/X/",
                                              "a.example",
                                              "www.a.example/x/y",
                                              "a.example/x?q=1",
                                              "a.example/x?q=1#f",
                                              "a.example/x?q=2",
                                              "a.example/x#frag",
                                              "example",
                                              "no site here",
                                              "",
                                              "ftp://a.example/x",
                                              "192.0.2.7/p",
                                              "http://[2001:db8::1]/v",
                                              "xa.example",
                                              "a.example/x?q=1",
                                              "a.example/xy",
                                              "a.example/x/../x",
                                              "http://a.example:8080/x",
                                              "a." + std::string(70000, 'p') + ".example"};
    struct Source : CompiledIndexWriter::Source
    {
        const std::vector<std::string>& e;
        explicit Source(const std::vector<std::string>& entries) : e(entries) {}
        std::size_t size() const override { return e.size(); }
        std::string_view at(std::size_t i) const override { return e[i]; }
    } source(entries);
    const auto compiled =
        CompiledIndex::fromBytes(CompiledIndexWriter::build({nullptr, nullptr, &source}, 1), true);
    ASSERT_NE(compiled, nullptr);
    IndexedLists overlay;
    for (const std::string& entry : entries) {
        overlay.add(2, entry);
    }
    using Found = std::vector<std::tuple<std::string, unsigned, unsigned, bool>>;
    const auto found = [](const ListLookup& lookup, const UrlKey& address, bool anyFragment) {
        std::vector<ListMatch> matches;
        lookup.findMatches(2, address, anyFragment, matches);
        Found out;
        for (const ListMatch& m : matches) {
            out.emplace_back(std::string(m.entry()), m.hostLength, m.pathLength, m.hasQuery);
        }
        return out;
    };
    IndexedLists base;
    base.reset(compiled);
    for (const char* address :
         {"http://www.a.example/x/y?q=1#f", "http://a.example/x?q=1", "http://a.example/x?q=1#g",
          "http://a.example/x/z", "http://a.example/xy", "ftp://a.example/x", "http://192.0.2.7/p/q",
          "http://[2001:db8::1]/v", "http://example/", "http://xa.example/x", "http://a.example:8080/x",
          "http://other.example/"}) {
        SCOPED_TRACE(address);
        const auto url = parseUrl(address);
        ASSERT_TRUE(url);
        const auto key = addressKey(*url);
        ASSERT_TRUE(key);
        for (const bool anyFragment : {false, true}) {
            const Found expected = found(base, *key, anyFragment);
            EXPECT_EQ(found(overlay, *key, anyFragment), expected);
            if (std::string_view(address) == "http://www.a.example/x/y?q=1#f") {
                EXPECT_GE(expected.size(), 6u); // the probe reaches the cases it is meant to
            }
        }
    }
}

} // namespace
} // namespace zoobrix
