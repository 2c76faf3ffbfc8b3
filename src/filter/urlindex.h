#pragma once

#include "filter/urlentry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// A host-keyed index over one URL list, kept in step with the list by the list's owner. Every entry that
// names a web site is reduced to its key (host, path key, query); a lookup visits the address's host and
// each of its parent domains, so its cost does not grow with the length of the list. Entries are named by
// their position in the list.
//
// Layout: the keys' text one after the other; a slot per entry (host hash, position, where its key lies),
// the slots of one host side by side, ordered by host hash, host and path; an open-addressing table from
// host hash to a host's first slot; and a bit per host hash that spares most lookups the table. About 45
// bytes per entry besides the keys. Entries that do not name a web site (empty, other schemes,
// unparseable) and parts longer than 65,534 characters are not indexed: they match nothing.
class UrlIndex
{
public:
    struct Match
    {
        std::uint32_t entry = 0;      // position of the entry in the list
        std::uint16_t hostLength = 0; // length of the entry's host
        std::uint16_t pathLength = 0; // length of the entry's path key
        bool hasQuery = false;
    };

    // Indexes every entry of the list anew (reusing the memory of the previous content).
    void build(const std::vector<std::string>& entries);
    void clear();

    // Keeps the index in step with one change of the list: entry was inserted at position (entries from
    // there on moved up by one), the entry at position was removed (entries after it moved down), or the
    // entry at position was replaced.
    void insert(std::size_t position, std::string_view entry);
    void erase(std::size_t position, std::string_view entry);
    void replace(std::size_t position, std::string_view oldEntry, std::string_view newEntry);

    // Appends every entry that matches the address to matches.
    void findMatches(const UrlKey& address, std::vector<Match>& matches) const;

    // Appends every entry that an entry with the key entry can outweigh (see outweighs) at an address
    // that both match: its host is entry's host or a parent domain of it, its path key a leading part of
    // entry's at a "/" boundary, and its query, when it has one, entry's query. Unlike findMatches, when
    // entry has a query but no fragment, an entry with that query is found whatever its fragment: the
    // address with that query and that fragment matches both.
    void findOutweighable(const UrlKey& entry, std::vector<Match>& matches) const;

    // Bytes held by the index.
    std::size_t memoryBytes() const;

private:
    static constexpr std::uint16_t absent = 0xFFFF;

    struct Slot
    {
        std::uint32_t hostHash;
        std::uint32_t entry;
        std::uint32_t keyOffset; // host, path key, query and fragment, one after the other, in m_keys
        std::uint16_t hostLength;
        std::uint16_t pathLength;
        std::uint16_t queryLength;    // absent: no query
        std::uint16_t fragmentLength; // absent: no fragment
    };

    // A host's slots lie together from first on, as long as their hash is the bucket's.
    struct Bucket
    {
        std::uint32_t hash;
        std::uint32_t first;   // noSlot: empty bucket
        std::uint32_t keyHint; // where the first slot's key lay when last looked at, fetched ahead
    };
    static constexpr std::uint32_t noSlot = 0xFFFFFFFF;

    bool makeSlot(std::uint32_t position, std::string_view entry, Slot& slot);
    std::string_view host(const Slot& slot) const;
    std::string_view path(const Slot& slot) const;
    std::string_view query(const Slot& slot) const;
    std::string_view fragment(const Slot& slot) const;
    bool less(const Slot& a, const Slot& b) const;
    // anyFragment: a slot's fragment is no condition when address has none.
    bool queryMatches(const Slot& slot, const UrlKey& address, bool anyFragment) const;
    std::size_t slotBytes(const Slot& slot) const;

    // A bit per host hash, looked at before the buckets: most hosts and parent domains an address has are
    // in no list, and the bits fit in the processor's cache where the buckets do not.
    std::uint32_t heldBit(std::uint32_t hash) const;
    bool mayHold(std::uint32_t hash) const;
    void markHeld(std::uint32_t hash);

    std::size_t findBucket(std::uint32_t hash) const; // index of the bucket, or m_buckets.size()
    std::size_t rangeEnd(std::size_t first) const;
    void sortSlots();
    void rebuildBuckets();
    void removeBucket(std::size_t index);
    void compactKeys();
    void find(const UrlKey& address, bool anyFragment, std::vector<Match>& matches) const;
    void matchHost(std::string_view host, std::size_t first, const UrlKey& address, bool anyFragment,
                   std::vector<Match>& matches) const;

    std::vector<Slot> m_slots; // ordered by host hash, host, path key, query, fragment
    std::vector<Bucket> m_buckets;
    std::vector<std::uint64_t> m_held; // bits of mayHold
    unsigned m_heldShift = 31;
    std::string m_keys;
    std::size_t m_unusedKeyBytes = 0;
    std::size_t m_hostCount = 0;
};

// Whether a whitelist entry outweighs a listed entry (of the blacklist or the pop-up list) where both
// match one address: it is at least as specific, with as long a host, as long a path, and a query where
// the listed entry has one.
bool outweighs(const UrlIndex::Match& white, const UrlIndex::Match& listed);

} // namespace zoobrix
