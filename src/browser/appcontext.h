#pragma once

#include "common/programsettings.h"
#include "core/folders.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "filter/gateservices.h"
#include "filter/subresourcefilter.h"
#include "filter/themelistaccess.h"
#include "filter/urllists.h"
#include "platform/network/filteringproxy.h"
#include "platform/repeatingtimer.h"
#include "profiles/userprofile.h"
#include "supervision/browsingclock.h"

#include <filesystem>
#include <memory>

namespace zoobrix {

class MediaPlayer;

// Everything that lives for the whole run of the browser, created once in main() and handed by
// reference to the windows and their parts. There are no other globals.
//
// Members refer to earlier members (the URL lists read the themes folder and the active theme, the rules
// read the profile, settings, lists and data folder), so the order of declaration matters. The services
// are made with the context, before any window, and are never replaced.
struct AppContext
{
    // The services as the program starts them; what is left empty gets the program's own.
    struct Services
    {
        std::unique_ptr<TimerSource> timers;  // the clocks' timers; none: the main loop's
        std::unique_ptr<MediaDecision> media; // none: the program's own media player
        std::filesystem::path snapshotFile;   // the web processes' blacklist; none: in the runtime folder
    };

    explicit AppContext(Services services = {});
    AppContext(const AppContext&) = delete;
    ~AppContext();
    AppContext& operator=(const AppContext&) = delete;

    ProgramState state;
    Folders folders;
    UserProfile profile;      // the active user's settings
    ProgramSettings settings; // the program's own configuration ("zoobrix.ini" in the program folder)

    // The active theme's whitelist, blacklist and pop-up list.
    UrlLists lists{folders.themesFolder, state.activeTheme};
    // The list rules over them.
    FilterRules rules{profile, settings, lists, folders.dataFolder, folders.programFolder};

    AddressList blockedList;  // the addresses blocked since the user's last navigation
    AddressList visitedSites; // the quick menu's visited sites, newest first
    AddressList reviewList;   // the "http://" addresses opened since the user's last navigation

    // The timers of the clocks and the window watcher.
    const std::unique_ptr<TimerSource> timers;
    // The time clock, which the navigation gate asks whether browsing time is up.
    BrowsingClock timeClock{*timers};
    // The media player as the navigation gate sees it.
    const std::unique_ptr<MediaDecision> media;
    // The program's own media player, when media is it (a test may give another): the main window gives
    // it its page.
    MediaPlayer* const mediaPlayer;
    // The blacklist of the engine's web processes, kept in step with the lists, the profile and the
    // filter switch.
    SubresourceFilter subresourceFilter;
    // The lists as the theme area's editors change them: saving and loading keep the web processes in step.
    ThemeListAccess listAccess{lists, subresourceFilter};
    // The proxy in front of the engine: every request the engine sends, whatever its road, is judged by
    // the same blacklist before it leaves the computer.
    FilteringProxy networkGuard;

    // The proxy address that every request of the engine and of the transfers goes to.
    std::string guardAddress() const;
};

} // namespace zoobrix
