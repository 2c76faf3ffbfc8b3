/*
 * Holds the keyboard for the main window and keeps foreign windows from staying in front of it.
 * m_locked records that the lockdown is wanted, not that the grab succeeded; window signals and
 * watcher ticks all go through regrab, which tries again as long as it is set. The watcher is
 * started and stopped apart from the lockdown.
 */
#include "supervision/desktopguard.h"

#include "base/log.h"
#include "profiles/userprofile.h"

#include <glib.h>
#include <unistd.h>

namespace zoobrix {

DesktopGuard::DesktopGuard(Gtk::Window& mainWindow, std::unique_ptr<DesktopLock> lock, TimerSource& timers,
                           const UserProfile& profile)
    : m_window(mainWindow), m_lock(std::move(lock)), m_profile(profile),
      m_watcher(timers.makeTimer(std::chrono::milliseconds(watcherIntervalMs), [this] { watcherTick(); }))
{
    m_connections.push_back(m_window.signal_map().connect([this] { regrab(); }));
    m_connections.push_back(m_window.property_is_active().signal_changed().connect([this] {
        if (m_window.is_active()) {
            regrab();
        }
    }));
}

// The signals and the timer are cut off first, as their handlers call regrab and could take the
// keyboard again after its release.
DesktopGuard::~DesktopGuard()
{
    for (auto& connection : m_connections) {
        connection.disconnect();
    }
    m_watcher->stop();
    // The desktop is given back at the end of the run.
    m_lock->releaseKeyboard();
    m_lock->unblockKeys();
}

void DesktopGuard::reportUnavailable()
{
    // The warning is logged once per guard, however often a lockdown or a key block is asked for.
    if (!m_reported) {
        m_reported = true;
        logWarning(
            "The desktop lockdown is not available on this display (it needs X11); run the browser as the "
            "only program of a kiosk session for a locked-down desktop.");
    }
}

void DesktopGuard::lockDown()
{
    if (!m_lock->available()) {
        reportUnavailable();
        return;
    }
    // Set before the grab and whatever its result, so that regrab can make up for a failed one.
    m_locked = true;
    // Before the window is mapped this fails; the map takes it then.
    m_lock->grabKeyboard();
}

void DesktopGuard::liftLockdown()
{
    // Cleared first, so that no later regrab takes the keyboard back.
    m_locked = false;
    m_lock->releaseKeyboard();
    m_lock->unblockKeys();
}

void DesktopGuard::blockKey(unsigned keysym)
{
    if (!m_lock->available()) {
        reportUnavailable();
        return;
    }
    m_lock->blockCtrlKey(keysym);
}

void DesktopGuard::startWindowWatcher()
{
    if (!m_watcher->running()) {
        m_watcher->start();
    }
}

void DesktopGuard::stopWindowWatcher()
{
    m_watcher->stop();
}

void DesktopGuard::watchOwnWindow(Gtk::Window& window)
{
    m_connections.push_back(window.signal_hide().connect([this] { regrab(); }));
}

void DesktopGuard::regrab()
{
    if (m_locked) {
        m_lock->grabKeyboard();
    }
}

void DesktopGuard::watcherTick()
{
    // Comes before the early returns, so the grab is renewed even when no active window is known.
    // It does nothing while unlocked, but the window check below goes on.
    regrab();
    const std::optional<ActiveWindow> active = m_lock->activeWindow();
    if (!active) {
        return;
    }
    if (WindowTolerance::tolerated(*active, m_profile, static_cast<int>(getpid()), m_lock->mainWindowId(),
                                   m_player)) {
        return;
    }
    m_lock->activateMainWindow();
}

} // namespace zoobrix
