#pragma once

#include <glib.h>

namespace zoobrix {

// The log domain of the program's own messages. Warnings are shown by default; G_MESSAGES_DEBUG=Zoobrix
// shows the debug messages too.
inline constexpr const char* logDomain = "Zoobrix";

// A failure a parent, an administrator or a developer wants to hear of: a file not saved or not read, a
// transfer that failed for another reason than the user's cancel, a signature not verified, a handler that
// ended on an error. printf-style.
void logWarning(const char* format, ...) noexcept G_GNUC_PRINTF(1, 2);

// A trace of what the program did and decided. printf-style.
void logDebug(const char* format, ...) noexcept G_GNUC_PRINTF(1, 2);

// Logs the exception being handled (call it from a catch block) as a warning, naming where it was caught:
// "<where> ended on an error: <what>". Never throws.
void logHandlerFailure(const char* where) noexcept;

} // namespace zoobrix
