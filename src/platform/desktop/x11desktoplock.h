#pragma once

#include "platform/desktop/desktoplock.h"

#include <gtkmm/window.h>
#include <vector>

namespace zoobrix {

// The desktop lock on an X11 display with an EWMH window manager: an XInput 2 grab of the keyboard for the
// main window (with owner events, so our own windows keep their keys), passive grabs of blocked keys on the
// root window, _NET_ACTIVE_WINDOW to read and to ask for the window in front. On another display it is
// not available.
class X11DesktopLock final : public DesktopLock
{
public:
    explicit X11DesktopLock(Gtk::Window& mainWindow);
    ~X11DesktopLock() override;
    X11DesktopLock(const X11DesktopLock&) = delete;
    X11DesktopLock& operator=(const X11DesktopLock&) = delete;

    bool available() const override { return m_x11; }
    bool grabKeyboard() override;
    void releaseKeyboard() override;
    bool keyboardGrabbed() const override { return m_grabbed; }
    void blockCtrlKey(unsigned keysym) override;
    void unblockKeys() override;
    std::optional<ActiveWindow> activeWindow() override;
    unsigned long mainWindowId() const override;
    void activateMainWindow() override;

private:
    Gtk::Window& m_window;
    bool m_x11 = false;
    bool m_grabbed = false;
    std::vector<unsigned> m_blockedKeycodes;
};

} // namespace zoobrix
