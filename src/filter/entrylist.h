#pragma once

#include "filter/compiledindex.h"
#include "filter/compiledindexwriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// The entries of one URL list, held compactly: a list of a million entries is one block of text and
// eight bytes per entry, not a million strings. A list just loaded is only a view of the compiled index
// it was built into (no memory of its own beyond the index's pages that are read); its first change
// copies it into memory of its own.
class EntryList : public CompiledIndexWriter::Source
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;

        const_iterator() = default;
        const_iterator(const EntryList* list, std::size_t at) : m_list(list), m_at(at) {}
        std::string operator*() const { return std::string(m_list->view(m_at)); }
        std::string operator[](difference_type n) const
        {
            return std::string(m_list->view(m_at + static_cast<std::size_t>(n)));
        }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_at;
            return old;
        }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_at = static_cast<std::size_t>(static_cast<difference_type>(m_at) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        const_iterator operator+(difference_type n) const
        {
            const_iterator i = *this;
            return i += n;
        }
        const_iterator operator-(difference_type n) const
        {
            const_iterator i = *this;
            return i -= n;
        }
        difference_type operator-(const const_iterator& other) const
        {
            return static_cast<difference_type>(m_at) - static_cast<difference_type>(other.m_at);
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        auto operator<=>(const const_iterator& other) const { return m_at <=> other.m_at; }
        std::size_t position() const { return m_at; }

    private:
        const EntryList* m_list = nullptr;
        std::size_t m_at = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string;
    using size_type = std::size_t;

    EntryList() = default;
    EntryList(const EntryList& other);
    EntryList& operator=(const EntryList& other);
    EntryList(EntryList&&) noexcept = default;
    EntryList& operator=(EntryList&&) noexcept = default;

    // A view of list number list of index.
    static EntryList viewOf(std::shared_ptr<const CompiledIndex> index, std::size_t list);

    std::size_t size() const override { return m_index ? m_index->entryCount(m_list) : m_spans.size(); }
    bool empty() const { return size() == 0; }
    std::string_view at(std::size_t position) const override { return view(position); }
    std::string_view view(std::size_t position) const;
    std::string operator[](std::size_t position) const { return std::string(view(position)); }
    // A copy as strings (for a few entries; a million are better read one at a time).
    explicit operator std::vector<std::string>() const { return std::vector<std::string>(begin(), end()); }
    std::string front() const { return (*this)[0]; }
    std::string back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    void clear();
    void reserve(std::size_t entries, std::size_t textBytes);
    void push_back(std::string_view entry);
    void insert(std::size_t position, std::string_view entry);
    void erase(std::size_t position);
    void replace(std::size_t position, std::string_view entry);
    // Keeps the entries for which keep(position) is true, in their order.
    template <class Keep> void keepIf(Keep keep);

    // Puts the entries in an order by less over their texts; entries that compare equal keep their order.
    template <class Less> void stableSort(Less less);

    // Whether the list is a view of an index (and of which).
    bool isViewOf(const CompiledIndex* index) const { return m_index && m_index.get() == index; }
    // Whether entries' texts are read from an index (a view, or a changed list that keeps the index's
    // texts of the entries it had).
    bool readsFrom(const CompiledIndex* index) const
    {
        return index != nullptr && (m_index.get() == index || m_base.get() == index);
    }
    // Bytes of memory the list holds of its own.
    std::size_t memoryBytes() const;

private:
    struct Span
    {
        std::uint32_t offset; // with inBase: in the index's string pool; otherwise in m_text
        std::uint32_t length;
    };
    static constexpr std::uint32_t inBase = 0x80000000u;
    std::string_view text(const Span& s) const
    {
        return (s.offset & inBase) != 0 ? m_basePool.substr(s.offset & ~inBase, s.length)
                                        : std::string_view(m_text).substr(s.offset, s.length);
    }
    // Makes a view a list that can change: an entry of its own for each entry of the index, whose text
    // stays where the index holds it.
    void own();
    void compactIfWasteful();

    std::shared_ptr<const CompiledIndex> m_index; // set: the list is a view of this index's list m_list
    std::size_t m_list = 0;
    std::shared_ptr<const CompiledIndex> m_base; // the index whose pool spans with inBase point into
    std::string_view m_basePool;
    std::string m_text;
    std::vector<Span> m_spans;
    std::size_t m_unused = 0; // bytes of m_text no entry uses any more
};

bool operator==(const EntryList& a, const EntryList& b);
bool operator==(const EntryList& a, const std::vector<std::string>& b);
std::ostream& operator<<(std::ostream& out, const EntryList& list);

template <class Keep> void EntryList::keepIf(Keep keep)
{
    own();
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_spans.size(); ++i) {
        if (keep(i)) {
            m_spans[out++] = m_spans[i];
        } else if ((m_spans[i].offset & inBase) == 0) {
            m_unused += m_spans[i].length;
        }
    }
    m_spans.resize(out);
    compactIfWasteful();
}

template <class Less> void EntryList::stableSort(Less less)
{
    own();
    std::stable_sort(m_spans.begin(), m_spans.end(),
                     [this, &less](const Span& a, const Span& b) { return less(text(a), text(b)); });
}

} // namespace zoobrix
