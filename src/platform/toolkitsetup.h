#pragma once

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
// A setting the user made (GDK_DEBUG naming GL, GSK_RENDERER naming a GPU renderer,
// WEBKIT_DISABLE_DMABUF_RENDERER) is left as it is.
void useSoftwareWindowDrawing();

} // namespace zoobrix
