#pragma once

#include "platform/desktop/activewindow.h"

#include <optional>

namespace zoobrix {

// The desktop around the main window: a keyboard grab that keeps the window manager's key combinations
// (switching windows, the system menu keys, accessibility shortcuts) from it while our windows still get
// every key, keys blocked for the whole desktop, and the window in front.
class DesktopLock
{
public:
    virtual ~DesktopLock() = default;

    // False where the window system gives no such control (Wayland, no X11): every operation then does
    // nothing.
    virtual bool available() const = 0;

    // Grabs the keyboard for the main window (again); false when the grab could not be taken (the window
    // not yet mapped, or another program holding a grab).
    virtual bool grabKeyboard() = 0;
    virtual void releaseKeyboard() = 0;
    virtual bool keyboardGrabbed() const = 0;

    // Blocks a key with Ctrl (the letter's key symbol, as in GDK_KEY_n) for the whole desktop until
    // unblockKeys().
    virtual void blockCtrlKey(unsigned keysym) = 0;
    virtual void unblockKeys() = 0;

    // The window in front; nothing when none is.
    virtual std::optional<ActiveWindow> activeWindow() = 0;
    // The main window as the window system knows it (0 before it is realised).
    virtual unsigned long mainWindowId() const = 0;
    // Asks the window manager to bring the main window to the front, as a pager would.
    virtual void activateMainWindow() = 0;
};

} // namespace zoobrix
