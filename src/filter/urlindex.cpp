/*
 * Matches a web address against indexed list entries by host and parent domain, then path, query
 * and fragment. Building turns the entries into slots over one shared key string, sorts the slots,
 * and derives the bucket table and the bit filter from that order. A lookup goes the other way:
 * bits, buckets, slots, then key text. Buckets hold slot indexes and slots hold key offsets and
 * list positions, so a change to any of these must correct the others before the next lookup.
 * There is no locking here, so a caller must not change an index while another thread searches it.
 */
#include "filter/urlindex.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <sys/mman.h>

namespace zoobrix {

namespace {

// Asks for large pages for the part of a big array that they can cover. A lookup touches a few places
// in arrays of many megabytes; with small pages each of them would also miss the address cache.
void adviseHuge(const void* data, std::size_t bytes)
{
    // The start is rounded up and the end down to 2 MiB borders, so memory of neighbouring
    // allocations is not touched. For example, 6 MiB starting at the 3 MiB mark gives the range
    // from 4 to 8 MiB. An array that covers no whole large page gives an empty range and no call.
    // The result is ignored because the advice affects speed, not content.
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

std::uint32_t hashHost(std::string_view host)
{
    const std::size_t h = std::hash<std::string_view>{}(host);
    // Folds the upper half into the lower, so that both halves of a 64-bit hash count in the 32
    // bits kept. Different hosts can still share a value, which is why matchHost compares the host
    // text too.
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Ranges of a host's slots larger than this are searched by path instead of walked.
constexpr std::size_t linearLimit = 8;

} // namespace

// Empty buckets and bits are a valid state: findBucket and mayHold report nothing found, and the
// next insert of an indexable entry builds the table through rebuildBuckets.
void UrlIndex::clear()
{
    m_slots = {};
    m_buckets = {};
    m_held = {};
    m_keys = {};
    m_unusedKeyBytes = 0;
    m_hostCount = 0;
}

// Appends the entry's key to m_keys and describes it in slot. The short way writes straight into
// m_keys; entryKey is the fallback when that gives no lengths. The fallback appends too, so it
// counts on m_keys still ending at offset.
bool UrlIndex::makeSlot(std::uint32_t position, std::string_view entry, Slot& slot)
{
    const std::size_t offset = m_keys.size();
    auto lengths = appendPlainEntryKey(entry, m_keys);
    if (!lengths) {
        const auto key = entryKey(entry);
        if (!key) {
            return false;
        }
        lengths = KeyLengths{key->host.size(), key->path.size(), std::nullopt, std::nullopt};
        m_keys += key->host;
        m_keys += key->path;
        if (key->query) {
            m_keys += *key->query;
            lengths->query = key->query->size();
        }
        if (key->fragment) {
            m_keys += *key->fragment;
            lengths->fragment = key->fragment->size();
        }
    }
    // An entry too long to index matches nothing.
    constexpr std::size_t maxPart = absent - 1;
    if (lengths->host > maxPart || lengths->path > maxPart || lengths->query.value_or(0) > maxPart ||
        lengths->fragment.value_or(0) > maxPart ||
        m_keys.size() >= std::numeric_limits<std::uint32_t>::max()) {
        // Takes the rejected key off again, so that it neither uses space nor has to be counted in
        // m_unusedKeyBytes. The size limit in the same condition keeps key offsets within 32 bits.
        m_keys.resize(offset);
        return false;
    }
    slot.hostHash = hashHost(std::string_view(m_keys).substr(offset, lengths->host));
    slot.entry = position;
    slot.keyOffset = static_cast<std::uint32_t>(offset);
    slot.hostLength = static_cast<std::uint16_t>(lengths->host);
    slot.pathLength = static_cast<std::uint16_t>(lengths->path);
    // An empty query is stored as length 0 and stays distinct from no query at all: the first
    // demands an address with an empty query, the second accepts any.
    slot.queryLength = lengths->query ? static_cast<std::uint16_t>(*lengths->query) : absent;
    slot.fragmentLength = lengths->fragment ? static_cast<std::uint16_t>(*lengths->fragment) : absent;
    return true;
}

// The view points into m_keys, so it must not be kept across anything that appends to or compacts
// the keys. The same holds for path, query and fragment.
std::string_view UrlIndex::host(const Slot& slot) const
{
    return std::string_view(m_keys).substr(slot.keyOffset, slot.hostLength);
}

std::string_view UrlIndex::path(const Slot& slot) const
{
    return std::string_view(m_keys).substr(slot.keyOffset + slot.hostLength, slot.pathLength);
}

std::string_view UrlIndex::query(const Slot& slot) const
{
    if (slot.queryLength == absent) {
        return {};
    }
    return std::string_view(m_keys).substr(slot.keyOffset + slot.hostLength + slot.pathLength,
                                           slot.queryLength);
}

std::string_view UrlIndex::fragment(const Slot& slot) const
{
    if (slot.fragmentLength == absent) {
        return {};
    }
    // A missing query takes no room in the key, so its marker must not be added as a length. With
    // host 11, path 2 and no query, the fragment starts 13 characters after keyOffset.
    const std::size_t queryLength = slot.queryLength == absent ? 0 : slot.queryLength;
    return std::string_view(m_keys).substr(slot.keyOffset + slot.hostLength + slot.pathLength + queryLength,
                                           slot.fragmentLength);
}

std::size_t UrlIndex::slotBytes(const Slot& slot) const
{
    return std::size_t{slot.hostLength} + slot.pathLength +
           (slot.queryLength == absent ? 0 : slot.queryLength) +
           (slot.fragmentLength == absent ? 0 : slot.fragmentLength);
}

// The order that sorting, insertion and the binary search in matchHost all depend on. Duplicate
// entries compare equal, as the list position is not part of the order.
bool UrlIndex::less(const Slot& a, const Slot& b) const
{
    if (a.hostHash != b.hostHash) {
        return a.hostHash < b.hostHash;
    }
    if (const int c = host(a).compare(host(b)); c != 0) {
        return c < 0;
    }
    if (const int c = path(a).compare(path(b)); c != 0) {
        return c < 0;
    }
    // Needed because query() returns an empty view both for a missing and for an empty query.
    // Slots without a query come first.
    if ((a.queryLength == absent) != (b.queryLength == absent)) {
        return a.queryLength == absent;
    }
    if (const int c = query(a).compare(query(b)); c != 0) {
        return c < 0;
    }
    return fragment(a) < fragment(b);
}

void UrlIndex::build(const std::vector<std::string>& entries)
{
    // The storage of the previous content is used again: a list that is loaded anew is mostly as large.
    m_slots.clear();
    m_keys.clear();
    m_unusedKeyBytes = 0;
    // Positions are stored in 32 bits and noSlot marks an empty bucket, so a list this long is not
    // indexed at all. With no slots, find returns at once.
    if (entries.size() >= noSlot) {
        m_buckets.clear();
        m_hostCount = 0;
        return;
    }
    if (m_slots.capacity() < entries.size()) {
        m_slots = {};
        m_slots.reserve(entries.size());
        adviseHuge(m_slots.data(), m_slots.capacity() * sizeof(Slot));
    }
    // Room for the keys: an entry's key is mostly the entry without its scheme.
    std::size_t keyBytes = 64;
    for (const std::string& entry : entries) {
        keyBytes += entry.size();
        const std::size_t schemeEnd = entry.find("://");
        if (schemeEnd != std::string::npos && schemeEnd < 8) {
            keyBytes -= schemeEnd + 3;
        }
    }
    if (m_keys.capacity() < keyBytes) {
        m_keys = {};
        m_keys.reserve(keyBytes);
        adviseHuge(m_keys.data(), m_keys.capacity());
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Slot slot{};
        // An entry that cannot be indexed gets no slot but still uses up its position, so
        // slot.entry is the place in the list and not a count of slots.
        if (makeSlot(static_cast<std::uint32_t>(i), entries[i], slot)) {
            m_slots.push_back(slot);
        }
    }
    sortSlots();
    rebuildBuckets();
}

void UrlIndex::sortSlots()
{
    // By host hash first, a byte at a time (a radix sort: lists are large and hashes spread evenly), then
    // each run of one hash by host, path, query and fragment.
    std::vector<Slot> other(m_slots.size());
    // Lowest byte first works because each pass keeps the order of slots with equal bytes. Four
    // passes also mean four swaps, so m_slots ends up with the storage that build reserved and
    // advised.
    for (unsigned shift = 0; shift < 32; shift += 8) {
        std::array<std::size_t, 257> start{};
        for (const Slot& slot : m_slots) {
            // Counting one place further on makes the running sums the start of each byte's range.
            // For the bytes 2, 0, 2, byte 0 starts at index 0 and byte 2 at index 1.
            ++start[((slot.hostHash >> shift) & 0xFF) + 1];
        }
        for (std::size_t b = 1; b < start.size(); ++b) {
            start[b] += start[b - 1];
        }
        for (const Slot& slot : m_slots) {
            other[start[(slot.hostHash >> shift) & 0xFF]++] = slot;
        }
        m_slots.swap(other);
    }
    for (std::size_t i = 0; i < m_slots.size();) {
        const std::size_t end = rangeEnd(i);
        if (end - i > 1) {
            std::sort(m_slots.begin() + static_cast<std::ptrdiff_t>(i),
                      m_slots.begin() + static_cast<std::ptrdiff_t>(end),
                      [this](const Slot& a, const Slot& b) { return less(a, b); });
        }
        i = end;
    }
}

// Derives the table and the bits from m_slots, which must already be sorted: a host hash is
// recognised by its first slot differing from the one before. m_hostCount therefore counts
// distinct hashes, and two hosts with the same hash count once.
void UrlIndex::rebuildBuckets()
{
    m_hostCount = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (i == 0 || m_slots[i].hostHash != m_slots[i - 1].hostHash) {
            ++m_hostCount;
        }
    }
    std::size_t capacity = 16;
    // A power of two lets a mask replace the division, and twice the number of hosts keeps at
    // least half the buckets empty, which ends the probing loops. For 100 hosts the capacity
    // becomes 256.
    while (capacity < m_hostCount * 2) {
        capacity *= 2;
    }
    if (m_buckets.capacity() < capacity) {
        m_buckets = {};
        m_buckets.reserve(capacity);
        adviseHuge(m_buckets.data(), capacity * sizeof(Bucket));
    }
    m_buckets.assign(capacity, Bucket{0, noSlot, 0});
    // Eight bits per host: about one host in eight that no list holds still needs a look at the buckets.
    unsigned bitsLog = 9;
    while (bitsLog < 32 && (std::size_t{1} << bitsLog) < m_hostCount * 8) {
        ++bitsLog;
    }
    // The shift and the size of m_held belong together: heldBit then yields exactly bitsLog bits.
    // 100 hosts give 1,024 bits, a shift of 22 and 16 words. The minimum of 512 bits keeps the
    // word count above zero.
    m_heldShift = 32 - bitsLog;
    m_held.assign((std::size_t{1} << bitsLog) / 64, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (i > 0 && m_slots[i].hostHash == m_slots[i - 1].hostHash) {
            continue;
        }
        std::size_t b = m_slots[i].hostHash & mask;
        while (m_buckets[b].first != noSlot) {
            b = (b + 1) & mask;
        }
        m_buckets[b] = Bucket{m_slots[i].hostHash, static_cast<std::uint32_t>(i), m_slots[i].keyOffset};
        markHeld(m_slots[i].hostHash);
    }
}

std::uint32_t UrlIndex::heldBit(std::uint32_t hash) const
{
    // The product wraps at 32 bits and its upper bits are kept, while the buckets are chosen by
    // the lower bits of the plain hash.
    return (hash * 0x9E3779B1u) >> m_heldShift;
}

bool UrlIndex::mayHold(std::uint32_t hash) const
{
    if (m_held.empty()) {
        return false;
    }
    const std::uint32_t bit = heldBit(hash);
    // The upper part of the bit number picks the word and the lower six bits the place in it: bit
    // 130 is bit 2 of word 2. A set bit may belong to another hash, but a clear one proves that
    // the hash is not in the table.
    return (m_held[bit >> 6] >> (bit & 63) & 1) != 0;
}

// Bits are not cleared when a host is erased, since another host may share the bit. They stay as
// false alarms, which findBucket sorts out, until rebuildBuckets starts afresh.
void UrlIndex::markHeld(std::uint32_t hash)
{
    const std::uint32_t bit = heldBit(hash);
    m_held[bit >> 6] |= std::uint64_t{1} << (bit & 63);
}

// Probes from the hash's home bucket up to the first empty one, so it needs at least one empty
// bucket to end. For an empty table the 0 returned equals m_buckets.size(), hence also means "not
// found".
std::size_t UrlIndex::findBucket(std::uint32_t hash) const
{
    if (m_buckets.empty()) {
        return 0;
    }
    const std::size_t mask = m_buckets.size() - 1;
    for (std::size_t b = hash & mask;; b = (b + 1) & mask) {
        const Bucket& bucket = m_buckets[b];
        if (bucket.first == noSlot) {
            return m_buckets.size();
        }
        if (bucket.hash == hash) {
            return b;
        }
    }
}

// first must be a valid slot index. The range covers one hash, which can include several hosts
// whose hashes collide.
std::size_t UrlIndex::rangeEnd(std::size_t first) const
{
    std::size_t end = first + 1;
    while (end < m_slots.size() && m_slots[end].hostHash == m_slots[first].hostHash) {
        ++end;
    }
    return end;
}

// Simply emptying the bucket would cut the probe chain, and findBucket would miss hosts stored
// behind it. Later buckets of the chain are moved back instead, so bucket indexes taken before
// this call may no longer hold.
void UrlIndex::removeBucket(std::size_t index)
{
    const std::size_t mask = m_buckets.size() - 1;
    std::size_t hole = index;
    for (std::size_t j = (hole + 1) & mask; m_buckets[j].first != noSlot; j = (j + 1) & mask) {
        const std::size_t home = m_buckets[j].hash & mask;
        // The bucket at j may move into the hole unless its home lies cyclically in (hole, j].
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            m_buckets[hole] = m_buckets[j];
            hole = j;
        }
    }
    m_buckets[hole] = Bucket{0, noSlot, 0};
    --m_hostCount;
}

void UrlIndex::compactKeys()
{
    std::string keys;
    keys.reserve(m_keys.size() - m_unusedKeyBytes);
    // Copies keys in slot order, which also puts the keys of one host next to each other. Lengths
    // do not change, so only the offsets need correcting.
    for (Slot& slot : m_slots) {
        const std::size_t length = slotBytes(slot);
        const std::size_t offset = keys.size();
        keys.append(m_keys, slot.keyOffset, length);
        slot.keyOffset = static_cast<std::uint32_t>(offset);
    }
    m_keys = std::move(keys);
    m_unusedKeyBytes = 0;
    for (Bucket& bucket : m_buckets) {
        if (bucket.first != noSlot) {
            bucket.keyHint = m_slots[bucket.first].keyOffset;
        }
    }
}

void UrlIndex::insert(std::size_t position, std::string_view entry)
{
    // Positions move up even if the new entry turns out not to be indexable, as it takes a place
    // in the list all the same. This must come before the new slot is added, or its own position
    // would be raised too.
    for (Slot& slot : m_slots) {
        if (slot.entry >= position) {
            ++slot.entry;
        }
    }
    Slot slot{};
    if (position >= noSlot - 1 || m_slots.size() >= noSlot - 1 ||
        !makeSlot(static_cast<std::uint32_t>(position), entry, slot)) {
        return;
    }
    // The comparison reads the new key from m_keys, so makeSlot has to come first. Among equal
    // keys the new slot goes last.
    const auto at = std::upper_bound(m_slots.begin(), m_slots.end(), slot,
                                     [this](const Slot& a, const Slot& b) { return less(a, b); });
    const auto place = static_cast<std::uint32_t>(at - m_slots.begin());
    m_slots.insert(at, slot);

    const std::size_t own = findBucket(slot.hostHash);
    for (std::size_t b = 0; b < m_buckets.size(); ++b) {
        // A bucket whose range starts at place belongs to the next host and moves up. If this host
        // has slots 5 and 6 and the new one lands at 7, the next host's first slot goes from 7 to
        // 8, while this host keeps 5.
        if (b != own && m_buckets[b].first != noSlot && m_buckets[b].first >= place) {
            ++m_buckets[b].first;
        }
    }
    if (own < m_buckets.size()) {
        if (place <= m_buckets[own].first) {
            m_buckets[own].first = place;
            m_buckets[own].keyHint = slot.keyOffset;
        }
        return;
    }
    // Keeps the table at most half full: with 16 buckets the ninth host leads to a rebuild with
    // 32. The new slot is already in m_slots, so the rebuild takes it in and nothing more is to be
    // done.
    if ((m_hostCount + 1) * 2 > m_buckets.size()) {
        rebuildBuckets();
        return;
    }
    const std::size_t mask = m_buckets.size() - 1;
    std::size_t b = slot.hostHash & mask;
    while (m_buckets[b].first != noSlot) {
        b = (b + 1) & mask;
    }
    m_buckets[b] = Bucket{slot.hostHash, place, slot.keyOffset};
    markHeld(slot.hostHash);
    ++m_hostCount;
}

// entry must be the text that was indexed at position, because its host leads to the slots to
// search. The key text stays in m_keys as unused bytes until it is compacted.
void UrlIndex::erase(std::size_t position, std::string_view entry)
{
    const auto key = entryKey(entry);
    const std::size_t own = key ? findBucket(hashHost(key->host)) : m_buckets.size();
    if (own < m_buckets.size()) {
        const std::size_t first = m_buckets[own].first;
        const std::size_t end = rangeEnd(first);
        for (std::size_t i = first; i < end; ++i) {
            // Duplicate entries have identical keys, so the position alone tells which slot to
            // remove.
            if (m_slots[i].entry != position) {
                continue;
            }
            m_unusedKeyBytes += slotBytes(m_slots[i]);
            m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(i));
            // This was the last slot with the hash, so its bucket goes as well. Otherwise the
            // bucket's first would point at another host's slot.
            if (end - first == 1) {
                removeBucket(own);
            }
            for (Bucket& bucket : m_buckets) {
                // Strictly greater: if a host's first of several slots was removed, the next one
                // slides into the same index and first stays right. Its keyHint may then be out of
                // date, which costs no more than a useless prefetch.
                if (bucket.first != noSlot && bucket.first > i) {
                    --bucket.first;
                }
            }
            break;
        }
    }
    for (Slot& slot : m_slots) {
        if (slot.entry > position) {
            --slot.entry;
        }
    }
    // Compacting copies all the keys, so it waits until over 1 MiB is unused and that is more than
    // half. With 3 MiB of keys, 1.6 MiB unused is enough and 1.4 MiB is not.
    if (m_unusedKeyBytes > (1u << 20) && m_unusedKeyBytes * 2 > m_keys.size()) {
        compactKeys();
    }
}

