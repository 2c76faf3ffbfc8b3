#pragma once

#include "platform/desktop/desktoplock.h"
#include "platform/repeatingtimer.h"
#include "supervision/windowtolerance.h"

#include <gtkmm/window.h>
#include <memory>
#include <optional>

namespace zoobrix {

struct UserProfile;

// The locked-down desktop and the window watcher around the main window. lockDown keeps the window
// manager's key combinations away while the child browses; the grab is taken once the window is mapped,
// and again at every watcher tick, when the main window is active again and when one of our own windows
// closes (a pop-up's or menu's own grab ends ours). The watcher looks at the window in front once a second
// and brings the main window back in front of a window it does not tolerate.
class DesktopGuard
{
public:
    static constexpr int watcherIntervalMs = 1000;

    DesktopGuard(Gtk::Window& mainWindow, std::unique_ptr<DesktopLock> lock, TimerSource& timers,
                 const UserProfile& profile);
    ~DesktopGuard();
    DesktopGuard(const DesktopGuard&) = delete;
    DesktopGuard& operator=(const DesktopGuard&) = delete;

    bool available() const { return m_lock->available(); }

    void lockDown();
    void liftLockdown();
    // Blocks Ctrl and a letter (GDK_KEY_n, GDK_KEY_p) for the whole desktop until the next liftLockdown.
    void blockKey(unsigned keysym);
    void startWindowWatcher();
    void stopWindowWatcher();
    bool watcherRunning() const { return m_watcher->running(); }
    bool lockedDown() const { return m_locked; }

    // The player the media page started with the system's player, tolerated while its switch is on.
    void setPlayerProcess(std::optional<WindowTolerance::PlayerProcess> player) { m_player = player; }
    // Our own window: when it closes, the keyboard grab is taken again.
    void watchOwnWindow(Gtk::Window& window);

    void watcherTick();
    DesktopLock& lock() { return *m_lock; }

private:
    void regrab();
    void reportUnavailable();

    Gtk::Window& m_window;
    std::unique_ptr<DesktopLock> m_lock;
    const UserProfile& m_profile;
    std::unique_ptr<RepeatingTimer> m_watcher; // Timer1
    std::optional<WindowTolerance::PlayerProcess> m_player;
    bool m_locked = false;
    bool m_reported = false;
    std::vector<sigc::connection> m_connections;
};

} // namespace zoobrix
