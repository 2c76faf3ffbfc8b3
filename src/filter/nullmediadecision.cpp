/*
 * Answers for a program that has no media page: both address methods ignore what they are given,
 * and only abandonMediaTransfer() changes the shared state.
 */
#include "filter/nullmediadecision.h"

#include "core/programstate.h"

namespace zoobrix {

NullMediaDecision::NullMediaDecision(ProgramState& state) : m_state(state) {}

void NullMediaDecision::probeMedia(const std::string& /*address*/, ProbeAnswer answer)
{
    // The answer runs before probeMedia() returns, so a caller never waits.
    answer(MediaProbe{});
}

MediaOutcome NullMediaDecision::handleMediaAddress(const std::string& /*address*/,
                                                   const MediaProbe& /*probe*/)
{
    return MediaOutcome::none;
}

void NullMediaDecision::stopMediaPlayback() {}

void NullMediaDecision::abandonMediaTransfer()
{
    m_state.mediaTransferAbandoned = true;
}

} // namespace zoobrix
