#pragma once

#include <cstdint>
#include <filesystem>

namespace zoobrix {

// What tells whether a file changed: existence, device and inode, size, and the modification and change
// times to the nanosecond. Files written by replacing them (a temporary file renamed over the old one)
// always get a new inode.
struct FileStamp
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    // The stamp of path now (exists false when it is missing or cannot be examined).
    static FileStamp of(const std::filesystem::path& path);

    bool operator==(const FileStamp&) const = default;
};

} // namespace zoobrix
