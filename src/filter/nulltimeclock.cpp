/*
 * Reports unused browsing time at every call and holds no state.
 */
#include "filter/nulltimeclock.h"

namespace zoobrix {

bool NullTimeClock::timeIsUp() const
{
    return false;
}

} // namespace zoobrix
