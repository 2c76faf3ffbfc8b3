#include "filter/compiledindex.h"

#include "filter/bytehash.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <glib.h>
#include <limits>
#include <memory>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace zoobrix {

struct CompiledIndex::ListHeader
{
    std::uint32_t entryCount;
    std::uint32_t slotCount;
    std::uint32_t groupCount; // a power of two, 0 only without slots
    std::uint32_t reserved;
    std::uint64_t
        orderOffset; // uint32[entryCount + 1]: where each entry's text begins in the pool, then the end
    std::uint64_t slotsOffset;
    // uint64[groupCount + 1]: each group's first slot (the low 32 bits) and a bit for each of its hosts
    // (the high 32, see groupBit()); then slotCount.
    std::uint64_t groupsOffset;
};

struct CompiledIndex::Header
{
    char magic[8];
    std::uint32_t version;
    std::uint32_t headerBytes;
    std::uint64_t fileBytes;
    std::uint64_t generation;
    std::uint64_t bodyChecksum; // of the bytes after the header (see bodyChecksum())
    std::uint64_t poolOffset;
    std::uint64_t poolBytes;
    ListHeader lists[listCount];
    std::uint64_t headerChecksum; // of the header with this field 0
};

struct CompiledIndex::Slot
{
    std::uint32_t hostHash;
    std::uint32_t entry;     // the entry's position in its list
    std::uint32_t keyOffset; // host, path key, query and fragment, one after the other, in the pool
    std::uint16_t hostLength;
    std::uint16_t pathLength;
    std::uint16_t queryLength;    // absent: no query
    std::uint16_t fragmentLength; // absent: no fragment

    // The lengths of the query and the fragment (0 where there is none) and of the whole key.
    std::size_t queryBytes() const;
    std::size_t fragmentBytes() const;
    std::size_t keyBytes() const
    {
        return std::size_t{hostLength} + pathLength + queryBytes() + fragmentBytes();
    }
};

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

constexpr char magicBytes[8] = {'Z', 'B', 'X', 'L', 'I', 'S', 'T', 'S'};
constexpr std::uint32_t formatVersion = 2;
constexpr std::uint16_t absent = 0xFFFF;
constexpr std::uint32_t noSlot = 0xFFFFFFFF;
constexpr std::size_t headerSpace = CompiledIndex::headerBytes;
// Ranges of a host's slots larger than this are searched by path instead of walked.
constexpr std::size_t linearLimit = 8;

std::size_t align8(std::size_t n)
{
    return (n + 7) & ~std::size_t{7};
}

// The checksum of the bytes after the header: the hashes of 1 MiB pieces, hashed together, so that it
// can be computed piece by piece.
// The bytes may be given in parts, one after the other.
std::uint64_t bodyChecksum(const std::vector<std::string_view>& parts)
{
    constexpr std::size_t piece = std::size_t{1} << 20;
    std::size_t size = 0;
    for (const std::string_view part : parts) {
        size += part.size();
    }
    std::vector<std::uint64_t> pieces;
    pieces.reserve(size / piece + 1);
    std::string joined; // a piece that spans parts
    std::size_t part = 0;
    std::size_t inPart = 0;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t length = std::min(piece, size - at);
        while (inPart == parts[part].size()) {
            ++part;
            inPart = 0;
        }
        if (parts[part].size() - inPart >= length) {
            pieces.push_back(hashBytes(parts[part].data() + inPart, length, at));
            inPart += length;
            continue;
        }
        joined.clear();
        while (joined.size() < length) {
            while (inPart == parts[part].size()) {
                ++part;
                inPart = 0;
            }
            const std::size_t take = std::min(length - joined.size(), parts[part].size() - inPart);
            joined.append(parts[part].data() + inPart, take);
            inPart += take;
        }
        pieces.push_back(hashBytes(joined.data(), length, at));
    }
    return hashBytes(reinterpret_cast<const char*>(pieces.data()), pieces.size() * sizeof(std::uint64_t),
                     size);
}

std::uint64_t bodyChecksum(const char* data, std::size_t size)
{
    return bodyChecksum(std::vector<std::string_view>{std::string_view(data, size)});
}

