#pragma once

namespace zoobrix {

// The layouts, style and pictures of the user manager and the new-user wizard, compiled into the program
// under this prefix.
inline constexpr const char* profilesResourcePrefix = "/org/zoobrix/profiles/";

// Registers them; only the first call does anything.
void registerProfilesResources();

} // namespace zoobrix
