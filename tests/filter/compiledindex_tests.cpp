#include "common/atomicfile.h"
#include "common/programsettings.h"
#include "filter/blacklistsnapshot.h"
#include "filter/compiledindex.h"
#include "filter/compiledindexwriter.h"
#include "filter/connectionjudge.h"
#include "filter/urllists.h"
#include "profiles/userprofile.h"
#include "support/tempdir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace zoobrix {
namespace {

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files are replaced, never rewritten in place: a mapped file that shrinks kills the processes that map it.
void writeAll(const std::filesystem::path& file, const std::string& bytes)
{
    ASSERT_TRUE(writeFileAtomically(file, bytes));
}

// The browser's side with a blacklist of a few hundred hosts, and a web process's reader of its snapshot.
struct Written
{
    test::TempDir dir;
    std::filesystem::path themes = dir / "themes";
    std::string theme = "Dieren";
    UserProfile profile;
    ProgramSettings settings;
    UrlLists lists{themes, theme};
    std::filesystem::path snapshot = dir / "engine" / "blacklist.snapshot";
    std::filesystem::path index = dir / "engine" / "blacklist.index";

    Written()
    {
        profile.Kindonvriendelijk = true;
        UrlLists seed(themes, theme);
        for (int i = 0; i < 300; ++i) {
            seed.add(UrlListKind::blacklist, "http://blocked" + std::to_string(i) + ".example/");
        }
        seed.add(UrlListKind::blacklist, "HTTP://Mixed.Example/Games?level=2");
        seed.add(UrlListKind::whitelist, "http://blocked7.example/homework");
        std::filesystem::create_directories(themes);
        EXPECT_TRUE(seed.saveUrlLists());
        lists.setIndexFile(index);
        EXPECT_TRUE(lists.reloadUrlLists());
        EXPECT_EQ(lists.indexed().base()->file(), index);
        EXPECT_TRUE(write());
    }

