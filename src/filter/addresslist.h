#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// An ordered list of addresses held in memory for the run: the blocked addresses, the visited sites and
// the review list. Each list keeps its own insertion rule; the three rules are offered here.
class AddressList
{
public:
    // Appends address unless the list holds it already (exact comparison). Returns whether it was added.
    bool addUnlessPresent(const std::string& address);

    // Inserts address at the top unless it equals the present top entry (exact comparison; an empty
    // list counts as having an empty top entry, so an empty address is never inserted into it).
    // Returns whether it was inserted.
    bool insertAtTopUnlessTop(const std::string& address);

    // Inserts address at the top unless the list holds it already, letter case ignored by the Western
    // ANSI rules. Returns whether it was inserted.
    bool insertAtTopUnlessPresentNoCase(const std::string& address);

    void clear() { m_items.clear(); }

    // Exact comparison.
    bool contains(std::string_view address) const;

    bool empty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }
    const std::vector<std::string>& items() const { return m_items; }

private:
    std::vector<std::string> m_items;
};

} // namespace zoobrix
