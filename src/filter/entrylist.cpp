/*
 * Keeps a URL list in one of two states: a view that reads straight from a compiled index, or
 * spans that each locate one entry's text. view() reads both; a change other than clear() first
 * calls own(), which turns a view into spans. New text is appended to m_text, and text dropped
 * from it is only counted in m_unused until compactIfWasteful() rebuilds the block. The top bit of
 * a span's offset tells index text from m_text, so offsets into either must stay below 2^31.
 */
#include "filter/entrylist.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace zoobrix {

// Spans can be copied as they stand because they hold offsets, not pointers; the shared m_base
// keeps the pool behind m_basePool alive for the copy too.
EntryList::EntryList(const EntryList& other)
    : m_index(other.m_index), m_list(other.m_list), m_base(other.m_base), m_basePool(other.m_basePool),
      m_text(other.m_text), m_spans(other.m_spans), m_unused(other.m_unused)
{}

EntryList& EntryList::operator=(const EntryList& other)
{
    if (this != &other) {
        m_index = other.m_index;
        m_list = other.m_list;
        m_base = other.m_base;
        m_basePool = other.m_basePool;
        m_text = other.m_text;
        m_spans = other.m_spans;
        m_unused = other.m_unused;
    }
    return *this;
}

EntryList EntryList::viewOf(std::shared_ptr<const CompiledIndex> index, std::size_t list)
{
    EntryList l;
    l.m_index = std::move(index);
    l.m_list = list;
    return l;
}

// The result points into the index or m_text, so it must not be kept across a change to the list.
std::string_view EntryList::view(std::size_t position) const
{
    if (m_index) {
        return m_index->entry(m_list, position);
    }
    if (position >= m_spans.size()) {
        return {};
    }
    return text(m_spans[position]);
}

void EntryList::own()
{
    if (!m_index) {
        return;
    }
    // The local pointer keeps the index alive while its entries are read; with m_index empty,
    // size() now counts m_spans.
    std::shared_ptr<const CompiledIndex> index = std::move(m_index);
    m_index.reset();
    const std::size_t count = index->entryCount(m_list);
    m_unused = 0;
    m_text.clear();
    m_spans.resize(count);
    const std::string_view pool = index->pool();
    if (pool.size() < inBase) {
        // A list's first change: a span for each entry, its text left in the index.
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view entry = index->entry(m_list, i);
            // An empty entry need not point into the pool, so it gets offset 0. An entry of 20
            // characters that starts 300 bytes into the pool becomes offset 0x8000012C, length 20.
            const auto offset = entry.empty() ? 0 : static_cast<std::uint32_t>(entry.data() - pool.data());
            m_spans[i] = Span{offset | inBase, static_cast<std::uint32_t>(entry.size())};
        }
        m_base = std::move(index);
        m_basePool = pool;
        return;
    }
    // A pool too large to be pointed into: the texts are copied in one pass, without growing anything.
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += index->entry(m_list, i).size();
    }
    if (bytes >= inBase) {
        throw std::length_error("a URL list cannot hold more text");
    }
    m_text.resize(bytes);
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view entry = index->entry(m_list, i);
        std::memcpy(m_text.data() + at, entry.data(), entry.size());
        m_spans[i] = Span{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(entry.size())};
        at += entry.size();
    }
}

void EntryList::clear()
{
    m_index.reset();
    m_base.reset();
    m_basePool = {};
    m_text.clear();
    m_spans.clear();
    m_unused = 0;
}

void EntryList::reserve(std::size_t entries, std::size_t textBytes)
{
    own();
    m_spans.reserve(entries);
    m_text.reserve(textBytes);
}

void EntryList::push_back(std::string_view entry)
{
    insert(size(), entry);
}

void EntryList::insert(std::size_t position, std::string_view entry)
{
    own();
    // Compaction comes before the span is made, because it moves the end of m_text, where the new
    // entry will start.
    compactIfWasteful();
    if (m_text.size() + entry.size() >= inBase) {
        throw std::length_error("a URL list cannot hold more text");
    }
    const Span span{static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(entry.size())};
    m_text += entry;
    // A position past the end appends.
    position = std::min(position, m_spans.size());
    m_spans.insert(m_spans.begin() + static_cast<std::ptrdiff_t>(position), span);
}

void EntryList::erase(std::size_t position)
{
    own();
    if (position >= m_spans.size()) {
        return;
    }
    // Text in the index's pool is not this list's to reclaim, so only text in m_text counts as
    // unused.
    if ((m_spans[position].offset & inBase) == 0) {
        m_unused += m_spans[position].length;
    }
    m_spans.erase(m_spans.begin() + static_cast<std::ptrdiff_t>(position));
    compactIfWasteful();
}

void EntryList::replace(std::size_t position, std::string_view entry)
{
    own();
    if (position >= m_spans.size()) {
        return;
    }
    compactIfWasteful();
    if (m_text.size() + entry.size() >= inBase) {
        throw std::length_error("a URL list cannot hold more text");
    }
    if ((m_spans[position].offset & inBase) == 0) {
        m_unused += m_spans[position].length;
    }
    m_spans[position] =
        Span{static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(entry.size())};
    m_text += entry;
}

void EntryList::compactIfWasteful()
{
    // Rebuilding waits until at least 1 MiB is unused and that is at least half of m_text: a 3 MiB
    // block is rebuilt at 1.5 MiB unused, a 10 MiB block at 5 MiB.
    if (m_unused < (std::size_t{1} << 20) || m_unused * 2 < m_text.size()) {
        return;
    }
    std::string text;
    text.reserve(m_text.size() - m_unused);
    // Texts are copied in span order, so the new block follows the list's order; spans into the
    // index keep their offsets.
    for (Span& s : m_spans) {
        if ((s.offset & inBase) != 0) {
            continue;
        }
        const auto offset = static_cast<std::uint32_t>(text.size());
        text.append(m_text, s.offset, s.length);
        s.offset = offset;
    }
    m_text = std::move(text);
    m_unused = 0;
}

std::size_t EntryList::memoryBytes() const
{
    return m_text.capacity() + m_spans.capacity() * sizeof(Span);
}

bool operator==(const EntryList& a, const EntryList& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.view(i) != b.view(i)) {
            return false;
        }
    }
    return true;
}

bool operator==(const EntryList& a, const std::vector<std::string>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.view(i) != b[i]) {
            return false;
        }
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const EntryList& list)
{
    out << '{';
    for (std::size_t i = 0; i < list.size(); ++i) {
        out << (i == 0 ? " \"" : ", \"") << list.view(i) << '"';
    }
    return out << " }";
}

} // namespace zoobrix
