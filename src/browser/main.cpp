// Glimmerwick, the browser.
//
// For tests and benchmarks only: when ZOOBRIX_EXIT_AFTER_MS holds a positive number, the main loop is
// stopped that many milliseconds after the main window has been created.

#include "browser/appcontext.h"
#include "browser/modalquestion.h"
#include "browser/profilehost.h"
#include "browser/tform1.h"
#include "core/commonappdata.h"
#include "core/maininitialiser.h"
#include "filter/reviewpart.h"
#include "filter/ttoevoeger.h"
#include "platform/browserview.h"
#include "platform/desktoplauncher.h"
#include "platform/desktopplayer.h"
#include "platform/handlerguard.h"
#include "platform/heapsetup.h"
#include "platform/instancelock.h"
#include "platform/mailcomposer.h"
#include "platform/modalrun.h"
#include "platform/toolkitanimations.h"
#include "platform/toolkitsetup.h"
#include "profiles/profileapplication.h"
#include "profiles/tgebruikersform.h"
#include "profiles/tstartscherm.h"
#include "quickmenu/tpopper.h"
#include "supervision/clockspart.h"
#include "supervision/desktopguard.h"
#include "supervision/parentsmenu.h"
#include "supervision/parentsmenupart.h"
#include "supervision/restartwatchdog.h"
#include "supervision/ttijdklokform.h"
#include "themes/favouritespart.h"
#include "themes/packagepart.h"
#include "themes/taktiefthemaform.h"
#include "themes/talgemeenthemaform.h"
#include "themes/tdownloadinternetprogress.h"
#include "themes/themeareapart.h"
#include "themes/thintform.h"
#include "themes/tnieuwenaam.h"
#include "updates/programversion.h"
#include "updates/updater.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <glib.h>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

std::string lockName(int argc, char* argv[])
{
    std::string name =
        argc > 0 && argv[0] != nullptr ? zoobrix::InstanceLock::lockNameFor(argv[0]) : std::string();
    if (name.empty()) {
        std::error_code ec;
        name =
            zoobrix::InstanceLock::lockNameFor(std::filesystem::read_symlink("/proc/self/exe", ec).string());
    }
    return name;
}

std::optional<unsigned> exitAfterMs()
{
    const char* value = std::getenv("ZOOBRIX_EXIT_AFTER_MS");
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::string_view text(value);
    unsigned ms = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (ec != std::errc() || end != text.data() + text.size() || ms == 0) {
        return std::nullopt;
    }
    return ms;
}

// The web engine's extension lies in the folder "webextension" beside the program; in a build tree it
// lies one level up.
std::filesystem::path extensionFolder(const std::filesystem::path& programFolder)
{
    // Without a program folder no extension is loaded: never one from the current folder.
    if (programFolder.empty()) {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path beside = programFolder / "webextension";
    if (std::filesystem::is_directory(beside, ec)) {
        return beside;
    }
    const std::filesystem::path buildTree = programFolder.parent_path() / "webextension";
    if (std::filesystem::is_directory(buildTree, ec)) {
        return buildTree;
    }
    return beside;
}

// The running program's own file, which the restart watchdog starts again.
std::filesystem::path browserProgram()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

// The creation of the user manager at start-up: Ctrl+N and Ctrl+P are blocked, then the start user's profile
// is read and the program follows it.
void activateStartUser(zoobrix::TForm1& window, zoobrix::ProfileApplication& profiles)
{
    zoobrix::DesktopGuard& desktop = window.desktopGuard();
    desktop.blockKey(GDK_KEY_n);
    desktop.blockKey(GDK_KEY_p);
    profiles.activateAtStartUp();
}

// The new-user wizard as the main window opens it on the first run.
class FirstRunWizard final : public zoobrix::TForm1::NewUserWizard
{
public:
    FirstRunWizard(zoobrix::Tstartscherm& wizard, Gtk::Window& mainWindow)
        : m_wizard(wizard), m_mainWindow(mainWindow)
    {}
    void setTitle(const std::string& title) override { m_wizard.set_title(title); }
    void showModal() override { m_wizard.showModalOver(m_mainWindow); }

private:
    zoobrix::Tstartscherm& m_wizard;
    Gtk::Window& m_mainWindow;
};

// The parents' menu as the wizard's Finish sees it: the password file, and the two dialogs shown modal
// over the main window and waited for.
class WizardParentsMenu final : public zoobrix::NewUserWizardRules::ParentsMenu
{
public:
    WizardParentsMenu(zoobrix::ParentsMenu& menu, zoobrix::ParentPassword password, Gtk::Window& mainWindow)
        : m_menu(menu), m_password(std::move(password)), m_mainWindow(mainWindow)
    {}
    bool passwordExists() const override { return m_password.exists(); }
    void showSetPasswordDialog() override
    {
        m_menu.setPasswordDialog().showOver(m_mainWindow, true);
        zoobrix::runUntilHidden(m_menu.setPasswordDialog());
    }
    void showLockDialog() override
    {
        m_menu.lockDialog().showOver(m_mainWindow, true);
        zoobrix::runUntilHidden(m_menu.lockDialog());
    }
    bool ask(const std::string& question) override
    {
        return zoobrix::ModalQuestion::ask(m_mainWindow, question);
    }

private:
    zoobrix::ParentsMenu& m_menu;
    zoobrix::ParentPassword m_password;
    Gtk::Window& m_mainWindow;
};

} // namespace

