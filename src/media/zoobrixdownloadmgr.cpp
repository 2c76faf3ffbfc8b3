#include "media/zoobrixdownloadmgr.h"

#include "base/log.h"
#include "core/programstate.h"

#include <stdexcept>

namespace zoobrix {

ZoobrixDownloadMgr::ZoobrixDownloadMgr(ProgramState& state) : m_state(state) {}

bool ZoobrixDownloadMgr::serviceQuery()
{
    if (!m_state.mediaDiverted) {
        return false;
    }
    m_state.mediaDiverted = false;
    return true;
}

void ZoobrixDownloadMgr::downloadRequested(const std::optional<std::string>& address)
{
    if (serviceQuery()) {
        return;
    }
    try {
        if (!address) {
            throw std::runtime_error("no address");
        }
        raise(*address);
    } catch (...) {
        logHandlerFailure("a download's report");
        try {
            raise(std::string(errorAddress));
        } catch (...) {
            // The download stays refused.
            logHandlerFailure("a download's report of the error address");
        }
    }
}

void ZoobrixDownloadMgr::raise(const std::string& address)
{
    if (onURLstring) {
        onURLstring(address);
    }
}

} // namespace zoobrix