void UrlIndex::replace(std::size_t position, std::string_view oldEntry, std::string_view newEntry)
{
    // Erasing comes first so that the old slot is found at its own position. Later positions go
    // down by one and then up again, ending where they were.
    erase(position, oldEntry);
    insert(position, newEntry);
}

bool UrlIndex::queryMatches(const Slot& slot, const UrlKey& address, bool anyFragment) const
{
    if (slot.queryLength == absent) {
        // Without a query in the entry, neither the address's query nor any fragment matters.
        return true;
    }
    if (!address.query || *address.query != query(slot)) {
        return false;
    }
    if (slot.fragmentLength == absent) {
        return true;
    }
    // An entry for "?a=1#x" does not match an address with "?a=1" and no fragment, unless
    // anyFragment is set. A different fragment in the address rules it out in both cases.
    return address.fragment ? *address.fragment == fragment(slot) : anyFragment;
}

void UrlIndex::matchHost(std::string_view hostText, std::size_t first, const UrlKey& address,
                         bool anyFragment, std::vector<Match>& matches) const
{
    const std::uint32_t hash = m_slots[first].hostHash;
    const auto add = [&](const Slot& slot) {
        if (host(slot) == hostText && queryMatches(slot, address, anyFragment)) {
            matches.push_back(
                Match{slot.entry, slot.hostLength, slot.pathLength, slot.queryLength != absent});
        }
    };
    std::size_t end = first;
    // Stops after nine slots at the latest: that is enough to know that the range is over the
    // limit, without walking a host with thousands of entries.
    while (end < m_slots.size() && m_slots[end].hostHash == hash && end - first <= linearLimit) {
        ++end;
    }
    if (end - first <= linearLimit) {
        for (std::size_t i = first; i < end; ++i) {
            if (pathKeyMatches(path(m_slots[i]), address.path)) {
                add(m_slots[i]);
            }
        }
        return;
    }
    // Many entries share the host: look up each leading part of the address path that ends at a "/"
    // boundary, as entry path keys never end with "/".
    const auto begin = m_slots.begin() + static_cast<std::ptrdiff_t>(first);
    const auto stop = m_slots.begin() + static_cast<std::ptrdiff_t>(rangeEnd(first));
    const std::string_view addressPath = address.path;
    const auto lookUp = [&](std::string_view prefix) {
        // Compares host before path, as less does within one hash. This finds the right slots even
        // where colliding hosts share the range.
        auto it = std::lower_bound(begin, stop, prefix, [&](const Slot& slot, std::string_view p) {
            const int c = host(slot).compare(hostText);
            return c != 0 ? c < 0 : path(slot) < p;
        });
        for (; it != stop && host(*it) == hostText && path(*it) == prefix; ++it) {
            add(*it);
        }
    };
    // The empty path stands for entries that cover the whole host. For the address path "/a/b/c"
    // the lookups are "", "/a", "/a/b" and "/a/b/c", each once, so no entry is added twice.
    lookUp({});
    for (std::size_t i = 1; i < addressPath.size(); ++i) {
        if (addressPath[i] == '/') {
            lookUp(addressPath.substr(0, i));
        }
    }
    if (!addressPath.empty()) {
        lookUp(addressPath);
    }
}

