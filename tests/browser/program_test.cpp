// Runs the built browser on a display (ctest starts this program under xvfb-run).

#include "platform/instancelock.h"
#include "runprogram.h"
#include "support/tempdir.h"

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

} // namespace
} // namespace zoobrix
