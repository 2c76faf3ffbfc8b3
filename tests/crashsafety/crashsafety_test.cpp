// Data files survive a kill at any moment, and the browser's URL lists stay whole while the theme installer
// writes the same theme from another process.

#include "common/atomicfile.h"
#include "common/textfile.h"
#include "core/folders.h"
#include "crashsafety/generations.h"
#include "filter/urllists.h"
#include "profiles/profilefile.h"
#include "profiles/userdirectory.h"
#include "supervision/parentpassword.h"
#include "support/tempdir.h"
#include "themes/themestorage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zoobrix::crashtest {
namespace {

using Clock = std::chrono::steady_clock;

// The writer program, started with the pipe on which it announces its rounds as descriptor 3.
class Writer
{
public:
    explicit Writer(std::vector<std::string> args)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        m_progress = fds[0];
        args.insert(args.begin(), CRASHSAFETY_WRITER);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }
    ~Writer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitForEnd();
        }
        if (m_progress >= 0) {
            ::close(m_progress);
        }
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool started() const { return m_pid > 0; }

    // Reads the rounds announced so far, waiting up to timeout for one when none came yet. False when none
    // came (the writer ended or did not announce in time).
    bool waitForRound(std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (!m_round) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || !readRounds(static_cast<int>(left.count()))) {
                return m_round.has_value();
            }
        }
        return true;
    }

    // Kills the writer at once and returns the last round it announced.
    std::optional<long> kill()
    {
        ::kill(m_pid, SIGKILL);
        waitForEnd();
        while (readRounds(0)) {
        }
        return m_round;
    }

    // Whether the writer still runs (one that ended is reaped here).
    bool running()
    {
        if (m_pid <= 0) {
            return false;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            return true;
        }
        ended(status);
        return false;
    }

    // Waits for the writer to end by itself; its exit status (-1 when killed).
    int waitForEnd()
    {
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            ended(status);
        }
        return m_exitStatus;
    }

