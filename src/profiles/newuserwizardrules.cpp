/*
 * Carries out the steps behind the new-user wizard's pages, with the folders and program parts
 * handed over in Services. Typed text becomes an age and the age picks a template file, which is
 * copied to the new user's profile path; the page steps report failure by returning false. The
 * finish step comes last, since it loads the chosen user's profile before it deals with the
 * parents' menu.
 */
#include "profiles/newuserwizardrules.h"

#include "base/log.h"
#include "common/atomicfile.h"
#include "common/filenames.h"
#include "core/folders.h"
#include "core/programstate.h"
#include "profiles/profileapplication.h"
#include "profiles/startuserfile.h"
#include "profiles/userdirectory.h"
#include "profiles/usermanagerrules.h"
#include "profiles/userprofile.h"

#include <algorithm>
#include <charconv>
#include <glib.h>
#include <utility>

namespace zoobrix {

std::string NewUserWizardRules::ageHeading(const std::string& name)
{
    return "Enter the age of " + name;
}

std::string NewUserWizardRules::shortcutHeading(const std::string& name)
{
    return "Create a shortcut for " + name;
}

std::string NewUserWizardRules::addedHeading(const std::string& name)
{
    return "The new user has " + name + " been added.";
}

std::string NewUserWizardRules::defaultUserLine(const std::string& name)
{
    return "the user " + name + ".";
}

// "7" and "+7" give 7, "120" gives 99, and "0", "7a" and an empty text give 2.
int NewUserWizardRules::ageFromText(const std::string& text)
{
    const std::string trimmed = trimmedBlanks(text);
    long value = 0;
    const char* first = trimmed.data();
    const char* last = trimmed.data() + trimmed.size();
    // from_chars accepts a minus but no plus, so a plus is skipped by hand.
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, ec] = std::from_chars(first, last, value);
    // A number too large for long passes this test, because from_chars still moves end past all
    // its digits. The next check sends it to the limit on its side: twenty nines give 99, with a
    // minus in front 2.
    if (trimmed.empty() || end != last || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        return youngestAge;
    }
    if (ec == std::errc::result_out_of_range) {
        return trimmed.front() == '-' ? youngestAge : oldestAge;
    }
    return static_cast<int>(std::clamp<long>(value, youngestAge, oldestAge));
}

int NewUserWizardRules::templateNumber(int age)
{
    // Age 40 gives 15 and age 1 gives 2, so the result stays within the template numbers.
    return std::clamp(age, youngestAge, oldestTemplate);
}

std::filesystem::path NewUserWizardRules::templateFile(const std::filesystem::path& programFolder, int age)
{
    return programFolder / (std::to_string(templateNumber(age)) + ".usr");
}

NewUserWizardRules::NewUserWizardRules(Services services) : m_services(std::move(services)) {}

bool NewUserWizardRules::testName(const std::string& name) const
{
    const std::filesystem::path& downloads = m_services.folders.downloadsFolder;
    // With an empty folder the test file would land in the current directory, so that counts as a
    // failure. The write then tries the name on the real file system.
    if (downloads.empty() || !isValidFileName(name)) {
        return false;
    }
    return writeFileAtomically(resolveNoCase(downloads, name + ".tst"), "");
}

bool NewUserWizardRules::copyTemplate(const std::string& name, int age) const
{
    const std::filesystem::path source = templateFile(m_services.folders.programFolder, age);
    const auto bytes = readFileBytes(source);
    const auto target = profilePath(m_services.folders.usersFolder, name);
    // The order matters: the profile is written only once the template has been read and the name
    // has given a path, so a missing template leaves an existing profile alone.
    if (!bytes || !target || !writeFileAtomically(*target, *bytes)) {
        logWarning("the template %s could not be copied for %s", source.c_str(), name.c_str());
        return false;
    }
    return true;
}

bool NewUserWizardRules::createShortcut(const std::string& name, const std::string& iconFile) const
{
    return DesktopLauncher::create(m_services.launcher, name,
                                   pngTwin(m_services.folders.programFolder / iconFile));
}

bool NewUserWizardRules::makeStartUser(const std::string& name) const
{
    return StartUserFile(m_services.folders.dataFolder).makeStartUser(name);
}

std::string NewUserWizardRules::startUser() const
{
    return StartUserFile(m_services.folders.dataFolder).firstLine().value_or(std::string());
}

void NewUserWizardRules::finish(const std::string& defaultUser)
{
    ParentsMenu& menu = m_services.parentsMenu;
    // Comes first because Blokmenu is read below; m_services.profile must be the record this
    // activation fills.
    m_services.profiles.activateAfterWizard(defaultUser);
    if (!menu.passwordExists()) {
        menu.showSetPasswordDialog();
    }
    // Asked anew after each dialog, which may have changed the answer. Without a password
    // menuLocked is left as it was, and the question below offers the password dialog once more.
    if (menu.passwordExists()) {
        m_services.state.menuLocked = m_services.profile.Blokmenu;
        if (!m_services.state.menuLocked && menu.ask(lockQuestion)) {
            menu.showLockDialog();
        }
    }
    if (!menu.passwordExists() && menu.ask(lockQuestion)) {
        menu.showSetPasswordDialog();
    }
}

} // namespace zoobrix