// The checksum of the header's whole room (its padding too), with the checksum's own field taken as 0.
std::uint64_t headerChecksum(const char* room, std::size_t checksumAt)
{
    char copy[headerSpace];
    std::memcpy(copy, room, headerSpace);
    std::memset(copy + checksumAt, 0, sizeof(std::uint64_t));
    return hashBytes(copy, headerSpace, 0x5A42584C);
}

// Whether [offset, offset + count * size) lies inside [begin, end), without overflow.
bool inside(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t begin,
            std::uint64_t end)
{
    if (offset < begin || offset > end || offset % 8 != 0) {
        return false;
    }
    if (size != 0 && count > (end - offset) / size) {
        return false;
    }
    return true;
}

bool isPowerOfTwo(std::uint64_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

// Which of the 32 bits of a group word stands for a host hash. Taken from the multiplied hash's top bits,
// so that it does not follow from the group (the low bits) or the order within it.
unsigned groupBit(std::uint32_t hash)
{
    return (hash * 0x9E3779B1u) >> 27;
}

} // namespace

std::size_t CompiledIndex::Slot::queryBytes() const
{
    return queryLength == absent ? 0 : queryLength;
}

std::size_t CompiledIndex::Slot::fragmentBytes() const
{
    return fragmentLength == absent ? 0 : fragmentLength;
}

std::string_view ListMatch::entry() const
{
    return index ? index->entry(list, position) : std::string_view();
}

bool outweighs(const ListMatch& white, const ListMatch& listed)
{
    return white.hostLength >= listed.hostLength && white.pathLength >= listed.pathLength &&
           (white.hasQuery || !listed.hasQuery);
}

std::uint64_t CompiledIndex::newGeneration()
{
    static std::atomic<std::uint64_t> counter{0};
    std::random_device device;
    const std::uint64_t random = (std::uint64_t{device()} << 32) ^ device();
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t g = hashBytes(reinterpret_cast<const char*>(&now), sizeof(now), random ^ ++counter);
    return g == 0 ? 1 : g;
}

// The lists compiled, in the pieces the block is made of: the header's room, each list's sections with the
// padding between them, the texts and then the keys that are not found inside their texts.
struct CompiledIndex::Compiled
{
    struct List
    {
        std::vector<std::uint32_t> order;
        std::unique_ptr<Slot[]> slots; // slotCount of them, with room for a slot per entry
        std::size_t slotCount = 0;
        std::vector<std::uint64_t> groups;
    };
    std::string headerRoom;
    std::array<List, listCount> lists;
    std::unique_ptr<char[]> texts;
    std::size_t textBytes = 0;
    std::string keys;

    std::vector<std::string_view> pieces() const;
};

namespace {

constexpr std::uint64_t poolLimit = std::numeric_limits<std::uint32_t>::max() - 1;
constexpr char padding[8] = {};

template <typename T> std::string_view bytesOf(const std::vector<T>& items)
{
    return std::string_view(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T));
}

// The entries of one list from begin to end, compiled by one thread: their texts copied to where the
// pool holds them, a slot for each that names a web site (written from the list's slot begin on), and the
// keys not found in their own texts.
struct Piece
{
    std::size_t list = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t slots = 0;
    std::string keys;               // keys not found in their texts; their slots' keyOffset is into this
    std::vector<std::size_t> keyed; // which of the piece's slots those are, in order
};

} // namespace

std::vector<std::string_view> CompiledIndex::Compiled::pieces() const
{
    std::vector<std::string_view> out;
    out.push_back(headerRoom);
    std::size_t at = headerSpace;
    const auto add = [&](std::string_view bytes) {
        out.push_back(bytes);
        at += bytes.size();
        out.push_back(std::string_view(padding, align8(at) - at));
        at = align8(at);
    };
    for (const List& l : lists) {
        add(bytesOf(l.order));
        add(std::string_view(reinterpret_cast<const char*>(l.slots.get()), l.slotCount * sizeof(Slot)));
        add(bytesOf(l.groups));
    }
    out.push_back(std::string_view(texts.get(), textBytes));
    out.push_back(keys);
    return out;
}

