#pragma once

#include "filter/gateservices.h"

#include <string>

namespace zoobrix {

// The media decision while there is no media page: no address is probed (no request is made, the
// answer is not small with an empty content type), no address is taken over, and there is no playback
// to stop.
class NullMediaDecision final : public MediaDecision
{
public:
    MediaProbe probeMedia(const std::string& address) override;
    MediaOutcome handleMediaAddress(const std::string& address, const MediaProbe& probe) override;
    void stopMediaPlayback() override;
};

} // namespace zoobrix
