#pragma once

#include <filesystem>
#include <optional>

namespace zoobrix {

// How the program's own windows are drawn, settled before the toolkit starts (the first thing main()
// does). The window shows a few pictures and the engine's page; the toolkit draws it in software, without
// opening an OpenGL context of its own: a context loads the GL driver and its shader compiler into the
// program (about 80 MB with the software driver) for nothing the program draws. The engine's web
// processes keep their own GPU rendering (WebGL, video, CSS animations), which the engine's settings
// leave on. The page reaches the window through shared memory, not the engine's DMA-BUF renderer, whose
// probing of the graphics devices costs every start about 0.1 s for nothing a window without GL could
// use.
//
// The engine also tells each web process which graphics device to use. Left to itself it finds out by
// loading the GL driver into the program and asking it, at the first page of the run: about 50 MB and
// 0.05-0.1 s on the way to the first page. Where the answer is plain (see plainRenderDevice), the
// program names the device itself.
//
// A setting the user made (GDK_DEBUG naming GL, GSK_RENDERER naming a GPU renderer,
// WEBKIT_DISABLE_DMABUF_RENDERER, WEBKIT_WEB_RENDER_DEVICE_FILE) is left as it is. deviceFolder is where
// the graphics devices are ("/dev/dri"; tests name another).
void useSoftwareWindowDrawing(const std::filesystem::path& deviceFolder = "/dev/dri");

// The render device the web processes get where the choice is plain: the only render node ("renderD"
// followed by digits) in deviceFolder, or, where there is none, "renderD128" in that folder, which does
// not exist, so that the web processes find no device, as the driver would have told the engine. With
// several render nodes there is no answer: the engine asks the driver which one draws the screen.
std::optional<std::filesystem::path> plainRenderDevice(const std::filesystem::path& deviceFolder);

} // namespace zoobrix
