// A page with a WebGL canvas, a CSS animation and a playing video renders in the browser's view, with the
// toolkit and the engine set up as the program sets them up: the page reports what it drew, and the view's
// pixels as the screen shows them show it.

#include "platform/desktop/toolkitsetup.h"
#include "platform/engine/browserview.h"
#include "support/enginescript.h"
#include "support/mainloop.h"
#include "support/programtoolkit.h"
#include "support/tempdir.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <gtkmm/window.h>

// After GTK's headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s)
{
    return test::runUntil(done, limit);
}

constexpr const char* page = R"html(<!DOCTYPE html>
<html><head><style>
  body { margin: 0; background: #fff; }
  canvas, video, #spin { position: absolute; top: 0; }
  canvas { left: 0; } video { left: 220px; width: 200px; height: 200px; }
  #spin { left: 440px; width: 100px; height: 100px; background: #f0f; animation: spin 1s linear infinite; }
  @keyframes spin { from { transform: rotate(0deg); } to { transform: rotate(360deg); } }
</style></head><body>
<canvas id="gl" width="200" height="200"></canvas>
<video id="video" src="clip.webm" muted autoplay></video>
<div id="spin"></div>
<script>
  var gl = document.getElementById("gl").getContext("webgl");
  var drawn = "none";
  if (gl) {
    gl.clearColor(0, 1, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    var pixel = new Uint8Array(4);
    gl.readPixels(100, 100, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    drawn = Array.from(pixel).join(",");
  }
  function report() {
    var video = document.getElementById("video");
    var animation = document.getAnimations()[0];
    return "webgl=" + drawn + " video=" + (video.currentTime > 0.3 && !video.paused) +
           " animation=" + (animation ? animation.currentTime > 300 : false);
  }
</script></body></html>
)html";

// The colour of the view's pixel at x, y as the screen shows it: read back from the display server's copy
// of the window, which holds what the window drew.
struct Pixel
{
    int red;
    int green;
    int blue;
};

int channel(unsigned long value, unsigned long mask)
{
    if (mask == 0) {
        return -1;
    }
    while ((mask & 1) == 0) {
        mask >>= 1;
        value >>= 1;
    }
    return static_cast<int>((value & mask) * 255 / mask);
}

Pixel shownPixel(Gtk::Widget& widget, int x, int y)
{
    constexpr Pixel none{-1, -1, -1};
    GtkNative* native = gtk_widget_get_native(widget.gobj());
    GdkSurface* surface = native != nullptr ? gtk_native_get_surface(native) : nullptr;
    if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) {
        return none;
    }
    double left = 0;
    double top = 0;
    gtk_native_get_surface_transform(native, &left, &top);
    const graphene_point_t from = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
    graphene_point_t at;
    if (!gtk_widget_compute_point(widget.gobj(), GTK_WIDGET(native), &from, &at)) {
        return none;
    }
    GdkDisplay* display = gdk_surface_get_display(surface);
    gdk_x11_display_error_trap_push(display);
    XImage* image =
        XGetImage(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface),
                  static_cast<int>(at.x + left), static_cast<int>(at.y + top), 1, 1, AllPlanes, ZPixmap);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (image == nullptr) {
        return none;
    }
    const unsigned long value = XGetPixel(image, 0, 0);
    const Pixel pixel{channel(value, image->red_mask), channel(value, image->green_mask),
                      channel(value, image->blue_mask)};
    XDestroyImage(image);
    return pixel;
}

TEST(Rendering, WebGlAnimationAndVideoShow)
{
    test::TempDir dir;
    // A video of one colour, made for the test: two minutes long, not looped, as a looped video is sought
    // back to its start, and on a loaded machine that seek can lock the engine's media pipeline against
    // the page, which then no longer answers.
    const std::string clip = (dir / "clip.webm").string();
    const std::string make = "gst-launch-1.0 -q videotestsrc num-buffers=600 pattern=solid-color "
                             "foreground-color=0xffff0000 ! video/x-raw,width=160,height=120,framerate=5/1 "
                             "! vp8enc ! webmmux ! filesink location=" +
                             clip + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "gst-launch-1.0 (gstreamer1.0-tools) makes the test video";
    test::writeBytes(dir / "page.html", page);

    BrowserView::Options options;
    options.websiteDataFolder = dir / "website";
    options.websiteCacheFolder = dir / "cache";
    options.sandbox = false; // the page is a local file of the test's own folder
    Gtk::Window window;
    auto view = std::make_unique<BrowserView>(options);
    window.set_default_size(800, 400);
    window.set_child(view->widget());
    window.present();
    view->navigateTo("file://" + (dir / "page.html").string());

    // Generous limits: on a loaded machine the engine can take many seconds to start the page and its
    // video.
    auto* engine = WEBKIT_WEB_VIEW(view->widget().gobj());
    std::string report;
    const bool reported = runUntil(
        [&] {
            const auto value = test::evaluateScript(
                engine, "report()", [](const std::function<bool()>& done) { runUntil(done, 5s); });
            report = value.value_or("(no answer: " + std::string(webkit_web_view_is_loading(engine)
                                                                     ? "the page is loading)"
                                                                     : "the page has loaded)"));
            return report == "webgl=0,255,0,255 video=true animation=true";
        },
        120s);
    EXPECT_TRUE(reported) << report;

    // What the window shows: the WebGL canvas green, the video red, the turning square magenta at its
    // centre.
    const auto seen = [&](int x, int y) { return shownPixel(view->widget(), x, y); };
    const auto near = [](Pixel p, int r, int g, int b) {
        return std::abs(p.red - r) < 60 && std::abs(p.green - g) < 60 && std::abs(p.blue - b) < 60;
    };
    Pixel canvas{};
    Pixel video{};
    Pixel spin{};
    EXPECT_TRUE(runUntil(
        [&] {
            canvas = seen(100, 100);
            video = seen(320, 100);
            spin = seen(490, 50);
            return near(canvas, 0, 255, 0) && near(video, 255, 0, 0) && near(spin, 255, 0, 255);
        },
        60s))
        << "canvas " << canvas.red << "," << canvas.green << "," << canvas.blue << "  video " << video.red
        << "," << video.green << "," << video.blue << "  square " << spin.red << "," << spin.green << ","
        << spin.blue;

    // The program draws its window in software and names the graphics device to the engine, so the GL
    // driver (and its shader compiler) is loaded by the web processes only, never into the program. Where
    // the machine has several render nodes, the engine asks the driver which one to use.
    if (plainRenderDevice("/dev/dri")) {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        std::string driver;
        while (std::getline(maps, line)) {
            if (line.find("_dri.so") != std::string::npos || line.find("libLLVM") != std::string::npos) {
                driver = line;
                break;
            }
        }
        EXPECT_EQ(driver, "") << "the program mapped the GL driver";
    }

    window.unset_child();
    view.reset();
}

} // namespace
} // namespace zoobrix

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("GST_PLUGIN_FEATURE_RANK", "openalsink:NONE,pulsesink:NONE,jackaudiosink:NONE", 1);
    if (!zoobrix::test::startToolkitAsProgram()) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