private:
    // Reads what the pipe holds, waiting up to timeoutMs for something; false at its end or on a timeout.
    bool readRounds(int timeoutMs)
    {
        pollfd p{m_progress, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        long rounds[64];
        const ssize_t got = ::read(m_progress, rounds, sizeof rounds);
        if (got <= 0) {
            return false;
        }
        // A round is written in one write of a few bytes, which a pipe never splits.
        m_round = rounds[static_cast<std::size_t>(got) / sizeof(long) - 1];
        return true;
    }

    void ended(int status)
    {
        m_pid = -1;
        m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_pid = -1;
    int m_exitStatus = -1;
    int m_progress = -1;
    std::optional<long> m_round;
};

std::string fileBytes(const std::filesystem::path& path)
{
    return readFileBytes(path).value_or(std::string());
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The temporary names of the atomic writer (".name.tmp-XXXXXX") and of an unpack (".folder.unpack-XXXXXX").
bool isTemporaryName(const std::string& name)
{
    return startsWith(name, ".") &&
           (name.find(".tmp-") != std::string::npos || name.find(".unpack-") != std::string::npos);
}

std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What the files of the data folder must hold after each round, computed with the same save functions in
// a folder of its own.
class Expected
{
public:
    explicit Expected(std::filesystem::path scratch) : m_scratch(std::move(scratch)) {}

    // The whole content of a file that every round overwrites, in generation n.
    const std::string& of(const std::string& file, long n)
    {
        auto [it, added] = m_cache.try_emplace({file, n});
        if (added) {
            it->second = compute(file, n);
        }
        return it->second;
    }

    // The link ID of the favourite added in round n.
    std::string favouriteId(long n) const
    {
        return ThemeStorage(m_scratch / "leeg", {}, [n] { return favouriteTime(n); }).newLinkId();
    }

    // The picture and link data of the favourite added in round n, as appendLink writes them.
    std::pair<std::string, std::string> favouriteFiles(long n)
    {
        const std::filesystem::path folder = fresh("favoriet");
        const LinkValues link = linkValuesOf(n);
        const auto id =
            ThemeStorage(folder, {}, [n] {
                return favouriteTime(n);
            }).appendLink(listTheme, pictureOf(n), link.url, link.hint, link.hoogte, link.breedte);
        EXPECT_TRUE(id.has_value());
        return {fileBytes(folder / (id.value_or("") + ".bmp")),
                fileBytes(folder / (id.value_or("") + ".zld"))};
    }

private:
    std::filesystem::path fresh(const std::string& name) const
    {
        const std::filesystem::path folder = m_scratch / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }

    std::string compute(const std::string& file, long n)
    {
        for (const UrlListKind kind :
             {UrlListKind::whitelist, UrlListKind::blacklist, UrlListKind::popupList}) {
            if (file == UrlLists::fileName(listTheme, kind)) {
                return encodeTextLines(listEntries("", kind, n));
            }
        }
        if (file == userName + ".usr") {
            const std::filesystem::path path = fresh("profiel") / file;
            EXPECT_TRUE(writeProfile(path, profileOf(n), allowedOf(n)));
            return fileBytes(path);
        }
        if (file == linkId + ".zld") {
            const std::filesystem::path folder = fresh("linkdata");
            const LinkValues link = linkValuesOf(n);
            EXPECT_TRUE(ThemeStorage(folder, {})
                            .updateLinkData(linkId, link.url, link.hint, link.hoogte, link.breedte));
            return fileBytes(folder / file);
        }
        for (const auto& [name, bytes] : packageFiles(packageTheme, n)) {
            if (name == file) {
                return bytes;
            }
        }
        ADD_FAILURE() << "no expected content for " << file;
        return {};
    }

    std::filesystem::path m_scratch;
    std::map<std::pair<std::string, long>, std::string> m_cache;
};

// The files in the themes and users folders that every round overwrites.
std::vector<std::pair<std::filesystem::path, std::string>> overwrittenFiles(const Folders& folders)
{
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    for (const UrlListKind kind : {UrlListKind::whitelist, UrlListKind::blacklist, UrlListKind::popupList}) {
        files.emplace_back(folders.themesFolder, UrlLists::fileName(listTheme, kind));
    }
    files.emplace_back(folders.usersFolder, userName + ".usr");
    files.emplace_back(folders.themesFolder, linkId + ".zld");
    for (const auto& [name, bytes] : packageFiles(packageTheme, 0)) {
        files.emplace_back(folders.themesFolder, name);
    }
    return files;
}

TEST(CrashSafety, EveryFileIsItsOldOrItsNewContentAfterAKillAtAnyMoment)
{
    const test::TempDir root;
    const Folders folders = Folders::forDataFolder(root / "zoobrix2");
    Expected expected(root / "verwacht");
    const std::string progressFd = "3";

    // Generation 0 of every file, written whole.
    const auto setUpStart = Clock::now();
    {
        Writer writer({"save", folders.dataFolder.string(), "0", "1", progressFd});
        ASSERT_TRUE(writer.started());
        ASSERT_EQ(writer.waitForEnd(), 0);
    }
    const auto roundTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - setUpStart);

    const auto files = overwrittenFiles(folders);
    std::map<std::string, long> generation; // of each overwritten file, as last found
    for (const auto& [folder, name] : files) {
        generation[name] = 0;
    }
    long passwordGeneration = 0;
    std::vector<std::string> favourites = {expected.favouriteId(0)}; // the favourites list as last found
    std::set<std::string> everyFavourite(favourites.begin(), favourites.end()); // the IDs of every round
    ASSERT_EQ(fileBytes(folders.themesFolder / (listTheme + ".llt")), encodeTextLines(favourites));

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    // Kills from the first round's start to a few rounds later, where a round takes about as long as the
    // first one did (its start-up included).
    std::uniform_int_distribution<long> delayUs(0, std::clamp<long>(3 * roundTime.count(), 2000, 60000));
    const ParentPassword password(folders.dataFolder, passwordIterations);
    const ThemeStorage storage(folders.themesFolder, folders.downloadsFolder);

    constexpr int kills = 200;
    const auto deadline = Clock::now() + std::chrono::seconds(40);
    int done = 0;
    int midRound = 0; // kills that found some files of the new round and some of the old
    long next = 1;
    for (; done < kills && Clock::now() < deadline; ++done) {
        SCOPED_TRACE("kill " + std::to_string(done) + ", seed " + std::to_string(seed));
        Writer writer({"save", folders.dataFolder.string(), std::to_string(next), "0", progressFd});
        ASSERT_TRUE(writer.started());
        ASSERT_TRUE(writer.waitForRound(std::chrono::seconds(30))) << "the writer never started a round";
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        const long round = writer.kill().value();
        // The round under way when the writer was killed, and what each file held before it: the round
        // before, or for the first round of this run, what the last check found.
        const auto before = [&](long found) { return round == next ? found : round - 1; };
        bool anyNew = false;
        bool anyOld = false;
        const auto note = [&](bool isNew) { (isNew ? anyNew : anyOld) = true; };

        for (const auto& [folder, name] : files) {
            const std::string bytes = fileBytes(folder / name);
            const long oldGeneration = before(generation[name]);
            if (bytes == expected.of(name, round)) {
                generation[name] = round;
            } else {
                ASSERT_EQ(bytes, expected.of(name, oldGeneration))
                    << name << " is neither round " << oldGeneration << " nor " << round;
                generation[name] = oldGeneration;
            }
            note(generation[name] == round);
        }

        // The favourites list: one favourite more each round.
        std::vector<std::string> oldList = favourites;
        for (long n = next; n < round; ++n) {
            oldList.push_back(expected.favouriteId(n));
        }
        std::vector<std::string> added = oldList;
        added.push_back(expected.favouriteId(round));
        everyFavourite.insert(oldList.begin(), oldList.end());
        everyFavourite.insert(added.back());
        const std::string list = fileBytes(folders.themesFolder / (listTheme + ".llt"));
        const auto [picture, linkData] = expected.favouriteFiles(round);
        const std::string pictureNow = fileBytes(folders.themesFolder / (added.back() + ".bmp"));
        const std::string linkDataNow = fileBytes(folders.themesFolder / (added.back() + ".zld"));
        if (list == encodeTextLines(added)) {
            favourites = added;
            EXPECT_EQ(pictureNow, picture) << "a favourite in the list without its whole picture";
            EXPECT_EQ(linkDataNow, linkData) << "a favourite in the list without its whole link data";
        } else {
            ASSERT_EQ(list, encodeTextLines(oldList))
                << "the favourites list is neither its old nor its new content";
            favourites = oldList;
            EXPECT_TRUE(pictureNow.empty() || pictureNow == picture);
        }
        EXPECT_TRUE(linkDataNow.empty() || linkDataNow == linkData)
            << "the new favourite's link data is damaged";
        note(favourites.size() == added.size());

        // The password file: the hash of the old or the new password.
        if (password.checkParentPassword(passwordOf(round)) == ParentPassword::Check::right) {
            passwordGeneration = round;
        } else {
            const long oldPassword = before(passwordGeneration);
            ASSERT_EQ(password.checkParentPassword(passwordOf(oldPassword)), ParentPassword::Check::right)
                << "the password file holds neither round " << oldPassword << " nor " << round;
            passwordGeneration = oldPassword;
        }
        note(passwordGeneration == round);
        midRound += anyNew && anyOld ? 1 : 0;

        // Whatever a kill left behind is under a temporary name, and the readers take none of it for data.
        std::set<std::string> known = {listTheme + ".llt"};
        for (const auto& [folder, name] : files) {
            known.insert(name);
        }
        for (const std::string& name : namesIn(folders.themesFolder)) {
            // A round killed before its favourite was in the list leaves that favourite's picture, which no
            // list names.
            const std::size_t dot = name.rfind('.');
            const bool favouriteFile = dot != std::string::npos &&
                                       everyFavourite.count(name.substr(0, dot)) &&
                                       (name.substr(dot) == ".bmp" || name.substr(dot) == ".zld");
            EXPECT_TRUE(known.count(name) || favouriteFile || isTemporaryName(name)) << name;
        }
        for (const std::string& name : namesIn(folders.usersFolder)) {
            EXPECT_TRUE(name == userName + ".usr" || isTemporaryName(name)) << name;
        }
        for (const std::string& name : namesIn(folders.dataFolder)) {
            EXPECT_TRUE(name == "gebruikers" || name == "themas" || name == "downloads" || name == "video" ||
                        name == ParentPassword::fileName || isTemporaryName(name))
                << name;
        }
        std::vector<std::string> themes = storage.listThemes();
        std::sort(themes.begin(), themes.end());
        ASSERT_EQ(themes, (std::vector<std::string>{listTheme, packageTheme}));
        ASSERT_EQ(listUsers(folders.usersFolder), std::vector<std::string>{userName});
        // Every favourite in the list is read: none is hidden by a file the kill kept from being written.
        const LinkList read = storage.readLinkList(listTheme);
        ASSERT_EQ(read.favourites.size(), favourites.size());
        for (const Favourite& f : read.favourites) {
            ASSERT_LT(f.line, favourites.size());
            EXPECT_EQ(f.record.ID, favourites[f.line]);
        }
        const std::string theme = listTheme;
        UrlLists lists(folders.themesFolder, theme);
        ASSERT_TRUE(lists.reloadUrlLists());
        ASSERT_EQ(lists.blacklist().size(),
                  listEntries("", UrlListKind::blacklist,
                              generation[UrlLists::fileName(theme, UrlListKind::blacklist)])
                      .size());
        next = round + 1;
    }
    std::printf("%d kills in %ld rounds (seed %u); %d of them in the middle of a round\n", done, next - 1,
                seed, midRound);
}

// The installation a list of the installed theme comes from, the list checked whole.
long generationOf(const EntryList& list, UrlListKind kind)
{
    EXPECT_FALSE(list.empty());
    if (list.empty()) {
        return -1;
    }
    // "http://pkzwart<n>.example/pagina000"
    static const char* const names[] = {"wit", "zwart", "popup"};
    const std::string prefix = std::string("http://pk") + names[static_cast<int>(kind)];
    const std::string first(list.view(0));
    const long n = std::stol(first.substr(prefix.size()));
    const std::vector<std::string> whole = listEntries("pk", kind, n);
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        entries.emplace_back(list.view(i));
    }
    EXPECT_TRUE(entries == whole) << "a list of " << entries.size() << " entries, not the " << whole.size()
                                  << " of installation " << n;
    return n;
}

