/*
 * Decides from menuLocked and the existence of a password whether the parents' menu opens or a
 * dialog comes first. The dialogs' result arrives through flip, which changes only the state and
 * the password file; applyMenuLock then makes the screen follow. Every opening goes through
 * openMenu, which frees the desktop, and menuBarClosed applies the profile's lockdown again.
 */
#include "supervision/menulock.h"

#include "base/log.h"
#include "core/programstate.h"
#include "supervision/parentpassword.h"

#include <glib.h>

namespace zoobrix {

MenuLock::MenuLock(ProgramState& state, const ParentPassword& password, Screen& screen,
                   ProfileApplication::Desktop& desktop, ProfileApplication& profiles, TimerSource& timers)
    : m_state(state), m_password(password), m_screen(screen), m_desktop(desktop), m_profiles(profiles),
      m_updateTimer(
          timers.makeTimer(std::chrono::milliseconds(updateTimerMs), [this] { updateTimerFired(); }))
{}

MenuLock::~MenuLock()
{
    m_updateTimer->stop();
}

void MenuLock::applyMenuLock()
{
    if (m_state.menuLocked) {
        m_screen.showMenuBar(false);
        return;
    }
    m_screen.setLockEntryText(lockEntryText);
    openMenu();
}

void MenuLock::openMenu()
{
    m_screen.showMenuBar(true);
    m_desktop.liftLockdown();
    m_desktop.stopWindowWatcher();
    startUpdateTimerOnce();
}

void MenuLock::startUpdateTimerOnce()
{
    // The flag lies in the program state and outlasts the timer's run, so closing and reopening
    // the menu does not start a second check.
    if (!m_state.updateCheckStarted) {
        m_state.updateCheckStarted = true;
        m_updateTimer->start();
    }
}

void MenuLock::updateTimerFired()
{
    // The timer repeats by nature; stopping it at its first tick makes it one shot.
    m_updateTimer->stop();
    if (m_updateCheck) {
        m_updateCheck();
    } else {
        logDebug("the update timer fired; there is no update check");
    }
}

void MenuLock::parentsButtonPressed()
{
    // Without a password there is nothing to unlock with, so one has to be set first, even if the
    // menu is not locked.
    if (!m_password.exists()) {
        m_screen.showSetPasswordDialog(false);
    } else if (m_state.menuLocked) {
        m_screen.showLockDialog(false);
    } else {
        openMenu();
    }
}

void MenuLock::lockMenuEntry()
{
    if (m_password.exists()) {
        m_screen.showLockDialog(true);
    } else {
        m_screen.showSetPasswordDialog(true);
    }
}

void MenuLock::menuBarClosed()
{
    if (m_screen.themeAreaOpen()) {
        m_screen.showNavigationTab();
    }
    m_screen.showMenuBar(false);
    // The question is put only while the menu is unlocked; after a No the menu stays unlocked with
    // its bar hidden.
    if (!m_state.menuLocked && m_screen.askYesNo(lockQuestion)) {
        lockMenuEntry();
    }
    // Closing the bar is the moment the child's desktop is locked down again, locked menu or not.
    m_profiles.applyLockdownSetting();
}

void MenuLock::startUpFinished()
{
    // An opening during start-up may have set the flag already; clearing it lets the timer start
    // from here or at the next opening.
    m_state.updateCheckStarted = false;
    if (m_screen.menuBarShowing()) {
        startUpdateTimerOnce();
    }
}

bool MenuLock::flip(const HashedPassword* newPassword)
{
    // With a null newPassword only the lock flips, nothing is written and the result is true.
    m_state.menuLocked = !m_state.menuLocked;
    if (newPassword != nullptr && !m_password.storeParentPassword(*newPassword)) {
        // A password that was not stored must not change the lock: the parent would be locked out.
        m_state.menuLocked = !m_state.menuLocked;
        return false;
    }
    return true;
}

} // namespace zoobrix
