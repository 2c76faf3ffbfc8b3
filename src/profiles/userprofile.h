#pragma once

#include <string>
#include <vector>

namespace zoobrix {

// The settings of one user, one field per key of the profile file, named by its key. The values here are
// the initial values of the active record before any profile has been read in this run; the read
// defaults for a key missing from an existing file are a different matter (see profilefile.h).
struct UserProfile
{
    // [Beveiliging]
    bool Kindonvriendelijk = false;
    bool Kindvriendelijk = false;
    bool Nieteruit = false;
    bool Geendialoog = false;
    bool Blokmenu = false;
    bool Restart = false;
    bool Blokdoc = false;
    bool Blokpdf = false;
    bool Blokxls = false;
    bool Bloktxt = false;
    bool Blokppt = false;
    bool Toonmpg = false;
    bool Toonmpeg = false;
    bool Toonasf = false;
    bool Toonwmv = false;
    bool Toonmov = false;
    bool Toonavi = false;
    bool Toonrealmedia = false;
    bool ToonWindowsMedia = false;
    bool ToonQuickTime = false;

    // [Extra]
    bool Hidenavigatieknoppen = false;
    bool Hidethema = false;
    bool Hideuser = false;
    bool Hidenavbalk = false;
    bool Toonsluit = false;
    bool Hideadres = false;
    bool Hideprint = false;
    bool StartTijdKlok = false;
    bool StartWisselKlok = false;
    bool ToonHint = false;
    std::string MinTijdKlok = "30";
    std::string MinWisselKlok = "5";

    // [Favorieten]
    std::string StartURL;
    std::vector<std::string> gebruikfav; // allowed themes, in order

    bool operator==(const UserProfile&) const = default;
};

} // namespace zoobrix
