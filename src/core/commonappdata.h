#pragma once

#include <string>
#include <string_view>

namespace zoobrix {

// The machine's common application data folder, under which the program keeps all data of all users:
//  1. the environment variable ZOOBRIX_COMMON_APPDATA when it is set and not blank;
//  2. else "/var/lib" when this process may write there;
//  3. else the user's data folder ($XDG_DATA_HOME, normally ~/.local/share).
// Empty when none of them can be found. The value is returned as found, blanks included.
std::string commonAppDataFolder();

// The same choice with its inputs given: environmentValue is the variable's value (nullptr when
// unset), userDataFolder the user's data folder (empty when unknown).
std::string chooseCommonAppDataFolder(const char* environmentValue, bool systemFolderWritable,
                                      std::string_view userDataFolder);

// Whether text holds nothing but blanks and control characters.
bool isBlank(std::string_view text);

inline constexpr std::string_view commonAppDataVariable = "ZOOBRIX_COMMON_APPDATA";
inline constexpr std::string_view systemDataFolder = "/var/lib";

} // namespace zoobrix
