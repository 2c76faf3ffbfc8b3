#pragma once

#include "filter/gateservices.h"

namespace zoobrix {

// The time clock while no clock runs: browsing time is never up.
class NullTimeClock final : public TimeClock
{
public:
    bool timeIsUp() const override;
};

} // namespace zoobrix
