/*
 * Runs WindowTolerance::tolerated over a table of windows and compares each verdict with the
 * expected one. A row holds a window, at most one profile switch to turn on, and the verdict; the
 * one test body builds a fresh UserProfile for it, so no switch carries over between rows. The ids
 * of our process, our window and the player process are the same for all rows.
 */
#include "supervision/windowtolerance.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

constexpr int ownPid = 100;
// The first row pairs this id with process 0, and the dialog row pairs another id with ownPid, so
// being ours by window and being ours by process are covered apart.
constexpr unsigned long ownWindow = 0x400001;
constexpr int playerPid = 300;

struct ToleranceCase
{
    const char* what;
    ActiveWindow window;
    bool UserProfile::*profileSwitch; // switched on for the case; nullptr: none
    bool tolerated;
};

class WindowToleranceTest : public ::testing::TestWithParam<ToleranceCase>
{};

TEST_P(WindowToleranceTest, DecidesWhichWindowStaysInFront)
{
    const ToleranceCase& c = GetParam();
    UserProfile profile;
    // A null member pointer must not be applied to the profile, so rows without a switch keep the
    // profile's defaults.
    if (c.profileSwitch != nullptr) {
        profile.*(c.profileSwitch) = true;
    }
    // The player is tied to ToonWindowsMedia in every row, so the two totem rows differ only in
    // which switch is on: the tied one gives true, ToonQuickTime gives false.
    const WindowTolerance::PlayerProcess player{playerPid, &UserProfile::ToonWindowsMedia};
    EXPECT_EQ(WindowTolerance::tolerated(c.window, profile, ownPid, ownWindow, player), c.tolerated)
        << c.what;
}

// The QuickTimePlayer window appears twice with different switches, which pins down that one
// player's switch does not let another player through.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowToleranceTest,
    ::testing::Values(
        ToleranceCase{"our main window", {ownWindow, "glimmerwick", "Glimmerwick", 0}, nullptr, true},
        ToleranceCase{"our dialog", {0x400077, "glimmerwick", "Glimmerwick", ownPid}, nullptr, true},
        ToleranceCase{"a foreign terminal", {0x600001, "xterm", "XTerm", 555}, nullptr, false},
        ToleranceCase{"a window that names no process", {0x600001, "xterm", "XTerm", 0}, nullptr, false},
        ToleranceCase{"the standard dialog class", {0x600002, "x", "#32770", 555}, nullptr, true},
        ToleranceCase{"winamp in the instance, switch on",
                      {0x600003, "WinAmp", "Audio", 555},
                      &UserProfile::ToonWindowsMedia,
                      true},
        ToleranceCase{"winamp, switch off", {0x600003, "winamp", "Winamp", 555}, nullptr, false},
        ToleranceCase{"media player in the class",
                      {0x600004, "x", "Some Media Player", 555},
                      &UserProfile::ToonWindowsMedia,
                      true},
        ToleranceCase{"quicktime with its own switch",
                      {0x600005, "QuickTimePlayer", "x", 555},
                      &UserProfile::ToonQuickTime,
                      true},
        ToleranceCase{"quicktime under another switch",
                      {0x600005, "QuickTimePlayer", "x", 555},
                      &UserProfile::ToonWindowsMedia,
                      false},
        ToleranceCase{
            "realplayer", {0x600006, "x", "GeminiWindowClass", 555}, &UserProfile::Toonrealmedia, true},
        ToleranceCase{"our player while its switch is on",
                      {0x600007, "totem", "Totem", playerPid},
                      &UserProfile::ToonWindowsMedia,
                      true},
        ToleranceCase{"our player with its switch off",
                      {0x600007, "totem", "Totem", playerPid},
                      &UserProfile::ToonQuickTime,
                      false}));

} // namespace
} // namespace zoobrix
