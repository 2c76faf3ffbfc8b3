#include "filter/nullmediadecision.h"

namespace zoobrix {

MediaProbe NullMediaDecision::probeMedia(const std::string& /*address*/)
{
    return MediaProbe{};
}

MediaOutcome NullMediaDecision::handleMediaAddress(const std::string& /*address*/,
                                                   const MediaProbe& /*probe*/)
{
    return MediaOutcome::none;
}

void NullMediaDecision::stopMediaPlayback() {}

} // namespace zoobrix
