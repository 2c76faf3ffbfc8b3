#pragma once

#include "core/folders.h"
#include "core/programstate.h"
#include "common/programsettings.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "filter/gateservices.h"
#include "filter/nullmediadecision.h"
#include "filter/nulltimeclock.h"
#include "filter/urllists.h"
#include "profiles/userprofile.h"

#include <memory>

namespace zoobrix {

// Everything that lives for the whole run of the browser, created once in main() and handed by
// reference to the windows and their logic. There are no other globals.
//
// Members refer to earlier members (the URL lists read the themes folder and the active theme, the rules
// read the profile, settings, lists and data folder), so the order of declaration matters.
struct AppContext
{
    ProgramState state;
    Folders folders;
    UserProfile profile;      // the active user's settings
    ProgramSettings settings; // the program's own configuration ("zoobrix.ini" in the program folder)

    // The active theme's whitelist, blacklist and pop-up list.
    UrlLists lists{folders.themesFolder, state.activeTheme};
    // The list rules over them.
    FilterRules rules{profile, settings, lists, folders.dataFolder};

    AddressList blockedList;  // the addresses blocked since the user's last navigation
    AddressList visitedSites; // the quick menu's visited sites, newest first
    AddressList reviewList;   // the "http://" addresses opened since the user's last navigation

    // The time clock and the media player as the navigation gate sees them. Until those exist, time is
    // never up and no address is a media address. Replace them before the main window is created.
    std::unique_ptr<TimeClock> timeClock = std::make_unique<NullTimeClock>();
    std::unique_ptr<MediaDecision> media = std::make_unique<NullMediaDecision>();

    AppContext() = default;
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
};

} // namespace zoobrix
