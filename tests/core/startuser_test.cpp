/*
 * Checks how the user to start with is found. A command line argument comes first, with its codes
 * turned into blanks; without one, the first line of start.zst in the data folder is taken. Names
 * come out as UTF-8 and are otherwise unchanged, blanks at the ends included. If nothing can be
 * read, the result is an empty name and not an error.
 */
#include "core/startuser.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

struct ArgumentCase
{
    std::string argument;
    std::string user;
};

class StartUserArgument : public ::testing::TestWithParam<ArgumentCase>
{};

TEST_P(StartUserArgument, EveryCodeBecomesOneBlank)
{
    EXPECT_EQ(StartUser::fromArgument(GetParam().argument), GetParam().user);
}

// The code is the five characters "#&#$#", and each one gives a blank of its own, so two in a row
// give two blanks. Nothing is trimmed or merged.
INSTANTIATE_TEST_SUITE_P(
    Table, StartUserArgument,
    ::testing::Values(ArgumentCase{"Anna#&#$#Maria", "Anna Maria"},
                      ArgumentCase{"Anna#&#$#maria#&#$#B", "Anna maria B"}, ArgumentCase{"Anna", "Anna"},
                      ArgumentCase{"", ""}, ArgumentCase{"#&#$#", " "},
                      ArgumentCase{"#&#$##&#$#Piet#&#$#", "  Piet "},
                      // Left to right, without overlap: the second code shares its "#" with the first.
                      ArgumentCase{"A#&#$#&#$#B", "A &#$#B"},
                      // A broken code stays as it is; blanks already there are kept.
                      ArgumentCase{"Anna#&#$Maria", "Anna#&#$Maria"},
                      ArgumentCase{" Anna Maria ", " Anna Maria "},
                      ArgumentCase{"Zo\xC3\xAB#&#$#de#&#$#Wit", "Zo\xC3\xAB"
                                                                " de Wit"},
                      // Not UTF-8: the bytes are Windows-1252, like a name in the data files.
                      ArgumentCase{"Zo\xEB#&#$#B", "Zo\xC3\xAB"
                                                   " B"}));

struct FileCase
{
    std::string bytes;
    std::string user;
};

class StartUserFile : public ::testing::TestWithParam<FileCase>
{};

TEST_P(StartUserFile, FirstLineUnchanged)
{
    test::TempDir data;
    test::writeBytes(data / "start.zst", GetParam().bytes);
    EXPECT_EQ(StartUser::fromFile(data.path()), GetParam().user);
}

// Only the first line counts, even if it is empty: "\r\nPiet\r\n" gives no user. CR, LF and CR LF
// all end it, and so does a NUL, which makes "Pi" of "Pi\0et".
INSTANTIATE_TEST_SUITE_P(Table, StartUserFile,
                         ::testing::Values(FileCase{"Piet\r\nJan\r\n", "Piet"}, FileCase{"", ""},
                                           FileCase{"\r\nPiet\r\n", ""}, FileCase{"Piet", "Piet"},
                                           FileCase{"  Piet Jansen \t\r\n", "  Piet Jansen \t"},
                                           FileCase{"Piet\nJan\n", "Piet"}, FileCase{"Piet\rJan", "Piet"},
                                           FileCase{"Zo\xEB\r\n", "Zo\xC3\xAB"},
                                           FileCase{std::string("Pi\0et\r\n", 7), "Pi"}));

TEST(StartUserFileTest, MissingFileOrNoDataFolderGivesNoUser)
{
    test::TempDir data;
    EXPECT_EQ(StartUser::fromFile(data.path()), "");
    // An empty data folder must not lead to a start.zst in the working folder.
    EXPECT_EQ(StartUser::fromFile({}), "");
}

TEST(StartUserFileTest, NameInOtherLetterCaseIsTheSameFile)
{
    test::TempDir data;
    // The file has to be found by a search that ignores case, as the name is spelt "start.zst"
    // elsewhere.
    test::writeBytes(data / "START.ZST", "Piet\r\n");
    EXPECT_EQ(StartUser::fromFile(data.path()), "Piet");
}

TEST(StartUserFileTest, FolderInPlaceOfTheFileGivesNoUser)
{
    test::TempDir data;
    // The entry exists but cannot be read as a file, which counts the same as a missing one.
    std::filesystem::create_directory(data / "start.zst");
    EXPECT_EQ(StartUser::fromFile(data.path()), "");
}

TEST(StartUserFileTest, EnormousFileWithoutLineEndIsReadOnlyInPart)
{
    test::TempDir data;
    // Eight times the limit and no line end: reading stops at maxFileBytes, and the part read so
    // far is still used as the name.
    test::writeBytes(data / "start.zst", std::string(8 * StartUser::maxFileBytes, 'a'));
    EXPECT_EQ(StartUser::fromFile(data.path()), std::string(StartUser::maxFileBytes, 'a'));
}

TEST(StartUserChoice, ArgumentTakesPrecedenceOverTheFile)
{
    test::TempDir data;
    test::writeBytes(data / "start.zst", "Piet\r\n");
    EXPECT_EQ(StartUser::choose("Anna#&#$#Maria", data.path()), "Anna Maria");
    // An empty argument is still an argument.
    EXPECT_EQ(StartUser::choose("", data.path()), "");
    // Only a missing argument, not an empty one, lets the file decide.
    EXPECT_EQ(StartUser::choose(std::nullopt, data.path()), "Piet");
}

} // namespace
} // namespace zoobrix
