#include "filter/compiledindexwriter.h"

#include "base/log.h"
#include "filter/bytehash.h"
#include "filter/compiledindexformat.h"
#include "filter/urlentry.h"
#include "platform/handlerguard.h"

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
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace zoobrix {

using namespace indexformat;

std::uint64_t CompiledIndexWriter::newGeneration()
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
struct CompiledIndexWriter::Compiled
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

std::vector<std::string_view> CompiledIndexWriter::Compiled::pieces() const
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

CompiledIndexWriter::Compiled
CompiledIndexWriter::compile(const std::array<const Source*, listCount>& sources, std::uint64_t generation)
{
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
            logDebug("The URL lists are compiled by fewer threads: %s", e.what());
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
    Header header = newHeader(generation);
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
    sealHeader(header, c.headerRoom);
    return c;
}

std::string CompiledIndexWriter::build(const std::array<const Source*, listCount>& lists,
                                       std::uint64_t generation)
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
CompiledIndexWriter::buildFile(const std::array<const Source*, listCount>& lists, std::uint64_t generation,
                               const std::filesystem::path& file, std::string* why)
{
    const Compiled compiled = compile(lists, generation);
    return writePieces(file, compiled.pieces(), why);
}

std::shared_ptr<const CompiledIndex> CompiledIndexWriter::writeFile(const std::filesystem::path& file,
                                                                    std::string_view bytes, std::string* why)
{
    return writePieces(file, {bytes}, why);
}

std::shared_ptr<const CompiledIndex>
CompiledIndexWriter::writePieces(const std::filesystem::path& file,
                                 const std::vector<std::string_view>& pieces, std::string* why)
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
    return CompiledIndex::open(file, true, why);
}

} // namespace zoobrix
