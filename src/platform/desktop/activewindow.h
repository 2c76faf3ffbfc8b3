#pragma once

#include <string>

namespace zoobrix {

// The window in front as the window system tells it: its id, both parts of its class (WM_CLASS: the
// instance name and the class name) and the process that owns it (0 when the window does not say).
struct ActiveWindow
{
    unsigned long id = 0;
    std::string instanceName;
    std::string className;
    int pid = 0;
};

} // namespace zoobrix
