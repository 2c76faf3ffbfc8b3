#pragma once

#include <exception>
#include <string>

namespace zoobrix {

// What a failure (an exception caught) says, for a log line: its message, or that it gave none.
std::string failureText(const std::exception_ptr& failure);

} // namespace zoobrix
