/*
 * Logs the exception being handled at the moment at debug level, for guarded() to call from its
 * catch block. It rethrows that exception to learn its type, since only a std::exception has a
 * text to show.
 */
#include "platform/handlerguard.h"

#include <exception>
#include <glib.h>

namespace zoobrix {

void logHandlerFailure(const char* where) noexcept
{
    const char* place = where != nullptr ? where : "a handler";
    const std::exception_ptr failure = std::current_exception();
    if (!failure) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "%s ended on an error", place);
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "%s ended on an error: %s", place, e.what());
    } catch (...) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "%s ended on an error", place);
    }
}

} // namespace zoobrix
