#include "filter/hostlevels.h"

#include "filter/bytehash.h"

#include <string_view>

namespace zoobrix {

void HostLevels::fill(const UrlKey& address, std::size_t from)
{
    const std::string_view host = address.host;
    m_count = 0;
    m_more = from < host.size();
    m_next = from;
    while (m_more && m_count < batch) {
        m_starts[m_count] = m_next;
        m_hashes[m_count] = hashHost(host.substr(m_next));
        ++m_count;
        // Only a domain name has parent domains; an IP address is one level.
        const std::size_t dot =
            address.hostKind == HostKind::domain ? host.find('.', m_next) : std::string_view::npos;
        m_more = dot != std::string_view::npos && dot + 1 < host.size();
        m_next = dot + 1;
    }
}

} // namespace zoobrix
