/*
 * Finds the entries of a list that cover a web address, in a read-only block of bytes that is
 * either mapped from a file or owned in memory. open() and fromBytes() hand out an index only
 * after validate() has checked its header and the bounds of its tables. A lookup goes from the
 * hash of the host, and of each parent domain, to a group, from there to slots, and matchHost()
 * compares the slots' text with the address. The tables' contents are checksummed only on request,
 * so lookups check positions before following them. Matches point back into the index and must not
 * outlive it.
 */
#include "filter/compiledindex.h"

#include "filter/compiledindexformat.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zoobrix {

using namespace indexformat;

// One list's tables, as pointers into the index's bytes: it owns nothing and is good only as long
// as the index lives.
struct CompiledIndex::ListView
{
    const std::uint32_t* order = nullptr;
    const Slot* slots = nullptr;
    const std::uint64_t* groups = nullptr;
    std::uint32_t entryCount = 0;
    std::uint32_t slotCount = 0;
    std::uint32_t groupCount = 0;
};

namespace {

// Ranges of a host's slots larger than this are searched by path instead of walked.
constexpr std::size_t linearLimit = 8;

// Whether [offset, offset + count * size) lies inside [begin, end), without overflow.
bool inside(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t begin,
            std::uint64_t end)
{
    // The count is compared with a quotient, as a product could wrap: from offset 64 to end 100,
    // 36 / 8 gives room for four items of 8 bytes, so a count of 5 is refused. Offsets must be
    // multiples of 8 because the tables are read in place as 32-bit and 64-bit numbers.
    if (offset < begin || offset > end || offset % 8 != 0) {
        return false;
    }
    if (size != 0 && count > (end - offset) / size) {
        return false;
    }
    return true;
}

// Asked of the number of groups, since a hash is reduced to a group with groupCount - 1 as its
// mask. 16 & 15 is 0 and passes; 12 & 11 is 8 and does not.
bool isPowerOfTwo(std::uint64_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

} // namespace

std::string_view ListMatch::entry() const
{
    return texts ? texts->entry(list, position) : std::string_view();
}

// White must be at least as specific in host, path and query, all three at once, and a tie counts
// for it. With equal hosts, a path length of 5 does not outweigh one of 8, and an entry without a
// query does not outweigh one with a query.
bool outweighs(const ListMatch& white, const ListMatch& listed)
{
    return white.hostLength >= listed.hostLength && white.pathLength >= listed.pathLength &&
           (white.hasQuery || !listed.hasQuery);
}

const std::shared_ptr<const CompiledIndex>& CompiledIndex::empty()
{
    // Built at the first call and shared by later ones; C++ lets only one thread do the building.
    static const std::shared_ptr<const CompiledIndex> none = fromBytes(emptyBlock(1), false);
    return none;
}

CompiledIndex::~CompiledIndex()
{
    // Null for an index that owns its bytes. open() sets the mapping before it calls validate(),
    // so a rejected file is unmapped here as well.
    if (m_mapping != nullptr) {
        munmap(m_mapping, m_size);
    }
}

std::shared_ptr<const CompiledIndex> CompiledIndex::fromBytes(std::string bytes, bool checkWhole,
                                                              std::string* why)
{
    std::shared_ptr<CompiledIndex> index(new CompiledIndex());
    index->m_owned = std::move(bytes);
    // Taken after the move, as the characters of a short string lie inside the string object
    // itself and so change address with it.
    index->m_data = index->m_owned.data();
    index->m_size = index->m_owned.size();
    if (!index->validate(checkWhole, why)) {
        return nullptr;
    }
    return index;
}

std::shared_ptr<const CompiledIndex> CompiledIndex::open(const std::filesystem::path& file, bool checkWhole,
                                                         std::string* why)
{
    // O_NONBLOCK keeps the call from waiting when the path names a pipe; the fstat test below then
    // refuses anything but a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (why) {
            *why = "cannot open the file";
        }
        return nullptr;
    }
    struct stat info
    {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < static_cast<off_t>(sizeof(Header))) {
        ::close(fd);
        if (why) {
            *why = "not a file of an index's size";
        }
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // The mapping stays valid after its descriptor is closed, and processes that map the same file
    // share its pages.
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapping == MAP_FAILED) {
        if (why) {
            *why = "cannot map the file";
        }
        return nullptr;
    }
    std::shared_ptr<CompiledIndex> index(new CompiledIndex());
    index->m_mapping = mapping;
    index->m_data = static_cast<const char*>(mapping);
    index->m_size = size;
    index->m_file = file;
    if (!index->validate(checkWhole, why)) {
        return nullptr;
    }
    if (checkWhole) {
        // Reading it all brought every page into this process; they stay in the file.
        madvise(mapping, size, MADV_DONTNEED);
    }
    return index;
}

