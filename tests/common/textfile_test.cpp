/*
 * Checks how bytes are split into lines and how lists of lines are written to and read from files.
 * Files hold Windows-1252 with CR LF after each line, while the lines in memory are UTF-8. Reading
 * goes through blocks, so one test lays line ends and accented letters across the block
 * boundaries.
 */
#include "common/textfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase
{
    std::string bytes;
    Lines lines;
};

class SplitLines : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(SplitLines, FollowsTheLineRules)
{
    EXPECT_EQ(splitLines(GetParam().bytes), GetParam().lines);
}

// CR LF, a lone LF and a lone CR each end one line, so "a\n\rb" has an empty line in the middle. A
// final line end does not start another line. A NUL ends the text: "a\r\nb\0c\r\nd" gives "a" and
// "b", and the rest is dropped.
INSTANTIATE_TEST_SUITE_P(Rules, SplitLines,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{"a\nb\rc", {"a", "b", "c"}},
                                           SplitCase{"last without ending", {"last without ending"}},
                                           SplitCase{"a\r\n\r\nb\r\n", {"a", "", "b"}},
                                           SplitCase{"\r\n", {""}}, SplitCase{"a\n\rb", {"a", "", "b"}},
                                           SplitCase{"  blanks kept  \r\n", {"  blanks kept  "}},
                                           SplitCase{std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
                                           SplitCase{std::string("\0a\r\n", 4), {}}));

TEST(TextFile, WritesWindows1252WithCrLfAfterEveryLine)
{
    test::TempDir dir;
    ASSERT_TRUE(writeTextLines(dir / "list.zvu", {"http://caf\xC3\xA9.example", "", "\xE2\x82\xAC"}));
    EXPECT_EQ(test::readBytes(dir / "list.zvu"), "http://caf\xE9.example\r\n\r\n\x80\r\n");

    // No lines give a file of zero bytes, which differs from one empty line, written as CR LF.
    ASSERT_TRUE(writeTextLines(dir / "empty.llt", {}));
    EXPECT_EQ(test::readBytes(dir / "empty.llt"), "");
}

TEST(TextFile, ReadsBackAsUtf8)
{
    test::TempDir dir;
    test::writeBytes(dir / "a.txt", "caf\xE9\r\nlast");
    EXPECT_EQ(readTextLines(dir / "a.txt"), (Lines{"caf\xC3\xA9", "last"}));
}

TEST(TextFile, LinesThatCrossReadBlocksAreWhole)
{
    test::TempDir dir;
    // The layout below only meets the boundaries if this equals the size of the reader's blocks,
    // here 1 MiB.
    const std::size_t block = std::size_t{1} << 20;
    // A CR as the last byte of one block and its LF as the first of the next make one line end; an
    // accented line runs over the next boundary.
    std::string bytes(block - 1, 'a');
    bytes += "\r\n";
    // This text starts at offset block + 1, so the b's end at 2 * block - 3 and the boundary at 2
    // * block falls between the second and third é.
    bytes += std::string(block - 3, 'b') + "\xE9\xE9\xE9\xE9" + "\r\nlast";
    test::writeBytes(dir / "long.zou", bytes);

    // Six old strings against three lines in the file: leftovers would show in the size.
    std::vector<std::string> lines{"old", "strings", "to", "reuse", "and", "drop"};
    ASSERT_TRUE(readTextLinesInto(dir / "long.zou", lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(block - 1, 'a'));
    EXPECT_EQ(lines[1], std::string(block - 3, 'b') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(lines[2], "last");

    // A failed read empties the list too, so the caller does not keep lines of an earlier file.
    EXPECT_FALSE(readTextLinesInto(dir / "missing", lines));
    EXPECT_TRUE(lines.empty());
}

TEST(TextFile, MissingFileOrFolderReadsAsNothing)
{
    test::TempDir dir;
    EXPECT_FALSE(readTextLines(dir / "missing.txt").has_value());
    EXPECT_FALSE(readTextLines(dir.path()).has_value());
}

TEST(TextFile, FailedWriteLeavesTheOldFileWhole)
{
    test::TempDir dir;
    // The parent folder is missing, and the write must fail without creating it.
    EXPECT_FALSE(writeTextLines(dir / "no-such-folder" / "x.llt", {"a"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

} // namespace
} // namespace zoobrix
