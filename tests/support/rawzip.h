/*
 * Assembles a ZIP archive in memory from queued entries. bytes() writes a local header and data
 * for each entry to the output while collecting the matching central directory records in a second
 * string, then appends that directory and the end record. Names go in unchecked and in the order
 * added, duplicates included. All header numbers pass through put(), which fixes their width and
 * byte order.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace zoobrix::test {

// ZIP archives written byte by byte, so that tests can make the archives no honest tool writes: names with
// folders, "..", backslashes or control characters, the same name twice, symbolic links, sizes that lie.
class RawZip
{
public:
    struct Entry
    {
        std::string name;
        std::string data;               // the uncompressed bytes
        bool deflate = false;           // stored when false
        std::uint32_t unixMode = 0;     // recorded as made on Unix when not 0 (e.g. 0120777 for a link)
        // Only the uncompressed size is replaced, in both headers; the packed size and the CRC
        // stay true. Since 0 is a usable false size, a negative value stands for "not set".
        std::int64_t declaredSize = -1; // the uncompressed size written in the headers; the true one when < 0
    };

    void add(Entry entry) { m_entries.push_back(std::move(entry)); }
    void add(std::string name, std::string data) { m_entries.push_back({std::move(name), std::move(data)}); }

    std::string bytes() const
    {
        std::string out;
        std::string directory;
        for (const Entry& entry : m_entries) {
            const std::string packed = entry.deflate ? deflateRaw(entry.data) : entry.data;
            // The ZIP format wants the CRC of the uncompressed bytes, even when the entry is
            // deflated.
            const auto crc = static_cast<std::uint32_t>(crc32(
                0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
            const auto size = static_cast<std::uint32_t>(
                entry.declaredSize >= 0 ? entry.declaredSize : static_cast<std::int64_t>(entry.data.size()));
            // Must be taken before the local header is written, as the directory record points to
            // that header's start. A first entry "a" with stored data "hi" takes 30 + 1 + 2 = 33
            // bytes, so the second entry's offset is 33.
            const auto offset = static_cast<std::uint32_t>(out.size());
            const std::uint16_t method = entry.deflate ? 8 : 0;
            put(out, 0x04034b50, 4);
            put(out, 20, 2);
            put(out, 0, 2);
            put(out, method, 2);
            put(out, 0, 4); // time and date
            put(out, crc, 4);
            put(out, static_cast<std::uint32_t>(packed.size()), 4);
            put(out, size, 4);
            put(out, static_cast<std::uint32_t>(entry.name.size()), 2);
            put(out, 0, 2);
            out += entry.name;
            out += packed;

            put(directory, 0x02014b50, 4);
            // The high byte names the system that made the entry, 3 being Unix, and the low byte
            // 20 means version 2.0. Without the Unix mark a reader has no cause to take the
            // attributes below as a file mode.
            put(directory, entry.unixMode != 0 ? (3u << 8) | 20u : 20u, 2);
            put(directory, 20, 2);
            put(directory, 0, 2);
            put(directory, method, 2);
            put(directory, 0, 4);
            put(directory, crc, 4);
            put(directory, static_cast<std::uint32_t>(packed.size()), 4);
            put(directory, size, 4);
            put(directory, static_cast<std::uint32_t>(entry.name.size()), 2);
            put(directory, 0, 2); // extra
            put(directory, 0, 2); // comment
            put(directory, 0, 2); // disk
            put(directory, 0, 2); // internal attributes
            // The Unix mode sits in the upper 16 bits of the external attributes: 0120777 is
            // 0xA1FF and is written as 0xA1FF0000.
            put(directory, entry.unixMode << 16, 4);
            put(directory, offset, 4);
            directory += entry.name;
        }
        const auto directoryOffset = static_cast<std::uint32_t>(out.size());
        out += directory;
        put(out, 0x06054b50, 4);
        put(out, 0, 2);
        put(out, 0, 2);
        // The entry count is written twice, for this disk and for the whole archive, which are the
        // same in a single-disk archive.
        put(out, static_cast<std::uint32_t>(m_entries.size()), 2);
        put(out, static_cast<std::uint32_t>(m_entries.size()), 2);
        put(out, static_cast<std::uint32_t>(directory.size()), 4);
        put(out, directoryOffset, 4);
        put(out, 0, 2);
        return out;
    }

    // Deflate without zlib's header, as ZIP stores it.
    static std::string deflateRaw(std::string_view data)
    {
        z_stream stream{};
        // Negative window bits make zlib leave out its header and trailing checksum while keeping
        // the 15-bit window.
        if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflateInit2");
        }
        // The buffer has the worst-case size, so a single deflate call with Z_FINISH can complete;
        // it is cut to the real length afterwards.
        std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        const int result = deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        // Checked after deflateEnd, so the stream's memory is released even when this throws.
        if (result != Z_STREAM_END) {
            throw std::runtime_error("deflate");
        }
        return out;
    }

private:
    // Writes the lowest bytes first and drops what does not fit the width: 0x04034b50 in 4 bytes
    // becomes 50 4B 03 04.
    static void put(std::string& out, std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }

    std::vector<Entry> m_entries;
};

} // namespace zoobrix::test