// Reads the header alone, without mapping the file or looking at its body. 0 stands for a file
// that cannot be opened or whose header fails a test.
std::uint64_t CompiledIndex::generationOf(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return 0;
    }
    char room[headerSpace];
    const ssize_t got = ::pread(fd, room, headerSpace, 0);
    ::close(fd);
    Header header;
    std::memcpy(&header, room, sizeof(header));
    // The length must be tested first: after a short or failed read the copied header holds
    // leftover bytes, which the later tests then never see.
    if (got != static_cast<ssize_t>(headerSpace) || std::memcmp(header.magic, magicBytes, 8) != 0 ||
        header.version != formatVersion ||
        header.headerChecksum != headerChecksum(room, offsetof(Header, headerChecksum))) {
        return 0;
    }
    return header.generation;
}

// Sets up the pool and the lists' views while checking them. Without checkWhole only the header's
// bytes are read, so opening a large file costs little; with it the checksum reads the whole body.
// On failure m_lists is left null.
bool CompiledIndex::validate(bool checkWhole, std::string* why)
{
    const auto fail = [why](const char* text) {
        if (why) {
            *why = text;
        }
        return false;
    };
    if (m_size < headerSpace || reinterpret_cast<std::uintptr_t>(m_data) % 8 != 0) {
        return fail("too short to be an index");
    }
    Header header;
    std::memcpy(&header, m_data, sizeof(header));
    if (std::memcmp(header.magic, magicBytes, sizeof(magicBytes)) != 0) {
        return fail("not an index");
    }
    if (header.version != formatVersion || header.headerBytes != sizeof(Header)) {
        return fail("an index of another version");
    }
#ifndef ZOOBRIX_FUZZ_SKIP_HEADER_CHECKSUM // a fuzzing build reaches the tables without forging it
    // Comes before any offset or count of the header is used, since the tables are found through
    // them.
    if (header.headerChecksum != headerChecksum(m_data, offsetof(Header, headerChecksum))) {
        return fail("the header is damaged");
    }
#endif
    // Catches a file that was cut short, whose tables would otherwise be read past its end.
    if (header.fileBytes != m_size) {
        return fail("the file is not as long as its header says");
    }
    const std::uint64_t end = m_size;
    // The order table holds pool offsets as 32-bit numbers, so the pool's size has to fit in one.
    if (!inside(header.poolOffset, header.poolBytes, 1, headerSpace, end) ||
        header.poolBytes >= std::numeric_limits<std::uint32_t>::max()) {
        return fail("the string pool lies outside the file");
    }
    m_pool = std::string_view(m_data + header.poolOffset, header.poolBytes);
    m_lists.reset(new ListView[listCount]);
    for (std::size_t k = 0; k < listCount; ++k) {
        const ListHeader& l = header.lists[k];
        const bool tablesFit =
            l.slotCount == 0 || (isPowerOfTwo(l.groupCount) && l.groupCount <= (std::uint32_t{1} << 31));
        // The order table and the groups need one item more than their count, because entry() and
        // findMatches() read the item after the one they want to learn where it ends. A list
        // without slots needs no groups, and its group count is then taken as 0.
        if (l.entryCount >= noSlot - 1 || l.slotCount > l.entryCount || !tablesFit ||
            !inside(l.orderOffset, std::uint64_t{l.entryCount} + 1, sizeof(std::uint32_t), headerSpace,
                    end) ||
            !inside(l.slotsOffset, l.slotCount, sizeof(Slot), headerSpace, end) ||
            !inside(l.groupsOffset, l.slotCount == 0 ? 0 : std::uint64_t{l.groupCount} + 1,
                    sizeof(std::uint64_t), headerSpace, end)) {
            m_lists.reset();
            return fail("a table lies outside the file");
        }
        ListView& v = m_lists[k];
        v.order = reinterpret_cast<const std::uint32_t*>(m_data + l.orderOffset);
        v.slots = reinterpret_cast<const Slot*>(m_data + l.slotsOffset);
        v.groups = reinterpret_cast<const std::uint64_t*>(m_data + l.groupsOffset);
        v.entryCount = l.entryCount;
        v.slotCount = l.slotCount;
        v.groupCount = l.slotCount == 0 ? 0 : l.groupCount;
    }
    if (checkWhole && header.bodyChecksum != bodyChecksum(m_data + headerSpace, m_size - headerSpace)) {
        m_lists.reset();
        return fail("the file is damaged");
    }
    return true;
}

