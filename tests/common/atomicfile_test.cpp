/*
 * Checks a file write that replaces the whole target and a read that returns raw bytes. Each test
 * works in a temporary folder of its own, writes through writeFileAtomically and then looks at
 * content, permission bits and the number of entries left. A successful write gives the new
 * content under the given or the former permissions, and a failed one leaves the old entry as it
 * was.
 */
#include "common/atomicfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zoobrix {
namespace {

// Counts direct entries without descending, so a folder that holds a file still counts as one.
std::size_t entriesIn(const std::filesystem::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

TEST(AtomicFile, GivenPermissionsReplaceTheOldOnes)
{
    test::TempDir dir;
    const auto file = dir / "secret";
    test::writeBytes(file, "old");
    // Starts with every bit set, so that permissions carried over from the old file would show up
    // below.
    std::filesystem::permissions(file, std::filesystem::perms::all);
    const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    ASSERT_TRUE(writeFileAtomically(file, "new", nullptr, ownerOnly));
    EXPECT_EQ(test::readBytes(file), "new");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, ownerOnly);
    // A new file, too, whatever the process's mask allows.
    const auto fresh = dir / "fresh";
    // A mask of 0 strips nothing from a new file's mode, so only the given permissions can keep
    // group and others out.
    const mode_t mask = ::umask(0);
    ASSERT_TRUE(writeFileAtomically(fresh, "x", nullptr, ownerOnly));
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all, ownerOnly);
}

TEST(AtomicFile, ReplacesContentAndKeepsPermissions)
{
    test::TempDir dir;
    const auto file = dir / "profile.usr";
    test::writeBytes(file, "old content that is longer");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(file, "new"));
    EXPECT_EQ(test::readBytes(file), "new");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file is left behind";
}

TEST(AtomicFile, FailingRenameLeavesOldFileAndNoTemporary)
{
    test::TempDir dir;
    const auto target = dir / "occupied";
    // A regular file cannot be renamed over a folder, so the write has to fail here.
    std::filesystem::create_directory(target);
    test::writeBytes(target / "inside", "keep");
    std::error_code ec;
    EXPECT_FALSE(writeFileAtomically(target, "x", &ec));
    EXPECT_TRUE(ec);
    EXPECT_EQ(test::readBytes(target / "inside"), "keep");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicFile, ReadsBytesExactly)
{
    test::TempDir dir;
    // The length is passed because a plain C string would end at the NUL after "a".
    const std::string bytes("a\0b\r\n\xFF", 6);
    test::writeBytes(dir / "bin", bytes);
    EXPECT_EQ(readFileBytes(dir / "bin"), bytes);
    EXPECT_FALSE(readFileBytes(dir / "missing").has_value());
    EXPECT_FALSE(readFileBytes(dir.path()).has_value());
}

} // namespace
} // namespace zoobrix
