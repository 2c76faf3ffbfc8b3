#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

struct Folders;
struct ProgramState;
struct UserProfile;

// Makes the running program follow the active profile: loads a user's profile and shows the user and
// the theme, carries out the display and clock settings, the lockdown setting and the allowed themes, makes
// the page shown a user's start page, and runs the three activations (at start-up, when a user is opened
// in the user manager, when the new-user wizard finishes). It drives the main window's parts through the
// small interfaces below and keeps no state of its own between two calls.
class ProfileApplication
{
public:
    static constexpr const char* noUserText = "No user available";
    static constexpr const char* noThemeText = "None selected";
    static constexpr const char* lockEntryText = "Lock menu";
    static constexpr const char* noUserMessage = "     You did not select a user!    ";
    static constexpr const char* homepageFailedMessage = "   Creating a homepage failed!   ";
    // "Homepage for " + user + " created"
    static std::string homepageCreatedMessage(const std::string& user);

    // The controls of the main window that the profile shows and hides.
    enum class Control
    {
        printButton,       // ImgBtn7
        exitButton,        // Panel13
        addressBar,        // adrespanel
        navigationArea,    // Panel9
        navigationBar,     // navigatiebalk
        miniMenu,          // minimenu
        navigationButtons, // navigatieknoppen
        themePanel,        // categoriepanel
        userPanel          // userpanel
    };

    // The main window itself.
    class MainWindow
    {
    public:
        virtual ~MainWindow() = default;
        virtual void showControl(Control control, bool visible) = 0;
        virtual void showUserLabel(const std::string& text) = 0; // Label12
        // The browser shows no dialogs of its own.
        virtual void setSilent(bool silent) = 0;
        // The top area shows the child's navigation tab.
        virtual void showNavigationTab() = 0;
        // The address of the page the browser shows.
        virtual std::string currentAddress() const = 0;
        // The text of the lock entry of the parents' menu bar.
        virtual void setLockEntryText(const std::string& text) = 0;
    };

    // The favourites column and the theme selector, and the active theme's URL lists.
    class Themes
    {
    public:
        virtual ~Themes() = default;
        // The theme menu becomes a copy of the allowed themes; with none or one the chooser button is
        // hidden and the menu closed.
        virtual void useThemeList(const std::vector<std::string>& allowedThemes) = 0;
        // The theme menu becomes a copy of the allowed themes, closed; with one the chooser shows when it
        // names another theme than the active one, with more it shows; the close arrow hides.
        virtual void applyThemeList(const std::vector<std::string>& allowedThemes) = 0;
        virtual void showThemeLabel(const std::string& text) = 0; // Label3
        // The theme menu closes and both its arrows (Image14, Image15) hide.
        virtual void hideThemeSelector() = 0;
        virtual void fillPanel(const std::string& theme, bool resetScroll) = 0;
        virtual void reloadUrlLists() = 0;
    };

    // The time clock and the switch clock.
    class Clocks
    {
    public:
        virtual ~Clocks() = default;
        // The minutes go into the time clock's field and its Start is pressed (with its messages for
        // minutes that are empty or not a whole number).
        virtual void startTimeClock(const std::string& minutes) = 0;
        virtual void stopTimeClock() = 0;
        // On: the switch clock's strip shows and its timer runs, the figures at their starting places.
        // Off: the strip hides and the timer stops.
        virtual void applySwitchClock(bool on) = 0;
    };

    // The locked-down desktop, the window watcher and the restart watchdog.
    class Desktop
    {
    public:
        virtual ~Desktop() = default;
        virtual void lockDown() = 0;
        virtual void liftLockdown() = 0;
        virtual void startWindowWatcher() = 0;
        virtual void stopWindowWatcher() = 0;
        virtual void setWatchdog(bool on) = 0;
    };

    // The user manager window, once it exists.
    class UserManager
    {
    public:
        virtual ~UserManager() = default;
        // Its list of available themes is filled.
        virtual void fillThemeList() = 0;
        // Its changed flag: cleared after an activation, set by an edit of the record.
        virtual void setProfileChanged(bool changed) = 0;
    };

    struct Parts
    {
        MainWindow& window;
        Themes& themes;
        Clocks& clocks;
        Desktop& desktop;
        // A message for the parent, in a message box with one OK button.
        std::function<void(const std::string&)> tell;
    };

    ProfileApplication(ProgramState& state, UserProfile& profile, const Folders& folders, Parts parts);
    ProfileApplication(const ProfileApplication&) = delete;
    ProfileApplication& operator=(const ProfileApplication&) = delete;

    // The user manager, once it exists; nullptr: none yet.
    void setUserManager(UserManager* userManager) { m_userManager = userManager; }

    // The user's profile becomes the active record (with the active theme it names); the main window shows
    // the user, the theme and the user's themes.
    void loadProfile(const std::string& name);
    void applyDisplaySettings();
    void applyLockdownSetting();
    void applyThemeList();
    // The user manager is open: the main window's theme menu and its arrows hide until it closes.
    void hideThemeSelector() { m_parts.themes.hideThemeSelector(); }
    // The page shown becomes the active user's start page, in the record and in the user's profile file.
    void createHomepage();

    // At start-up, in place of the user manager's creation: the start user (activeUser) is loaded and the
    // program follows the profile. The desktop is only ever locked down here, never freed.
    void activateAtStartUp();
    // A user opened in the user manager.
    void activateOnOpen(const std::string& name);
    // The new-user wizard finished with its default user. (The password and the menu lock that follow are
    // the wizard's.)
    void activateAfterWizard(const std::string& name);
    // The user manager closes: the user and theme labels, the watchdog, the lockdown, the display
    // settings and the allowed themes follow the record. (The menu lock that follows is the caller's.)
    void activateOnUserManagerClose();

private:
    void activateUser(const std::string& name);
    void showUserLabel();

    ProgramState& m_state;
    UserProfile& m_profile;
    const Folders& m_folders;
    Parts m_parts;
    UserManager* m_userManager = nullptr;
};

} // namespace zoobrix
