/*
 * Checks the marker file in the data folder that tells a first start from later ones. A check
 * looks for the marker, writes it if there is none, and reports both whether this is the first run
 * and whether writing failed.
 */
#include "core/firstrunmarker.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

TEST(FirstRunMarker, FirstStartWritesTheMarkerAndTheNextDoesNot)
{
    test::TempDir data;
    const auto first = FirstRunMarker::check(data.path());
    EXPECT_TRUE(first.firstRun);
    EXPECT_FALSE(first.writeFailed);
    EXPECT_EQ(test::readBytes(data / "gestart.zst"), "gestart\r\n");

    const auto second = FirstRunMarker::check(data.path());
    EXPECT_FALSE(second.firstRun);
    EXPECT_FALSE(second.writeFailed);
}

TEST(FirstRunMarker, AnyExistingMarkerCountsAndIsLeftAlone)
{
    test::TempDir data;
    // Existence is enough: the marker is empty and in capitals, yet it is neither rewritten nor
    // joined by a second one.
    test::writeBytes(data / "GESTART.ZST", "");
    EXPECT_FALSE(FirstRunMarker::check(data.path()).firstRun);
    EXPECT_EQ(test::readBytes(data / "GESTART.ZST"), "");
    EXPECT_FALSE(std::filesystem::exists(data / "gestart.zst"));
}

TEST(FirstRunMarker, MarkerThatCannotBeWrittenIsReported)
{
    test::TempDir data;
    // A folder standing in the marker's place: the file can never be written, even by root.
    std::filesystem::create_directory(data / "gestart.zst");
    const auto result = FirstRunMarker::check(data.path());
    EXPECT_TRUE(result.firstRun);
    EXPECT_TRUE(result.writeFailed);

    // A regular file as data folder, and then no folder at all, leave nowhere to put the marker.
    test::writeBytes(data / "file", "x");
    EXPECT_TRUE(FirstRunMarker::check(data / "file").writeFailed);
    EXPECT_TRUE(FirstRunMarker::check({}).writeFailed);
}

} // namespace
} // namespace zoobrix
