#pragma once

#include "core/folders.h"
#include "core/programstate.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// The steps of the main window's initialiser that need no window: program state, data folder and its
// layout, first-run marker and start user. The window runs prepare() while it is created, does its own
// work (texts, hook, favourite places) and then finish().
class MainInitialiser
{
public:
    static constexpr std::string_view applicationTitle = "Zoobrix - De Glimmerwick";
    // Shown when there is no common application data folder; start-up goes on without a data folder.
    static constexpr std::string_view noDataFolderMessage =
        "You don't have Internet Explorer 6.0 or higher installed";
    // What that means on this system, shown beneath it.
    static constexpr std::string_view noDataFolderDetail =
        "Zoobrix found no folder to keep its data in. Set ZOOBRIX_COMMON_APPDATA to a folder it may write "
        "to.";

    struct Input
    {
        std::string commonAppData;                    // the answer of commonAppDataFolder()
        std::filesystem::path programFolder;          // the folder of the program file
        std::optional<std::string> startUserArgument; // the first command-line argument, when given
    };

    struct Report
    {
        bool noDataFolder = false; // show noDataFolderMessage
        std::vector<std::filesystem::path>
            foldersNotCreated;  // not reported to the user; later file work there fails
        bool completed = false; // false: the first-run marker could not be written and the window must skip
                                // the rest of its initialiser (start user, hook, favourite places, finish())
    };

    // Sets folders and the start-up fields of state, creates the missing data folders, checks the
    // first-run marker and, when that succeeded, chooses the start user.
    static Report prepare(ProgramState& state, Folders& folders, const Input& input);

    // The end of the initialiser: the initialiser's own navigation is over.
    static void finish(ProgramState& state);
};

} // namespace zoobrix
