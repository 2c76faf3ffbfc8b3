/*
 * Checks the start of the program as one sequence: prepare sets up the folders, then the first-run
 * marker, then the user to start with, and finish ends the start-up phase. Results go into the
 * caller's ProgramState and Folders, while the report tells how far the sequence came. Without a
 * data folder or a marker that can be written it stops early, and completed stays false.
 */
#include "core/maininitialiser.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

// Without an argument the optional stays empty, which sends prepare to the start user file; an
// empty string would count as an argument.
MainInitialiser::Input inputFor(const std::filesystem::path& commonAppData,
                                std::optional<std::string> argument = std::nullopt)
{
    MainInitialiser::Input input;
    input.commonAppData = commonAppData.string();
    input.programFolder = "/opt/zoobrix";
    input.startUserArgument = std::move(argument);
    return input;
}

TEST(MainInitialiser, FirstStartOnACleanMachine)
{
    test::TempDir common;
    ProgramState state;
    Folders folders;
    // The code between the two names stands for a blank, so the active user becomes "Anna Maria".
    const auto report = MainInitialiser::prepare(state, folders, inputFor(common.path(), "Anna#&#$#Maria"));

    EXPECT_TRUE(report.completed);
    EXPECT_FALSE(report.noDataFolder);
    EXPECT_TRUE(report.foldersNotCreated.empty());
    EXPECT_EQ(folders.dataFolder, common / "zoobrix2");
    EXPECT_EQ(folders.programFolder, "/opt/zoobrix");
    for (const char* name : {"gebruikers", "themas", "downloads", "video"}) {
        EXPECT_TRUE(std::filesystem::is_directory(common / "zoobrix2" / name)) << name;
    }
    EXPECT_EQ(test::readBytes(common / "zoobrix2" / "gestart.zst"), "gestart\r\n");
    EXPECT_TRUE(state.firstRun);
    EXPECT_EQ(state.activeUser, "Anna Maria");
    EXPECT_TRUE(state.recentClick);
    EXPECT_TRUE(state.filterOn);
    EXPECT_TRUE(state.blockedListStale);

    // recentClick is set during preparation and cleared only here, so finish has to follow
    // prepare.
    MainInitialiser::finish(state);
    EXPECT_FALSE(state.recentClick);
    EXPECT_FALSE(state.popupMode);
}

TEST(MainInitialiser, NextStartReadsTheStartUserFile)
{
    test::TempDir common;
    // With the marker already in place this is not a first start.
    test::writeBytes(common / "zoobrix2" / "gestart.zst", "gestart\r\n");
    test::writeBytes(common / "zoobrix2" / "start.zst", "Piet\r\nJan\r\n");
    ProgramState state;
    // Both flags are set beforehand to show that prepare resets what an earlier run left in the
    // state.
    state.exitRequested = true;
    state.mediaTransferAbandoned = true;
    Folders folders;
    const auto report = MainInitialiser::prepare(state, folders, inputFor(common.path()));

    EXPECT_TRUE(report.completed);
    EXPECT_FALSE(state.firstRun);
    EXPECT_EQ(state.activeUser, "Piet");
    EXPECT_FALSE(state.exitRequested);
    EXPECT_FALSE(state.mediaTransferAbandoned);
}

TEST(MainInitialiser, UnwritableMarkerSkipsTheRest)
{
    test::TempDir common;
    // A folder with the marker's name keeps the marker from being written.
    std::filesystem::create_directories(common / "zoobrix2" / "gestart.zst");
    ProgramState state;
    Folders folders;
    const auto report = MainInitialiser::prepare(state, folders, inputFor(common.path(), "Anna"));

    EXPECT_FALSE(report.completed);
    EXPECT_TRUE(state.firstRun);
    // The user is chosen after the marker step, so "Anna" is not taken over. The folders come
    // before it and do exist.
    EXPECT_EQ(state.activeUser, "");
    EXPECT_TRUE(std::filesystem::is_directory(folders.videoFolder));
}

TEST(MainInitialiser, NoCommonAppDataFolder)
{
    ProgramState state;
    Folders folders;
    const auto report = MainInitialiser::prepare(state, folders, inputFor(" ", "Anna"));

    EXPECT_TRUE(report.noDataFolder);
    EXPECT_FALSE(report.completed);
    EXPECT_TRUE(folders.dataFolder.empty());
    // The program folder does not depend on the data folder and is filled in all the same.
    EXPECT_EQ(folders.programFolder, "/opt/zoobrix");
}

} // namespace
} // namespace zoobrix
