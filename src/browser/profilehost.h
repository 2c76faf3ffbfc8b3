/*
 * Gives profile application one object for the main window, the themes, the clocks and the
 * desktop. Program passes the same ProfileHost for all four places in ProfileApplication::Parts,
 * and each call is forwarded to the part concerned. It keeps no profile data itself, only
 * references and a message callback.
 */
#pragma once

#include "profiles/profileapplication.h"

#include <functional>
#include <string>

namespace zoobrix {

// Forward declarations are enough here, because these types are used only by reference.
struct AppContext;
class RestartWatchdog;
class TForm1;
class Ttijdklokform;

// The main window's parts, the clock dialog and the restart watchdog as applying a profile sees them.
class ProfileHost final : public ProfileApplication::MainWindow,
                          public ProfileApplication::Themes,
                          public ProfileApplication::Clocks,
                          public ProfileApplication::Desktop
{
public:
    // Everything passed by reference must outlive this object; tell is kept by value.
    ProfileHost(AppContext& context, TForm1& window, Ttijdklokform& clockDialog, RestartWatchdog& watchdog,
                std::function<void(const std::string&)> tell);

    // MainWindow
    void showControl(ProfileApplication::Control control, bool visible) override;
    void showUserLabel(const std::string& text) override;
    void setSilent(bool silent) override;
    void showNavigationTab() override;
    // The one call that brings something back; the others only pass instructions on.
    std::string currentAddress() const override;
    void setLockEntryText(const std::string& text) override;
    // Themes
    void useThemeList(const std::vector<std::string>& allowedThemes) override;
    void applyThemeList(const std::vector<std::string>& allowedThemes) override;
    void showThemeLabel(const std::string& text) override;
    void hideThemeSelector() override;
    void fillPanel(const std::string& theme, bool resetScroll) override;
    void reloadUrlLists() override;
    // Clocks
    void startTimeClock(const std::string& minutes) override;
    void stopTimeClock() override;
    void applySwitchClock(bool on) override;
    // Desktop
    void lockDown() override;
    void liftLockdown() override;
    void startWindowWatcher() override;
    void stopWindowWatcher() override;
    void setWatchdog(bool on) override;

private:
    AppContext& m_context;
    TForm1& m_window;
    Ttijdklokform& m_clockDialog;
    RestartWatchdog& m_watchdog;
    // Called when the watchdog cannot be switched on, so it must not be empty.
    std::function<void(const std::string&)> m_tell;
};

} // namespace zoobrix