    bool write() { return BlacklistSnapshot::write(snapshot, profile, settings, lists, dir / "data", true); }
};

bool refused(const BlacklistSnapshot& s, const std::string& address)
{
    return s.refusesSubresource(address, "http://kids.example/");
}

TEST(CompiledIndex, AWholeFileDecidesAsTheListsDo)
{
    Written w;
    BlacklistSnapshot reader(w.snapshot);
    ASSERT_TRUE(reader.refresh());
    EXPECT_TRUE(refused(reader, "http://blocked0.example/a.png"));
    EXPECT_TRUE(refused(reader, "http://www.blocked299.example/"));
    EXPECT_TRUE(refused(reader, "http://mixed.example/games/x?level=2"));
    EXPECT_FALSE(refused(reader, "http://mixed.example/games/x?level=3"));
    EXPECT_FALSE(refused(reader, "http://blocked7.example/homework/sum.js"));
    EXPECT_TRUE(refused(reader, "http://blocked7.example/other.js"));
    EXPECT_FALSE(refused(reader, "http://blocked300.example/"));
    EXPECT_FALSE(refused(reader, "http://kids.example/"));
}

struct Damage
{
    const char* name;
    // Changes the file's bytes; whether the header still holds (the reader then uses the file).
    std::function<bool(std::string& bytes, std::size_t poolOffset, std::mt19937& random)> apply;
};

// Whatever happens to the file, the web process's reader never crashes or reads outside it, and a
// file whose header or size is wrong refuses nothing. A damaged table or string pool may change the
// decisions of the entries it holds, never those of sites no entry names.
TEST(CompiledIndex, DamagedTruncatedAndForeignFilesAreReadSafely)
{
    const std::vector<Damage> damages = {
        {"truncated",
         [](std::string& b, std::size_t, std::mt19937& r) {
             b.resize(r() % b.size());
             return false;
         }},
        {"a byte appended",
         [](std::string& b, std::size_t, std::mt19937&) {
             b += 'x';
             return false;
         }},
        {"a bit of the header",
         [](std::string& b, std::size_t, std::mt19937& r) {
             const std::size_t bit = r() % (CompiledIndex::headerBytes * 8);
             b[bit / 8] = static_cast<char>(b[bit / 8] ^ (1 << (bit % 8)));
             return false;
         }},
        {"a bit of the tables",
         [](std::string& b, std::size_t pool, std::mt19937& r) {
             const std::size_t at = CompiledIndex::headerBytes + r() % (pool - CompiledIndex::headerBytes);
             b[at] = static_cast<char>(b[at] ^ (1 << (r() % 8)));
             return true;
         }},
        {"bytes of the tables",
         [](std::string& b, std::size_t pool, std::mt19937& r) {
             for (int i = 0; i < 64; ++i) {
                 b[CompiledIndex::headerBytes + r() % (pool - CompiledIndex::headerBytes)] =
                     static_cast<char>(r());
             }
             return true;
         }},
        {"a bit of the string pool",
         [](std::string& b, std::size_t pool, std::mt19937& r) {
             const std::size_t at = pool + r() % (b.size() - pool);
             b[at] = static_cast<char>(b[at] ^ (1 << (r() % 8)));
             return true;
         }},
        {"random bytes",
         [](std::string& b, std::size_t, std::mt19937& r) {
             for (char& c : b) {
                 c = static_cast<char>(r());
             }
             return false;
         }},
        {"a text file",
         [](std::string& b, std::size_t, std::mt19937&) {
             b = "http://blocked0.example/\r\nhttp://blocked1.example/\r\n";
             return false;
         }},
        {"empty",
         [](std::string& b, std::size_t, std::mt19937&) {
             b.clear();
             return false;
         }},
    };
    Written w;
    const std::string whole = readAll(w.index);
    const std::size_t pool = CompiledIndex::open(w.index, true)->poolOffset();
    ASSERT_GT(pool, CompiledIndex::headerBytes);
    ASSERT_LT(pool, whole.size());
    std::mt19937 random(1234);
    for (const Damage& damage : damages) {
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(std::string(damage.name) + " round " + std::to_string(round));
            std::string bytes = whole;
            const bool headerHolds = damage.apply(bytes, pool, random);
            writeAll(w.index, bytes);
            // A new reader, as in a new web process, and one that read the whole file before, as in one
            // that was told to read it again.
            BlacklistSnapshot reader(w.snapshot);
            const bool loaded = reader.refresh();
            EXPECT_EQ(loaded, headerHolds);
            if (!headerHolds) {
                EXPECT_FALSE(refused(reader, "http://blocked0.example/"));
                EXPECT_FALSE(refused(reader, "http://mixed.example/games?level=2"));
            }
            for (const char* other : {"http://kids.example/", "http://example/", "http://blocked.example/x",
                                      "http://www.bl0cked1.example/"}) {
                EXPECT_FALSE(refused(reader, other)) << other;
            }
            for (int i = 0; i < 310; ++i) {
                static_cast<void>(refused(reader, "http://blocked" + std::to_string(i) + ".example/a/b?c#d"));
            }
            EXPECT_EQ(CompiledIndex::open(w.index, true) != nullptr, bytes == whole);
        }
    }
    // The browser writes a whole index again, and every reader follows.
    EXPECT_TRUE(w.lists.reloadUrlLists());
    w.lists.add(UrlListKind::blacklist, "http://new.example");
    writeAll(w.index, "damaged");
    ASSERT_TRUE(w.write());
    BlacklistSnapshot reader(w.snapshot);
    ASSERT_TRUE(reader.refresh());
    EXPECT_TRUE(refused(reader, "http://blocked0.example/"));
    EXPECT_TRUE(refused(reader, "http://new.example/"));
}

