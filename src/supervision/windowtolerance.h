#pragma once

#include "platform/desktop/activewindow.h"
#include "profiles/userprofile.h"

#include <optional>

namespace zoobrix {

// Which window in front the window watcher leaves there: the program's own windows, a player that the
// program itself started for a switch of the profile that is on, the standard dialog class, and the
// players the profile allows, known by a text in either part of the window's class (letter case ignored).
class WindowTolerance
{
public:
    // A player process the program started, tolerated while the profile switch it was started for is on.
    struct PlayerProcess
    {
        int pid = 0;
        bool UserProfile::*profileSwitch = nullptr;
    };

    static bool tolerated(const ActiveWindow& window, const UserProfile& profile, int ownPid,
                          unsigned long ownWindow, const std::optional<PlayerProcess>& player);
};

} // namespace zoobrix
