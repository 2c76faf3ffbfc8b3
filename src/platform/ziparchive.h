#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// One file to put into a ZIP archive: its name inside the archive and the file it is read from.
struct ZipSource
{
    std::string name;
    std::filesystem::path file;
};

// Writes a ZIP archive of the files given, in that order, each compressed with deflate at level 9 under the
// name given. The archive is made under a fresh name beside target and renamed over target only when it
// is whole, so a failure never leaves a half-written archive (an existing target stays as it was). Returns
// false, with error set when given, on any failure (a source that cannot be read included).
[[nodiscard]] bool writeZipArchive(const std::filesystem::path& target, const std::vector<ZipSource>& files,
                                   std::string* error = nullptr);

// Read access to a ZIP archive. Entry sizes declared by the archive are never trusted: readEntry counts the
// bytes that actually come out of the decompressor.
class ZipReader
{
public:
    enum class Kind
    {
        regularFile,
        directory,
        symbolicLink,
        other // devices, pipes and the like, as recorded by the archiving system
    };

    struct Entry
    {
        std::string name;    // in UTF-8 (names not marked as UTF-8 are read as code page 437)
        std::string rawName; // the bytes as stored
        Kind kind = Kind::regularFile;
    };

    enum class ReadResult
    {
        ok,
        tooLarge, // more than the limit came out; reading stopped there
        failed    // damaged data, a wrong checksum, a method we cannot read, or the sink refused
    };

    // Nothing (with error set when given) when the file is missing or is no readable ZIP archive.
    static std::unique_ptr<ZipReader> open(const std::filesystem::path& archive,
                                           std::string* error = nullptr);

    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    std::uint64_t entryCount() const;
    // Nothing when the entry's record cannot be read.
    std::optional<Entry> entry(std::uint64_t index) const;
    // Hands the entry's decompressed bytes to sink in pieces, at most limit bytes in all. The sink returns
    // false to stop (the read then fails).
    ReadResult readEntry(std::uint64_t index, std::uint64_t limit,
                         const std::function<bool(std::string_view piece)>& sink,
                         std::string* error = nullptr);

private:
    class Private;
    explicit ZipReader(std::unique_ptr<Private> p);
    std::unique_ptr<Private> d;
};

} // namespace zoobrix