std::uint64_t CompiledIndex::generation() const
{
    Header header;
    std::memcpy(&header, m_data, sizeof(header));
    return header.generation;
}

std::size_t CompiledIndex::entryCount(std::size_t list) const
{
    return list < listCount ? m_lists[list].entryCount : 0;
}

std::string_view CompiledIndex::entry(std::size_t list, std::size_t position) const
{
    if (list >= listCount || position >= m_lists[list].entryCount) {
        return {};
    }
    // Two neighbouring offsets bound a text: with 11 and 30 the entry is the 19 bytes from 11 up
    // to 30. Offsets out of order or past the pool, as a damaged table may hold, give an empty
    // view.
    const std::uint32_t begin = m_lists[list].order[position];
    const std::uint32_t end = m_lists[list].order[position + 1];
    if (begin > end || end > m_pool.size()) {
        return {};
    }
    return m_pool.substr(begin, end - begin);
}

void CompiledIndex::releaseTexts() const
{
    // Only a mapped index may go on: its pages come back from the file at the next read, while in
    // owned memory Linux would replace them with zeros and the texts would be lost.
    if (m_mapping == nullptr || m_pool.empty()) {
        return;
    }
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounded inwards to whole pages, as the pages at both ends may also hold other tables. With
    // pages of 4096, a pool from 5000 to 20000 releases 8192 up to 16384; a pool that covers no
    // whole page releases nothing.
    const auto begin = (reinterpret_cast<std::uintptr_t>(m_pool.data()) + pageSize - 1) & ~(pageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(m_pool.data()) + m_pool.size()) & ~(pageSize - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
}

bool CompiledIndex::keyParts(const Slot& slot, std::string_view& host, std::string_view& path,
                             std::string_view& query, std::string_view& fragment) const
{
    const std::size_t q = slot.queryBytes();
    const std::size_t length = slot.keyBytes();
    // The length is compared with what is left after keyOffset, so no sum can wrap. On false the
    // four views are untouched.
    if (slot.keyOffset > m_pool.size() || length > m_pool.size() - slot.keyOffset) {
        return false;
    }
    const std::string_view key = m_pool.substr(slot.keyOffset, length);
    // The parts lie end to end without separators: with lengths 11, 4 and 3 the host is bytes 0 to
    // 10, the path 11 to 14, the query 15 to 17, and the fragment is the rest.
    host = key.substr(0, slot.hostLength);
    path = key.substr(slot.hostLength, slot.pathLength);
    query = key.substr(std::size_t{slot.hostLength} + slot.pathLength, q);
    fragment = key.substr(std::size_t{slot.hostLength} + slot.pathLength + q);
    return true;
}

// Adds the matches for one host, where first is the first slot that carries the host's hash. The
// list must be an element of m_lists, as its number is worked out from its address.
void CompiledIndex::matchHost(const ListView& list, std::string_view hostText, std::size_t first,
                              const UrlKey& address, bool anyFragment, std::vector<ListMatch>& matches) const
{
    const std::uint32_t hash = list.slots[first].hostHash;
    const auto add = [&](const Slot& slot, std::string_view host, std::string_view query,
                         std::string_view fragment) {
        // Different hosts can share a 32-bit hash, so the text decides.
        if (host != hostText) {
            return;
        }
        // An entry without a query covers the address whatever its query; one with a query needs
        // the same query. A fragment is compared only on an entry with a query, and anyFragment
        // decides when the address has none.
        if (slot.queryLength != absent) {
            if (!address.query || *address.query != query) {
                return;
            }
            if (slot.fragmentLength != absent &&
                !(address.fragment ? *address.fragment == fragment : anyFragment)) {
                return;
            }
        }
        matches.push_back(ListMatch{this, static_cast<std::uint32_t>(&list - m_lists.get()), slot.entry,
                                    slot.hostLength, slot.pathLength, slot.queryLength != absent});
    };
    // Counts no further than one past linearLimit: the ninth slot is enough to choose the search,
    // and a host with thousands of entries is not walked just to be counted.
    std::size_t end = first;
    while (end < list.slotCount && list.slots[end].hostHash == hash && end - first <= linearLimit) {
        ++end;
    }
    std::string_view host;
    std::string_view path;
    std::string_view query;
    std::string_view fragment;
    if (end - first <= linearLimit) {
        for (std::size_t i = first; i < end; ++i) {
            if (keyParts(list.slots[i], host, path, query, fragment) && pathKeyMatches(path, address.path)) {
                add(list.slots[i], host, query, fragment);
            }
        }
        return;
    }
    // Many entries share the host: look up each leading part of the address path that ends at a "/"
    // boundary, as entry path keys never end with "/". A damaged slot sorts as nothing.
    while (end < list.slotCount && list.slots[end].hostHash == hash) {
        ++end;
    }
    // The search relies on slots of one hash being ordered by host and then by path; both are
    // compared, as hosts with the same hash lie in the same range.
    const auto compareTo = [&](std::size_t i, std::string_view p) {
        std::string_view h;
        std::string_view sp;
        std::string_view sq;
        std::string_view sf;
        if (!keyParts(list.slots[i], h, sp, sq, sf)) {
            return -1;
        }
        const int c = h.compare(hostText);
        return c != 0 ? c : sp.compare(p);
    };
    const auto lookUp = [&](std::string_view prefix) {
        std::size_t low = first;
        std::size_t high = end;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (compareTo(mid, prefix) < 0) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        // Entries that differ only in query or fragment lie side by side, so all slots with this
        // host and path are offered to add().
        for (std::size_t i = low; i < end && compareTo(i, prefix) == 0; ++i) {
            if (keyParts(list.slots[i], host, path, query, fragment)) {
                add(list.slots[i], host, query, fragment);
            }
        }
    };
    const std::string_view addressPath = address.path;
    // For the path "/a/b/c" the parts looked up are "", "/a", "/a/b" and the whole path. The loop
    // starts at 1 and an empty path is not looked up at the end, because either would repeat the
    // empty part and add its entries twice.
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

// Asks for the group words that findMatches() reads first for these levels, in every list. It is a
// hint only: the matches are the same without it.
void CompiledIndex::prefetch(const HostLevels& levels) const
{
    if (!m_lists) {
        return;
    }
    for (std::size_t l = 0; l < listCount; ++l) {
        const ListView& list = m_lists[l];
        if (list.slotCount == 0) {
            continue;
        }
        const std::uint32_t groupMask = list.groupCount - 1;
        for (std::size_t k = 0; k < levels.count(); ++k) {
            __builtin_prefetch(&list.groups[levels.hash(k) & groupMask]);
        }
    }
}

// Works out the levels for a single lookup; a caller that asks several lists about one address can
// make them once and use the other overload.
void CompiledIndex::findMatches(std::size_t listIndex, const UrlKey& address, bool anyFragment,
                                std::vector<ListMatch>& matches) const
{
    findMatches(listIndex, address, HostLevels(address), anyFragment, matches);
}

// The levels must come from the same address, as their starts are positions in its host. Matches
// are appended, and what the vector already held stays.
void CompiledIndex::findMatches(std::size_t listIndex, const UrlKey& address, const HostLevels& levels,
                                bool anyFragment, std::vector<ListMatch>& matches) const
{
    if (listIndex >= listCount || !m_lists) {
        return;
    }
    const ListView& list = m_lists[listIndex];
    // Without slots the group count is 0, and groupCount - 1 would then be a mask with every bit
    // set over an empty table.
    if (list.slotCount == 0 || address.host.empty()) {
        return;
    }
    // The host and each parent domain, a batch at a time. Memory is asked for all of a batch at each step
    // before any of it is looked at (the groups' words, then the slots of the hosts that may be held), so
    // a lookup in a large list waits for memory a few times, not a few times per domain.
    constexpr std::size_t batch = HostLevels::batch;
    // Left uninitialised, as each is written before it is read.
    std::array<std::size_t, batch> starts;
    std::array<std::uint32_t, batch> hashes;
    std::array<std::size_t, batch> firsts;
    std::array<std::size_t, batch> ends;
    const std::string_view hostText = address.host;
    const std::uint32_t groupMask = list.groupCount - 1;
    const HostLevels* current = &levels;
    HostLevels further;
    for (bool more = true; more;) {
        const std::size_t count = current->count();
        for (std::size_t k = 0; k < count; ++k) {
            __builtin_prefetch(&list.groups[current->hash(k) & groupMask]);
        }
        std::size_t inGroup = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint32_t hash = current->hash(k);
            // A damaged table may name slots outside the list, or none: those are not looked at.
            const std::size_t g = hash & groupMask;
            const std::uint64_t word = list.groups[g];
            // The upper half of a group's word has a bit set for the hashes it holds. A clear bit
            // rules the host out without touching a slot, which is how most of the cost of a miss
            // is saved.
            if ((word >> (32 + groupBit(hash)) & 1) == 0) {
                continue;
            }
            // The lower half is the group's first slot, and the next word's lower half is its end:
            // 40 followed by 43 means slots 40, 41 and 42.
            const std::size_t first = static_cast<std::uint32_t>(word);
            const std::size_t end =
                std::min<std::size_t>(static_cast<std::uint32_t>(list.groups[g + 1]), list.slotCount);
            if (first < end) {
                __builtin_prefetch(&list.slots[first]);
                starts[inGroup] = current->start(k);
                hashes[inGroup] = hash;
                firsts[inGroup] = first;
                ends[inGroup] = end;
                ++inGroup;
            }
        }
        more = current->more();
        if (more) {
            // May overwrite the batch being worked on, which is harmless only because its starts
            // and hashes were copied to the arrays above. Nothing below may read current for this
            // batch.
            further.fill(address, current->next());
            current = &further;
        }
        // The first slot of each host held, whose key's text is asked for before any is compared.
        std::size_t held = 0;
        for (std::size_t k = 0; k < inGroup; ++k) {
            // A group's slots are ordered by hash; most groups hold one or two.
            const std::uint32_t hash = hashes[k];
            std::size_t i = firsts[k];
            const std::size_t end = ends[k];
            if (end - i > linearLimit) {
                i = static_cast<std::size_t>(
                    std::lower_bound(list.slots + i, list.slots + end, hash,
                                     [](const Slot& s, std::uint32_t h) { return s.hostHash < h; }) -
                    list.slots);
            } else {
                while (i < end && list.slots[i].hostHash < hash) {
                    ++i;
                }
            }
            if (i < end && list.slots[i].hostHash == hash) {
                if (list.slots[i].keyOffset < m_pool.size()) {
                    __builtin_prefetch(m_pool.data() + list.slots[i].keyOffset);
                }
                // The arrays are packed in place: held never runs ahead of k, so no item is
                // overwritten before it is read.
                starts[held] = starts[k];
                firsts[held] = i;
                ++held;
            }
        }
        for (std::size_t k = 0; k < held; ++k) {
            matchHost(list, hostText.substr(starts[k]), firsts[k], address, anyFragment, matches);
        }
    }
}

} // namespace zoobrix