CompiledIndex::Compiled CompiledIndex::compile(const std::array<const Source*, listCount>& sources,
                                               std::uint64_t generation)
{
    static_assert(sizeof(Header) <= headerBytes);
    static_assert(sizeof(Slot) == 20);
    Compiled c;

    // Where each entry's text lies in the pool: the texts in list order, every list after the other.
    std::size_t entries = 0;
    for (std::size_t k = 0; k < listCount; ++k) {
        const Source* source = sources[k];
        const std::size_t count = source ? std::min<std::size_t>(source->size(), noSlot - 2) : 0;
        std::vector<std::uint32_t>& order = c.lists[k].order;
        order.reserve(count + 1);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t size = source->at(i).size();
            if (c.textBytes + size > poolLimit) {
                break; // a block this large cannot be addressed: the rest is left out
            }
            order.push_back(static_cast<std::uint32_t>(c.textBytes));
            c.textBytes += size;
        }
        order.push_back(static_cast<std::uint32_t>(c.textBytes));
        entries += order.size() - 1;
        c.lists[k].slots = std::make_unique_for_overwrite<Slot[]>(std::max<std::size_t>(order.size() - 1, 1));
    }
    c.texts = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(c.textBytes, 1));

    // The texts copied and the keys found in pieces of the lists, by several threads at once: the work of
    // a large list is nearly all here.
    constexpr std::size_t entriesPerThread = 100000;
    const std::size_t threads = std::clamp<std::size_t>(
        std::min<std::size_t>(std::thread::hardware_concurrency(), 4), 1, entries / entriesPerThread + 1);
    std::vector<Piece> pieces;
    for (std::size_t k = 0; k < listCount; ++k) {
        const std::size_t count = c.lists[k].order.size() - 1;
        const std::size_t parts = count < entriesPerThread ? 1 : threads;
        for (std::size_t p = 0; p < parts; ++p) {
            if (count * p / parts < count * (p + 1) / parts || (count == 0 && p == 0)) {
                pieces.push_back(Piece{k, count * p / parts, count * (p + 1) / parts, 0, {}, {}});
            }
        }
    }
    const auto compilePiece = [&c, &sources](Piece& piece) {
        const Source* source = sources[piece.list];
        const std::vector<std::uint32_t>& order = c.lists[piece.list].order;
        Slot* const slots = c.lists[piece.list].slots.get() + piece.begin;
        std::string key;
        for (std::size_t i = piece.begin; i < piece.end; ++i) {
            char* const place = c.texts.get() + order[i];
            const std::string_view given = source->at(i);
            std::memcpy(place, given.data(), given.size());
            const std::string_view text(place, given.size());
            key.clear();
            auto lengths = appendPlainEntryKey(text, key);
            if (!lengths) {
                const auto parsed = entryKey(text);
                if (!parsed) {
                    continue;
                }
                lengths = KeyLengths{parsed->host.size(), parsed->path.size(), std::nullopt, std::nullopt};
                key = parsed->host + parsed->path;
                if (parsed->query) {
                    key += *parsed->query;
                    lengths->query = parsed->query->size();
                }
                if (parsed->fragment) {
                    key += *parsed->fragment;
                    lengths->fragment = parsed->fragment->size();
                }
            }
            constexpr std::size_t maxPart = absent - 1;
            if (lengths->host == 0 || lengths->host > maxPart || lengths->path > maxPart ||
                lengths->query.value_or(0) > maxPart || lengths->fragment.value_or(0) > maxPart) {
                continue;
            }
            Slot slot{};
            slot.hostHash = hashHost(std::string_view(key).substr(0, lengths->host));
            slot.entry = static_cast<std::uint32_t>(i);
            slot.hostLength = static_cast<std::uint16_t>(lengths->host);
            slot.pathLength = static_cast<std::uint16_t>(lengths->path);
            slot.queryLength = lengths->query ? static_cast<std::uint16_t>(*lengths->query) : absent;
            slot.fragmentLength = lengths->fragment ? static_cast<std::uint16_t>(*lengths->fragment) : absent;
            // Most entries hold their key as it is ("http://bad.example/games" holds "bad.example/games").
            const std::size_t inText = text.find(key);
            if (inText != std::string_view::npos) {
                slot.keyOffset = static_cast<std::uint32_t>(order[i] + inText);
            } else {
                slot.keyOffset = static_cast<std::uint32_t>(std::min<std::size_t>(piece.keys.size(), noSlot));
                piece.keys += key;
                piece.keyed.push_back(piece.slots);
            }
            slots[piece.slots++] = slot;
        }
    };
    {
        // Each thread takes the next piece that none has taken; this one too, so that every piece is done
        // also where no other thread could be started. A failure (memory ran out) is raised here, once
        // every thread has ended.
        std::atomic<std::size_t> nextPiece{0};
        std::vector<std::exception_ptr> failures(threads);
        const auto work = [&](std::size_t worker) {
            try {
                for (std::size_t p = nextPiece++; p < pieces.size(); p = nextPiece++) {
                    compilePiece(pieces[p]);
                }
            } catch (...) {
                failures[worker] = std::current_exception();
                nextPiece = pieces.size();
            }
        };
        std::vector<std::thread> workers;
        try {
            for (std::size_t t = 1; t < threads && t < pieces.size(); ++t) {
                workers.emplace_back(work, t);
            }
        } catch (const std::system_error& e) {
            g_log("Zoobrix", G_LOG_LEVEL_DEBUG, "The URL lists are compiled by fewer threads: %s", e.what());
        }
        work(0);
        for (std::thread& worker : workers) {
            worker.join();
        }
        for (const std::exception_ptr& failure : failures) {
            if (failure) {
                std::rethrow_exception(failure);
            }
        }
    }
    // The pieces joined in list order; the keys after the texts, as far as the pool can address them.
    for (const Piece& piece : pieces) {
        Compiled::List& list = c.lists[piece.list];
        if (piece.keyed.empty() && list.slotCount == piece.begin) {
            list.slotCount += piece.slots; // in place already: nearly always
            continue;
        }
        const Slot* const from = list.slots.get() + piece.begin;
        std::size_t next = 0;
        for (std::size_t s = 0; s < piece.slots; ++s) {
            Slot slot = from[s];
            if (next < piece.keyed.size() && piece.keyed[next] == s) {
                ++next;
                const std::size_t length = slot.keyBytes();
                const std::size_t at = c.textBytes + c.keys.size();
                if (at + length > poolLimit) {
                    continue;
                }
                c.keys.append(piece.keys, slot.keyOffset, length);
                slot.keyOffset = static_cast<std::uint32_t>(at);
            }
            list.slots[list.slotCount++] = slot; // never ahead of from[s]
        }
    }

    const auto part = [&c](const Slot& s, int which) {
        const std::size_t skip[] = {0, s.hostLength, std::size_t{s.hostLength} + s.pathLength,
                                    std::size_t{s.hostLength} + s.pathLength + s.queryBytes()};
        const std::size_t length[] = {s.hostLength, s.pathLength, s.queryBytes(), s.fragmentBytes()};
        const std::size_t at = s.keyOffset + skip[which];
        return at < c.textBytes ? std::string_view(c.texts.get() + at, length[which])
                                : std::string_view(c.keys).substr(at - c.textBytes, length[which]);
    };
    const auto less = [&part](const Slot& a, const Slot& b) {
        if (const int x = part(a, 0).compare(part(b, 0)); x != 0) {
            return x < 0;
        }
        if (const int x = part(a, 1).compare(part(b, 1)); x != 0) {
            return x < 0;
        }
        if ((a.queryLength == absent) != (b.queryLength == absent)) {
            return a.queryLength == absent;
        }
        if (const int x = part(a, 2).compare(part(b, 2)); x != 0) {
            return x < 0;
        }
        return part(a, 3) < part(b, 3);
    };
    for (Compiled::List& w : c.lists) {
        if (w.slotCount == 0) {
            continue;
        }
        Slot* slots = w.slots.get();
        const std::size_t slotCount = w.slotCount;
        // The slots fall into groups by the low bits of their host's hash, one or two slots to a group
        // (counting a slot for each host: a list's entries seldom share one). A group's word says where
        // its slots begin and holds a bit for each of its hosts, so that a lookup of a host that no list
        // holds mostly ends at the word, and the words (eight bytes a group) are few enough to stay in
        // the processor's cache.
        unsigned groupBits = 4;
        while ((std::size_t{2} << groupBits) < slotCount) {
            ++groupBits;
        }
        const std::size_t groupCount = std::size_t{1} << groupBits;
        // The slots in the order of their groups, and by hash within a group (the hash turned so that its
        // group bits come first), a few bits at a time: equal hashes end side by side.
        const auto order = [groupBits](std::uint32_t hash) {
            return groupBits >= 32 ? hash : (hash << (32 - groupBits)) | (hash >> groupBits);
        };
        {
            auto other = std::make_unique_for_overwrite<Slot[]>(slotCount);
            constexpr unsigned digit = 11;
            for (unsigned shift = 0; shift < 32; shift += digit) {
                std::vector<std::size_t> start((1u << digit) + 1, 0);
                for (std::size_t i = 0; i < slotCount; ++i) {
                    ++start[((order(slots[i].hostHash) >> shift) & ((1u << digit) - 1)) + 1];
                }
                for (std::size_t b = 1; b < start.size(); ++b) {
                    start[b] += start[b - 1];
                }
                for (std::size_t i = 0; i < slotCount; ++i) {
                    other[start[(order(slots[i].hostHash) >> shift) & ((1u << digit) - 1)]++] = slots[i];
                }
                std::swap(w.slots, other);
                slots = w.slots.get();
            }
        }
        // Each run of one hash by host, path, query and fragment.
        for (std::size_t i = 0; i < slotCount;) {
            std::size_t end = i + 1;
            while (end < slotCount && slots[end].hostHash == slots[i].hostHash) {
                ++end;
            }
            if (end - i > 1) {
                std::sort(slots + i, slots + end, less);
            }
            i = end;
        }
        w.groups.assign(groupCount + 1, 0);
        for (std::size_t i = 0, g = 0; g <= groupCount; ++g) {
            w.groups[g] = i; // the group's first slot (slotCount at the end)
            for (; i < slotCount && (slots[i].hostHash & (groupCount - 1)) == g; ++i) {
                w.groups[g] |= std::uint64_t{1} << (32 + groupBit(slots[i].hostHash));
            }
        }
    }

    // The header, with the checksum of everything after it.
    Header header{};
    std::memcpy(header.magic, magicBytes, sizeof(magicBytes));
    header.version = formatVersion;
    header.headerBytes = sizeof(Header);
    header.generation = generation;
    std::size_t at = headerSpace;
    for (std::size_t k = 0; k < listCount; ++k) {
        const Compiled::List& w = c.lists[k];
        ListHeader& l = header.lists[k];
        l.entryCount = static_cast<std::uint32_t>(w.order.size() - 1);
        l.slotCount = static_cast<std::uint32_t>(w.slotCount);
        l.groupCount = w.groups.empty() ? 0 : static_cast<std::uint32_t>(w.groups.size() - 1);
        l.orderOffset = at;
        at = align8(at + w.order.size() * sizeof(std::uint32_t));
        l.slotsOffset = at;
        at = align8(at + w.slotCount * sizeof(Slot));
        l.groupsOffset = at;
        at = align8(at + w.groups.size() * sizeof(std::uint64_t));
    }
    header.poolOffset = at;
    header.poolBytes = c.textBytes + c.keys.size();
    header.fileBytes = at + header.poolBytes;
    c.headerRoom.assign(headerSpace, '\0');
    const std::vector<std::string_view> all = c.pieces();
    header.bodyChecksum = bodyChecksum(std::vector<std::string_view>(all.begin() + 1, all.end()));
    std::memcpy(c.headerRoom.data(), &header, sizeof(header));
    header.headerChecksum = headerChecksum(c.headerRoom.data(), offsetof(Header, headerChecksum));
    std::memcpy(c.headerRoom.data(), &header, sizeof(header));
    return c;
}

