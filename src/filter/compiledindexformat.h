#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The layout of a compiled index's block (see CompiledIndex), shared by the code that writes it
// (CompiledIndexWriter) and the code that reads it. Not for use elsewhere.
namespace zoobrix::indexformat {

constexpr std::size_t listCount = 3;
// The header's room at the start of the block; the tables follow, the string pool ends the block.
constexpr std::size_t headerSpace = 256;
constexpr char magicBytes[8] = {'Z', 'B', 'X', 'L', 'I', 'S', 'T', 'S'};
constexpr std::uint32_t formatVersion = 2;
constexpr std::uint16_t absent = 0xFFFF;
constexpr std::uint32_t noSlot = 0xFFFFFFFF;

struct ListHeader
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

struct Header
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
static_assert(sizeof(Header) <= headerSpace);

struct Slot
{
    std::uint32_t hostHash;
    std::uint32_t entry;     // the entry's position in its list
    std::uint32_t keyOffset; // host, path key, query and fragment, one after the other, in the pool
    std::uint16_t hostLength;
    std::uint16_t pathLength;
    std::uint16_t queryLength;    // absent: no query
    std::uint16_t fragmentLength; // absent: no fragment

    // The lengths of the query and the fragment (0 where there is none) and of the whole key.
    std::size_t queryBytes() const { return queryLength == absent ? 0 : queryLength; }
    std::size_t fragmentBytes() const { return fragmentLength == absent ? 0 : fragmentLength; }
    std::size_t keyBytes() const
    {
        return std::size_t{hostLength} + pathLength + queryBytes() + fragmentBytes();
    }
};
static_assert(sizeof(Slot) == 20);

inline std::size_t align8(std::size_t n)
{
    return (n + 7) & ~std::size_t{7};
}

// The checksum of the bytes after the header: the hashes of 1 MiB pieces, hashed together, so that it
// can be computed piece by piece. The bytes may be given in parts, one after the other.
std::uint64_t bodyChecksum(const std::vector<std::string_view>& parts);
std::uint64_t bodyChecksum(const char* data, std::size_t size);

// The checksum of the header's whole room (its padding too), with the checksum's own field taken as 0.
std::uint64_t headerChecksum(const char* room, std::size_t checksumAt);

// A header of this format and generation, every place and checksum still zero.
Header newHeader(std::uint64_t generation);
// Puts header (its checksum computed) into the header's room of a block.
void sealHeader(Header& header, std::string& room);

// Which of the 32 bits of a group word stands for a host hash. Taken from the multiplied hash's top bits,
// so that it does not follow from the group (the low bits) or the order within it.
inline unsigned groupBit(std::uint32_t hash)
{
    return (hash * 0x9E3779B1u) >> 27;
}

// The block of an index of three empty lists.
std::string emptyBlock(std::uint64_t generation);

} // namespace zoobrix::indexformat
