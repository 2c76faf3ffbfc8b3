#include "platform/desktop/toolkitsetup.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace zoobrix {

namespace {

bool isRenderNode(std::string_view name)
{
    constexpr std::string_view prefix = "renderD";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    for (const char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> plainRenderDevice(const std::filesystem::path& deviceFolder)
{
    std::optional<std::filesystem::path> found;
    std::error_code ec;
    // A missing folder is a machine without graphics devices: no render node.
    for (std::filesystem::directory_iterator it(deviceFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isRenderNode(it->path().filename().string())) {
            continue;
        }
        if (found) {
            return std::nullopt; // several: not plain
        }
        found = it->path();
    }
    if (!found) {
        return deviceFolder / "renderD128";
    }
    return found;
}

void useSoftwareWindowDrawing(const std::filesystem::path& deviceFolder)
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
    // Where the DMA-BUF renderer is kept on, the engine's own choice of device stays.
    const char* dmabufOff = std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    if (dmabufOff == nullptr || std::strcmp(dmabufOff, "0") == 0) {
        return;
    }
    if (const std::optional<std::filesystem::path> device = plainRenderDevice(deviceFolder)) {
        setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", device->c_str(), 0);
    }
}

} // namespace zoobrix
