#pragma once

#include "filter/compiledindex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// Compiles the three URL lists into the block that CompiledIndex reads (its layout is described there)
// and writes it to a file. Only the browser compiles; the engine's web processes only read.
class CompiledIndexWriter
{
public:
    static constexpr std::size_t listCount = CompiledIndex::listCount;

    // Something the lists can be compiled from: entries in list order. Large lists are compiled by
    // several threads at once, each calling at() for entries of its own.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual std::size_t size() const = 0;
        virtual std::string_view at(std::size_t position) const = 0;
    };

    // Compiles the lists (in list order: whitelist, blacklist, pop-up list; a null source is an empty
    // list). Returns the block's bytes. Entries that do not name a web site, and parts longer than 65,534
    // characters, are kept as text but match nothing.
    static std::string build(const std::array<const Source*, listCount>& lists, std::uint64_t generation);
    // Compiles the lists as build() does and writes the block to file as writeFile() does, without
    // putting the whole block together in memory first.
    static std::shared_ptr<const CompiledIndex> buildFile(const std::array<const Source*, listCount>& lists,
                                                          std::uint64_t generation,
                                                          const std::filesystem::path& file,
                                                          std::string* why = nullptr);
    // Writes bytes to file (a temporary file renamed over it: a mapped old file stays whole for its
    // readers), maps it and checks the whole of it. Nothing when it cannot be written or reads back wrong.
    static std::shared_ptr<const CompiledIndex> writeFile(const std::filesystem::path& file,
                                                          std::string_view bytes, std::string* why = nullptr);

    // A new generation number, different from every earlier one of this process and of other processes.
    static std::uint64_t newGeneration();

private:
    struct Compiled;

    static Compiled compile(const std::array<const Source*, listCount>& lists, std::uint64_t generation);
    static std::shared_ptr<const CompiledIndex> writePieces(const std::filesystem::path& file,
                                                            const std::vector<std::string_view>& pieces,
                                                            std::string* why);
};

} // namespace zoobrix
