/*
 * Passes each step of applying a profile on to the object that carries it out. Window parts are
 * fetched through TForm1 at each call and not stored here, the time clock is reached through its
 * dialog, and the URL lists through the context's filter. Only setWatchdog acts on a result, by
 * reporting a failure through the tell callback.
 */
#include "browser/profilehost.h"

#include "browser/appcontext.h"
#include "browser/displaypart.h"
#include "browser/tform1.h"
#include "platform/engine/browserview.h"
#include "supervision/clockspart.h"
#include "supervision/desktopguard.h"
#include "supervision/parentsmenupart.h"
#include "supervision/restartwatchdog.h"
#include "supervision/ttijdklokform.h"
#include "themes/favouritespart.h"

namespace zoobrix {

// Only stores its arguments and calls nothing on them.
ProfileHost::ProfileHost(AppContext& context, TForm1& window, Ttijdklokform& clockDialog,
                         RestartWatchdog& watchdog, std::function<void(const std::string&)> tell)
    : m_context(context), m_window(window), m_clockDialog(clockDialog), m_watchdog(watchdog),
      m_tell(std::move(tell))
{}

void ProfileHost::showControl(ProfileApplication::Control control, bool visible)
{
    m_window.display().showControl(control, visible);
}

void ProfileHost::showUserLabel(const std::string& text)
{
    m_window.display().showUserLabel(text);
}

void ProfileHost::setSilent(bool silent)
{
    m_window.browser().setSilent(silent);
}

void ProfileHost::showNavigationTab()
{
    m_window.showNavigationTab();
}

std::string ProfileHost::currentAddress() const
{
    return m_window.currentAddress();
}

void ProfileHost::setLockEntryText(const std::string& text)
{
    m_window.parentsMenu().setLockEntryText(text);
}

void ProfileHost::useThemeList(const std::vector<std::string>& allowedThemes)
{
    m_window.favourites().useThemeList(allowedThemes);
}

void ProfileHost::applyThemeList(const std::vector<std::string>& allowedThemes)
{
    m_window.favourites().applyThemeList(allowedThemes);
}

void ProfileHost::showThemeLabel(const std::string& text)
{
    m_window.favourites().showThemeLabel(text);
}

void ProfileHost::hideThemeSelector()
{
    m_window.favourites().hideThemeSelector();
}

void ProfileHost::fillPanel(const std::string& theme, bool resetScroll)
{
    m_window.favourites().fillPanel(theme, resetScroll);
}

void ProfileHost::reloadUrlLists()
{
    m_context.subresourceFilter.reloadUrlLists();
}

void ProfileHost::startTimeClock(const std::string& minutes)
{
    // The minutes go in first, since the start call carries none of its own.
    m_clockDialog.setTimeClockMinutes(minutes);
    m_clockDialog.startTimeClock();
}

void ProfileHost::stopTimeClock()
{
    m_clockDialog.stopTimeClock();
}

void ProfileHost::applySwitchClock(bool on)
{
    m_window.clocks().switchClock().applyProfile(on);
}

void ProfileHost::lockDown()
{
    m_window.desktopGuard().lockDown();
}

void ProfileHost::liftLockdown()
{
    m_window.desktopGuard().liftLockdown();
}

void ProfileHost::startWindowWatcher()
{
    m_window.desktopGuard().startWindowWatcher();
}

void ProfileHost::stopWindowWatcher()
{
    m_window.desktopGuard().stopWindowWatcher();
}

void ProfileHost::setWatchdog(bool on)
{
    // The watchdog call stands first in the condition so that it runs for off as well as on; with
    // the operands swapped, switching off would be skipped. Only a failed switch-on is told: on
    // with a false result shows the message, off with a false result stays silent.
    if (!m_watchdog.setWatchdog(on, m_context.state.activeUser) && on) {
        m_tell(RestartWatchdog::notAvailableMessage);
    }
}

} // namespace zoobrix
