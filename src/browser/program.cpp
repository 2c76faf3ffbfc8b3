#include "browser/program.h"

#include "base/log.h"
#include "browser/helpopening.h"
#include "browser/modalquestion.h"
#include "browser/navigationbarspart.h"
#include "browser/profilehost.h"
#include "core/commandnames.h"
#include "core/maininitialiser.h"
#include "filter/reviewpart.h"
#include "filter/ttoevoeger.h"
#include "platform/desktop/desktoplauncher.h"
#include "platform/desktop/mailcomposer.h"
#include "platform/desktop/modalrun.h"
#include "platform/handlerguard.h"
#include "profiles/profileapplication.h"
#include "profiles/tgebruikersform.h"
#include "profiles/tstartscherm.h"
#include "supervision/clockspart.h"
#include "supervision/desktopguard.h"
#include "supervision/parentsmenu.h"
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

#include <utility>
#include <vector>

namespace zoobrix {

// The new-user wizard as the main window opens it on the first run; handed to the main window for as long
// as it lives.
class FirstRunWizard final : public TForm1::NewUserWizard
{
public:
    FirstRunWizard(Tstartscherm& wizard, TForm1& mainWindow) : m_wizard(wizard), m_mainWindow(mainWindow)
    {
        m_mainWindow.setNewUserWizard(this);
    }
    ~FirstRunWizard() override { m_mainWindow.setNewUserWizard(nullptr); }
    FirstRunWizard(const FirstRunWizard&) = delete;
    FirstRunWizard& operator=(const FirstRunWizard&) = delete;

