#include "platform/toolkitsetup.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace zoobrix {

void useSoftwareWindowDrawing()
{
    const char* renderer = std::getenv("GSK_RENDERER");
    if (renderer != nullptr && std::strcmp(renderer, "cairo") != 0) {
        return; // the user chose a renderer that draws with the GPU
    }
    // GTK's software renderer. Without GL switched off as well, GTK would still open a GL context.
    setenv("GSK_RENDERER", "cairo", 0);
    const char* debug = std::getenv("GDK_DEBUG");
    std::string flags = debug ? debug : "";
    if (flags.find("gl") != std::string::npos) {
        return; // the user said something about GL already
    }
    flags += flags.empty() ? "gl-disable" : ",gl-disable";
    setenv("GDK_DEBUG", flags.c_str(), 1);
}

} // namespace zoobrix
