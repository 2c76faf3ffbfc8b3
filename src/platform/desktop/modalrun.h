#pragma once

namespace Gtk {
class Widget;
class Window;
} // namespace Gtk

namespace zoobrix {

// The one way a caller shows a dialog and waits for it to close. Shows dialog modal (over `over` when one
// is given: the dialog stays above it), puts the focus on `focus` when one is given, and waits (a
// MainLoopWait: timers, browser events and other handlers go on, and may run dialogs of their own) until
// the dialog is hidden or destroyed. Returns at once when the dialog is not visible once presented. The
// dialog's own controls (its buttons, Escape, its close) decide when it hides.
void runModal(Gtk::Window& dialog, Gtk::Window* over, Gtk::Widget* focus = nullptr);

// Waits as runModal does for a window that is shown already, without showing it. Returns at once when
// the window is not visible.
void runUntilHidden(Gtk::Window& window);

} // namespace zoobrix