int main(int argc, char* argv[])
{
    // 1. One copy per session. This comes first: a second copy ends here, before anything could open a
    // window or touch a file, and without telling the copy that runs.
    auto lock =
        std::make_unique<zoobrix::InstanceLock>(zoobrix::InstanceLock::runtimeFolder(), lockName(argc, argv));
    if (!lock->acquired()) {
        return 0;
    }

    // The window draws little of its own beside the page: GTK's software drawing, without a GL context,
    // is enough and saves the GL driver's memory and start-up time. A renderer chosen in the environment
    // wins.
    zoobrix::useSoftwareWindowDrawing();
    // Memory freed after the start goes back to the system instead of staying with the program.
    zoobrix::returnFreedMemoryPromptly();

    // 2. The application title.
    g_set_application_name(std::string(zoobrix::MainInitialiser::applicationTitle).c_str());

    zoobrix::AppContext context;
    // The whole check of the compiled lists that the start takes as they lie waits until the first page
    // is complete, ten seconds at most: until then the processor has better work.
    context.lists.setCheckDelay(std::chrono::seconds(10));
    zoobrix::TForm1::Setup setup;
    setup.input.commonAppData = zoobrix::commonAppDataFolder();
    setup.input.programFolder = zoobrix::Folders::runningProgramFolder();
    if (argc > 1) {
        setup.input.startUserArgument = std::string(argv[1]);
    }
    setup.extensionFolder = extensionFolder(setup.input.programFolder);

    // An error raised while an event is handled ends that handler there; the child sees nothing, the
    // program goes on, and the error is logged (G_MESSAGES_DEBUG=Zoobrix shows it).
    Glib::add_exception_handler([] { zoobrix::logHandlerFailure("an event handler"); });

    // Our own lock decides about single instance: no unique application, no application id, so
    // nothing depends on the session bus. The command line is ours, so GApplication does not see it.
    auto application = Gtk::Application::create({}, Gio::Application::Flags::NON_UNIQUE);
    // The hint window goes after the main window, whose favourites column shows it.
    std::unique_ptr<zoobrix::Thintform> hintWindow;
    std::unique_ptr<zoobrix::Ttoevoeger> reviewDialog; // outlives the main window, whose review part uses it
    std::unique_ptr<zoobrix::TForm1> mainWindow;
    std::unique_ptr<zoobrix::Ttijdklokform> clockDialog;
    std::unique_ptr<zoobrix::ProfileHost> profileHost;
    std::unique_ptr<zoobrix::ProfileApplication> profiles;
    std::unique_ptr<zoobrix::ParentsMenu> parentsMenu;
    std::unique_ptr<zoobrix::Taktiefthemaform> activeThemeDialog;
    std::unique_ptr<zoobrix::Talgemeenthemaform> themeManagerDialog;
    std::unique_ptr<zoobrix::Tgebruikersform> userManager;
    std::unique_ptr<WizardParentsMenu> wizardParentsMenu;
    std::unique_ptr<zoobrix::Tstartscherm> wizard;
    std::unique_ptr<FirstRunWizard> firstRunWizard;
    std::unique_ptr<zoobrix::PackagePart> packages;
    std::unique_ptr<zoobrix::Updater> updates;
    zoobrix::RestartWatchdog watchdog(setup.input.programFolder, browserProgram());
    // Messages for a parent, over the clock dialog while it shows.
    const zoobrix::Ttijdklokform::Tell tell = [&](const std::string& text) {
        if (clockDialog && clockDialog->get_visible()) {
            zoobrix::ModalQuestion::tell(*clockDialog, text);
        } else if (mainWindow) {
            zoobrix::ModalQuestion::tell(*mainWindow, text);
        }
    };
    application->signal_activate().connect([&] {
        if (mainWindow) {
            return;
        }
        // Windows drawn in software do without the toolkit's animations.
        zoobrix::stopToolkitAnimations();
        // 3. Every window once, in this order: the main window, the hint window, the blocked-address
        // review, the time clock window, the quick menu, the lock and password dialogs, the user manager,
        // the active-theme editor, the theme manager, the progress window, the new-name prompt, the update
        // offer (it shows its download in the progress window) and the new-user wizard (handed to the main
        // window with setNewUserWizard).
        // The main window; creating it runs the main initialiser.
        mainWindow = zoobrix::TForm1::create(context, setup);
        application->add_window(*mainWindow);
        // The hint window.
        hintWindow = zoobrix::Thintform::create();
        mainWindow->favourites().setHintWindow(hintWindow.get());
        // The browser frame takes the whole browser page.
        mainWindow->queue_draw();
        mainWindow->fillBrowserPage();
        mainWindow->queue_draw();
        // The blocked-address review.
        reviewDialog = zoobrix::Ttoevoeger::create();
        application->add_window(*reviewDialog);
        mainWindow->attachReviewDialog(*reviewDialog);
        // The time clock window.
        clockDialog =
            zoobrix::Ttijdklokform::create(context.timeClock, mainWindow->clocks().switchClock(), tell);
        application->add_window(*clockDialog);
        mainWindow->clocks().setSwitchMinutesField(
            [&clockDialog] { return clockDialog->switchClockMinutes(); });
        mainWindow->desktopGuard().watchOwnWindow(*clockDialog);
        // The parents' Exit stops the restart watchdog.
        mainWindow->signalExiting().connect([&watchdog] { watchdog.setWatchdog(false, {}); });
        // Applying a user's profile to the window, the clocks and the desktop.
        profileHost =
            std::make_unique<zoobrix::ProfileHost>(context, *mainWindow, *clockDialog, watchdog, tell);
        profiles = std::make_unique<zoobrix::ProfileApplication>(
            context.state, context.profile, context.folders,
            zoobrix::ProfileApplication::Parts{*profileHost, *profileHost, *profileHost, *profileHost, tell});
        // Hiding the theme area applies the user's display settings again.
        mainWindow->signalThemeAreaHidden().connect([&profiles] {
            zoobrix::guarded("the theme area hidden", [&profiles] { profiles->applyDisplaySettings(); });
        });
        // The lock dialog, the set-password dialog and the change-password dialog, with the lock of the
        // parents' menu behind both parents' buttons.
        parentsMenu = std::make_unique<zoobrix::ParentsMenu>(
            mainWindow->parentsMenu(),
            zoobrix::ParentsMenu::Services{
                context.state, zoobrix::ParentPassword(context.folders.dataFolder), *profiles, *profileHost,
                *context.timers, *mainWindow, *mainWindow, [&mainWindow] { mainWindow->showNavigationTab(); },
                [](Gtk::Window& over, const std::string& text) { zoobrix::ModalQuestion::tell(over, text); },
                [](Gtk::Window& over, const std::string& question) {
                    return zoobrix::ModalQuestion::ask(over, question);
                }});
        mainWindow->signalParentsButton().connect([&parentsMenu] {
            zoobrix::guarded("a parents' button", [&parentsMenu] { parentsMenu->parentsButtonPressed(); });
        });
        // The user manager; its creation reads the start user's profile and applies it (below, once the
        // parents' menu and the clock dialog exist). Its messages and questions are modal over it.
        const zoobrix::DesktopLauncher::Target launcher{browserProgram(), context.folders.programFolder,
                                                        zoobrix::DesktopLauncher::userDesktopFolder()};
        userManager = zoobrix::Tgebruikersform::create(zoobrix::Tgebruikersform::Services{
            context.state, context.profile, context.folders, *profiles, launcher,
            [&parentsMenu] { parentsMenu->lock().applyMenuLock(); },
            [](Gtk::Window& over, const std::string& text) { zoobrix::ModalQuestion::tell(over, text); },
            [](Gtk::Window& over, const std::string& question) {
                return zoobrix::ModalQuestion::ask(over, question);
            },
            [&wizard, &userManager] {
                if (wizard) {
                    wizard->showFromUserManager(*userManager);
                }
            },
            [&wizard] { return wizard && wizard->get_visible(); }});
        application->add_window(*userManager);
        mainWindow->desktopGuard().watchOwnWindow(*userManager);
        mainWindow->parentsMenu().signalEntry(zoobrix::ParentsMenuPart::Entry::users).connect([&] {
            userManager->showOver(*mainWindow);
        });
        activateStartUser(*mainWindow, *profiles);
        // 4. The active theme's URL lists. Then the start user's start page is asked for, before the
        // remaining windows are made: the engine starts the page's process now, which readies itself on
        // another processor while this one makes them. The navigation gate judges the page once the main
        // loop runs, with the profile applied and the lists loaded: nothing made after this point changes
        // its decision.
        context.subresourceFilter.reloadUrlLists();
        mainWindow->showStartPage();
        // The active-theme editor and the theme manager; their messages and questions are modal over them.
        const auto themeTell = [](Gtk::Window& over, const std::string& text) {
            zoobrix::ModalQuestion::tell(over, text);
        };
        const auto themeAsk = [](Gtk::Window& over, const std::string& question) {
            return zoobrix::ModalQuestion::ask(over, question);
        };
        activeThemeDialog = zoobrix::Taktiefthemaform::create(
            context.state,
            zoobrix::ThemeStorage(context.folders.themesFolder, context.folders.downloadsFolder),
            mainWindow->favourites(), themeTell, themeAsk);
        application->add_window(*activeThemeDialog);
        mainWindow->desktopGuard().watchOwnWindow(*activeThemeDialog);
        themeManagerDialog = zoobrix::Talgemeenthemaform::create(
            context.state,
            zoobrix::ThemeStorage(context.folders.themesFolder, context.folders.downloadsFolder),
            mainWindow->favourites(), themeTell, themeAsk);
        application->add_window(*themeManagerDialog);
        mainWindow->desktopGuard().watchOwnWindow(*themeManagerDialog);
        mainWindow->themeArea().attachDialogs(*themeManagerDialog, *activeThemeDialog);
        // The URL list pages edit the lists the filter uses; "Show in browser" opens an entry in the main
        // browser. The review's "Go to URL manager" opens them on the whitelist.
        activeThemeDialog->attachUrlLists(context.listAccess, [&mainWindow](const std::string& address) {
            mainWindow->navigateTo(address);
        });
        if (zoobrix::ReviewPart* review = mainWindow->review()) {
            review->setUrlManagerOpener([&mainWindow, &activeThemeDialog] {
                activeThemeDialog->showOver(*mainWindow, zoobrix::Taktiefthemaform::Page::whitelist);
            });
        }
        // Theme packages: export, import and the download of a package from the themes page, with the
        // progress window and the new-name prompt.
        zoobrix::Transfer::Options packageTransfers;
        packageTransfers.httpProxy = context.guardAddress();
        packages = std::make_unique<zoobrix::PackagePart>(zoobrix::PackagePart::Setup{
            context.state, context.folders.themesFolder, context.folders.downloadsFolder,
            context.settings.productSiteHost(), packageTransfers, *mainWindow, mainWindow->favourites(),
            mainWindow->themeArea(), *themeManagerDialog, *activeThemeDialog, themeTell, themeAsk,
            [&mainWindow](const std::string& address) { mainWindow->navigateTo(address); },
            [&mainWindow] { mainWindow->fillBrowserPage(); },
            [&mainWindow] { mainWindow->desktopGuard().stopWindowWatcher(); },
            zoobrix::MailComposer::available()});
        mainWindow->desktopGuard().watchOwnWindow(packages->progressWindow());
        mainWindow->desktopGuard().watchOwnWindow(packages->newNamePrompt());
        // The update offer, with the same progress window; the update timer of the parents' menu starts its
        // check. A verified installer that was started ends the program as the parents' Exit does.
        updates = std::make_unique<zoobrix::Updater>(zoobrix::Updater::Setup{
            context.folders.programFolder,
            context.folders.dataFolder,
            context.folders.downloadsFolder,
            context.settings,
            std::string(zoobrix::MainInitialiser::applicationTitle),
            std::string(zoobrix::programVersion),
            packageTransfers,
            *mainWindow,
            packages->progressWindow(),
            [](Gtk::Window& over, const std::string& text) { zoobrix::ModalQuestion::tell(over, text); },
            [&mainWindow] { mainWindow->exitProgram(); },
            {}});
        application->add_window(updates->window());
        mainWindow->desktopGuard().watchOwnWindow(updates->window());
        parentsMenu->lock().setUpdateCheck(
            [&updates] { zoobrix::guarded("the update check", [&updates] { updates->check(); }); });
        mainWindow->signalThemePackage().connect([&packages](const std::string& address) {
            zoobrix::guarded("a theme package",
                             [&packages, &address] { packages->downloadPackage(address); });
        });
        // The clock dialog from the parents' menu bar, modal; it opens on the time clock's page.
        mainWindow->parentsMenu().signalEntry(zoobrix::ParentsMenuPart::Entry::clocks).connect([&] {
            clockDialog->set_modal(true);
            clockDialog->showOver(*mainWindow);
        });
        // The quick menu's entries (the menu itself is part of the main window). The user manager opened
        // from it comes back on its open-user page.
        const auto openUserManager = [&](bool onOpenUserPage) {
            if (onOpenUserPage) {
                userManager->selectPage(zoobrix::Tgebruikersform::Page::openUser);
            }
            userManager->showOver(*mainWindow);
            auto closed = std::make_shared<sigc::connection>();
            *closed = userManager->signal_hide().connect([&userManager, closed] {
                userManager->selectPage(zoobrix::Tgebruikersform::Page::openUser);
                closed->disconnect();
            });
        };
        mainWindow->quickMenu().setActions(zoobrix::Tpopper::Actions{
            [openUserManager] { openUserManager(true); },
            [&] {
                themeManagerDialog->showOver(*mainWindow, zoobrix::Talgemeenthemaform::Page::selectTheme);
            },
            [&] {
                clockDialog->set_modal(true);
                clockDialog->showOver(*mainWindow);
            },
            [&context] {
                const std::filesystem::path help = context.folders.programFolder / "zoobrix3.hlp";
                std::error_code ec;
                if (!std::filesystem::is_regular_file(help, ec)) {
                    g_log(zoobrix::logDomain, G_LOG_LEVEL_DEBUG, "there is no help file %s", help.c_str());
                    return;
                }
                zoobrix::DesktopPlayer().open(help);
            },
            [openUserManager] { openUserManager(false); },
            [&] { activeThemeDialog->showOver(*mainWindow, zoobrix::Taktiefthemaform::Page::saveAs); },
            [&profiles] { profiles->createHomepage(); }});
        // The new-user wizard, last: the main window opens it on the first run.
        wizardParentsMenu = std::make_unique<WizardParentsMenu>(
            *parentsMenu, zoobrix::ParentPassword(context.folders.dataFolder), *mainWindow);
        wizard = zoobrix::Tstartscherm::create(
            zoobrix::NewUserWizardRules::Services{context.state, context.profile, context.folders, *profiles,
                                                  *wizardParentsMenu, launcher},
            [](Gtk::Window& over, const std::string& text) { zoobrix::ModalQuestion::tell(over, text); });
        application->add_window(*wizard);
        mainWindow->desktopGuard().watchOwnWindow(*wizard);
        firstRunWizard = std::make_unique<FirstRunWizard>(*wizard, *mainWindow);
        mainWindow->setNewUserWizard(firstRunWizard.get());

        // The first complete page ends the start: a check of the lists waiting for that begins.
        mainWindow->signalPageComplete().connect([&context] { context.lists.checkNow(); });
        // 5. The main window comes to the front.
        mainWindow->present();
        // 6. The update check starts only when the parents' menu bar is showing.
        parentsMenu->lock().startUpFinished();

        if (const auto ms = exitAfterMs()) {
            Glib::signal_timeout().connect_once([&application] { application->quit(); }, *ms);
        }
    });
    // 7. The main loop.
    const int status = application->run(0, nullptr);
    // 8. The lock is released, then the windows are destroyed.
    lock.reset();
    if (mainWindow) {
        mainWindow->setNewUserWizard(nullptr);
    }
    firstRunWizard.reset();
    wizard.reset();
    wizardParentsMenu.reset();
    if (parentsMenu) {
        parentsMenu->lock().setUpdateCheck({});
    }
    updates.reset();
    packages.reset();
    themeManagerDialog.reset();
    activeThemeDialog.reset();
    // The user manager's end lifts the lockdown.
    if (userManager && mainWindow) {
        mainWindow->desktopGuard().liftLockdown();
    }
    userManager.reset();
    parentsMenu.reset();
    profiles.reset();
    profileHost.reset();
    clockDialog.reset();
    mainWindow.reset();
    reviewDialog.reset();
    hintWindow.reset();
    return status;
}
