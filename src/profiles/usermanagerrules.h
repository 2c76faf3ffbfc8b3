#pragma once

#include "base/text.h"
#include "platform/desktop/desktoplauncher.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

class ProfileApplication;
struct Folders;
struct ProgramState;
struct UserProfile;

// What the user manager decides: saving, copying, making, opening and deleting users, the start user,
// the allowed themes, the desktop launcher and the checks before the window closes. The window only shows
// the pages and passes the parent's clicks on; messages and questions go through Questions.
class UserManagerRules
{
public:
    static constexpr const char* title = "Users";
    static constexpr const char* noNameMessage = "     You did not enter a name     ";
    static constexpr const char* invalidNameMessage = "You did not enter a valid name. Try again!.";
    static constexpr const char* nothingSelectedMessage = "     You did not select anything!     ";
    static constexpr const char* noUserSelected = "No user selected";
    static constexpr const char* noUserNameEntered = "No user name was entered";
    static constexpr const char* timeClockMessage = "You activated the clock, but did not enter a time span";
    static constexpr const char* switchClockMessage =
        "You activated the switch clock, but did not enter a time span ";
    static constexpr const char* saveQuestion = "Do you want to save the changes?";
    static constexpr const char* shortcutFailedMessage = "     Creating shortcut failed!     ";
    static constexpr const char* redIcon = "Zrood2.ico";
    // The six icons of a launcher, left to right: blue, yellow, purple, red, orange, green.
    static const std::vector<std::string>& iconFiles();

    static std::string overwriteQuestion(const std::string& name);
    static std::string deleteQuestion(const std::string& name);
    static std::string startUserMessage(const std::string& name);
    static std::string shortcutCreatedMessage(const std::string& name);
    static std::string selectedUserText(const std::string& name);
    static std::string activeUserLine(const std::string& name);

    class Questions
    {
    public:
        virtual ~Questions() = default;
        virtual void tell(const std::string& text) = 0;
        // Yes or No; true for Yes.
        virtual bool ask(const std::string& question) = 0;
    };

    struct Services
    {
        ProgramState& state;
        UserProfile& profile;
        const Folders& folders;
        ProfileApplication& profiles;
        Questions& questions;
        // Where launchers go and what they start.
        DesktopLauncher::Target launcher;
        // The lock of the parents' menu is carried out (the last step of closing the window).
        std::function<void()> applyMenuLock;
    };

    explicit UserManagerRules(Services services);

    // The changed flag: the active record holds edits that were not saved.
    bool profileChanged() const { return m_profileChanged; }
    void setProfileChanged(bool changed) { m_profileChanged = changed; }

    // Save: false when there is no active user (the window then shows the Save-as page). The flag is
    // cleared either way.
    bool save();
    enum class NameOutcome
    {
        refused, // empty name, or the parent would not overwrite
        invalid, // the name cannot be a file name: the window empties the field and focuses it
        written
    };
    // Save as: a copy of the active record under name; the active user stays unless there is none.
    NameOutcome saveAs(const std::string& name);
    // New user: the record's settings without allowed themes under name; with activate (or no active
    // user) the name becomes the active user.
    NameOutcome createUser(const std::string& name, bool activate);

    // Open: false (with its message) when nothing is selected.
    bool openUser(const std::optional<std::string>& selected);
    // Whether the start-user switch shows on for name; nothing when the start-user file cannot be read.
    std::optional<bool> startsWith(const std::string& name) const;
    // The start-user switch turned on for name: the start-user file names it, with its message.
    void makeStartUser(const std::string& name);
    // Delete (asks first): true when the user's file was removed.
    bool deleteUser(const std::string& name);

    // The Themes page's buttons on the record's allowed list. Each sets the changed flag. They return the
    // index of the entry selected afterwards.
    void addAllowed(const std::optional<std::string>& available);
    std::optional<std::size_t> removeAllowed(std::optional<std::size_t> selected);
    std::optional<std::size_t> moveAllowed(std::optional<std::size_t> selected, int step);

    // Create on the Shortcut page, with its message.
    void createShortcut(const std::string& iconFile);

    enum class CloseCheck
    {
        timeClockMinutes,   // refused: page 2, the time clock's minutes
        switchClockMinutes, // refused: page 2, the switch clock's minutes
        newUserPage,        // refused: page 5, to give the changes a name
        close
    };
    // The checks before the window closes, with the save question.
    CloseCheck checkClose();
    // The program follows the profile as the window closes.
    void applyOnClose();

private:
    NameOutcome writeNamed(const std::string& name, const std::vector<std::string>& allowed);

    Services m_services;
    bool m_profileChanged = false;
};

// The launcher's picture: the PNG beside an icon file of the program folder.
std::filesystem::path pngTwin(const std::filesystem::path& iconFile);

// A text typed in the user manager (a user's name, a clock's minutes) without the spaces at its ends; other
// blanks stay.
inline std::string trimmedBlanks(std::string_view text)
{
    return std::string(trimmed(text, spaces));
}

} // namespace zoobrix
