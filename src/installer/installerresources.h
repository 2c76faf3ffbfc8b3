#pragma once

#include <string_view>

namespace zoobrix {

inline constexpr std::string_view installerResourcePrefix = "/org/zoobrix/installer/";

// Makes the installer's layouts, style and picture known to GIO (once).
void registerInstallerResources();

} // namespace zoobrix
