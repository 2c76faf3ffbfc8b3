/*
 * Checks how user names and profile paths are derived from the files in a folder. The fixture
 * fills a temporary folder with file names that sit on the edge of the matching rules, and the
 * tests read it back through listing, lookup and path building. Listing turns files into names,
 * lookup compares a typed text with those names, and path building turns a typed text into a file
 * to open or create. The tests share no state, because each one builds its own folder.
 */
#include "profiles/userdirectory.h"
#include "support/tempdir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using test::TempDir;
using test::writeBytes;

// Used on both sides of a comparison, because a folder is listed in whatever order the file system
// gives. The vector is taken by value, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class UserDirectoryTest : public ::testing::Test
{
protected:
    UserDirectoryTest()
    {
        // Only the first ".usr" goes from a name: "Piet.usr.usr" becomes "Piet.usr" and
        // "x.usrfoo.usr" becomes "xfoo.usr". "Carl.usr.bak" and "Dirk.usrx" contain ".usr" but do
        // not end in it, so they are no users.
        for (const char* file : {"Anna.usr", "bob.USR", "Piet.usr.usr", "x.usrfoo.usr", " .usr", "Els .usr",
                                 "\xC3\x89va.usr", "Carl.usr.bak", "Dirk.usrx", "notes.txt", "7.usr"}) {
            writeBytes(m_dir / file, "[Favorieten]\r\n");
        }
        std::filesystem::create_directories(m_dir / "Map.usr");
        // A link to a regular file counts as a user of its own, so "Link" is expected in the
        // listing next to "Anna".
        std::filesystem::create_symlink(m_dir / "Anna.usr", m_dir / "Link.usr");
    }

    TempDir m_dir;
};

TEST_F(UserDirectoryTest, ListsUsrFilesByNameWithoutTheirFirstExactUsr)
{
    // ".USR" matches the file pattern but is no ".usr" to remove; a folder is no user.
    EXPECT_EQ(sorted(listUsers(m_dir.path())),
              sorted({"Anna", "bob.USR", "Piet.usr", "xfoo.usr", " ", "Els ", "\xC3\x89va", "7", "Link"}));
    // The visible list differs from the full one in a single entry: the user whose name is just a
    // blank is left out.
    EXPECT_EQ(sorted(visibleUsers(m_dir.path())),
              sorted({"Anna", "bob.USR", "Piet.usr", "xfoo.usr", "Els ", "\xC3\x89va", "7", "Link"}));
}

TEST(UserDirectory, ListingKeepsTheFolderOrder)
{
    TempDir dir;
    // The names are created out of alphabetical order, which makes it unlikely that a sorted
    // listing would match the folder order by chance.
    for (const char* name : {"m", "b", "z", "a", "q", "c", "y", "k", "d", "x", "e", "w"})
        writeBytes(dir / (std::string(name) + ".usr"), "");
    std::vector<std::string> folderOrder;
    // The expected order comes from a second pass over the unchanged folder. stem() suffices here
    // because each name holds a single ".usr".
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        folderOrder.push_back(entry.path().stem().string());
    EXPECT_EQ(listUsers(dir.path()), folderOrder);
}

TEST(UserDirectory, MissingFolderHasNoUsers)
{
    TempDir dir;
    EXPECT_TRUE(listUsers(dir / "missing").empty());
    EXPECT_FALSE(userExists(dir / "missing", "Anna"));
}

struct ExistsCase
{
    const char* text;
    bool expected;
};

class UserExists : public UserDirectoryTest, public ::testing::WithParamInterface<ExistsCase>
{};

// The trimming is one-sided: "Els .usr" is compared as "Els", so the text "Els" matches while "Els
// " with its blank does not.
TEST_P(UserExists, ComparesTrimmedNamesWithTheUntrimmedTextIgnoringCase)
{
    EXPECT_EQ(userExists(m_dir.path(), GetParam().text), GetParam().expected)
        << '"' << GetParam().text << '"';
}

// The case rule reaches beyond ASCII, since the lower-case accented letter in one text finds the
// file with the capital one. "Piet" fails because that user is called "Piet.usr".
INSTANTIATE_TEST_SUITE_P(Texts, UserExists,
                         ::testing::Values(ExistsCase{"Anna", true}, ExistsCase{"anna", true},
                                           ExistsCase{"ANNA", true}, ExistsCase{" Anna", false},
                                           ExistsCase{"Anna ", false}, ExistsCase{"Els", true},
                                           ExistsCase{"ELS", true}, ExistsCase{"Els ", false},
                                           ExistsCase{"\xC3\xA9VA", true}, ExistsCase{"Piet.usr", true},
                                           ExistsCase{"Piet", false}, ExistsCase{"BOB.usr", true},
                                           ExistsCase{"bob", false}, ExistsCase{"Map", false},
                                           ExistsCase{"Carl", false}, ExistsCase{"Nobody", false},
                                           // A file " .usr" is a user whose trimmed name is empty.
                                           ExistsCase{"", true}));

TEST_F(UserDirectoryTest, ProfilePathNamesTheExistingFileWhateverTheCase)
{
    EXPECT_EQ(profilePath(m_dir.path(), "ANNA"), m_dir / "Anna.usr");
    EXPECT_EQ(profilePath(m_dir.path(), "\xC3\xA9VA"), m_dir / "\xC3\x89va.usr");
    // A name without a file still gets a path, spelled as typed, so a new profile can be written
    // there.
    EXPECT_EQ(profilePath(m_dir.path(), "Nieuw"), m_dir / "Nieuw.usr");
    EXPECT_EQ(profilePath(m_dir.path(), "Els "), m_dir / "Els .usr");
}

TEST_F(UserDirectoryTest, ProfilePathRefusesNamesThatAreNoFileNames)
{
    // Both kinds of slash are refused, also where the part behind them names an existing user, as
    // in "../Anna".
    for (const char* name : {"", ".", "..", "../Anna", "sub/Anna", "/etc/passwd", "a\\b"})
        EXPECT_EQ(profilePath(m_dir.path(), name), std::nullopt) << '"' << name << '"';
    // The length 6 counts four letters, the zero byte and the "x". Without it the string would end
    // at "Anna" and be accepted.
    EXPECT_EQ(profilePath(m_dir.path(), std::string("Anna\0x", 6)), std::nullopt);
}

} // namespace
} // namespace zoobrix
