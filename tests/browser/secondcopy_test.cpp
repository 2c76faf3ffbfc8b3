#include "platform/desktop/instancelock.h"
#include "runprogram.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;

// A second copy started while the first holds the lock ends at once: status 0, no window (no display
// is given, so any attempt to open one would end with an error status), no file in the data folder.
TEST(SecondCopy, EndsAtOnceWithoutTouchingTheDataFolder)
{
    test::TempDir root;
    const auto runtime = root / "run";
    const auto common = root / "common";
    std::filesystem::create_directories(common);

    const InstanceLock first(runtime, InstanceLock::lockNameFor(GLIMMERWICK_PROGRAM));
    ASSERT_TRUE(first.acquired());
    ASSERT_EQ(first.path(), runtime / "GLIMMERWICK");

    const auto run = test::runProgram(GLIMMERWICK_PROGRAM, {"Anna#&#$#Maria"},
                                      {{"XDG_RUNTIME_DIR", runtime.string()},
                                       {"ZOOBRIX_COMMON_APPDATA", common.string()},
                                       {"ZOOBRIX_EXIT_AFTER_MS", "3000"},
                                       {"DISPLAY", std::nullopt},
                                       {"WAYLAND_DISPLAY", std::nullopt}},
                                      20s);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(std::filesystem::is_empty(common));
    EXPECT_TRUE(first.acquired());
}

} // namespace
} // namespace zoobrix