class WithInstaller : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        Writer first({GetParam(), folders.dataFolder.string(), "0", "0"});
        ASSERT_TRUE(first.started());
        ASSERT_EQ(first.waitForEnd(), 0);
    }

    const test::TempDir root;
    const Folders folders = Folders::forDataFolder(root / "zoobrix2");
    const std::string theme = packageTheme;
    static constexpr long installs = 50;
};

// The installer writes ".zou", ".zvu" and ".zpu" one after another; a load sees the files as they were at one
// moment, never one list from before an installation and another from after it.
TEST_P(WithInstaller, ALoadTakesTheFilesAsTheyWereAtOneMoment)
{
    Writer installer({GetParam(), folders.dataFolder.string(), "1", std::to_string(installs)});
    ASSERT_TRUE(installer.started());
    UrlLists lists(folders.themesFolder, theme);
    int loads = 0;
    int between = 0;
    long last = 0;
    for (bool running = true; running; ++loads) {
        // Asked before the load, so that the last load comes after the last installation.
        running = installer.running();
        ASSERT_TRUE(lists.reloadUrlLists());
        const long blacklist = generationOf(lists.blacklist(), UrlListKind::blacklist);
        const long whitelist = generationOf(lists.whitelist(), UrlListKind::whitelist);
        const long popupList = generationOf(lists.popupList(), UrlListKind::popupList);
        ASSERT_FALSE(::testing::Test::HasFailure());
        // The states between two installations: (n, n-1, n-1), (n, n, n-1) and (n, n, n).
        ASSERT_TRUE(blacklist >= whitelist && whitelist >= popupList && popupList >= blacklist - 1)
            << "blacklist " << blacklist << ", whitelist " << whitelist << ", pop-up list " << popupList;
        ASSERT_GE(popupList, last) << "a load went back to an older installation";
        last = popupList;
        between += blacklist != popupList ? 1 : 0;
    }
    EXPECT_EQ(last, installs);
    EXPECT_EQ(installer.waitForEnd(), 0);
    std::printf("%d loads, %d of them between the files of one installation\n", loads, between);
}

