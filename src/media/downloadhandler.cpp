#include "media/downloadhandler.h"

#include "base/log.h"
#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "platform/handlerguard.h"

namespace zoobrix {

DownloadHandler::DownloadHandler(ProgramState& state, const FilterRules& rules, AddressList& blocked,
                                 MediaDecision& media, MainWindowHost& window)
    : m_state(state), m_rules(rules), m_blocked(blocked), m_media(media), m_window(window)
{}

void DownloadHandler::onURLstring(const std::string& address)
{
    // Own copy: the probe's answer comes later.
    const std::string u = address;

    // The next pop-up starts a new list of blocked addresses.
    m_state.blockedListStale = true;

    if (m_rules.blockedByWhitelist(u) || m_rules.blockedByBlacklist(u)) {
        m_window.setStatus(StatusState::forbidden);
        m_blocked.addUnlessPresent(u);
        return;
    }

    m_window.setStatus(StatusState::loading);

    // Unlike the gate, every address is probed, whatever its extension. The window runs on meanwhile.
    std::weak_ptr<int> alive = m_alive;
    try {
        m_media.probeMedia(u, [this, alive, u](const std::optional<MediaProbe>& probe) {
            if (alive.expired() || !probe) {
                return; // the user went elsewhere: the download is dropped
            }
            guarded("a download offered to the media player", [&] { offerToPlayer(u, *probe); });
        });
    } catch (...) {
        // A probe that could not be asked counts as not small without a type.
        logHandlerFailure("a download's media probe");
        offerToPlayer(u, MediaProbe{});
    }
}

void DownloadHandler::offerToPlayer(const std::string& address, const MediaProbe& probe)
{
    if (m_media.handleMediaAddress(address, probe) != MediaOutcome::handled) {
        m_window.setStatus(StatusState::forbidden2);
    }
}

} // namespace zoobrix
