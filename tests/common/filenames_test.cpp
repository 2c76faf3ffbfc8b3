/*
 * Checks which names are accepted as file names, how a name is looked up without regard to letter
 * case, and how a folder is listed. The lookups run against real files in a temporary folder.
 * findNoCase reports a missing entry as no value, while resolveNoCase turns the same case into a
 * path that can be used to create the file.
 */
#include "common/filenames.h"
#include "support/tempdir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace zoobrix {
namespace {

class ValidFileName : public ::testing::TestWithParam<std::pair<std::string, bool>>
{};

TEST_P(ValidFileName, Decides)
{
    EXPECT_EQ(isValidFileName(GetParam().first), GetParam().second) << GetParam().first;
}

// A leading dot is fine, but "." and ".." are not. Both slash kinds, an embedded NUL (hence the
// length 3) and a name of 201 characters are refused.
INSTANTIATE_TEST_SUITE_P(
    Names, ValidFileName,
    ::testing::Values(std::pair{std::string("Dieren"), true}, std::pair{std::string("Anna Maria"), true},
                      std::pair{std::string("caf\xC3\xA9"), true}, std::pair{std::string(".hidden"), true},
                      std::pair{std::string(""), false}, std::pair{std::string("."), false},
                      std::pair{std::string(".."), false}, std::pair{std::string("../etc"), false},
                      std::pair{std::string("a/b"), false}, std::pair{std::string("a\\b"), false},
                      std::pair{std::string("a\0b", 3), false}, std::pair{std::string(201, 'x'), false}));

TEST(FileNames, FindsAnEntryThatDiffersOnlyInCase)
{
    test::TempDir dir;
    test::writeBytes(dir / "dieren.llt", "");
    EXPECT_EQ(findNoCase(dir.path(), "Dieren.LLT"), dir / "dieren.llt");
    EXPECT_EQ(resolveNoCase(dir.path(), "DIEREN.llt"), dir / "dieren.llt");
    // Nothing matches, so the path comes back with the spelling that was asked for.
    EXPECT_EQ(resolveNoCase(dir.path(), "Vogels.llt"), dir / "Vogels.llt");
    EXPECT_FALSE(findNoCase(dir.path(), "vogels.llt").has_value());
    EXPECT_FALSE(findNoCase(dir.path(), "../x").has_value());
}

TEST(FileNames, PrefersTheExactSpelling)
{
    test::TempDir dir;
    test::writeBytes(dir / "a.usr", "");
    // Two separate files exist only on a file system that distinguishes letter case, which this
    // test needs.
    test::writeBytes(dir / "A.usr", "");
    EXPECT_EQ(findNoCase(dir.path(), "A.usr"), dir / "A.usr");
    EXPECT_EQ(findNoCase(dir.path(), "a.usr"), dir / "a.usr");
}

TEST(FileNames, ListsRegularFilesOnly)
{
    test::TempDir dir;
    test::writeBytes(dir / "one.llt", "");
    // The folder has the same extension as the file, so only its kind can keep it off the list.
    std::filesystem::create_directory(dir / "folder.llt");
    auto names = listFileNames(dir.path());
    EXPECT_EQ(names, std::vector<std::string>{"one.llt"});
    EXPECT_TRUE(listFileNames(dir / "missing").empty());
}

} // namespace
} // namespace zoobrix
