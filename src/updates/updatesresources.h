#pragma once

namespace zoobrix {

// The layout, style and picture of the update offer, compiled into the program under this prefix.
inline constexpr const char* updatesResourcePrefix = "/org/zoobrix/updates/";

// Registers them; only the first call does anything.
void registerUpdatesResources();

} // namespace zoobrix
