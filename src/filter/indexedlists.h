#pragma once

#include "filter/compiledindex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zoobrix {

// What the list rules ask of the lists: the entries of a list that match an address.
class ListLookup
{
public:
    virtual ~ListLookup() = default;
    // Appends every entry of list (0 whitelist, 1 blacklist, 2 pop-up list) that matches address (see
    // CompiledIndex::findMatches); levels are those of address's host. The texts stay good until the
    // lists next change.
    virtual void findMatches(std::size_t list, const UrlKey& address, const HostLevels& levels,
                             bool anyFragment, std::vector<ListMatch>& matches) const = 0;
    void findMatches(std::size_t list, const UrlKey& address, bool anyFragment,
                     std::vector<ListMatch>& matches) const
    {
        findMatches(list, address, HostLevels(address), anyFragment, matches);
    }
    // Tells the lists that an address with these host levels is about to be looked up, in one list or
    // more: a large list asks memory for what the lookups read first, for every list at once, so that the
    // lookups that follow wait for memory once instead of once per list. Changes no result.
    virtual void prefetch(const HostLevels& levels) const { (void)levels; }
};

// The lists as the rules see them: a compiled index (the base, built once for a whole set of lists and
// shared with the web processes) with a small overlay of the entries added and removed since it was
// built. A change costs a lookup in a small table, not a new index, and is in force for the very next
// lookup; the overlay is folded into a new base later, off the window's thread. The overlay's entries are
// compared one by one (they are few), so reading the lists needs no compiler of indexes.
class IndexedLists : public ListLookup
{
public:
    // One change, as it is kept and passed on to the web processes.
    struct Change
    {
        std::uint8_t list = 0;
        bool added = false; // true: added; false: removed
        std::string entry;
    };

    IndexedLists();

    // A new base; the changes given are those not yet in it, in the order they were made. After a reset
    // (and until the next change) lookups change nothing, so threads may share them.
    void reset(std::shared_ptr<const CompiledIndex> base, std::vector<Change> changes = {});

    void add(std::size_t list, std::string_view entry);
    // Removes one entry with this text (one of the base's, or an added one).
    void remove(std::size_t list, std::string_view entry);

    const std::shared_ptr<const CompiledIndex>& base() const { return m_base; }
    // The changes since the base was built, in order.
    const std::vector<Change>& changes() const { return m_changes; }

    using ListLookup::findMatches;
    void findMatches(std::size_t list, const UrlKey& address, const HostLevels& levels, bool anyFragment,
                     std::vector<ListMatch>& matches) const override;
    void prefetch(const HostLevels& levels) const override;

private:
    struct Added
    {
        std::string entry;
        std::optional<UrlKey> key; // nothing: the entry matches no address
    };
    // Lets the tables of hosts be asked with a part of an address's host, without a copy of it.
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    // The changes of one list; the texts of the entries added are found through it.
    struct Overlay final : EntryTexts
    {
        std::vector<Added> added;
        // The places in `added` of the entries of each host, so that a lookup visits only the address's
        // host and its parent domains.
        std::unordered_map<std::string, std::vector<std::uint32_t>, TextHash, std::equal_to<>> addedByHost;
        std::unordered_map<std::string, std::size_t> removed; // base entries taken out, by text

        std::string_view entry(std::size_t list, std::size_t position) const override;
    };

    // Makes the table of hosts of an overlay anew after an added entry was taken out.
    static void indexAddedByHost(Overlay& overlay);
    // Appends the added entries of list that match address, in the order the base reports its own.
    void findAdded(std::size_t list, const UrlKey& address, bool anyFragment,
                   std::vector<ListMatch>& matches) const;

    std::shared_ptr<const CompiledIndex> m_base;
    std::array<Overlay, CompiledIndex::listCount> m_overlays;
    std::vector<Change> m_changes;
};

} // namespace zoobrix
