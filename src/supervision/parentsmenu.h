#pragma once

#include "profiles/profileapplication.h"
#include "supervision/menulock.h"
#include "supervision/parentpassword.h"
#include "supervision/parentsmenupart.h"
#include "supervision/passworddialog.h"
#include "supervision/tblokmenu.h"
#include "supervision/tveranderen.h"
#include "supervision/twachtwoord1.h"

#include <functional>
#include <memory>
#include <vector>

namespace zoobrix {

class MainWindowHost;
class TimerSource;
struct ProgramState;

// The parents' menu behind its password: the lock of the menu, the three password dialogs (made here, in
// the program's order of windows: the lock dialog, the set-password dialog, the change-password dialog)
// and the parents' menu bar of the main window, whose close picture is answered here. What the bar's
// entries do is the program's table of commands.
class ParentsMenu final : private MenuLock::Screen
{
public:
    // A question for the parent over a window, with Yes and No; true for Yes.
    using Ask = std::function<bool(Gtk::Window& over, const std::string& question)>;

    struct Services
    {
        ProgramState& state;
        ParentPassword password;
        ProfileApplication& profiles;
        ProfileApplication::Desktop& desktop;
        TimerSource& timers;
        Gtk::Window& mainWindow;
        MainWindowHost& host;
        std::function<void()> showNavigationTab;
        PasswordDialog::Tell tell;
        Ask ask;
    };

    ParentsMenu(ParentsMenuPart& bar, Services services);
    ~ParentsMenu() override;
    ParentsMenu(const ParentsMenu&) = delete;
    ParentsMenu& operator=(const ParentsMenu&) = delete;

    // Either parents' button of the main window.
    void parentsButtonPressed() { m_lock.parentsButtonPressed(); }
    MenuLock& lock() { return m_lock; }

    Tblokmenu& lockDialog() { return *m_lockDialog; }
    Twachtwoord1& setPasswordDialog() { return *m_setPasswordDialog; }
    TVeranderen& changePasswordDialog() { return *m_changePasswordDialog; }

private:
    // MenuLock::Screen
    void showMenuBar(bool visible) override;
    bool menuBarShowing() const override;
    void setLockEntryText(const std::string& text) override;
    void showSetPasswordDialog(bool modal) override;
    void showLockDialog(bool modal) override;
    bool askYesNo(const std::string& question) override;
    bool themeAreaOpen() const override;
    void showNavigationTab() override;

    ParentsMenuPart& m_bar;
    Services m_services;
    MenuLock m_lock;
    std::unique_ptr<Tblokmenu> m_lockDialog;
    std::unique_ptr<Twachtwoord1> m_setPasswordDialog;
    std::unique_ptr<TVeranderen> m_changePasswordDialog;
    std::vector<sigc::connection> m_connections;
};

} // namespace zoobrix
