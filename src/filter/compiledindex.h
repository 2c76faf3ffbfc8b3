#pragma once

#include "filter/hostlevels.h"
#include "filter/urlentry.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

namespace indexformat {
struct Slot;
}

// Where the entries that lookups find lie: their texts by list and position.
class EntryTexts
{
public:
    // The text of an entry; empty when position is out of range.
    virtual std::string_view entry(std::size_t list, std::size_t position) const = 0;

protected:
    ~EntryTexts() = default;
};

// One entry of a list that matches an address, with what the rules weigh: how long its host and path are,
// and whether it names a query. Its text is looked up only when asked for.
struct ListMatch
{
    const EntryTexts* texts = nullptr; // where the entry lies (none: a key made for a comparison)
    std::uint32_t list = 0;
    std::uint32_t position = 0;
    std::uint16_t hostLength = 0;
    std::uint16_t pathLength = 0;
    bool hasQuery = false;

    // The entry's text (good while the index that found it lives).
    std::string_view entry() const;
};

// Whether a whitelist entry outweighs a listed entry (of the blacklist or the pop-up list) where both
// match one address: it is at least as specific, with as long a host, as long a path, and a query where
// the listed entry has one.
bool outweighs(const ListMatch& white, const ListMatch& listed);

// The three URL lists compiled into one flat block of bytes, built once and then only read: by the
// browser, and by every web process of the engine, which maps the same file. Nothing in it is a pointer:
// every reference is an offset from the start of the block, so the block is read where it lies, without
// parsing.
//
// Layout (little-endian, as the machine writes it): a header naming the format and its version, the
// generation (a number that differs for every build), the size of the block, a checksum of the header
// and one of everything after it, and where each section lies. Then, for each list: the entries' texts
// in list order (an offset per entry into the string pool); a slot per entry that names a web site (the
// hash of its host, its position, and where its key lies in the pool: host, path key, query, fragment),
// in groups by the low bits of the hash and ordered by hash, host and path within a group, so that the
// slots of one host lie side by side; and a word per group that says where its slots begin and holds a
// bit for each of its hosts, which spares most lookups of hosts no list holds the slots. The string pool
// holds the texts; an entry's key is found inside its own text where it can be (a plain entry such as
// "http://bad.example/games"), and is added after the texts otherwise.
//
// This class reads a block (CompiledIndexWriter makes one). Reading trusts nothing: open() checks the header
// (with its own checksum), the block's size and that every section lies inside the block; every offset
// followed during a lookup is checked against its section. A damaged table can make an entry go unfound,
// never a read outside the block.
class CompiledIndex final : public EntryTexts
{
public:
    static constexpr std::size_t listCount = 3;
    // The header's room at the start of the block; the tables follow, the string pool ends the block.
    static constexpr std::size_t headerBytes = 256;

    // An index of three empty lists (generation 1), shared.
    static const std::shared_ptr<const CompiledIndex>& empty();

    // The block in memory (for tests and short-lived programs) or mapped from a file (shared by every
    // process that maps it). checkWhole: the checksum of the whole block is checked too, which reads all
    // of it; a web process checks only the header and the sections' bounds. Nothing (with why set when
    // given) for a block that is damaged, truncated or not an index.
    static std::shared_ptr<const CompiledIndex> fromBytes(std::string bytes, bool checkWhole,
                                                          std::string* why = nullptr);
    static std::shared_ptr<const CompiledIndex> open(const std::filesystem::path& file, bool checkWhole,
                                                     std::string* why = nullptr);
    // The generation named by the header of file, when it is an index whose header is whole.
    static std::uint64_t generationOf(const std::filesystem::path& file);

    ~CompiledIndex();
    CompiledIndex(const CompiledIndex&) = delete;
    CompiledIndex& operator=(const CompiledIndex&) = delete;

    std::uint64_t generation() const;
    // The block's bytes (the file's content for a mapped index).
    std::string_view bytes() const { return std::string_view(m_data, m_size); }
    // The file the block is mapped from; empty for one in memory.
    const std::filesystem::path& file() const { return m_file; }

    // The string pool: the entries' texts and their keys.
    std::string_view pool() const { return m_pool; }
    // Where the string pool begins in the block.
    std::size_t poolOffset() const { return static_cast<std::size_t>(m_pool.data() - m_data); }

    std::size_t entryCount(std::size_t list) const;
    // The text of an entry; empty when position is out of range or the block is damaged there.
    std::string_view entry(std::size_t list, std::size_t position) const override;

    // Appends every entry of the list that matches address: its host is the entry's host or a subdomain
    // of it, its path key begins with the entry's at a "/" boundary, and its query (and fragment) are the
    // entry's where the entry has one. anyFragment: an entry's fragment is no condition when address has
    // none (used to find the entries a whitelist entry can outweigh).
    void findMatches(std::size_t list, const UrlKey& address, bool anyFragment,
                     std::vector<ListMatch>& matches) const;
    // The same with the levels of address's host worked out already.
    void findMatches(std::size_t list, const UrlKey& address, const HostLevels& levels, bool anyFragment,
                     std::vector<ListMatch>& matches) const;

    // Asks memory for the groups' words that a lookup of these host levels reads first, in every list:
    // called ahead of the lookups, it lets them overlap their waits (see ListLookup::prefetch).
    void prefetch(const HostLevels& levels) const;

    // Tells the system that the entries' texts are not needed soon (after reading all of them, to save a
    // list): a mapped block's pages leave the process's memory; they stay in the file.
    void releaseTexts() const;

private:
    using Slot = indexformat::Slot;
    struct ListView;

    CompiledIndex() = default;
    bool validate(bool checkWhole, std::string* why);
    bool keyParts(const Slot& slot, std::string_view& host, std::string_view& path, std::string_view& query,
                  std::string_view& fragment) const;
    void matchHost(const ListView& list, std::string_view host, std::size_t first, const UrlKey& address,
                   bool anyFragment, std::vector<ListMatch>& matches) const;

    const char* m_data = nullptr;
    std::size_t m_size = 0;
    std::string m_owned;       // the block, when it is held in memory
    void* m_mapping = nullptr; // the block, when it is mapped
    std::filesystem::path m_file;
    std::unique_ptr<ListView[]> m_lists;
    std::string_view m_pool;
};

} // namespace zoobrix
