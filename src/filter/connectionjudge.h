#pragma once

#include "filter/blacklistsnapshot.h"

#include <atomic>
#include <filesystem>
#include <shared_mutex>
#include <string>

namespace zoobrix {

// The blacklist as the network guard applies it to every request the engine sends: the rule the web
// processes apply to a page's resources (BlacklistSnapshot::refusesSubresource), read from the same
// snapshot, for requests that come without a page (WebSockets, workers, service workers, beacons).
// Safe to use from several threads at once.
class ConnectionJudge
{
public:
    explicit ConnectionJudge(std::filesystem::path snapshotFile);
    ConnectionJudge(const ConnectionJudge&) = delete;
    ConnectionJudge& operator=(const ConnectionJudge&) = delete;

    // The snapshot was rewritten: the next judgement reads it again first.
    void snapshotChanged() { m_changed = true; }

    // Whether a request for address is refused. Never throws; refuses nothing while no snapshot is in
    // force (as the web processes do).
    bool refuses(const std::string& address);

private:
    std::atomic<bool> m_changed{true};
    std::shared_mutex m_mutex;
    BlacklistSnapshot m_snapshot; // refreshed under the exclusive lock, judged under the shared one
};

} // namespace zoobrix
