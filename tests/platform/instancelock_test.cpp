/*
 * Checks who gets a lock kept as a file in a folder: a second holder, the target of a move, the
 * successor of a dead process, or a taker who finds something else in the file's place. The lock
 * lasts as long as its InstanceLock object, so scopes decide when it is free. A temporary object
 * on the same folder and name serves as a probe and gives back what it took when its statement
 * ends.
 */
#include "platform/desktop/instancelock.h"
#include "support/tempdir.h"

#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zoobrix {
namespace {

struct NameCase
{
    std::string programPath;
    std::string lockName;
};

class LockName : public ::testing::TestWithParam<NameCase>
{};

TEST_P(LockName, ProgramFileNameInUpperCase)
{
    EXPECT_EQ(InstanceLock::lockNameFor(GetParam().programPath), GetParam().lockName);
}

INSTANTIATE_TEST_SUITE_P(Table, LockName,
                         ::testing::Values(NameCase{"/opt/zoobrix/bin/Glimmerwick", "GLIMMERWICK"},
                                           NameCase{"Glimmerwick", "GLIMMERWICK"},
                                           NameCase{"./Glimmerwick.exe", "GLIMMERWICK.EXE"},
                                           NameCase{"/usr/bin/zoobrix-Filter_2", "ZOOBRIX-FILTER_2"},
                                           NameCase{"", ""}, NameCase{"/opt/zoobrix/", ""},
                                           NameCase{"..", ""}));

TEST(InstanceLock, SecondHolderSeesItTakenUntilTheFirstEnds)
{
    test::TempDir folder;
    {
        const InstanceLock first(folder.path(), "GLIMMERWICK");
        ASSERT_TRUE(first.acquired());
        // Both locks belong to this one process, so a kind of lock the kernel counts per process,
        // such as a POSIX record lock, would let the second one through.
        const InstanceLock second(folder.path(), "GLIMMERWICK");
        EXPECT_EQ(second.status(), InstanceLock::Status::AlreadyRunning);
        // Another program's lock is another lock.
        EXPECT_TRUE(InstanceLock(folder.path(), "ZOOBRIXINSTALLER").acquired());
    }
    EXPECT_TRUE(InstanceLock(folder.path(), "GLIMMERWICK").acquired());
}

TEST(InstanceLock, MovedLockStaysHeld)
{
    test::TempDir folder;
    InstanceLock first(folder.path(), "GLIMMERWICK");
    InstanceLock moved(std::move(first));
    EXPECT_TRUE(moved.acquired());
    EXPECT_EQ(InstanceLock(folder.path(), "GLIMMERWICK").status(), InstanceLock::Status::AlreadyRunning);
}

TEST(InstanceLock, MissingRuntimeFolderIsCreatedForTheUserAlone)
{
    test::TempDir root;
    const auto folder = root / "run" / "user";
    const InstanceLock lock(folder, "GLIMMERWICK");
    ASSERT_TRUE(lock.acquired());
    struct stat info
    {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(lock.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST(InstanceLock, LockOfADeadProcessDoesNotBlock)
{
    test::TempDir folder;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ends without running any destructor, as a crashed copy would.
        const InstanceLock lock(folder.path(), "GLIMMERWICK");
        // A failed expectation would stay unseen in the child, so the result travels in the exit
        // code, which the parent checks.
        _exit(lock.acquired() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The file outlives its holder, so its presence alone must not count as a held lock.
    ASSERT_TRUE(std::filesystem::exists(folder / "GLIMMERWICK"));

    EXPECT_TRUE(InstanceLock(folder.path(), "GLIMMERWICK").acquired());
}

TEST(InstanceLock, ProgramsStartedByTheHolderDoNotKeepTheLock)
{
    test::TempDir folder;
    pid_t child = 0;
    {
        const InstanceLock lock(folder.path(), "GLIMMERWICK");
        ASSERT_TRUE(lock.acquired());
        char program[] = "/bin/sleep";
        char seconds[] = "30";
        char* argv[] = {program, seconds, nullptr};
        // A descriptor without close-on-exec passes to the started program, and a lock bound to
        // the open file would then last until sleep ends.
        ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);
    }
    // The holder has ended; the program it started still runs.
    const bool free = InstanceLock(folder.path(), "GLIMMERWICK").acquired();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(free);
}

TEST(InstanceLock, PlantedSymbolicLinkIsNotFollowed)
{
    test::TempDir folder;
    const auto target = folder / "victim";
    std::filesystem::create_symlink(target, folder / "GLIMMERWICK");
    const InstanceLock lock(folder.path(), "GLIMMERWICK");
    EXPECT_EQ(lock.status(), InstanceLock::Status::Failed);
    // The link points at nothing, so an open that creates files through it would have made the
    // target.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(InstanceLock, LockFileOfAnotherUserIsNotUsed)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the file to another user";
    }
    test::TempDir folder;
    test::writeBytes(folder / "GLIMMERWICK", "");
    ASSERT_EQ(chown((folder / "GLIMMERWICK").c_str(), 65534, 65534), 0);
    // Root can open the file whoever owns it, so permissions do not refuse it here: the owner has
    // to be compared.
    EXPECT_EQ(InstanceLock(folder.path(), "GLIMMERWICK").status(), InstanceLock::Status::Failed);
}

TEST(InstanceLock, FolderInPlaceOfTheLockFileFails)
{
    test::TempDir folder;
    std::filesystem::create_directory(folder / "GLIMMERWICK");
    EXPECT_EQ(InstanceLock(folder.path(), "GLIMMERWICK").status(), InstanceLock::Status::Failed);
}

} // namespace
} // namespace zoobrix
