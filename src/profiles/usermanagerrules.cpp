/*
 * Carries out the user manager's actions on the profile record, the program state and the user
 * files, without touching a control. Messages and yes-or-no questions go out through Questions,
 * and the return values tell the caller what to show or select next. Edits of the allowed themes
 * set m_profileChanged; saving or opening a user clears it, and checkClose reads it to decide
 * whether to ask. state.activeUser names the file that save writes, so the methods that change it
 * also change where a later save goes.
 */
#include "profiles/usermanagerrules.h"

#include "base/log.h"
#include "common/atomicfile.h"
#include "core/folders.h"
#include "core/programstate.h"
#include "profiles/profileapplication.h"
#include "profiles/profilefile.h"
#include "profiles/startuserfile.h"
#include "profiles/userdirectory.h"
#include "profiles/userprofile.h"

#include <algorithm>
#include <glib.h>
#include <system_error>
#include <utility>

namespace zoobrix {

// The position in this list counts: the wizard numbers its icon buttons by it and takes index 3,
// Zrood2.ico, as its starting choice.
const std::vector<std::string>& UserManagerRules::iconFiles()
{
    static const std::vector<std::string> files = {"Zblauw2.ico", "Zgeel2.ico",   "Zpaars2.ico",
                                                   "Zrood2.ico",  "Zoranje2.ico", "Zgroen2.ico"};
    return files;
}

std::string UserManagerRules::overwriteQuestion(const std::string& name)
{
    return "User " + name + " already exists. Overwrite?";
}

std::string UserManagerRules::deleteQuestion(const std::string& name)
{
    return "Do you want to remove user " + name + "?";
}

std::string UserManagerRules::startUserMessage(const std::string& name)
{
    return "The next time the Zoobrix will start with " + name;
}

std::string UserManagerRules::shortcutCreatedMessage(const std::string& name)
{
    return "Shortcut for " + name + " created";
}

std::string UserManagerRules::selectedUserText(const std::string& name)
{
    return "Selected user: " + name;
}

std::string UserManagerRules::activeUserLine(const std::string& name)
{
    return "Active user: " + name;
}

// Changes only the path, so Zblauw2.ico becomes Zblauw2.png in the same folder; whether that file
// exists is not checked.
std::filesystem::path pngTwin(const std::filesystem::path& iconFile)
{
    std::filesystem::path twin = iconFile;
    twin.replace_extension(".png");
    return twin;
}

UserManagerRules::UserManagerRules(Services services) : m_services(std::move(services)) {}

// False means that there is no active user and so no file to write to. A failed write is logged
// and still gives true.
bool UserManagerRules::save()
{
    m_profileChanged = false;
    const std::string& user = m_services.state.activeUser;
    if (user.empty()) {
        return false;
    }
    const auto path = profilePath(m_services.folders.usersFolder, user);
    if (!path || !writeProfile(*path, m_services.profile, m_services.profile.gebruikfav)) {
        logWarning("the profile of %s could not be saved", user.c_str());
    }
    return true;
}

// The shared path of saveAs and createUser, which differ only in the list of allowed themes they
// pass. The checks run from cheap to final: blank name, existing user, usable file name. Until the
// last one nothing on disk has changed.
UserManagerRules::NameOutcome UserManagerRules::writeNamed(const std::string& name,
                                                           const std::vector<std::string>& allowed)
{
    Questions& questions = m_services.questions;
    if (trimmedBlanks(name).empty()) {
        questions.tell(noNameMessage);
        return NameOutcome::refused;
    }
    if (userExists(m_services.folders.usersFolder, name) && !questions.ask(overwriteQuestion(name))) {
        return NameOutcome::refused;
    }
    // The file is made anew and empty first: a name that cannot be a file name shows here.
    const auto path = profilePath(m_services.folders.usersFolder, name);
    // A name such as ".." gives no path, and a name the file system refuses fails in the write;
    // both end in the same message. For an existing user the old contents are gone from here on,
    // which is why the question comes first.
    if (!path || !writeFileAtomically(*path, "")) {
        questions.tell(invalidNameMessage);
        return NameOutcome::invalid;
    }
    if (!writeProfile(*path, m_services.profile, allowed)) {
        logWarning("the profile %s could not be written", path->c_str());
    }
    return NameOutcome::written;
}

UserManagerRules::NameOutcome UserManagerRules::saveAs(const std::string& name)
{
    const NameOutcome outcome = writeNamed(name, m_services.profile.gebruikfav);
    if (outcome != NameOutcome::written) {
        return outcome;
    }
    m_profileChanged = false;
    // A copy: a later Save still writes to the active user's own file.
    if (m_services.state.activeUser.empty()) {
        m_services.state.activeUser = trimmedBlanks(name);
    }
    return outcome;
}

UserManagerRules::NameOutcome UserManagerRules::createUser(const std::string& name, bool activate)
{
    // The new user gets the settings of the current record but an empty list of allowed themes.
    // m_profileChanged stays as it is, because the active user's own edits have not been saved by
    // this.
    const NameOutcome outcome = writeNamed(name, {});
    if (outcome == NameOutcome::written && (activate || m_services.state.activeUser.empty())) {
        m_services.state.activeUser = trimmedBlanks(name);
    }
    return outcome;
}

bool UserManagerRules::openUser(const std::optional<std::string>& selected)
{
    if (!selected) {
        m_services.questions.tell(nothingSelectedMessage);
        return false;
    }
    m_services.profiles.activateOnOpen(*selected);
    m_profileChanged = false;
    return true;
}

// Nothing means that no first line could be had, which differs from false, where another name
// stands there. The comparison is exact, letter case included.
std::optional<bool> UserManagerRules::startsWith(const std::string& name) const
{
    const auto first = StartUserFile(m_services.folders.dataFolder).firstLine();
    if (!first) {
        return std::nullopt;
    }
    return *first == name;
}

void UserManagerRules::makeStartUser(const std::string& name)
{
    if (StartUserFile(m_services.folders.dataFolder).makeStartUser(name)) {
        m_services.questions.tell(startUserMessage(name));
    } else {
        m_services.questions.tell(StartUserFile::noRightsMessage);
    }
}

// False covers a missing file, a declined question and a failed removal; only the question and the
// log tell them apart.
bool UserManagerRules::deleteUser(const std::string& name)
{
    const auto path = profilePath(m_services.folders.usersFolder, name);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) {
        return false;
    }
    if (!m_services.questions.ask(deleteQuestion(name))) {
        return false;
    }
    if (!std::filesystem::remove(*path, ec)) {
        logWarning("the profile %s could not be removed: %s", path->c_str(), ec.message().c_str());
        return false;
    }
    // Only deleting the active user touches the running program; for another user the file is all
    // that goes.
    if (name == m_services.state.activeUser) {
        // The record keeps the deleted user's settings; only the allowed themes go.
        m_services.state.activeUser.clear();
        m_services.profiles.loadProfile({});
        m_services.state.activeTheme.clear();
    }
    return true;
}