// The browser changes its whitelist and saves after each load while the installer writes the theme: the
// lists it did not change are never written over what the installer put there.
TEST_P(WithInstaller, SavingAfterALoadNeverUndoesAnInstallation)
{
    Writer installer({GetParam(), folders.dataFolder.string(), "1", std::to_string(installs)});
    ASSERT_TRUE(installer.started());
    UrlLists lists(folders.themesFolder, theme);
    int saves = 0;
    for (bool running = true; running; ++saves) {
        // Asked before the load, so that the last load and save come after the last installation.
        running = installer.running();
        ASSERT_TRUE(lists.reloadUrlLists());
        generationOf(lists.blacklist(), UrlListKind::blacklist);
        generationOf(lists.popupList(), UrlListKind::popupList);
        ASSERT_FALSE(::testing::Test::HasFailure());
        lists.add(UrlListKind::whitelist, "http://ouders" + std::to_string(saves) + ".example/");
        ASSERT_TRUE(lists.saveUrlLists());
    }
    EXPECT_EQ(installer.waitForEnd(), 0);
    const std::filesystem::path themes = folders.themesFolder;
    EXPECT_EQ(fileBytes(themes / UrlLists::fileName(theme, UrlListKind::blacklist)),
              encodeTextLines(listEntries("pk", UrlListKind::blacklist, installs)));
    EXPECT_EQ(fileBytes(themes / UrlLists::fileName(theme, UrlListKind::popupList)),
              encodeTextLines(listEntries("pk", UrlListKind::popupList, installs)));
    std::printf("%d saves during %ld installations\n", saves, installs);
}

// As the theme installer writes a theme (through the downloads folder), and as an unpack straight into the
// themes folder does.
INSTANTIATE_TEST_SUITE_P(Writers, WithInstaller, ::testing::Values("install", "unpack"));

} // namespace
} // namespace zoobrix::crashtest
