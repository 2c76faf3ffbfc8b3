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
    // Without GL in the window, the page's pictures come through shared memory; the engine's DMA-BUF
    // renderer would only probe the graphics devices in every process first (about 0.1 s of the start).
    // A value the user set wins.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

} // namespace zoobrix
