/*
 * Carries the values of the shared UserProfile record and ProgramState over to the window, themes,
 * clocks and desktop. An activation first loads the user's file into the record and then runs the
 * apply steps, which read only that shared state. Closing the user manager skips the load and
 * applies the record as it stands. The user manager may not exist yet, so its pointer is tested
 * before each use.
 */
#include "profiles/profileapplication.h"

#include "base/log.h"
#include "common/inifile.h"
#include "core/folders.h"
#include "core/programstate.h"
#include "profiles/profilefile.h"
#include "profiles/userdirectory.h"
#include "profiles/userprofile.h"
#include "themes/themestorage.h"

#include <filesystem>
#include <glib.h>
#include <system_error>

namespace zoobrix {

std::string ProfileApplication::homepageCreatedMessage(const std::string& user)
{
    return "Homepage for " + user + " created";
}

// State, profile, folders and the parts are held by reference, so they must outlive this object.
ProfileApplication::ProfileApplication(ProgramState& state, UserProfile& profile, const Folders& folders,
                                       Parts parts)
    : m_state(state), m_profile(profile), m_folders(folders), m_parts(std::move(parts))
{}

// The user label shows m_state.activeUser, not name, so callers set activeUser first. readProfile
// may replace activeTheme when the user is not allowed it, which is why the theme label comes
// after it.
void ProfileApplication::loadProfile(const std::string& name)
{
    const ThemeStorage themes(m_folders.themesFolder, m_folders.downloadsFolder);
    readProfile(m_folders.usersFolder, name, m_profile, themes.listThemes(), m_state.activeTheme);
    m_parts.themes.useThemeList(m_profile.gebruikfav);
    showUserLabel();
    m_parts.themes.showThemeLabel(m_state.activeTheme.empty() ? noThemeText : m_state.activeTheme);
}

void ProfileApplication::showUserLabel()
{
    m_parts.window.showUserLabel(m_state.activeUser.empty() ? noUserText : m_state.activeUser);
}

void ProfileApplication::applyDisplaySettings()
{
    MainWindow& window = m_parts.window;
    // showControl takes "visible", so the Hide fields are negated while Toonsluit goes in as it
    // is.
    window.showControl(Control::printButton, !m_profile.Hideprint);
    window.showControl(Control::exitButton, m_profile.Toonsluit);
    m_parts.clocks.applySwitchClock(m_profile.StartWisselKlok);
    window.showControl(Control::addressBar, !m_profile.Hideadres);
    if (m_profile.StartTijdKlok) {
        m_parts.clocks.startTimeClock(m_profile.MinTijdKlok);
    } else {
        // Needed when the user changes: the clock may still be running for the previous profile.
        m_parts.clocks.stopTimeClock();
    }
    window.showControl(Control::navigationArea, !m_profile.Hidenavbalk);
    window.showControl(Control::navigationBar, !m_profile.Hidenavbalk);
    // The mini menu, with its parents' button, stands in for the navigation bar.
    window.showControl(Control::miniMenu, m_profile.Hidenavbalk);
    window.showControl(Control::navigationButtons, !m_profile.Hidenavigatieknoppen);
    window.showControl(Control::themePanel, !m_profile.Hidethema);
    window.showControl(Control::userPanel, !m_profile.Hideuser);
}

// Works in both directions, unlike the start-up path: a user without Nieteruit must be freed from
// the lockdown the previous user left.
void ProfileApplication::applyLockdownSetting()
{
    Desktop& desktop = m_parts.desktop;
    if (m_profile.Nieteruit) {
        desktop.lockDown();
        desktop.startWindowWatcher();
    } else {
        desktop.liftLockdown();
        desktop.stopWindowWatcher();
    }
}

void ProfileApplication::applyThemeList()
{
    const std::vector<std::string>& allowed = m_profile.gebruikfav;
    // Unlike loading a profile, an active theme that is not allowed is kept.
    if (m_state.activeTheme.empty() && !allowed.empty()) {
        // Set before the panel is filled, which takes its theme from here: with no active theme
        // and "a" and "b" allowed, "a" is shown.
        m_state.activeTheme = allowed.front();
    }
    m_parts.themes.applyThemeList(allowed);
    m_parts.themes.fillPanel(m_state.activeTheme, true);
    m_parts.themes.reloadUrlLists();
}

void ProfileApplication::createHomepage()
{
    if (m_state.activeUser.empty()) {
        m_parts.tell(noUserMessage);
        return;
    }
    // The record changes before the file does, so the new start page holds for this session even
    // when saving fails.
    m_profile.StartURL = m_parts.window.currentAddress();
    if (m_userManager != nullptr) {
        m_userManager->setProfileChanged(true);
    }
    // Only this one key is written; the file is made when it is missing.
    bool written = false;
    if (const auto path = profilePath(m_folders.usersFolder, m_state.activeUser)) {
        IniFile ini = IniFile::load(*path);
        std::error_code ec;
        // A file that exists but did not load is left untouched, since saving would replace its
        // contents with this single key. symlink_status looks at the link itself, so a dangling
        // link also counts as existing.
        if (ini.loaded() || !std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) {
            ini.setValue("Favorieten", "StartURL", m_profile.StartURL);
            written = ini.save(*path);
        }
    }
    if (!written) {
        logWarning("the start page of %s could not be written", m_state.activeUser.c_str());
    }
    m_parts.tell(written ? homepageCreatedMessage(m_state.activeUser) : homepageFailedMessage);
}

void ProfileApplication::activateAtStartUp()
{
    if (m_userManager != nullptr) {
        m_userManager->fillThemeList();
    }
    // Everything below reads the record or activeTheme, so the load has to come before it.
    // activeUser must already hold the start user; when it is empty, the label says so.
    loadProfile(m_state.activeUser);
    // The theme's URL lists begin loading now, beside the rest of the start; the first page takes them.
    m_parts.themes.reloadUrlLists();
    m_parts.themes.fillPanel(m_state.activeTheme, true);
    applyDisplaySettings();
    // Whatever "Geendialoog" says; the navigation gate sets it at every navigation.
    m_parts.window.setSilent(true);
    m_parts.desktop.setWatchdog(m_profile.Restart);
    // At start-up the desktop is locked down when the profile asks for it, and never freed.
    if (m_profile.Nieteruit) {
        m_parts.desktop.lockDown();
        m_parts.desktop.startWindowWatcher();
    }
    // The parents' menu bar stays hidden either way; the first press of a parents' button shows it.
    m_state.menuLocked = m_profile.Blokmenu;
    // The entry offers locking only when the profile leaves the menu unlocked.
    if (!m_state.menuLocked) {
        m_parts.window.setLockEntryText(lockEntryText);
    }
    m_parts.window.showNavigationTab();
}

void ProfileApplication::activateUser(const std::string& name)
{
    // Set before loading, because the user label is drawn from it during the load.
    m_state.activeUser = name;
    loadProfile(m_state.activeUser);
    showUserLabel();
    m_parts.desktop.setWatchdog(m_profile.Restart);
    applyLockdownSetting();
    applyDisplaySettings();
    applyThemeList();
}

void ProfileApplication::activateOnOpen(const std::string& name)
{
    activateUser(name);
    if (m_userManager != nullptr) {
        // Cleared after the activation, so that nothing done on the way leaves the newly opened
        // user marked as changed.
        m_userManager->setProfileChanged(false);
    }
}

void ProfileApplication::activateAfterWizard(const std::string& name)
{
    activateUser(name);
}

// Does not read the profile file: edits made to the record in the user manager take effect as they
// stand in memory.
void ProfileApplication::activateOnUserManagerClose()
{
    showUserLabel();
    m_parts.desktop.setWatchdog(m_profile.Restart);
    applyLockdownSetting();
    applyDisplaySettings();
    applyThemeList();
    // Comes after applyThemeList, which may have chosen a theme. This looks at the allowed list,
    // unlike loadProfile: with an empty list the label says that none is selected, even while
    // activeTheme still holds a name.
    m_parts.themes.showThemeLabel(m_profile.gebruikfav.empty() ? noThemeText : m_state.activeTheme);
}

} // namespace zoobrix
