/*
 * Stops media before deciding, so even a refused request ends playback; only an allowed one goes
 * on to the main loop.
 */
#include "browser/closerule.h"

namespace zoobrix {

bool CloseRule::handleCloseRequest(const UserProfile& profile, const ProgramState& state, Steps& steps)
{
    steps.stopMediaPlayback();
    if (!allowsClose(profile.Nieteruit, state.exitRequested)) {
        return false;
    }
    steps.releasePictureFrame();
    steps.stopMainLoop();
    return true;
}

} // namespace zoobrix
