#pragma once

namespace zoobrix {

// The layout, style and pictures of the quick menu, compiled into the program under this prefix.
inline constexpr const char* quickMenuResourcePrefix = "/org/zoobrix/quickmenu/";

// Registers them; only the first call does anything.
void registerQuickMenuResources();

} // namespace zoobrix
