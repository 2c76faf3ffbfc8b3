#pragma once

namespace zoobrix {

// The log domain of the program's own messages: G_MESSAGES_DEBUG=Zoobrix shows them.
inline constexpr const char* logDomain = "Zoobrix";

// Logs the exception being handled (call it from a catch block) as a debug message under the log domain
// "Zoobrix", naming where it was caught. Never throws.
void logHandlerFailure(const char* where) noexcept;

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
