#pragma once

#include "base/log.h"

namespace zoobrix {

// Runs an event handler. A handler that fails ends there: the program goes on with the state the handler
// left, the child sees nothing, and the failure is logged (logHandlerFailure). Returns whether the handler
// ran to its end.
template <class Handler> bool guarded(const char* where, Handler&& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (...) {
        logHandlerFailure(where);
        return false;
    }
}

} // namespace zoobrix
