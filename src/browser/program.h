#pragma once

#include "browser/appcontext.h"
#include "browser/tform1.h"
#include "platform/desktop/desktopbrowser.h"
#include "platform/desktop/desktoplauncher.h"
#include "platform/network/transfer.h"
#include "supervision/passwordhash.h"
#include "supervision/restartwatchdog.h"

#include <filesystem>
#include <functional>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/application.h>
#include <memory>
#include <string>

namespace zoobrix {

class FirstRunWizard;
class PackagePart;
class ParentsMenu;
class ProfileApplication;
class ProfileHost;
class Taktiefthemaform;
class Talgemeenthemaform;
class Tgebruikersform;
class Thintform;
class Tstartscherm;
class Ttijdklokform;
class Ttoevoeger;
class Updater;
class WizardParentsMenu;

// The browser program: the context, every window made once in the program's order of windows, and the
// wiring between them, one named step per feature. What each command of the menus and the main window
// does is the table in wireCommands(), inserted into the main window as the action group "zoobrix".
//
// The members are declared in the order of windows, so the program ends in the reverse order: the later
// windows, which refer to the earlier ones, go first; the context goes last.
class Program
{
public:
    // A message for a parent over a window, and a Yes/No question (true for Yes).
    using Tell = std::function<void(Gtk::Window& over, const std::string& text)>;
    using Ask = std::function<bool(Gtk::Window& over, const std::string& question)>;

    struct Setup
    {
        AppContext::Services services;
        TForm1::Setup window;
        std::filesystem::path browserProgram; // the program file that the watchdog and launchers start
        std::unique_ptr<DesktopBrowser> desktopBrowser; // none: the desktop's own
        Tell tell;                                      // none: a message box
        Ask ask;                                        // none: a message box with Yes and No
        int passwordIterations = PasswordHash::defaultIterations;
    };

    explicit Program(Setup setup);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Before start(): the context, for what the program sets before its windows exist.
    AppContext& context() { return m_context; }

    // Makes every window once, in the program's order, wires them, shows the start page and brings the
    // main window to the front. Windows are registered with the application, which must have started.
    void start(Gtk::Application& application);
    bool started() const { return m_mainWindow != nullptr; }

    // The windows and parts, once started.
    TForm1& mainWindow() { return *m_mainWindow; }
    Ttijdklokform& clockDialog() { return *m_clockDialog; }
    ProfileHost& profileHost() { return *m_profileHost; }
    ProfileApplication& profiles() { return *m_profiles; }
    ParentsMenu& parentsMenu() { return *m_parentsMenu; }
    Tgebruikersform& userManager() { return *m_userManager; }
    Taktiefthemaform& activeThemeEditor() { return *m_activeThemeEditor; }
    Talgemeenthemaform& themeManager() { return *m_themeManager; }
    PackagePart& packages() { return *m_packages; }
    Updater& updates() { return *m_updates; }
    Tstartscherm& wizard() { return *m_wizard; }
    // The table of commands, by their names in core/commandnames.h.
    Gio::SimpleActionGroup& commands() { return *m_commands; }

private:
    // A window beside the main window: registered with the application and watched by the lockdown's
    // window watcher (closing it gives the keyboard back to the main window).
    void adopt(Gtk::Window& window);
    DesktopLauncher::Target launcherTarget() const;
    Transfer::Options transfersThroughGuard() const;
    // A message for a parent, over the clock dialog while it shows, else over the main window.
    void tellParent(const std::string& text);

    void wireMainWindow();
    void wireReview();
    void wireClocks();
    void wireProfiles();
    void wireParentsMenu();
    void wireUserManager();
    void wireThemeDialogs();
    void wirePackages();
    void wireUpdates();
    void wireWizard();
    void wireCommands();

    // What the commands do beyond a single call.
    void showClockDialog();
    void openUserManager(bool onOpenUserPage);
    void openHelp();

    const std::unique_ptr<DesktopBrowser> m_desktopBrowser;
    const Tell m_tell;
    const Ask m_ask;
    const int m_passwordIterations;
    const TForm1::Setup m_windowSetup;
    const std::filesystem::path m_browserProgram;
    Gtk::Application* m_application = nullptr;

    AppContext m_context;
    RestartWatchdog m_watchdog;
    // The order of windows. The hint window and the review dialog outlive the main window, whose
    // favourites column and review part use them.
    std::unique_ptr<Thintform> m_hintWindow;
    std::unique_ptr<Ttoevoeger> m_reviewDialog;
    std::unique_ptr<TForm1> m_mainWindow;
    std::unique_ptr<Ttijdklokform> m_clockDialog;
    std::unique_ptr<ProfileHost> m_profileHost;
    std::unique_ptr<ProfileApplication> m_profiles;
    std::unique_ptr<ParentsMenu> m_parentsMenu; // the lock dialog and the two password dialogs
    std::unique_ptr<Tgebruikersform> m_userManager;
    std::unique_ptr<Taktiefthemaform> m_activeThemeEditor;
    std::unique_ptr<Talgemeenthemaform> m_themeManager;
    std::unique_ptr<PackagePart> m_packages; // the progress window and the new-name prompt
    std::unique_ptr<Updater> m_updates;      // the update offer
    std::unique_ptr<WizardParentsMenu> m_wizardParentsMenu;
    std::unique_ptr<Tstartscherm> m_wizard;
    std::unique_ptr<FirstRunWizard> m_firstRunWizard; // hands the wizard to the main window while it lives
    Glib::RefPtr<Gio::SimpleActionGroup> m_commands;
};

} // namespace zoobrix
