/*
 * Holds addresses in a vector and applies one of three insertion rules, each of which refuses some
 * form of duplicate. Appending keeps the oldest entry first, while the two top rules keep the
 * newest first.
 */
#include "filter/addresslist.h"

#include "common/windows1252.h"

#include <algorithm>

namespace zoobrix {

bool AddressList::addUnlessPresent(const std::string& address)
{
    if (contains(address)) {
        return false;
    }
    m_items.push_back(address);
    return true;
}

bool AddressList::insertAtTopUnlessTop(const std::string& address)
{
    const std::string_view top = m_items.empty() ? std::string_view{} : std::string_view{m_items.front()};
    // Only the top entry is compared, so an address may recur further down: inserting A, B and A
    // again leaves A, B, A.
    if (address == top) {
        return false;
    }
    m_items.insert(m_items.begin(), address);
    return true;
}

bool AddressList::insertAtTopUnlessPresentNoCase(const std::string& address)
{
    const bool present = std::any_of(m_items.begin(), m_items.end(),
                                     [&](const std::string& item) { return equalsNoCase(item, address); });
    if (present) {
        return false;
    }
    m_items.insert(m_items.begin(), address);
    return true;
}

bool AddressList::contains(std::string_view address) const
{
    return std::find(m_items.begin(), m_items.end(), address) != m_items.end();
}

} // namespace zoobrix
