#pragma once

#include "filter/gateservices.h"

#include <string>

namespace zoobrix {

struct ProgramState;

// The media decision of a program without a media page (the tools, tests): no address is probed (no
// request is made, the answer is not small with an empty content type), no address is taken over, and
// there is no playback to stop.
class NullMediaDecision final : public MediaDecision
{
public:
    explicit NullMediaDecision(ProgramState& state);

    void probeMedia(const std::string& address, ProbeAnswer answer) override;
    MediaOutcome handleMediaAddress(const std::string& address, const MediaProbe& probe) override;
    void stopMediaPlayback() override;
    void abandonMediaTransfer() override;

private:
    ProgramState& m_state;
};

} // namespace zoobrix
