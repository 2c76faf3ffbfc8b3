// Sounds from the program folder: started at once, never waited for; a missing file is not heard.

#include "gtkenvironment.h"
#include "platform/desktop/soundplayer.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

TEST(SoundPlayer, PlaysOnlyFilesOfTheProgramFolder)
{
    TempDir folder;
    std::filesystem::copy_file(std::filesystem::path(ZOOBRIX_DATA_DIR) / "verboden.wav",
                               folder / "verboden.wav");
    // This file really exists one level above the program folder, so "../outside.wav" has to be
    // refused for its place and not because it is missing.
    writeBytes(folder.path().parent_path() / "outside.wav", "");
    SoundPlayer player(folder.path());
    std::vector<std::string> started;
    player.signalStarted().connect([&](const std::string& name) { started.push_back(name); });

    for (const char* name : {"klik.wav", "", "..", "../outside.wav", "sub/verboden.wav"}) {
        player.play(name);
    }
    EXPECT_TRUE(started.empty());

    player.play("verboden.wav");
    // Checked without running the main loop: the signal comes during play() itself.
    EXPECT_EQ(started, std::vector<std::string>{"verboden.wav"});
    runFor(100ms);
    player.play("verboden.wav");
    EXPECT_EQ(started.size(), 2u);
    std::filesystem::remove(folder.path().parent_path() / "outside.wav");
}

// The started signal tells that playing was begun, not that the file could be decoded, so the
// broken file counts too and the expected total is 2.
TEST(SoundPlayer, ABrokenSoundFileIsNotHeardAndSpoilsNothing)
{
    TempDir folder;
    writeBytes(folder / "klik.wav", "RIFF this is no sound at all");
    std::filesystem::copy_file(std::filesystem::path(ZOOBRIX_DATA_DIR) / "verboden.wav",
                               folder / "verboden.wav");
    SoundPlayer player(folder.path());
    int started = 0;
    player.signalStarted().connect([&](const std::string&) { ++started; });
    player.play("klik.wav");
    // Gives the main loop time to deal with the broken file's failure before the next sound is
    // asked for.
    runFor(200ms);
    player.play("verboden.wav");
    runFor(100ms);
    EXPECT_EQ(started, 2);
}

} // namespace
} // namespace zoobrix::test