void UserManagerRules::addAllowed(const std::optional<std::string>& available)
{
    // Set even when the theme is already in the list or none is selected, so checkClose asks after
    // such a click too.
    m_profileChanged = true;
    std::vector<std::string>& allowed = m_services.profile.gebruikfav;
    if (available && std::find(allowed.begin(), allowed.end(), *available) == allowed.end()) {
        allowed.push_back(*available);
    }
}

std::optional<std::size_t> UserManagerRules::removeAllowed(std::optional<std::size_t> selected)
{
    m_profileChanged = true;
    std::vector<std::string>& allowed = m_services.profile.gebruikfav;
    if (!selected || *selected >= allowed.size()) {
        return std::nullopt;
    }
    allowed.erase(allowed.begin() + static_cast<std::ptrdiff_t>(*selected));
    // The row is gone, so no row is left selected.
    return std::nullopt;
}

// Swaps the selected theme with its neighbour and returns the row to select. In the list A, B, C,
// row 1 with step -1 gives B, A, C and row 0; doing it again changes nothing and returns 0. Only
// the sign of step counts, so -3 also moves one row.
std::optional<std::size_t> UserManagerRules::moveAllowed(std::optional<std::size_t> selected, int step)
{
    m_profileChanged = true;
    std::vector<std::string>& allowed = m_services.profile.gebruikfav;
    if (!selected || *selected >= allowed.size()) {
        return std::nullopt;
    }
    const std::size_t from = *selected;
    if ((step < 0 && from == 0) || (step > 0 && from + 1 >= allowed.size())) {
        return from;
    }
    const std::size_t to = step < 0 ? from - 1 : from + 1;
    std::swap(allowed[from], allowed[to]);
    return to;
}

void UserManagerRules::createShortcut(const std::string& iconFile)
{
    m_profileChanged = true;
    const std::string& user = m_services.state.activeUser;
    const std::filesystem::path icon = pngTwin(m_services.folders.programFolder / iconFile);
    if (DesktopLauncher::create(m_services.launcher, user, icon)) {
        m_services.questions.tell(shortcutCreatedMessage(user));
    } else {
        m_services.questions.tell(shortcutFailedMessage);
    }
}

// The clocks come before the question about saving, so a clock that is switched on without minutes
// keeps the window open and nothing is saved. Declining to save closes the window with the edits
// still in the record.
UserManagerRules::CloseCheck UserManagerRules::checkClose()
{
    const UserProfile& profile = m_services.profile;
    if (profile.StartTijdKlok && trimmedBlanks(profile.MinTijdKlok).empty()) {
        m_services.questions.tell(timeClockMessage);
        return CloseCheck::timeClockMinutes;
    }
    if (profile.StartWisselKlok && trimmedBlanks(profile.MinWisselKlok).empty()) {
        m_services.questions.tell(switchClockMessage);
        return CloseCheck::switchClockMinutes;
    }
    if (m_profileChanged && m_services.questions.ask(saveQuestion)) {
        // Without an active user save has no file to write, so the caller is sent to the page
        // where a user can be made.
        if (m_services.state.activeUser.empty()) {
            return CloseCheck::newUserPage;
        }
        save();
    }
    return CloseCheck::close;
}

void UserManagerRules::applyOnClose()
{
    m_services.profiles.activateOnUserManagerClose();
    // The callback may be empty; calling an empty std::function would throw.
    if (m_services.applyMenuLock) {
        m_services.applyMenuLock();
    }
}

} // namespace zoobrix
