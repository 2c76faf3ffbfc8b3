#pragma once

#include "common/programsettings.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "filter/gatefakes.h"
#include "profiles/userprofile.h"

#include <filesystem>
#include <string>

namespace zoobrix::test {

// What the filter's decisions read and write, all in memory: the program state, a profile, the active
// theme's three lists (whitelist kids.example, blacklist bad.example; its files are never read) with
// the rules over them, the blocked addresses, and one log for every call the fakes receive. The profile
// blocks blacklisted sites.
struct FilterWorld
{
    FilterWorld()
    {
        profile.Kindonvriendelijk = true;
        lists.add(UrlListKind::whitelist, "http://kids.example");
        lists.add(UrlListKind::blacklist, "http://bad.example");
    }

    ProgramState state;
    UserProfile profile;
    ProgramSettings settings;
    std::filesystem::path themesFolder = "/nonexistent/themas";
    std::string activeTheme = "Dieren";
    std::filesystem::path dataFolder = "/nonexistent/zoobrix2";
    UrlLists lists{themesFolder, activeTheme};
    FilterRules rules{profile, settings, lists, dataFolder};
    AddressList blocked;
    CallLog log;
};

} // namespace zoobrix::test
