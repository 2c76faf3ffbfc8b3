/*
 * Runs the window-independent part of start-up in two calls that bracket the window's own work.
 * prepare() sets recentClick and finish() clears it, so navigations in between count as the user's
 * own.
 */
#include "core/maininitialiser.h"

#include "core/commonappdata.h"
#include "core/firstrunmarker.h"
#include "core/startuser.h"

namespace zoobrix {

MainInitialiser::Report MainInitialiser::prepare(ProgramState& state, Folders& folders, const Input& input)
{
    Report report;
    state.recentClick = true;
    state.filterOn = true;
    state.blockedListStale = true;
    state.mediaTransferAbandoned = false;

    report.noDataFolder = isBlank(input.commonAppData);
    folders = Folders::forDataFolder(Folders::dataFolderIn(input.commonAppData), input.programFolder);
    // This must come before the marker check: creating the subfolders also creates the data folder
    // that the marker is written into.
    report.foldersNotCreated = folders.createMissing();

    const FirstRunMarker::Result firstRun = FirstRunMarker::check(folders.dataFolder);
    state.firstRun = firstRun.firstRun;
    if (firstRun.writeFailed) {
        // activeUser and exitRequested keep their earlier values here, and completed stays false.
        return report;
    }

    state.activeUser = StartUser::choose(input.startUserArgument, folders.dataFolder);
    state.exitRequested = false;
    report.completed = true;
    return report;
}

void MainInitialiser::finish(ProgramState& state)
{
    state.recentClick = false;
    state.popupMode = false;
}

} // namespace zoobrix
