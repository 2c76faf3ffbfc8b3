/*
 * Holds the state of the theme selector as plain values: the names, the label and three flags for
 * the menu and its arrows. Changes of the name list set the flags by the number of names, and
 * clicks then switch between open() and close(), which keep exactly one arrow shown. The active
 * theme is shared through ProgramState, so a chosen name is stored there before the callback runs.
 */
#include "themes/thememenu.h"

#include "common/windows1252.h"
#include "core/mainwindowhost.h"
#include "core/programstate.h"

#include <algorithm>

namespace zoobrix {

ThemeMenu::ThemeMenu(ProgramState& state, MainWindowHost& host) : m_state(state), m_host(host) {}

void ThemeMenu::useThemeList(const std::vector<std::string>& allowedThemes)
{
    m_names = allowedThemes;
    ++m_namesVersion;
    if (m_names.size() <= 1) {
        m_openArrow = false;
        m_menuShown = false;
    }
}

void ThemeMenu::applyThemeList(const std::vector<std::string>& allowedThemes)
{
    m_names = allowedThemes;
    ++m_namesVersion;
    if (m_names.empty()) {
        return;
    }
    m_menuShown = false;
    m_closeArrow = false;
    // With the single name "A" the arrow shows while "B" is active, as there is something to
    // change to, and hides while "A" is.
    m_openArrow = m_names.size() > 1 || m_names.front() != m_state.activeTheme;
}

void ThemeMenu::refresh(const std::vector<std::string>& themes, const std::vector<std::string>& allowedThemes)
{
    m_names.clear();
    for (const std::string& theme : themes) {
        if (std::any_of(allowedThemes.begin(), allowedThemes.end(),
                        [&theme](const std::string& allowed) { return equalsNoCase(theme, allowed); })) {
            m_names.push_back(theme);
        }
    }
    ++m_namesVersion;

    m_label = m_state.activeTheme;
    // Without an active theme the first name becomes it; the label stays empty and nothing is reloaded.
    if (m_state.activeTheme.empty() && !m_names.empty()) {
        m_state.activeTheme = m_names.front();
    }
    if (m_names.size() == 1) {
        m_menuShown = false;
        m_closeArrow = false;
        // After the step above an empty active theme already equals the single name, so the arrow
        // hides in that case.
        m_openArrow = m_names.front() != m_state.activeTheme;
    } else if (m_names.size() > 1) {
        m_menuShown = false;
        m_closeArrow = false;
        m_openArrow = true;
    }
}

void ThemeMenu::open()
{
    m_menuShown = true;
    m_openArrow = false;
    m_closeArrow = true;
}

void ThemeMenu::close()
{
    m_menuShown = false;
    m_openArrow = true;
    m_closeArrow = false;
}

void ThemeMenu::hideSelector()
{
    m_menuShown = false;
    m_openArrow = false;
    m_closeArrow = false;
}

void ThemeMenu::pictureClicked()
{
    if (m_names.size() <= 1) {
        return;
    }
    m_host.playSound(clickSound);
    if (m_menuShown) {
        close();
    } else {
        open();
    }
}

void ThemeMenu::openArrowClicked()
{
    m_host.playSound(clickSound);
    open();
}

void ThemeMenu::closeArrowClicked()
{
    m_host.playSound(clickSound);
    close();
}

void ThemeMenu::nameClicked(const std::string& name, const std::function<void()>& themeChanged)
{
    m_host.playSound(clickSound);
    // The comparison is with the label, not with the active theme: after a refresh() that filled
    // in an empty active theme the label is still empty, so a click on that name counts as a
    // change.
    if (name != m_label) {
        m_label = name;
        m_state.activeTheme = m_label;
        if (themeChanged) {
            // The callback may refill m_names, and name may refer to one of its elements, so name
            // is not used after this call.
            themeChanged();
        }
    }
    close();
    // close() has just shown the open arrow; with fewer than two names that is corrected here.
    if (m_names.size() < 2) {
        m_openArrow = !m_names.empty() && m_names.front() != m_state.activeTheme;
    }
}

MenuPlacement ThemeMenu::placement(int referenceX, int referenceY, int itemHeight) const
{
    // With items 20 high, 5 names give 5 * 20 + 12 = 112, while 15 names give 312 and are held to
    // 300.
    const int height = std::min(static_cast<int>(m_names.size()) * itemHeight + menuFrame, maxMenuHeight);
    return {referenceX - leftOfReference, referenceY + belowReference, height};
}

} // namespace zoobrix
