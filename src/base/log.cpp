/*
 * Hands printf-style messages to GLib under the program's log domain; a handler's failure is
 * worded here and goes out as a warning.
 */
#include "base/log.h"

#include <cstdarg>
#include <exception>

namespace zoobrix {

void logWarning(const char* format, ...) noexcept
{
    va_list arguments;
    va_start(arguments, format);
    g_logv(logDomain, G_LOG_LEVEL_WARNING, format, arguments);
    va_end(arguments);
}

void logDebug(const char* format, ...) noexcept
{
    va_list arguments;
    va_start(arguments, format);
    g_logv(logDomain, G_LOG_LEVEL_DEBUG, format, arguments);
    va_end(arguments);
}

void logHandlerFailure(const char* where) noexcept
{
    const char* place = where != nullptr ? where : "a handler";
    const std::exception_ptr failure = std::current_exception();
    // Null outside a catch block, where there is nothing to rethrow.
    if (!failure) {
        logWarning("%s ended on an error", place);
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // The message is an argument, not the format, so a "%" in it is harmless.
        logWarning("%s ended on an error: %s", place, e.what());
    } catch (...) {
        logWarning("%s ended on an error", place);
    }
}

} // namespace zoobrix
