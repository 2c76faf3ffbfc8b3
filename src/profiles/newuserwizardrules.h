#pragma once

#include "platform/desktop/desktoplauncher.h"

#include <filesystem>
#include <string>

namespace zoobrix {

class ProfileApplication;
struct Folders;
struct ProgramState;
struct UserProfile;

// What the new-user wizard decides: the name test, the template for an age, the copy of it as the new
// user's profile, the launcher, the start user, and what follows Finish (the active user, the password and
// the lock of the parents' menu).
class NewUserWizardRules
{
public:
    static constexpr int youngestAge = 2;
    static constexpr int oldestTemplate = 15;
    static constexpr int oldestAge = 99;
    static constexpr int startAge = 4;
    static constexpr const char* wizardTitle = "Wizard add user";
    static constexpr const char* invalidNameMessage = "You did not enter a valid name. Try again!.";
    static constexpr const char* shortcutFailedMessage = "     Creating shortcut failed!     ";
    static constexpr const char* lockQuestion =
        "Attention: The parents menu is not locked!\rDo you want to lock it now?";

    static std::string ageHeading(const std::string& name);      // "Enter the age of " + name
    static std::string shortcutHeading(const std::string& name); // "Create a shortcut for " + name
    static std::string addedHeading(const std::string& name);    // "The new user has ... been added."
    static std::string defaultUserLine(const std::string& name); // "the user " + name + "."

    // The age the field holds for a text: a number brought into 2 to 99; anything else counts as 2.
    static int ageFromText(const std::string& text);
    // The number of the template for an age: 15 for every age from 16 on.
    static int templateNumber(int age);
    // The template file for an age in the program folder ("4.usr").
    static std::filesystem::path templateFile(const std::filesystem::path& programFolder, int age);

    // What Finish needs of the parents' menu.
    class ParentsMenu
    {
    public:
        virtual ~ParentsMenu() = default;
        virtual bool passwordExists() const = 0;
        // Each returns when its dialog has closed.
        virtual void showSetPasswordDialog() = 0;
        virtual void showLockDialog() = 0;
        // A warning with Yes and No; true for Yes.
        virtual bool ask(const std::string& question) = 0;
    };

    struct Services
    {
        ProgramState& state;
        const UserProfile& profile;
        const Folders& folders;
        ProfileApplication& profiles;
        ParentsMenu& parentsMenu;
        DesktopLauncher::Target launcher;
    };

    explicit NewUserWizardRules(Services services);

    // "Next >>" on the Name page: the empty test file "<name>.tst" in the downloads folder. False when the
    // name cannot be a file name.
    bool testName(const std::string& name) const;
    // "Next >>" on the Shortcut page: the template for age becomes the profile of name, replacing any.
    // False (logged, not told) when the template is missing or the copy fails.
    bool copyTemplate(const std::string& name, int age) const;
    // The launcher for name with the icon file of the program folder. False when it could not be made.
    bool createShortcut(const std::string& name, const std::string& iconFile) const;
    // "Next >>" on the Default-user page with a name: the start-user file names it. False when the file
    // could not be read or written.
    bool makeStartUser(const std::string& name) const;
    // The first line of the start-user file, empty when it cannot be read.
    std::string startUser() const;
    // Finish, once the wizard has closed: the default user becomes the active user and is activated, then
    // the parents' menu gets a password and, when the parent wants it, its lock.
    void finish(const std::string& defaultUser);

private:
    Services m_services;
};

} // namespace zoobrix
