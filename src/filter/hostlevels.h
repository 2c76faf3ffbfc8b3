#pragma once

#include "filter/urlentry.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zoobrix {

// The host of an address and its parent domains ("a.b.example", "b.example", "example"), each with the
// hash by which the compiled lists find a host. Worked out once for an address, and then used in every
// list the address is looked up in. Holds up to `batch` of them: those of a host with more are worked out
// a batch at a time, from next() on.
class HostLevels
{
public:
    static constexpr std::size_t batch = 16;

    HostLevels() = default;
    explicit HostLevels(const UrlKey& address) { fill(address, 0); }

    // The levels of address's host from the one that begins at from (0: the whole host).
    void fill(const UrlKey& address, std::size_t from);

    std::size_t count() const { return m_count; }
    // Where level i begins in the host, and its hash.
    std::size_t start(std::size_t i) const { return m_starts[i]; }
    std::uint32_t hash(std::size_t i) const { return m_hashes[i]; }
    // Whether the host has levels beyond these, and where the next one begins.
    bool more() const { return m_more; }
    std::size_t next() const { return m_next; }

private:
    // Left uninitialised: each is written before it is read.
    std::array<std::size_t, batch> m_starts;
    std::array<std::uint32_t, batch> m_hashes;
    std::size_t m_count = 0;
    std::size_t m_next = 0;
    bool m_more = false;
};

} // namespace zoobrix
