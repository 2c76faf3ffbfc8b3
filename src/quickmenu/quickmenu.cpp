/*
 * Works out whether the selected visited site is offered for blocking or for allowing, and hands
 * the change of the lists to the BlockedReview it owns. That review acts on the screen through
 * this class's private ReviewWindow side, which forwards to the QuickMenuWindow. After a change
 * the window is told to redraw, and its redraw comes back through selectionDrawn, which sets the
 * mode that fits the changed lists.
 */
#include "quickmenu/quickmenu.h"

#include "base/log.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"

#include <glib.h>

namespace zoobrix {

QuickMenu::QuickMenu(ProgramState& state, UrlLists& lists, const FilterRules& rules, AddressList& blocked,
                     QuickMenuWindow& window)
    : m_rules(rules), m_blocked(blocked), m_window(window), m_review(state, lists, rules, blocked, *this)
{}

bool QuickMenu::blockedNow(const std::string& address) const
{
    return m_rules.blockedByWhitelist(address) || m_rules.blockedByBlacklist(address);
}

void QuickMenu::setMode(Mode mode)
{
    m_mode = mode;
    m_actionVisible = true;
}

void QuickMenu::selectionDrawn(const std::string& address)
{
    setMode(blockedNow(address) ? Mode::allow : Mode::block);
}

void QuickMenu::siteChosen(const std::optional<std::string>& selected)
{
    m_blocked.clear();
    if (!selected) {
        return;
    }
    // A blocked site is not opened: only the status and the mode change, so the entry offers to
    // allow it.
    if (blockedNow(*selected)) {
        m_window.setStatus(StatusState::forbidden);
        setMode(Mode::allow);
        return;
    }
    if (m_window.currentAddress() != *selected) {
        m_window.navigateTo(*selected);
    }
    setMode(Mode::block);
}

void QuickMenu::actionClicked(const std::string& address)
{
    // Only the opposite action as the review's answer leads to a redraw here.
    if (m_mode == Mode::block) {
        // The review's block: the message when the blacklist names it already, the lists saved, and back.
        if (m_review.dialogButtonPressed(address, BlockedReview::Action::block) ==
            BlockedReview::Action::allow) {
            m_window.redrawVisitedSites();
        }
        return;
    }
    // The review's allow: onto the whitelist, off the blacklist, saved and opened.
    if (m_review.dialogButtonPressed(address, BlockedReview::Action::allow) == BlockedReview::Action::block) {
        m_window.setStatus(StatusState::ready);
        m_window.redrawVisitedSites();
    }
}

void QuickMenu::showReviewDialog()
{
    logDebug("the quick menu has no review dialog to show");
}

void QuickMenu::filterSwitched()
{
    logDebug("the quick menu has no filter switch");
}

} // namespace zoobrix
