/*
 * Checks how the pause before a browser restart is computed from the previous pause and the time
 * the browser ran, and how it is passed on as text. Both parts work on plain values, so the tests
 * neither wait nor start anything.
 */
#include "watchdog/restartpause.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct PauseCase
{
    // Becomes part of the test's name, so only letters and digits are suitable.
    const char* name;
    std::optional<milliseconds> previous;
    milliseconds ran;
    milliseconds expected;
};

class Pause : public ::testing::TestWithParam<PauseCase>
{};

TEST_P(Pause, GrowsWhileTheBrowserKeepsFailingSoonAfterItsStart)
{
    EXPECT_EQ(RestartPause::next(GetParam().previous, GetParam().ran).count(), GetParam().expected.count());
}

// The pause doubles up to a minute: 40000 gives 60000, not 80000. A run of 59 seconds still counts
// as short; 60 starts again at 300. Doubling 0 would stay 0, so that too gives 300.
INSTANTIATE_TEST_SUITE_P(
    Table, Pause,
    ::testing::Values(PauseCase{"FirstFailure", std::nullopt, seconds(2), milliseconds(300)},
                      PauseCase{"FailsAgainSoon", milliseconds(300), seconds(2), milliseconds(600)},
                      PauseCase{"AndAgain", milliseconds(600), seconds(59), milliseconds(1200)},
                      PauseCase{"NeverLongerThanAMinute", milliseconds(40000), seconds(1),
                                milliseconds(60000)},
                      PauseCase{"RanAMinute", milliseconds(60000), seconds(60), milliseconds(300)},
                      PauseCase{"ABrokenPreviousPause", milliseconds(0), seconds(1), milliseconds(300)}),
    [](const ::testing::TestParamInfo<PauseCase>& param) { return std::string(param.param.name); });

TEST(RestartPauseTest, TravelsThroughTheEnvironment)
{
    EXPECT_EQ(RestartPause::read(RestartPause::write(milliseconds(1200)).c_str()), milliseconds(1200));
    // A number that is too large is cut to the longest pause, while malformed text gives no value.
    EXPECT_EQ(RestartPause::read("99999999"), RestartPause::longest);
    for (const char* bad : {"", "-5", "12ms", "x"}) {
        EXPECT_FALSE(RestartPause::read(bad).has_value()) << bad;
    }
    // std::getenv returns null for an unset variable.
    EXPECT_FALSE(RestartPause::read(nullptr).has_value());
}

} // namespace
} // namespace zoobrix
