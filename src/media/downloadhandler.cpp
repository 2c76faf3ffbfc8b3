#include "media/downloadhandler.h"

#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"

namespace zoobrix {

DownloadHandler::DownloadHandler(ProgramState& state, const FilterRules& rules, AddressList& blocked,
                                 MediaDecision& media, MainWindowHost& window)
    : m_state(state), m_rules(rules), m_blocked(blocked), m_media(media), m_window(window)
{}

void DownloadHandler::onURLstring(const std::string& address)
{
    // Own copy: the probe lets other handlers run.
    const std::string u = address;

    // The next pop-up starts a new list of blocked addresses.
    m_state.blockedListStale = true;

    if (m_rules.blockedByWhitelist(u) || m_rules.blockedByBlacklist(u)) {
        m_window.setStatus(StatusState::forbidden);
        m_blocked.addUnlessPresent(u);
        return;
    }

    m_window.setStatus(StatusState::loading);

    // Unlike the gate, every address is probed, whatever its extension.
    MediaProbe probe;
    try {
        probe = m_media.probeMedia(u);
    } catch (...) {
        probe = MediaProbe{};
    }

    if (m_media.handleMediaAddress(u, probe) != MediaOutcome::handled) {
        m_window.setStatus(StatusState::forbidden2);
    }
}

} // namespace zoobrix
