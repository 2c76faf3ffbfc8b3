#pragma once

#include "core/programstate.h"
#include "profiles/userprofile.h"

namespace zoobrix {

// Every way of ending the program is a request to close the main window. The window answers each
// request through handleCloseRequest() and supplies the steps around the decision.
class CloseRule
{
public:
    // What the window does around the decision.
    class Steps
    {
    public:
        virtual ~Steps() = default;
        // First, for every request, whatever the decision: media playback stops and the media graph is
        // emptied. Never refuses.
        virtual void stopMediaPlayback() = 0;
        // When the window closes: the picture-frame bitmap is released ...
        virtual void releasePictureFrame() = 0;
        // ... and the main loop is told to stop.
        virtual void stopMainLoop() = 0;
    };

    // The window may close when the active user's "Nieteruit" is off or the user chose to end the program.
    static bool allowsClose(bool nieteruit, bool exitRequested) { return !nieteruit || exitRequested; }

    // Runs one close request. Returns true when the window closes, false when the request is refused
    // and the window stays as it was.
    static bool handleCloseRequest(const UserProfile& profile, const ProgramState& state, Steps& steps);
};

} // namespace zoobrix
