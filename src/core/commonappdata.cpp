/*
 * Picks the folder under which the program keeps its data. commonAppDataFolder() gathers the
 * answers from the environment, the file system and GLib, and chooseCommonAppDataFolder() ranks
 * them without asking the system anything itself. Both test the variable with isBlank(), so they
 * agree on when it counts.
 */
#include "core/commonappdata.h"

#include <algorithm>
#include <cstdlib>
#include <glib.h>
#include <unistd.h>

namespace zoobrix {

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a blank
        // without the cast. Empty text counts as blank.
        return static_cast<unsigned char>(c) <= static_cast<unsigned char>(' ');
    });
}

std::string chooseCommonAppDataFolder(const char* environmentValue, bool systemFolderWritable,
                                      std::string_view userDataFolder)
{
    if (environmentValue != nullptr && !isBlank(environmentValue)) {
        return environmentValue;
    }
    if (systemFolderWritable) {
        return std::string(systemDataFolder);
    }
    return std::string(userDataFolder);
}

std::string commonAppDataFolder()
{
    // Each source is asked only when the ones before it gave nothing.
    const char* environmentValue = std::getenv(std::string(commonAppDataVariable).c_str());
    const bool useEnvironment = environmentValue != nullptr && !isBlank(environmentValue);
    const bool systemFolderWritable =
        !useEnvironment && ::access(std::string(systemDataFolder).c_str(), W_OK) == 0;
    const char* userDataFolder = useEnvironment || systemFolderWritable ? nullptr : g_get_user_data_dir();
    // A string_view must not be built from a null pointer, so a folder that was not asked for goes
    // in as empty text.
    return chooseCommonAppDataFolder(environmentValue, systemFolderWritable,
                                     userDataFolder != nullptr ? userDataFolder : "");
}

} // namespace zoobrix
