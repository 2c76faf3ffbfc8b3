/*
 * Computes the two checksums of an index block and fills in its header, for building blocks and
 * for checking them. The body checksum covers what follows the header's room and is itself a
 * header field, so it and the places must be set before sealHeader() computes the header's
 * checksum over them. emptyBlock() shows the whole order: new header, offsets, body checksum,
 * seal, then the body appended.
 */
#include "filter/compiledindexformat.h"

#include "filter/bytehash.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zoobrix::indexformat {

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
    // Pieces are cut by offset in the whole body, so the result does not depend on how the bytes
    // are split into parts. Parts of 1.5 and 1 MiB give three pieces: the first and last are
    // hashed in place, the middle one is joined from both.
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t length = std::min(piece, size - at);
        // Steps over used-up and empty parts; it stays in range because bytes remain while at <
        // size.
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

std::uint64_t headerChecksum(const char* room, std::size_t checksumAt)
{
    char copy[headerSpace];
    std::memcpy(copy, room, headerSpace);
    // Zeroed in the copy, so the sum is the same before and after it is stored.
    std::memset(copy + checksumAt, 0, sizeof(std::uint64_t));
    return hashBytes(copy, headerSpace, 0x5A42584C);
}

Header newHeader(std::uint64_t generation)
{
    Header header{};
    std::memcpy(header.magic, magicBytes, sizeof(magicBytes));
    header.version = formatVersion;
    header.headerBytes = sizeof(Header);
    header.generation = generation;
    return header;
}

void sealHeader(Header& header, std::string& room)
{
    room.assign(headerSpace, '\0');
    std::memcpy(room.data(), &header, sizeof(header));
    header.headerChecksum = headerChecksum(room.data(), offsetof(Header, headerChecksum));
    // Copied again, now with the checksum in it.
    std::memcpy(room.data(), &header, sizeof(header));
}

std::string emptyBlock(std::uint64_t generation)
{
    // Each list holds only the end of its (empty) text order: one uint32, padded to eight bytes.
    constexpr std::size_t listBytes = 8;
    Header header = newHeader(generation);
    std::size_t at = headerSpace;
    for (ListHeader& l : header.lists) {
        l.orderOffset = at;
        at += listBytes;
        // Slots and groups take no bytes, so both share the next list's start: the lists begin at
        // 256, 264 and 272, and the empty pool at 280.
        l.slotsOffset = at;
        l.groupsOffset = at;
    }
    header.poolOffset = at;
    header.poolBytes = 0;
    header.fileBytes = at;
    const std::string body(listCount * listBytes, '\0');
    header.bodyChecksum = bodyChecksum(body.data(), body.size());
    std::string block;
    sealHeader(header, block);
    return block + body;
}

} // namespace zoobrix::indexformat