void UrlIndex::findMatches(const UrlKey& address, std::vector<Match>& matches) const
{
    find(address, false, matches);
}

void UrlIndex::findOutweighable(const UrlKey& entry, std::vector<Match>& matches) const
{
    // The entries that match entry's own key as an address, and those that differ only by a fragment.
    find(entry, true, matches);
}

// Appends to matches without clearing it, with the results of the full host before those of its
// parent domains.
void UrlIndex::find(const UrlKey& address, bool anyFragment, std::vector<Match>& matches) const
{
    if (m_slots.empty() || m_held.empty() || address.host.empty()) {
        return;
    }
    // The host and each parent domain, in batches. Memory is asked for all of a batch at each step
    // before any of it is looked at (the bits, then the buckets of the hosts that may be held, then their
    // slots and keys), so a lookup in a large list waits for memory about three times, not three times
    // per domain.
    constexpr std::size_t batch = 16;
    std::array<std::string_view, batch> hosts;
    std::array<std::uint32_t, batch> hashes{};
    std::array<std::size_t, batch> firsts{};
    const std::string_view hostText = address.host;
    const std::size_t mask = m_buckets.size() - 1;
    std::size_t next = 0;
    bool more = true;
    while (more) {
        std::size_t count = 0;
        while (more && count < batch) {
            hosts[count] = hostText.substr(next);
            hashes[count] = hashHost(hosts[count]);
            __builtin_prefetch(&m_held[heldBit(hashes[count]) >> 6]);
            ++count;
            const std::size_t dot =
                address.hostKind == HostKind::domain ? hostText.find('.', next) : std::string_view::npos;
            // A dot at the very end starts no further domain, so an empty host is not looked up.
            // When no dot was found, next wraps to 0 but is not used again.
            more = dot != std::string_view::npos && dot + 1 < hostText.size();
            next = dot + 1;
        }
        std::size_t held = 0;
        for (std::size_t k = 0; k < count; ++k) {
            if (mayHold(hashes[k])) {
                __builtin_prefetch(&m_buckets[hashes[k] & mask]);
                // The survivors are packed to the front of the same arrays. held never passes k,
                // so no host is overwritten before it was read.
                hosts[held] = hosts[k];
                hashes[held] = hashes[k];
                ++held;
            }
        }
        std::size_t found = 0;
        for (std::size_t k = 0; k < held; ++k) {
            const std::size_t b = findBucket(hashes[k]);
            if (b < m_buckets.size()) {
                __builtin_prefetch(&m_slots[m_buckets[b].first]);
                // Going through the slot for the key's offset would wait for the slot's memory, so
                // the copy in the bucket is used. It may be out of date and lie beyond compacted
                // keys, hence the upper bound.
                __builtin_prefetch(m_keys.data() +
                                   std::min<std::size_t>(m_buckets[b].keyHint, m_keys.size()));
                hosts[found] = hosts[k];
                firsts[found] = m_buckets[b].first;
                ++found;
            }
        }
        for (std::size_t k = 0; k < found; ++k) {
            matchHost(hosts[k], firsts[k], address, anyFragment, matches);
        }
    }
}

bool outweighs(const UrlIndex::Match& white, const UrlIndex::Match& listed)
{
    // Lengths suffice because both entries match the same address: the longer host lies within the
    // shorter one's domain, and likewise for paths. A whitelist entry with host length 15 and no
    // path does not outweigh one with host length 11 and path length 4. Equal entries go to the
    // whitelist.
    return white.hostLength >= listed.hostLength && white.pathLength >= listed.pathLength &&
           (white.hasQuery || !listed.hasQuery);
}

std::size_t UrlIndex::memoryBytes() const
{
    // Counts reserved capacity and not just what is in use, so spare room kept for the next build
    // and unused key bytes are included.
    return m_slots.capacity() * sizeof(Slot) + m_buckets.capacity() * sizeof(Bucket) +
           m_held.capacity() * sizeof(std::uint64_t) + m_keys.capacity();
}

} // namespace zoobrix
