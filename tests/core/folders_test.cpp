/*
 * Checks where the program keeps its data and how the folders there are named and created. A
 * common folder is chosen first, dataFolderIn adds the program's own folder name to it,
 * forDataFolder derives the paths below, and createMissing makes them on disk and returns those it
 * could not make. An empty path stands for "no data folder" through the whole chain, so that
 * nothing is created relative to the working folder.
 */
#include "core/commonappdata.h"
#include "core/folders.h"
#include "support/tempdir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zoobrix {
namespace {

struct SourceCase
{
    // Null stands for a variable that is not set, as std::getenv reports it.
    const char* environment;
    bool systemWritable;
    std::string userData;
    std::string expected;
};

class CommonAppDataChoice : public ::testing::TestWithParam<SourceCase>
{};

TEST_P(CommonAppDataChoice, FirstUsableSourceWins)
{
    const SourceCase& c = GetParam();
    EXPECT_EQ(chooseCommonAppDataFolder(c.environment, c.systemWritable, c.userData), c.expected);
}

// The environment value wins if it is not blank, even when the system folder is not writable, and
// its trailing blank is kept. After it comes /var/lib if that is writable, then the user's data
// folder. If that is empty too, the answer is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, CommonAppDataChoice,
    ::testing::Values(SourceCase{"/srv/kiosk", true, "/home/a/.local/share", "/srv/kiosk"},
                      SourceCase{"/srv/kiosk ", false, "", "/srv/kiosk "},
                      SourceCase{" \t", true, "/home/a/.local/share", "/var/lib"},
                      SourceCase{"", false, "/home/a/.local/share", "/home/a/.local/share"},
                      SourceCase{nullptr, true, "/home/a/.local/share", "/var/lib"},
                      SourceCase{nullptr, false, "/home/a/.local/share", "/home/a/.local/share"},
                      SourceCase{nullptr, false, "", ""}));

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied before setenv runs, because the text that getenv points to may
        // change or vanish with that call.
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        setenv(name, value, 1);
    }
    // A variable that was not set is removed again, since an empty value is not the same as none.
    ~ScopedEnvironment()
    {
        if (m_old) {
            setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    // A copy would restore the variable a second time, possibly over a later change.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    // Holds no value if the variable was not set before.
    std::optional<std::string> m_old;
};

TEST(CommonAppDataFolder, EnvironmentVariableComesFirst)
{
    ScopedEnvironment variable("ZOOBRIX_COMMON_APPDATA", "/srv/kiosk data");
    EXPECT_EQ(commonAppDataFolder(), "/srv/kiosk data");
}

TEST(CommonAppDataFolder, BlankVariableIsIgnored)
{
    ScopedEnvironment variable("ZOOBRIX_COMMON_APPDATA", "   ");
    // What comes instead depends on the machine, so the test only demands that the blank value is
    // not passed on.
    const std::string folder = commonAppDataFolder();
    EXPECT_FALSE(isBlank(folder));
    EXPECT_NE(folder, "   ");
}

struct DataFolderCase
{
    std::string answer;
    std::filesystem::path dataFolder;
};

class DataFolderIn : public ::testing::TestWithParam<DataFolderCase>
{};

TEST_P(DataFolderIn, AnswerFollowedByZoobrix2)
{
    EXPECT_EQ(Folders::dataFolderIn(GetParam().answer), GetParam().dataFolder);
}

// A trailing slash does not lead to a double separator, and a trailing blank belongs to the
// folder's name. A blank answer gives an empty path and not the relative path "zoobrix2".
INSTANTIATE_TEST_SUITE_P(Table, DataFolderIn,
                         ::testing::Values(DataFolderCase{"/var/lib", "/var/lib/zoobrix2"},
                                           DataFolderCase{"/var/lib/", "/var/lib/zoobrix2"},
                                           DataFolderCase{"/srv/a b ", "/srv/a b /zoobrix2"},
                                           DataFolderCase{"", ""}, DataFolderCase{" \t ", ""}));

TEST(FoldersLayout, NamesBelowTheDataFolder)
{
    const Folders folders = Folders::forDataFolder("/var/lib/zoobrix2", "/opt/zoobrix");
    EXPECT_EQ(folders.programFolder, "/opt/zoobrix");
    EXPECT_EQ(folders.usersFolder, "/var/lib/zoobrix2/gebruikers");
    EXPECT_EQ(folders.themesFolder, "/var/lib/zoobrix2/themas");
    EXPECT_EQ(folders.downloadsFolder, "/var/lib/zoobrix2/downloads");
    EXPECT_EQ(folders.videoFolder, "/var/lib/zoobrix2/video");
    EXPECT_EQ(folders.versionCheckFile(), "/var/lib/zoobrix2/currver.tmp");
}

TEST(FoldersCreation, CleanDataFolderGetsAllFourWithParents)
{
    test::TempDir root;
    // Neither "common" nor "zoobrix2" exists yet, so the parents have to be created as well.
    const Folders folders = Folders::forDataFolder(root / "common" / "zoobrix2");
    EXPECT_TRUE(folders.createMissing().empty());
    for (const auto* folder :
         {&folders.usersFolder, &folders.downloadsFolder, &folders.themesFolder, &folders.videoFolder}) {
        EXPECT_TRUE(std::filesystem::is_directory(*folder)) << *folder;
    }
    // A second start finds them all and changes nothing.
    test::writeBytes(folders.usersFolder / "Piet.usr", "[Beveiliging]\r\n");
    EXPECT_TRUE(folders.createMissing().empty());
    EXPECT_EQ(test::readBytes(folders.usersFolder / "Piet.usr"), "[Beveiliging]\r\n");
}

TEST(FoldersCreation, FolderThatCannotBeMadeIsReportedAndTheOthersAreMade)
{
    test::TempDir root;
    const Folders folders = Folders::forDataFolder(root / "zoobrix2");
    // The file takes the place of the themes folder, so that one cannot be created. The three
    // others must not suffer from it.
    test::writeBytes(folders.themesFolder, "a file where the folder should be");
    const auto notCreated = folders.createMissing();
    ASSERT_EQ(notCreated.size(), 1u);
    EXPECT_EQ(notCreated.front(), folders.themesFolder);
    EXPECT_TRUE(std::filesystem::is_directory(folders.usersFolder));
    EXPECT_TRUE(std::filesystem::is_directory(folders.downloadsFolder));
    EXPECT_TRUE(std::filesystem::is_directory(folders.videoFolder));
}

TEST(FoldersCreation, NoDataFolderCreatesNothingAnywhere)
{
    test::TempDir workingFolder;
    const auto previous = std::filesystem::current_path();
    // Moves to an empty folder, so that anything created by a relative path would land there and
    // be seen.
    std::filesystem::current_path(workingFolder.path());
    const Folders folders = Folders::forDataFolder({});
    const auto notCreated = folders.createMissing();
    // Goes back before the checks and before the temporary folder is removed, as the working
    // folder counts for the whole process.
    std::filesystem::current_path(previous);

    // All four count as not created although their paths are empty, so the caller does learn of
    // the problem.
    EXPECT_EQ(notCreated.size(), 4u);
    EXPECT_TRUE(folders.usersFolder.empty());
    EXPECT_TRUE(folders.versionCheckFile().empty());
    EXPECT_TRUE(std::filesystem::is_empty(workingFolder.path()));
}

} // namespace
} // namespace zoobrix