    void setTitle(const std::string& title) override { m_wizard.set_title(title); }
    void showModal() override { m_wizard.showModalOver(m_mainWindow); }

private:
    Tstartscherm& m_wizard;
    TForm1& m_mainWindow;
};

// The parents' menu as the wizard's Finish sees it: the password file, and the two dialogs shown modal
// over the main window and waited for.
class WizardParentsMenu final : public NewUserWizardRules::ParentsMenu
{
public:
    WizardParentsMenu(zoobrix::ParentsMenu& menu, ParentPassword password, Gtk::Window& mainWindow,
                      Program::Ask ask)
        : m_menu(menu), m_password(std::move(password)), m_mainWindow(mainWindow), m_ask(std::move(ask))
    {}
    bool passwordExists() const override { return m_password.exists(); }
    void showSetPasswordDialog() override
    {
        m_menu.setPasswordDialog().showOver(m_mainWindow, true);
        runUntilHidden(m_menu.setPasswordDialog());
    }
    void showLockDialog() override
    {
        m_menu.lockDialog().showOver(m_mainWindow, true);
        runUntilHidden(m_menu.lockDialog());
    }
    bool ask(const std::string& question) override { return m_ask(m_mainWindow, question); }

private:
    zoobrix::ParentsMenu& m_menu;
    ParentPassword m_password;
    Gtk::Window& m_mainWindow;
    Program::Ask m_ask;
};

namespace {

Program::Tell messageBox()
{
    return [](Gtk::Window& over, const std::string& text) { ModalQuestion::tell(over, text); };
}

Program::Ask questionBox()
{
    return [](Gtk::Window& over, const std::string& question) { return ModalQuestion::ask(over, question); };
}

} // namespace

Program::Program(Setup setup)
    : m_desktopBrowser(setup.desktopBrowser ? std::move(setup.desktopBrowser)
                                            : std::make_unique<DesktopBrowser>()),
      m_tell(setup.tell ? std::move(setup.tell) : messageBox()),
      m_ask(setup.ask ? std::move(setup.ask) : questionBox()), m_passwordIterations(setup.passwordIterations),
      m_windowSetup(std::move(setup.window)), m_browserProgram(std::move(setup.browserProgram)),
      m_context(std::move(setup.services)), m_watchdog(m_windowSetup.input.programFolder, m_browserProgram)
{}

Program::~Program()
{
    // Before any window goes: the update check is unhooked from the lock of the parents' menu, and the
    // user manager's end lifts the lockdown.
    if (m_parentsMenu) {
        m_parentsMenu->lock().setUpdateCheck({});
    }
    if (m_userManager && m_mainWindow) {
        m_mainWindow->desktopGuard().liftLockdown();
    }
}

void Program::adopt(Gtk::Window& window)
{
    m_application->add_window(window);
    m_mainWindow->desktopGuard().watchOwnWindow(window);
}

// The desktop launchers the user manager and the wizard make start this program with a user.
DesktopLauncher::Target Program::launcherTarget() const
{
    return {m_browserProgram, m_context.folders.programFolder, DesktopLauncher::userDesktopFolder()};
}

// The program's own transfers (packages, updates) go through the network guard like the pages.
Transfer::Options Program::transfersThroughGuard() const
{
    Transfer::Options transfers;
    transfers.httpProxy = m_context.guardAddress();
    return transfers;
}

void Program::tellParent(const std::string& text)
{
    if (m_clockDialog && m_clockDialog->get_visible()) {
        m_tell(*m_clockDialog, text);
    } else if (m_mainWindow) {
        m_tell(*m_mainWindow, text);
    }
}

// Every window once, in this order: the main window, the hint window, the blocked-address review, the time
// clock window, the quick menu (a part of the main window), the lock and password dialogs, the user
// manager, the active-theme editor, the theme manager, the progress window, the new-name prompt, the
// update offer (it shows its download in the progress window) and the new-user wizard.
void Program::start(Gtk::Application& application)
{
    m_application = &application;
    wireMainWindow();
    wireReview();
    wireClocks();
    wireProfiles();
    wireParentsMenu();
    wireUserManager();
    // The active theme's URL lists. Then the start user's start page is asked for, before the remaining
    // windows are made: the engine starts the page's process now, which readies itself on another
    // processor while this one makes them. The navigation gate judges the page once the main loop runs,
    // with the profile applied and the lists loaded: nothing made after this point changes its decision.
    m_context.subresourceFilter.reloadUrlLists();
    m_mainWindow->showStartPage();
    wireThemeDialogs();
    wirePackages();
    wireUpdates();
    wireWizard();
    wireCommands();

    // The first complete page ends the start: a check of the lists waiting for that begins.
    m_mainWindow->signalPageComplete().connect([this] { m_context.lists.checkNow(); });
    // The main window comes to the front; the update check starts only when the parents' menu bar shows.
    m_mainWindow->present();
    m_parentsMenu->lock().startUpFinished();
}

// The main window (creating it runs the main initialiser) and the hint window its favourites column shows;
// the browser frame takes the whole browser page.
void Program::wireMainWindow()
{
    m_mainWindow = TForm1::create(m_context, m_windowSetup);
    m_application->add_window(*m_mainWindow);
    m_hintWindow = Thintform::create();
    m_mainWindow->favourites().setHintWindow(m_hintWindow.get());
    m_mainWindow->queue_draw();
    m_mainWindow->fillBrowserPage();
    m_mainWindow->queue_draw();
    // The parents' Exit stops the restart watchdog.
    m_mainWindow->signalExiting().connect([this] { m_watchdog.setWatchdog(false, {}); });
}

void Program::wireReview()
{
    m_reviewDialog = Ttoevoeger::create();
    adopt(*m_reviewDialog);
    m_mainWindow->attachReviewDialog(*m_reviewDialog);
}

// The time clock window; the switch clock's strip reads its minutes field.
void Program::wireClocks()
{
    m_clockDialog = Ttijdklokform::create(m_context.timeClock, m_mainWindow->clocks().switchClock(),
                                          [this](const std::string& text) { tellParent(text); });
    adopt(*m_clockDialog);
    m_mainWindow->clocks().setSwitchMinutesField([this] { return m_clockDialog->switchClockMinutes(); });
}

// Applying a user's profile to the window, the clocks and the desktop; hiding the theme area applies the
// user's display settings again.
void Program::wireProfiles()
{
    m_profileHost = std::make_unique<ProfileHost>(m_context, *m_mainWindow, *m_clockDialog, m_watchdog,
                                                  [this](const std::string& text) { tellParent(text); });
    m_profiles = std::make_unique<ProfileApplication>(
        m_context.state, m_context.profile, m_context.folders,
        ProfileApplication::Parts{*m_profileHost, *m_profileHost, *m_profileHost, *m_profileHost,
                                  [this](const std::string& text) { tellParent(text); }});
    m_mainWindow->signalThemeAreaHidden().connect(
        [this] { guarded("the theme area hidden", [this] { m_profiles->applyDisplaySettings(); }); });
}

// The lock dialog, the set-password dialog and the change-password dialog, with the lock of the parents'
// menu behind both parents' buttons.
void Program::wireParentsMenu()
{
    m_parentsMenu = std::make_unique<ParentsMenu>(
        m_mainWindow->parentsMenu(),
        ParentsMenu::Services{m_context.state,
                              ParentPassword(m_context.folders.dataFolder, m_passwordIterations), *m_profiles,
                              *m_profileHost, *m_context.timers, *m_mainWindow, *m_mainWindow,
                              [this] { m_mainWindow->showNavigationTab(); }, m_tell, m_ask});
    adopt(m_parentsMenu->lockDialog());
    adopt(m_parentsMenu->setPasswordDialog());
    adopt(m_parentsMenu->changePasswordDialog());
    m_mainWindow->signalParentsButton().connect(
        [this] { guarded("a parents' button", [this] { m_parentsMenu->parentsButtonPressed(); }); });
}

// The user manager; its creation reads the start user's profile and applies it, with Ctrl+N and Ctrl+P
// blocked first. Its messages and questions are modal over it.
void Program::wireUserManager()
{
    m_userManager = Tgebruikersform::create(Tgebruikersform::Services{
        m_context.state, m_context.profile, m_context.folders, *m_profiles, launcherTarget(),
        [this] { m_parentsMenu->lock().applyMenuLock(); }, m_tell, m_ask,
        [this] {
            if (m_wizard) {
                m_wizard->showFromUserManager(*m_userManager);
            }
        },
        [this] { return m_wizard && m_wizard->get_visible(); }});
    adopt(*m_userManager);
    DesktopGuard& desktop = m_mainWindow->desktopGuard();
    desktop.blockKey(GDK_KEY_n);
    desktop.blockKey(GDK_KEY_p);
    m_profiles->activateAtStartUp();
}

// The active-theme editor and the theme manager in the theme area; their messages and questions are modal
// over them. The URL list pages edit the lists the filter uses; "Show in browser" opens an entry in the
// main browser. The review's "Go to URL manager" opens them on the whitelist.
void Program::wireThemeDialogs()
{
    const ThemeStorage storage(m_context.folders.themesFolder, m_context.folders.downloadsFolder);
    m_activeThemeEditor =
        Taktiefthemaform::create(m_context.state, storage, m_mainWindow->favourites(), m_tell, m_ask);
    adopt(*m_activeThemeEditor);
    m_themeManager =
        Talgemeenthemaform::create(m_context.state, storage, m_mainWindow->favourites(), m_tell, m_ask);
    adopt(*m_themeManager);
    m_mainWindow->themeArea().attachDialogs(*m_themeManager, *m_activeThemeEditor);
    m_activeThemeEditor->attachUrlLists(
        m_context.listAccess, [this](const std::string& address) { m_mainWindow->navigateTo(address); });
    if (ReviewPart* review = m_mainWindow->review()) {
        review->setUrlManagerOpener(
            [this] { m_activeThemeEditor->showOver(*m_mainWindow, Taktiefthemaform::Page::whitelist); });
    }
}

// Theme packages: export, import and the download of a package from the themes page, with the progress
// window and the new-name prompt.
void Program::wirePackages()
{
    const Transfer::Options transfers = transfersThroughGuard();
    m_packages = std::make_unique<PackagePart>(PackagePart::Setup{
        m_context.state, m_context.folders.themesFolder, m_context.folders.downloadsFolder,
        m_context.settings.productSiteHost(), transfers, *m_mainWindow, m_mainWindow->favourites(),
        m_mainWindow->themeArea(), *m_themeManager, *m_activeThemeEditor, m_tell, m_ask,
        [this](const std::string& address) { m_mainWindow->navigateTo(address); },
        [this] { m_mainWindow->fillBrowserPage(); },
        [this] { m_mainWindow->desktopGuard().stopWindowWatcher(); }, MailComposer::available()});
    adopt(m_packages->progressWindow());
    adopt(m_packages->newNamePrompt());
    m_mainWindow->signalThemePackage().connect([this](const std::string& address) {
        guarded("a theme package", [this, &address] { m_packages->downloadPackage(address); });
    });
}

// The update offer, with the packages' progress window; the update timer of the parents' menu starts its
// check. A verified installer that was started ends the program as the parents' Exit does.
void Program::wireUpdates()
{
    const Transfer::Options transfers = transfersThroughGuard();
    m_updates = std::make_unique<Updater>(Updater::Setup{m_context.folders.programFolder,
                                                         m_context.folders.dataFolder,
                                                         m_context.folders.downloadsFolder,
                                                         m_context.settings,
                                                         std::string(MainInitialiser::applicationTitle),
                                                         std::string(programVersion),
                                                         transfers,
                                                         *m_mainWindow,
                                                         m_packages->progressWindow(),
                                                         m_tell,
                                                         [this] { m_mainWindow->exitProgram(); },
                                                         {}});
    adopt(m_updates->window());
    m_parentsMenu->lock().setUpdateCheck(
        [this] { guarded("the update check", [this] { m_updates->check(); }); });
}

// The new-user wizard, last: the main window opens it on the first run.
void Program::wireWizard()
{
    m_wizardParentsMenu = std::make_unique<WizardParentsMenu>(
        *m_parentsMenu, ParentPassword(m_context.folders.dataFolder, m_passwordIterations), *m_mainWindow,
        m_ask);
    m_wizard = Tstartscherm::create(
        NewUserWizardRules::Services{m_context.state, m_context.profile, m_context.folders, *m_profiles,
                                     *m_wizardParentsMenu, launcherTarget()},
        [this](Gtk::Window& over, const std::string& text) { m_tell(over, text); });
    adopt(*m_wizard);
    m_firstRunWizard = std::make_unique<FirstRunWizard>(*m_wizard, *m_mainWindow);
}

// The one table of commands: the main window's, the parents' menu bar's and the quick menu's entries
// activate these by name.
void Program::wireCommands()
{
    struct Command
    {
        const char* name;
        std::function<void()> run;
    };
    TForm1& window = *m_mainWindow;
    NavigationBarsPart& navigation = window.navigationBars();
    const std::vector<Command> table = {
        // The main window's commands, as the child's buttons give them.
        {command::back, [&navigation] { navigation.backClicked(); }},
        {command::forward, [&navigation] { navigation.forwardClicked(); }},
        {command::stop, [&navigation] { navigation.stopClicked(); }},
        {command::refresh, [&navigation] { navigation.refreshClicked(); }},
        {command::home, [&navigation] { navigation.homeClicked(); }},
        {command::go, [&navigation] { navigation.goClicked(); }},
        {command::print, [&navigation] { navigation.printClicked(); }},
        {command::exit, [&window] { window.exitProgram(); }},
        // The parents' commands.
        {command::themes, [&window] { window.showThemeArea(); }},
        {command::users, [this] { m_userManager->showOver(*m_mainWindow); }},
        {command::clocks, [this] { showClockDialog(); }},
        {command::help, [this] { openHelp(); }},
        {command::createHomepage, [this] { m_profiles->createHomepage(); }},
        {command::lockMenu, [this] { m_parentsMenu->lock().lockMenuEntry(); }},
        {command::openUser, [this] { openUserManager(true); }},
        {command::openTheme,
         [this] { m_themeManager->showOver(*m_mainWindow, Talgemeenthemaform::Page::selectTheme); }},
        {command::userManager, [this] { openUserManager(false); }},
        {command::themeManager,
         [this] { m_activeThemeEditor->showOver(*m_mainWindow, Taktiefthemaform::Page::saveAs); }},
    };
    m_commands = Gio::SimpleActionGroup::create();
    for (const Command& entry : table) {
        m_commands->add_action(entry.name, [name = entry.name, run = entry.run] { guarded(name, run); });
    }
    window.insert_action_group(command::prefix, m_commands);
}

// The clock dialog, modal; it opens on the time clock's page.
void Program::showClockDialog()
{
    m_clockDialog->set_modal(true);
    m_clockDialog->showOver(*m_mainWindow);
}

// The user manager, modal; opened from the quick menu it comes back on its open-user page.
void Program::openUserManager(bool onOpenUserPage)
{
    if (onOpenUserPage) {
        m_userManager->selectPage(Tgebruikersform::Page::openUser);
    }
    m_userManager->showOver(*m_mainWindow);
    auto closed = std::make_shared<sigc::connection>();
    *closed = m_userManager->signal_hide().connect([this, closed] {
        m_userManager->selectPage(Tgebruikersform::Page::openUser);
        closed->disconnect();
    });
}

// The help's start page in the desktop's web browser; without one (a kiosk), or when it does not start,
// in the main browser, which the navigation gate lets open exactly this local page.
void Program::openHelp()
{
    const std::filesystem::path page = Folders::helpStartPageIn(m_context.folders.programFolder);
    switch (HelpOpening::choose(page, m_desktopBrowser->available())) {
    case HelpOpening::Way::desktopBrowser:
        if (m_desktopBrowser->open(page)) {
            return;
        }
        [[fallthrough]];
    case HelpOpening::Way::ownWindow:
        m_mainWindow->prepareUserNavigation();
        m_mainWindow->navigateTo(HelpOpening::addressOf(page));
        return;
    case HelpOpening::Way::notInstalled:
        logDebug("there is no help at %s", page.c_str());
        m_tell(*m_mainWindow, HelpOpening::notInstalledMessage);
        return;
    }
}

} // namespace zoobrix
