/*
 * Runs from exact tests to a text search: identity, then the dialog class, then a started player,
 * and last the table of class texts. Table entries count only while their profile switch is on.
 * The first match ends the search, and without one the window is not tolerated.
 */
#include "supervision/windowtolerance.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace zoobrix {

namespace {

struct ToleratedTexts
{
    bool UserProfile::*profileSwitch;
    std::array<std::string_view, 3> texts; // empty entries end the list
};

// The texts must be lower case, because they are sought in lowered names: "Winamp v1.x" matches
// through "winamp".
constexpr std::array<ToleratedTexts, 3> toleratedTexts = {{
    {&UserProfile::Toonrealmedia, {"geminiwindowclass", "", ""}},
    {&UserProfile::ToonWindowsMedia, {"media player", "wmplayerapp", "winamp"}},
    {&UserProfile::ToonQuickTime, {"quicktime", "", ""}},
}};

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool WindowTolerance::tolerated(const ActiveWindow& window, const UserProfile& profile, int ownPid,
                                unsigned long ownWindow, const std::optional<PlayerProcess>& player)
{
    // An id of 0 is tolerated outright, while a pid of 0 is not compared with the program's own.
    if (window.id == 0 || window.id == ownWindow || (window.pid != 0 && window.pid == ownPid)) {
        return true;
    }
    if (window.className == "#32770" || window.instanceName == "#32770") {
        return true;
    }
    if (player && player->pid != 0 && window.pid == player->pid && player->profileSwitch != nullptr &&
        profile.*(player->profileSwitch)) {
        return true;
    }
    const std::string instance = lowered(window.instanceName);
    const std::string className = lowered(window.className);
    for (const ToleratedTexts& entry : toleratedTexts) {
        if (!(profile.*(entry.profileSwitch))) {
            continue;
        }
        for (std::string_view text : entry.texts) {
            // Without the empty test, the filler entries would match every window, since an empty
            // text is found in any string.
            if (!text.empty() &&
                (instance.find(text) != std::string::npos || className.find(text) != std::string::npos)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace zoobrix
