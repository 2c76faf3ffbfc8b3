#pragma once

namespace zoobrix {

// The layouts, styles and pictures of the supervision windows and parts, compiled into the program under
// this prefix.
inline constexpr const char* supervisionResourcePrefix = "/org/zoobrix/supervision/";

// Registers them; only the first call does anything.
void registerSupervisionResources();

} // namespace zoobrix
