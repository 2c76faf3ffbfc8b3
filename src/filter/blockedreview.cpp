/*
 * Carries a parent's decision about an address into the whitelist and the blacklist, which it
 * changes in memory through the shared UrlLists. The handlers of the window's controls then have
 * the window save both lists, and only a successful save leads on to navigating, going back or
 * emptying the list of blocked addresses. Blocking and allowing mirror each other: what goes onto
 * one list comes off the other.
 */
#include "filter/blockedreview.h"

#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "filter/namesaddress.h"
#include "filter/urllists.h"
#include "themes/webaddress.h"

namespace zoobrix {

namespace {

// True for an empty text too; a tab counts as text.
bool blank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

BlockedReview::BlockedReview(ProgramState& state, UrlLists& lists, const FilterRules& rules,
                             AddressList& blocked, ReviewWindow& window)
    : m_state(state), m_lists(lists), m_rules(rules), m_blocked(blocked), m_window(window)
{}

// Changes the list in memory only and leaves saving to the caller, so several addresses can share
// one save.
void BlockedReview::allow(const std::string& address)
{
    const EntryList& blacklist = m_lists.blacklist();
    for (std::size_t i = 0; i < blacklist.size(); ++i) {
        if (namesAddress(blacklist.view(i), address)) {
            m_lists.removeAt(UrlListKind::blacklist, i);
            return;
        }
    }
}

bool BlockedReview::block(const std::string& address)
{
    const EntryList& onBlacklist = m_lists.blacklist();
    for (std::size_t i = 0; i < onBlacklist.size(); ++i) {
        if (namesAddress(onBlacklist.view(i), address)) {
            m_window.showMessage(onBlacklist[i] + std::string(alreadyOnBlacklist));
            return false;
        }
    }
    const EntryList& whitelist = m_lists.whitelist();
    // Walked from the end, so that a removal does not move the entries still to be looked at.
    for (std::size_t i = whitelist.size(); i-- > 0;) {
        if (namesAddress(whitelist.view(i), address)) {
            m_lists.removeAt(UrlListKind::whitelist, i);
        }
    }
    std::string entry = address;
    // Only one slash goes: an address ending in "/games/" is stored ending in "/games", one ending
    // in "/games//" keeps a slash.
    if (entry.ends_with('/')) {
        entry.pop_back();
    }
    m_lists.add(UrlListKind::blacklist, std::move(entry));
    // A list that could not be saved ends the action here.
    return m_window.saveUrlLists();
}

void BlockedReview::reviewLabelClicked(std::string_view caption)
{
    if (caption == blockActiveSite) {
        if (block(m_window.currentAddress())) {
            m_window.goBack();
        }
        return;
    }
    if (m_blocked.size() > 1) {
        m_window.showReviewDialog();
        return;
    }
    // Own copy: the lists below change while it is walked.
    const std::vector<std::string> blocked = m_blocked.items();
    // One address or none is left here. With none, no list changes, yet the lists are saved and
    // the address box's page is loaded.
    if (blocked.size() == 1) {
        m_lists.add(UrlListKind::whitelist, blocked.front());
    }
    for (const std::string& address : blocked) {
        allow(address);
    }
    if (!m_window.saveUrlLists()) {
        return;
    }
    m_window.navigateTo(blocked.empty() ? m_window.addressBoxText() : blocked.front());
    // Reached only after a successful save, so a failed one leaves the blocked address here for
    // another try.
    m_blocked.clear();
    m_window.setStatus(StatusState::ready);
}

bool BlockedReview::blockedNow(const std::string& address) const
{
    return m_rules.blockedByWhitelist(address) || m_rules.blockedByBlacklist(address);
}

BlockedReview::Action BlockedReview::actionFor(const std::string& address) const
{
    return blockedNow(address) ? Action::allow : Action::block;
}

// The caption flips only when the change was made and saved; a refused block or a failed save
// hands back the same caption, so the button offers the same action again.
BlockedReview::Action BlockedReview::dialogButtonPressed(const std::string& address, Action caption)
{
    if (caption == Action::block) {
        if (block(address)) {
            m_window.goBack();
            return Action::allow;
        }
        return caption;
    }
    if (!blank(address)) {
        m_lists.add(UrlListKind::whitelist, address);
    }
    allow(address);
    if (!m_window.saveUrlLists()) {
        return caption;
    }
    m_window.navigateTo(blank(address) ? m_window.addressBoxText() : address);
    m_blocked.clear();
    return Action::block;
}

std::optional<std::string> BlockedReview::oneLevelUp(std::string_view address)
{
    // The favourite editor's climb: never into the scheme.
    std::string up = webaddress::oneLevelUp(address);
    // An unchanged address means that there was no level left to cut.
    if (up == address) {
        return std::nullopt;
    }
    return up;
}

void BlockedReview::addToWhitelist(const std::string& address)
{
    const EntryList& whitelist = m_lists.whitelist();
    for (std::size_t i = 0; i < whitelist.size(); ++i) {
        if (namesAddress(whitelist.view(i), address)) {
            return;
        }
    }
    m_lists.add(UrlListKind::whitelist, address);
    const EntryList& blacklist = m_lists.blacklist();
    // At most one entry goes, the last that names the address, whereas allow() takes the first.
    for (std::size_t i = blacklist.size(); i-- > 0;) {
        if (namesAddress(blacklist.view(i), address)) {
            m_lists.removeAt(UrlListKind::blacklist, i);
            break;
        }
    }
    if (m_window.saveUrlLists()) {
        m_blocked.clear();
    }
}

void BlockedReview::addToBlacklist(const std::string& address)
{
    block(address);
}

void BlockedReview::filterSwitchClicked(std::string_view switchCaption)
{
    // Any caption other than turnFilterOff switches the filter on. The state is set first, so that
    // the window finds the new value when it is told.
    m_state.filterOn = switchCaption != turnFilterOff;
    m_window.filterSwitched();
}

} // namespace zoobrix