std::string CompiledIndex::build(const std::array<const Source*, listCount>& lists, std::uint64_t generation)
{
    const Compiled compiled = compile(lists, generation);
    const std::vector<std::string_view> pieces = compiled.pieces();
    std::string bytes;
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    bytes.reserve(size);
    for (const std::string_view piece : pieces) {
        bytes += piece;
    }
    return bytes;
}

std::shared_ptr<const CompiledIndex>
CompiledIndex::buildFile(const std::array<const Source*, listCount>& lists, std::uint64_t generation,
                         const std::filesystem::path& file, std::string* why)
{
    const Compiled compiled = compile(lists, generation);
    return writePieces(file, compiled.pieces(), why);
}

CompiledIndex::~CompiledIndex()
{
    if (m_mapping != nullptr) {
        munmap(m_mapping, m_size);
    }
}

std::shared_ptr<const CompiledIndex> CompiledIndex::fromBytes(std::string bytes, bool checkWhole,
                                                              std::string* why)
{
    std::shared_ptr<CompiledIndex> index(new CompiledIndex());
    index->m_owned = std::move(bytes);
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

std::shared_ptr<const CompiledIndex> CompiledIndex::writeFile(const std::filesystem::path& file,
                                                              std::string_view bytes, std::string* why)
{
    return writePieces(file, {bytes}, why);
}

std::shared_ptr<const CompiledIndex> CompiledIndex::writePieces(const std::filesystem::path& file,
                                                                const std::vector<std::string_view>& pieces,
                                                                std::string* why)
{
    // A temporary file renamed over the old one, as every data file is written; but not flushed to the
    // disk first: an index taken at a later start is checked whole, and made again from the lists when
    // a crash left it incomplete, so one lost costs a rebuild; the flush of a hundred megabytes would
    // hold up the start.
    const auto fail = [why](const std::string& text) {
        if (why) {
            *why = text + ": " + std::strerror(errno);
        }
        return nullptr;
    };
    std::string name(".");
    name += file.filename().string();
    name += ".XXXXXX";
    std::string temporary = (file.parent_path() / name).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail("cannot create a temporary file");
    }
    for (const std::string_view bytes : pieces) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                const int error = errno;
                ::close(fd);
                ::unlink(temporary.c_str());
                errno = error;
                return fail("cannot write the index");
            }
            done += static_cast<std::size_t>(wrote);
        }
    }
    // Read-only: a file that others map must never be changed in place.
    ::fchmod(fd, 0444);
    if (::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return fail("cannot put the index in place");
    }
    return open(file, true, why);
}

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
    if (got != static_cast<ssize_t>(headerSpace) || std::memcmp(header.magic, magicBytes, 8) != 0 ||
        header.version != formatVersion ||
        header.headerChecksum != headerChecksum(room, offsetof(Header, headerChecksum))) {
        return 0;
    }
    return header.generation;
}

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
    if (header.headerChecksum != headerChecksum(m_data, offsetof(Header, headerChecksum))) {
        return fail("the header is damaged");
    }
