// A window drawn in software, set up as the program sets the toolkit up, draws a change of a control's look
// once, and nothing while nothing changes.

#include "platform/desktop/toolkitanimations.h"
#include "support/mainloop.h"
#include "support/programtoolkit.h"

#include <chrono>
#include <cstdlib>
#include <gdkmm/frameclock.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>
#include <string>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;

using test::runUntil;

void runFor(std::chrono::milliseconds time)
{
    runUntil([] { return false; }, time);
}

bool setting(const char* name)
{
    gboolean value = FALSE;
    g_object_get(gtk_settings_get_default(), name, &value, nullptr);
    return value != FALSE;
}

// Each case begins with the toolkit's animations and blinking cursor on, as a desktop has them.
class ToolkitAnimationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", TRUE, "gtk-cursor-blink", TRUE,
                     nullptr);
    }
};

// The frames the window draws while the test runs the main loop for the given time.
int framesDrawn(Gtk::Window& window, std::chrono::milliseconds time)
{
    int frames = 0;
    auto counting = window.get_frame_clock()->signal_paint().connect([&frames] { ++frames; });
    runFor(time);
    counting.disconnect();
    return frames;
}

// Runs the main loop until the window has drawn no frame for a while (ten seconds at most).
void settle(Gtk::Window& window)
{
    auto lastFrame = std::chrono::steady_clock::now();
    auto noting = window.get_frame_clock()->signal_paint().connect(
        [&lastFrame] { lastFrame = std::chrono::steady_clock::now(); });
    runUntil([&] { return std::chrono::steady_clock::now() - lastFrame > 300ms; }, 10s);
    noting.disconnect();
}

TEST_F(ToolkitAnimationsTest, AControlThatChangesItsLookDrawsItOnce)
{
    stopToolkitAnimations();

    // A control whose look changes with a transition, as the theme's controls do.
    auto style = Gtk::CssProvider::create();
    style->load_from_data("button { transition: opacity 300ms linear; } button.pressed { opacity: 0.5; }");
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    Gtk::Window window;
    Gtk::Button button("Home");
    window.set_default_size(1280, 800);
    window.set_child(button);
    window.present();
    ASSERT_TRUE(runUntil([&] { return window.get_mapped() && window.get_frame_clock(); }, 10s));
    // The frames that show the window for the first time.
    settle(window);

    // The button takes its pressed look: the transition would draw a frame for each of its steps.
    button.add_css_class("pressed");
    EXPECT_LE(framesDrawn(window, 1s), 2);
    // Nothing changes: nothing is drawn. (A focused text field's fading cursor would draw sixty frames a
    // second; the cursor no longer blinks.)
    settle(window);
    EXPECT_EQ(framesDrawn(window, 1s), 0);
    EXPECT_FALSE(setting("gtk-cursor-blink"));
    EXPECT_FALSE(setting("gtk-enable-animations"));
    Gtk::StyleContext::remove_provider_for_display(Gdk::Display::get_default(), style);
}

TEST_F(ToolkitAnimationsTest, AWindowThatAGpuRendererDrawsKeepsTheToolkitsAnimations)
{
    const char* chosen = std::getenv("GSK_RENDERER");
    const std::string programs = chosen != nullptr ? chosen : "";
    setenv("GSK_RENDERER", "ngl", 1);
    stopToolkitAnimations();
    setenv("GSK_RENDERER", programs.c_str(), 1);

    EXPECT_TRUE(setting("gtk-cursor-blink"));
    EXPECT_TRUE(setting("gtk-enable-animations"));
}

} // namespace
} // namespace zoobrix

int main(int argc, char** argv)
{
    return zoobrix::test::runTestsWithProgramToolkit(argc, argv);
}
