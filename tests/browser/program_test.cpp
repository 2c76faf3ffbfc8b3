// Runs the built browser on a display (ctest starts this program under xvfb-run).

#include "filter/compiledindex.h"
#include "platform/desktop/instancelock.h"
#include "runprogram.h"
#include "support/tempdir.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;

TEST(Program, FirstStartPreparesTheDataFolderDespiteAStaleLock)
{
    test::TempDir root;
    const auto runtime = root / "run";
    const auto common = root / "common";
    std::filesystem::create_directories(common);

    // A copy that ended without releasing anything leaves its lock file behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const InstanceLock lock(runtime, "GLIMMERWICK");
        _exit(lock.acquired() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(runtime / "GLIMMERWICK"));

    const auto run = test::runProgram(GLIMMERWICK_PROGRAM, {},
                                      {{"XDG_RUNTIME_DIR", runtime.string()},
                                       {"ZOOBRIX_COMMON_APPDATA", common.string()},
                                       {"ZOOBRIX_EXIT_AFTER_MS", "300"},
                                       {"GSETTINGS_BACKEND", "memory"},
                                       {"XDG_CACHE_HOME", (root / "cache").string()}},
                                      60s);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    for (const char* name : {"gebruikers", "themas", "downloads", "video"}) {
        EXPECT_TRUE(std::filesystem::is_directory(common / "zoobrix2" / name)) << name;
    }
    EXPECT_EQ(test::readBytes(common / "zoobrix2" / "gestart.zst"), "gestart\r\n");
    // The lock is free again once the program has ended.
    EXPECT_TRUE(InstanceLock(runtime, "GLIMMERWICK").acquired());
}

// Without a data folder (no ZOOBRIX_COMMON_APPDATA, /var/lib not writable, a blank user data folder) the
// program keeps no data, and the current folder is no stand-in for the data folder.
TEST(Program, WithoutADataFolderTheCurrentFolderIsNeitherReadNorWritten)
{
    if (::access("/var/lib", W_OK) == 0) {
        GTEST_SKIP() << "/var/lib is writable here, so the program would keep its data there";
    }
    test::TempDir root;
    const auto work = root / "work";
    const auto home = root / "home";
    const auto runtime = root / "run";
    for (const auto& folder : {home, root / "config", root / "cache"}) {
        std::filesystem::create_directories(folder);
    }
    // The URL lists of the theme without a name, as they would lie in a data folder's themes folder.
    test::writeBytes(work / ".zvu", "kids.example\r\n");
    test::writeBytes(work / ".zou", "bad.example\r\n");
    const auto before = test::folderContents(work);

    test::ProgramRun run;
    {
        const test::WorkingFolder inWork(work);
        run = test::runProgram(GLIMMERWICK_PROGRAM, {},
                               {{"ZOOBRIX_COMMON_APPDATA", std::nullopt},
                                {"XDG_DATA_HOME", " "},
                                {"HOME", home.string()},
                                {"XDG_CONFIG_HOME", (root / "config").string()},
                                {"XDG_CACHE_HOME", (root / "cache").string()},
                                {"XDG_RUNTIME_DIR", runtime.string()},
                                {"ZOOBRIX_EXIT_AFTER_MS", "300"},
                                {"GSETTINGS_BACKEND", "memory"}},
                               60s);
    }
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(test::folderContents(work), before);
    EXPECT_TRUE(test::folderContents(home).empty());
    // The snapshot for the web processes holds the lists the program read: none. It is kept in the
    // user's cache folder, in a folder of this computer's, readable by the user only.
    const auto cache = root / "cache" / "zoobrix";
    EXPECT_EQ(std::filesystem::status(cache).permissions(), std::filesystem::perms::owner_all);
    const auto snapshot = cache / ("lists-" + std::string(g_get_host_name()));
    ASSERT_TRUE(std::filesystem::exists(snapshot / "blacklist.snapshot"));
    const auto index = CompiledIndex::open(snapshot / "blacklist.index", true);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->entryCount(0), 0u); // whitelist
    EXPECT_EQ(index->entryCount(1), 0u); // blacklist
}

} // namespace
} // namespace zoobrix
