#pragma once

#include <string>

namespace zoobrix {

// The program-wide state: one record for the whole run, read and written directly by the windows and
// their logic, always on the user-interface thread (so it carries no lock). The values below are the
// values before start-up sets them.
struct ProgramState
{
    std::string activeUser;  // the user whose profile is in effect; empty when none
    std::string activeTheme; // the theme whose favourites and URL lists are in effect

    bool filterOn = true;            // false lets every address through the navigation gate
    bool menuLocked = false;         // the parents' menu is locked
    bool updateCheckStarted = false; // the update timer was started in this run; never cleared
    bool exitRequested = false;      // the user chose to end the program (allows closing with Nieteruit on)
    bool mediaTransferAbandoned = false; // a media fetch in progress is to be thrown away
    bool firstRun = false;               // the program had never run on this machine before this start
    bool recentClick = false;     // the user clicked less than 250 ms ago: the next navigation is theirs
    bool blockedListStale = true; // the blocked addresses belong to an earlier page
    bool popupMode = false;       // the page loading in the main browser came from a pop-up window
    bool mediaDiverted = false;   // the last navigation went to the media player instead

    std::string lastAddress;  // the most recent address the main browser announced; starts as the start page
    std::string popupAddress; // the address of the last pop-up request
};

} // namespace zoobrix
