#include "platform/modalrun.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

namespace zoobrix {

void runUntilHidden(Gtk::Window& window)
{
    if (!window.get_visible()) {
        return;
    }
    auto loop = Glib::MainLoop::create();
    auto hidden = window.signal_hide().connect([&loop] { loop->quit(); });
    // The window may also go without being hidden (destroyed with the program): end then too.
    auto destroyed = window.signal_destroy().connect([&loop] { loop->quit(); });
    loop->run();
    hidden.disconnect();
    destroyed.disconnect();
}

} // namespace zoobrix