// A change is in force at the very next lookup, in the browser and, after the snapshot is written, in
// the web processes, without a new index; a new index is built when the changes have piled up.
TEST(CompiledIndex, ChangesGoIntoTheOverlayAndAreFoldedIntoANewIndex)
{
    Written w;
    BlacklistSnapshot reader(w.snapshot);
    ASSERT_TRUE(reader.refresh());
    const std::uint64_t generation = w.lists.indexed().base()->generation();
    const std::string indexBytes = readAll(w.index);

    const auto blocked = [&](const std::string& address) {
        std::vector<ListMatch> matches;
        w.lists.findMatches(1, *entryKey(address), false, matches);
        return !matches.empty();
    };
    const auto position = [&](const std::string& entry) {
        const EntryList& l = w.lists.blacklist();
        for (std::size_t i = 0; i < l.size(); ++i) {
            if (l.view(i) == entry) {
                return i;
            }
        }
        ADD_FAILURE() << entry << " is not listed";
        return l.size();
    };
    w.lists.add(UrlListKind::blacklist, "http://added.example");
    w.lists.removeAt(UrlListKind::blacklist, position("http://blocked0.example/"));
    EXPECT_TRUE(blocked("http://added.example/x"));
    EXPECT_FALSE(blocked("http://blocked0.example/x"));
    ASSERT_TRUE(w.write());
    EXPECT_EQ(readAll(w.index), indexBytes) << "the index is not rewritten for a change";
    ASSERT_TRUE(reader.refresh());
    EXPECT_TRUE(refused(reader, "http://added.example/x"));
    EXPECT_FALSE(refused(reader, "http://blocked0.example/x"));

    // Copies: one of two goes, the other still decides; an entry added and removed again is gone.
    w.lists.add(UrlListKind::blacklist, "http://blocked1.example/");
    w.lists.removeAt(UrlListKind::blacklist, position("http://blocked1.example/"));
    EXPECT_TRUE(blocked("http://blocked1.example/"));
    w.lists.add(UrlListKind::blacklist, "http://twice.example");
    w.lists.removeAt(UrlListKind::blacklist, w.lists.add(UrlListKind::blacklist, "http://twice.example") - 1);
    EXPECT_TRUE(blocked("http://twice.example/"));

    for (int i = 0; w.lists.indexed().changes().size() < UrlLists::foldAfterChanges; ++i) {
        w.lists.add(UrlListKind::blacklist, "http://more" + std::to_string(i) + ".example");
    }
    w.lists.add(UrlListKind::blacklist, "http://during.example"); // made while the new index is built
    w.lists.finishBackgroundWork();
    EXPECT_NE(w.lists.indexed().base()->generation(), generation);
    EXPECT_LE(w.lists.indexed().changes().size(), 1u);
    for (const char* address : {"http://added.example/", "http://more200.example/", "http://during.example/",
                                "http://twice.example/", "http://blocked1.example/"}) {
        EXPECT_TRUE(blocked(address)) << address;
    }
    EXPECT_FALSE(blocked("http://blocked0.example/"));
    ASSERT_TRUE(w.write());
    ASSERT_TRUE(reader.refresh());
    EXPECT_TRUE(refused(reader, "http://during.example/"));
    EXPECT_TRUE(refused(reader, "http://more3.example/"));
    EXPECT_FALSE(refused(reader, "http://blocked0.example/x"));
}

// A web process that finds the index replaced before the snapshot naming it is written keeps what it
// had until the snapshot follows.
TEST(CompiledIndex, AReplacedIndexWaitsForTheSnapshotThatNamesIt)
{
    Written w;
    BlacklistSnapshot reader(w.snapshot);
    ASSERT_TRUE(reader.refresh());
    std::filesystem::create_directories(w.themes);
    writeAll(w.themes / "Dieren.zou", "http://other.example\r\n");
    ASSERT_TRUE(w.lists.reloadUrlLists()); // writes a new index, not the snapshot
    ASSERT_TRUE(reader.refresh());
    EXPECT_TRUE(refused(reader, "http://blocked5.example/"));
    EXPECT_FALSE(refused(reader, "http://other.example/"));
    ASSERT_TRUE(w.write());
    ASSERT_TRUE(reader.refresh());
    EXPECT_FALSE(refused(reader, "http://blocked5.example/"));
    EXPECT_TRUE(refused(reader, "http://other.example/"));
}

// The file holds little besides the entries' texts.
TEST(CompiledIndex, SizeBeyondTheTexts)
{
    std::vector<std::string> entries;
    std::size_t text = 0;
    for (int i = 0; i < 20000; ++i) {
        entries.push_back("http://blocked" + std::to_string(1000000 + i) + ".example");
        text += entries.back().size();
    }
    struct Source : CompiledIndexWriter::Source
    {
        const std::vector<std::string>& e;
        explicit Source(const std::vector<std::string>& entries) : e(entries) {}
        std::size_t size() const override { return e.size(); }
        std::string_view at(std::size_t i) const override { return e[i]; }
    } source(entries);
    const std::string bytes = CompiledIndexWriter::build({nullptr, &source, nullptr}, 7);
    EXPECT_LE(static_cast<double>(bytes.size() - text) / static_cast<double>(entries.size()), 48.0);
    const auto index = CompiledIndex::fromBytes(bytes, true);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->generation(), 7u);
    EXPECT_EQ(index->entry(1, 19999), entries.back());
    EXPECT_EQ(index->entry(1, 20000), "");
}

struct Entries : CompiledIndexWriter::Source
{
    std::vector<std::string> e;
    std::size_t size() const override { return e.size(); }
    std::string_view at(std::size_t i) const override { return e[i]; }
};

