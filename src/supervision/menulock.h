#pragma once

#include "platform/repeatingtimer.h"
#include "profiles/profileapplication.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zoobrix {

class HashedPassword;
class ParentPassword;
struct ProgramState;

// The lock of the parents' menu and what it ties together: the parents' menu bar, the three password
// dialogs, the desktop lockdown (an open menu frees the desktop, closing the bar locks it down again as the
// profile says) and the update check, whose timer starts at the first opening of the menu in a run.
class MenuLock
{
public:
    static constexpr int updateTimerMs = 5000;
    static constexpr const char* lockEntryText = "Lock menu";
    // The question when the bar is closed while the menu is not locked.
    static constexpr const char* lockQuestion =
        "Attention: The parents menu is not locked!\rDo you want to lock it now?";
    // A new password that could not be written: the lock stays as it was.
    static constexpr const char* notStoredMessage =
        "The new password could not be saved. The old password and the lock of the menu stay as they were.";

    // What the lock shows and asks.
    class Screen
    {
    public:
        virtual ~Screen() = default;
        virtual void showMenuBar(bool visible) = 0;
        virtual bool menuBarShowing() const = 0;
        virtual void setLockEntryText(const std::string& text) = 0;
        virtual void showSetPasswordDialog(bool modal) = 0;
        virtual void showLockDialog(bool modal) = 0;
        // A warning with Yes and No; true for Yes.
        virtual bool askYesNo(const std::string& question) = 0;
        // The top area shows the parents' theme area (177 pixels) rather than the navigation tab (111).
        virtual bool themeAreaOpen() const = 0;
        virtual void showNavigationTab() = 0;
    };

    // desktop frees the desktop when the menu opens; profiles applies the lockdown setting when the bar
    // closes. The update timer comes from timers.
    MenuLock(ProgramState& state, const ParentPassword& password, Screen& screen,
             ProfileApplication::Desktop& desktop, ProfileApplication& profiles, TimerSource& timers);
    ~MenuLock();
    MenuLock(const MenuLock&) = delete;
    MenuLock& operator=(const MenuLock&) = delete;

    // What the update timer starts when it fires: the update check. Nothing set: the timer fires alone.
    void setUpdateCheck(std::function<void()> check) { m_updateCheck = std::move(check); }

    // The screen follows menuLocked: locked hides the bar; unlocked shows it, frees the desktop and starts
    // the update timer if it has not run in this run.
    void applyMenuLock();
    // Either parents' button.
    void parentsButtonPressed();
    // The bar's lock entry.
    void lockMenuEntry();
    // The bar's close picture.
    void menuBarClosed();
    // The end of start-up: the update timer runs only when the bar shows by now.
    void startUpFinished();

    // The lock steps of a successful OK in a password dialog: menuLocked flips and, for a new password,
    // the password file is written. A write that fails flips menuLocked back and returns false (the
    // caller says so); the screen is then left as it was.
    bool flip(const HashedPassword* newPassword);

    bool updateTimerRunning() const { return m_updateTimer->running(); }

private:
    void openMenu();
    void startUpdateTimerOnce();
    void updateTimerFired();

    ProgramState& m_state;
    const ParentPassword& m_password;
    Screen& m_screen;
    ProfileApplication::Desktop& m_desktop;
    ProfileApplication& m_profiles;
    std::unique_ptr<RepeatingTimer> m_updateTimer; // updatetimer, one shot
    std::function<void()> m_updateCheck;
};

} // namespace zoobrix
