/*
 * Judges one address at a time under a lock.
 */
#include "filter/connectionjudge.h"

#include <mutex>

namespace zoobrix {

ConnectionJudge::ConnectionJudge(std::filesystem::path snapshotFile) : m_snapshot(std::move(snapshotFile)) {}

bool ConnectionJudge::refuses(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    // The flag starts set, so the first call loads the snapshot; clearing it before the refresh
    // keeps a change reported meanwhile.
    if (m_changed.exchange(false)) {
        m_snapshot.refresh();
    }
    return m_snapshot.refusesSubresource(address, {});
}

} // namespace zoobrix
