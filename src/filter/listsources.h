#pragma once

#include "filter/filestamp.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace zoobrix {

// What a compiled index of the URL lists was built from: for each list the file it was read from and
// that file's stamp then, and the index's generation. Kept in a small file beside the index, so that a
// later start whose list files are unchanged takes the index as it lies instead of reading and compiling
// the lists again.
struct ListSources
{
    struct Source
    {
        std::filesystem::path file;
        FileStamp stamp;
        bool operator==(const Source&) const = default;
    };
    static constexpr std::size_t listCount = 3;

    std::uint64_t generation = 0;
    std::array<Source, listCount> lists;

    // The file kept beside index.
    static std::filesystem::path fileFor(const std::filesystem::path& index);
    // Nothing when the file is missing, damaged or of another version.
    static std::optional<ListSources> read(const std::filesystem::path& file);
    // Replaces the file atomically. False when it cannot be written or a path cannot be held.
    bool write(const std::filesystem::path& file) const;
};

} // namespace zoobrix
