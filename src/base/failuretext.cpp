/*
 * Rethrows the stored exception to reach its message; null is answered first, because rethrowing a
 * null pointer is undefined.
 */
#include "base/failuretext.h"

namespace zoobrix {

std::string failureText(const std::exception_ptr& failure)
{
    if (!failure) {
        return "no failure";
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "a failure without a message";
    }
}

} // namespace zoobrix
