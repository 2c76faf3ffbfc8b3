/*
 * Runs the close rule over all four combinations of Nieteruit and exitRequested, checking its
 * answer and the steps it takes. A recorder stands in for the real steps, so their order can be
 * read without ending a main loop.
 */
#include "browser/closerule.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

class RecordingSteps : public CloseRule::Steps
{
public:
    void stopMediaPlayback() override { calls.push_back("stopMediaPlayback"); }
    void releasePictureFrame() override { calls.push_back("releasePictureFrame"); }
    void stopMainLoop() override { calls.push_back("stopMainLoop"); }
    std::vector<std::string> calls;
};

struct CloseCase
{
    bool nieteruit;
    bool exitRequested;
    bool closes;
};

class CloseRequest : public ::testing::TestWithParam<CloseCase>
{};

TEST_P(CloseRequest, ClosesOnlyWithoutNieteruitOrOnExit)
{
    const CloseCase& c = GetParam();
    UserProfile profile;
    profile.Nieteruit = c.nieteruit;
    ProgramState state;
    state.exitRequested = c.exitRequested;
    RecordingSteps steps;

    EXPECT_EQ(CloseRule::handleCloseRequest(profile, state, steps), c.closes);
    // Media playback stops even when closing is refused. When it is allowed, the picture frame is
    // released before the main loop is stopped, and comparing the lists checks that order too.
    const std::vector<std::string> expected =
        c.closes ? std::vector<std::string>{"stopMediaPlayback", "releasePictureFrame", "stopMainLoop"}
                 : std::vector<std::string>{"stopMediaPlayback"};
    EXPECT_EQ(steps.calls, expected);
}

// Only Nieteruit without an exit request refuses; the request overrides it in the last row.
INSTANTIATE_TEST_SUITE_P(Table, CloseRequest,
                         ::testing::Values(CloseCase{false, false, true}, CloseCase{false, true, true},
                                           CloseCase{true, false, false}, CloseCase{true, true, true}));

} // namespace
} // namespace zoobrix
