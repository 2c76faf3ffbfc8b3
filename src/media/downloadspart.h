#pragma once

#include "media/downloadhandler.h"
#include "media/zoobrixdownloadmgr.h"

#include <sigc++/connection.h>

namespace zoobrix {

class BrowserView;
class MainWindowHost;

// Downloads on the main window: every download that the main browser or its hidden pop-up browser is
// about to start is taken over by the download manager and never performed; the handler decides what
// the child sees.
class DownloadsPart
{
public:
    DownloadsPart(MainWindowHost& host, BrowserView& browser, ProgramState& state, const FilterRules& rules,
                  AddressList& blocked, MediaDecision& media);
    DownloadsPart(const DownloadsPart&) = delete;
    DownloadsPart& operator=(const DownloadsPart&) = delete;

    ZoobrixDownloadMgr& manager() { return m_manager; }

    ~DownloadsPart();

private:
    DownloadHandler m_handler;
    ZoobrixDownloadMgr m_manager;
    sigc::connection m_downloads;
};

} // namespace zoobrix
