#pragma once

#include "filter/blacklistsnapshot.h"

#include <atomic>
#include <filesystem>
#include <mutex>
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
    // One judgement at a time: the rules keep the last address judged and the hosts they parsed between
    // calls (FilterRules serves one thread), and a judgement takes about a microsecond.
    std::mutex m_mutex;
    BlacklistSnapshot m_snapshot;
};

} // namespace zoobrix
