#include "filter/connectionjudge.h"

#include <mutex>

namespace zoobrix {

ConnectionJudge::ConnectionJudge(std::filesystem::path snapshotFile) : m_snapshot(std::move(snapshotFile)) {}

bool ConnectionJudge::refuses(const std::string& address)
{
    if (m_changed) {
        std::unique_lock lock(m_mutex);
        if (m_changed.exchange(false)) {
            m_snapshot.refresh();
        }
    }
    std::shared_lock lock(m_mutex);
    return m_snapshot.refusesSubresource(address, {});
}

} // namespace zoobrix