#endif
    if (header.fileBytes != m_size) {
        return fail("the file is not as long as its header says");
    }
    const std::uint64_t end = m_size;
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
    const std::uint32_t begin = m_lists[list].order[position];
    const std::uint32_t end = m_lists[list].order[position + 1];
    if (begin > end || end > m_pool.size()) {
        return {};
    }
    return m_pool.substr(begin, end - begin);
}

void CompiledIndex::releaseTexts() const
{
    if (m_mapping == nullptr || m_pool.empty()) {
        return;
    }
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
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
    if (slot.keyOffset > m_pool.size() || length > m_pool.size() - slot.keyOffset) {
        return false;
    }
    const std::string_view key = m_pool.substr(slot.keyOffset, length);
    host = key.substr(0, slot.hostLength);
    path = key.substr(slot.hostLength, slot.pathLength);
    query = key.substr(std::size_t{slot.hostLength} + slot.pathLength, q);
    fragment = key.substr(std::size_t{slot.hostLength} + slot.pathLength + q);
    return true;
}

void CompiledIndex::matchHost(const ListView& list, std::string_view hostText, std::size_t first,
                              const UrlKey& address, bool anyFragment, std::vector<ListMatch>& matches) const
{
    const std::uint32_t hash = list.slots[first].hostHash;
    const auto add = [&](const Slot& slot, std::string_view host, std::string_view query,
                         std::string_view fragment) {
        if (host != hostText) {
            return;
        }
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
        for (std::size_t i = low; i < end && compareTo(i, prefix) == 0; ++i) {
            if (keyParts(list.slots[i], host, path, query, fragment)) {
                add(list.slots[i], host, query, fragment);
            }
        }
    };
    const std::string_view addressPath = address.path;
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

void CompiledIndex::findMatches(std::size_t listIndex, const UrlKey& address, bool anyFragment,
                                std::vector<ListMatch>& matches) const
{
    findMatches(listIndex, address, HostLevels(address), anyFragment, matches);
}

void CompiledIndex::findMatches(std::size_t listIndex, const UrlKey& address, const HostLevels& levels,
                                bool anyFragment, std::vector<ListMatch>& matches) const
{
    if (listIndex >= listCount || !m_lists) {
        return;
    }
    const ListView& list = m_lists[listIndex];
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
            if ((word >> (32 + groupBit(hash)) & 1) == 0) {
                continue;
            }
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
