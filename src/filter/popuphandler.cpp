/*
 * Judges a page's request for a new window and carries an allowed pop-up's address and size over
 * to the main window. decide() gives the verdict and, through judge(), leaves the address in the
 * shared program state. sizeRequested() and hiddenPageComplete() then report on the hidden page,
 * and switchClicked() acts later on the recorded address, with m_caption telling it which way to
 * change the list.
 */
#include "filter/popuphandler.h"

#include "base/failuretext.h"
#include "base/log.h"
#include "common/windows1252.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "filter/urllists.h"
#include "platform/handlerguard.h"

#include <algorithm>
#include <exception>
#include <glib.h>

namespace zoobrix {

PopupHandler::PopupHandler(ProgramState& state, const FilterRules& rules, UrlLists& lists,
                           AddressList& blocked, PopupWindow& window)
    : m_state(state), m_rules(rules), m_lists(lists), m_blocked(blocked), m_window(window)
{}

PopupHandler::Verdict PopupHandler::decide(const std::string& address)
{
    // Own copy: the window's handlers may run other code meanwhile.
    const std::string a = address;
    // Set step by step: a failure after the request was let through keeps it let through.
    Verdict verdict = Verdict::suppressed;
    try {
        judge(a, verdict);
    } catch (...) {
        logWarning("The pop-up window of %s was judged only in part: %s", a.c_str(),
                   failureText(std::current_exception()).c_str());
    }
    return verdict;
}

void PopupHandler::judge(const std::string& a, Verdict& verdict)
{

    // The first pop-up after a finished page starts a new list of blocked addresses.
    if (m_state.blockedListStale) {
        m_state.blockedListStale = false;
        m_blocked.clear();
    }

    if (!m_state.filterOn) {
        verdict = Verdict::openUnfiltered;
    } else if (m_rules.inPopupList(a)) {
        // A listed pop-up keeps the suppressed verdict that decide() began with; it is neither
        // added to the blocked addresses nor shown as forbidden.
        setCaption(allowCaption);
    } else {
        setCaption(blockCaption);
        if (!m_rules.blockedByWhitelist(a) && !m_rules.blockedByBlacklist(a)) {
            verdict = Verdict::openWithSizeRequest;
        } else {
            m_blocked.addUnlessPresent(a);
            m_window.setStatus(StatusState::forbidden);
        }
    }

    // Set after the address above was added, so that address stays listed until a later request
    // finds the flag still set and clears the list.
    m_state.blockedListStale = true;
    m_state.popupAddress = a;
    m_window.setPopupSwitchVisible(true);
    m_window.setPopupImageVisible(m_state.popupMode);
}

void PopupHandler::sizeRequested(int width, int height)
{
    // Each side is tested on its own: a request for 400 × 80 gives a width of 410 and no height,
    // and a side of exactly 100 is left out too.
    const std::optional<int> frameWidth =
        width > smallestSide ? std::optional<int>(width + frameBorders) : std::nullopt;
    const std::optional<int> frameHeight =
        height > smallestSide ? std::optional<int>(height + frameBorders) : std::nullopt;
    if (frameWidth || frameHeight) {
        m_window.resizeFrame(frameWidth, frameHeight);
    }
    // Set even when neither side was large enough to resize the frame.
    m_state.popupMode = true;
}

void PopupHandler::hiddenPageComplete(const std::string& address)
{
    try {
        const std::string own = address;
        m_state.lastAddress = own;
        m_window.navigateTo(own);
    } catch (...) {
        // The main browser keeps its page.
        logWarning("The page of a hidden window was not opened: %s",
                   failureText(std::current_exception()).c_str());
    }
}

void PopupHandler::switchClicked()
{
    const std::string address = m_state.popupAddress;
    if (!address.empty()) {
        // The caption decides, not a new look at the list: anything but the block caption means
        // the address was listed.
        if (m_caption != blockCaption) {
            const EntryList& entries = m_lists.popupList();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (equalsNoCase(entries.view(i), address)) {
                    m_lists.removeAt(UrlListKind::popupList, i);
                    // The removal shifts the entries behind it, so the loop must not go on with
                    // its index.
                    break;
                }
            }
            m_window.navigateTo(address);
        } else {
            m_lists.add(UrlListKind::popupList, address);
        }
        m_window.saveUrlLists();
    }
    m_window.setPopupSwitchVisible(false);
}

void PopupHandler::resetTimerFired()
{
    m_state.popupMode = false;
}

void PopupHandler::setCaption(std::string_view caption)
{
    m_caption = caption;
    m_window.setPopupSwitchCaption(m_caption);
}

} // namespace zoobrix