// A list large enough to be compiled in pieces by several threads: entries whose key is not found in
// their text, entries that name no site, and one host with many paths all across the pieces' borders.
// Built in memory or written to a file, the block is the same, and every entry is found by its own key.
TEST(CompiledIndex, ALargeListCompiledInPiecesFindsEveryEntry)
{
    Entries list;
    for (int i = 0; i < 250000; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 5) {
        case 0:
            list.e.push_back("http://site" + n + ".example/page" + n);
            break;
        case 1:
            list.e.push_back("HTTP://Upper" + n + ".Example/Games"); // its key is lower case
            break;
        case 2:
            list.e.push_back("no site " + n);
            break;
        case 3:
            list.e.push_back("https://query" + n + ".example/?id=" + n);
            break;
        default:
            list.e.push_back("http://shared.example/part" + n); // one host, fifty thousand paths
            break;
        }
    }
    Entries white;
    white.e = {"http://site5.example/page5/deeper", "http://shared.example/part9/x"};
    const std::string bytes = CompiledIndexWriter::build({&white, &list, nullptr}, 11);
    test::TempDir dir;
    const auto mapped = CompiledIndexWriter::buildFile({&white, &list, nullptr}, 11, dir / "lists.index");
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->bytes(), bytes);
    const auto index = CompiledIndex::fromBytes(bytes, true);
    ASSERT_NE(index, nullptr);
    for (std::size_t i = 0; i < list.e.size(); ++i) {
        ASSERT_EQ(index->entry(1, i), list.e[i]);
        const auto key = entryKey(list.e[i]);
        ASSERT_EQ(key.has_value(), i % 5 != 2) << list.e[i];
        if (!key) {
            continue;
        }
        std::vector<ListMatch> found;
        index->findMatches(1, *key, false, found);
        // The entry itself, and no other: every other entry names another site or path.
        ASSERT_EQ(found.size(), 1u) << list.e[i];
        ASSERT_EQ(found[0].position, i) << list.e[i];
    }
    const auto deeper = entryKey("http://site5.example/page5/deeper/more");
    std::vector<ListMatch> found;
    index->findMatches(0, *deeper, false, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entry(), white.e[0]);
    found.clear();
    index->findMatches(1, *entryKey("http://www.shared.example/part49999/y"), false, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entry(), "http://shared.example/part49999");
}

// A host of many labels is looked up a batch of parent domains at a time: an entry for any of them is
// found, on either side of a batch's end, with the levels worked out by the caller or by the lookup.
TEST(CompiledIndex, EveryParentDomainOfALongHostIsLookedUp)
{
    std::string host = "example";
    std::vector<std::string> hosts = {host}; // hosts[k]: k labels before "example"
    for (int k = 1; k <= 40; ++k) {
        host = "l" + std::to_string(k) + "." + host;
        hosts.push_back(host);
    }
    Entries list;
    for (const int k : {40, 25, 24, 23, 0}) { // levels 0, 15, 16, 17 and 40 of the address's host
        list.e.push_back("http://" + hosts[k] + "/");
    }
    const auto index =
        CompiledIndex::fromBytes(CompiledIndexWriter::build({nullptr, &list, nullptr}, 3), true);
    ASSERT_NE(index, nullptr);
    const auto address = entryKey("http://" + hosts[40] + "/page");
    ASSERT_TRUE(address.has_value());
    std::vector<ListMatch> found;
    index->findMatches(1, *address, false, found);
    std::vector<ListMatch> withLevels;
    index->findMatches(1, *address, HostLevels(*address), false, withLevels);
    for (const auto* matches : {&found, &withLevels}) {
        ASSERT_EQ(matches->size(), list.e.size());
        for (std::size_t i = 0; i < list.e.size(); ++i) {
            EXPECT_EQ((*matches)[i].entry(), list.e[i]); // the host first, then each parent domain
        }
    }
    found.clear();
    index->findMatches(1, *entryKey("http://" + hosts[22] + "/"), false, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entry(), "http://example/");
}

} // namespace
} // namespace zoobrix

namespace zoobrix {
namespace {

// The network guard judges from many threads at once, each its own addresses, while the lists change.
TEST(ConnectionJudge, ManyThreadsJudgeAtOnce)
{
    Written w;
    ConnectionJudge judge(w.snapshot);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&judge, &wrong, t] {
            for (int i = 0; i < 3000; ++i) {
                const int n = (i * 7 + t) % 400;
                const bool expected = n < 300;
                const std::string address =
                    "http://blocked" + std::to_string(n) + ".example/p" + std::to_string(i);
                if (judge.refuses(address) != expected) {
                    ++wrong;
                }
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        judge.snapshotChanged();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace zoobrix
