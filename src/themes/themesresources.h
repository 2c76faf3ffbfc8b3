#pragma once

namespace zoobrix {

// The layouts and styles of the theme windows and parts, compiled into the program under this prefix.
inline constexpr const char* themesResourcePrefix = "/org/zoobrix/themes/";

// Registers them; only the first call does anything.
void registerThemesResources();

} // namespace zoobrix
