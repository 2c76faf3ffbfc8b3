#pragma once

namespace Gtk {
class Window;
}

namespace zoobrix {

// Runs the main loop until window is hidden (it must be shown already), so that a caller can wait for a
// dialog's answer. Timers, browser events and other handlers go on meanwhile. Returns at once when the
// window is not visible.
void runUntilHidden(Gtk::Window& window);

} // namespace zoobrix
