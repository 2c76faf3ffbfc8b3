/*
 * Routes the browser's download signal through the manager to the handler.
 */
#include "media/downloadspart.h"

#include "platform/engine/browserview.h"
#include "platform/handlerguard.h"

namespace zoobrix {

DownloadsPart::DownloadsPart(MainWindowHost& host, BrowserView& browser, ProgramState& state,
                             const FilterRules& rules, AddressList& blocked, MediaDecision& media)
    : m_handler(state, rules, blocked, media, host), m_manager(state)
{
    // Set before the signal is connected, so that the first download already finds the handler.
    m_manager.onURLstring = [this](const std::string& address) { m_handler.onURLstring(address); };
    m_downloads = browser.signalDownload().connect([this](const std::optional<std::string>& address) {
        guarded("a download", [&] { m_manager.downloadRequested(address); });
    });
}

DownloadsPart::~DownloadsPart()
{
    // The slot uses this object, so it must go before the members do.
    m_downloads.disconnect();
}

} // namespace zoobrix
