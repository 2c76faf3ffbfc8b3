#include "platform/engine/enginelockdown.h"

namespace zoobrix {

void EngineLockdown::write()
{
    // Intentionally empty: see the header.
}

} // namespace zoobrix
