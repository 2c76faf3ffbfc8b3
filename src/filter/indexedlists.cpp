#include "filter/indexedlists.h"

#include <algorithm>

namespace zoobrix {

namespace {

std::shared_ptr<const CompiledIndex> emptyIndex()
{
    static const std::shared_ptr<const CompiledIndex> empty =
        CompiledIndex::fromBytes(CompiledIndex::build({nullptr, nullptr, nullptr}, 1), false);
    return empty;
}

} // namespace

class IndexedLists::AddedSource : public CompiledIndex::Source
{
public:
    explicit AddedSource(const std::vector<std::string>& added) : m_added(added) {}
    std::size_t size() const override { return m_added.size(); }
    std::string_view at(std::size_t position) const override { return m_added[position]; }

private:
    const std::vector<std::string>& m_added;
};

IndexedLists::IndexedLists() : m_base(emptyIndex()) {}

void IndexedLists::reset(std::shared_ptr<const CompiledIndex> base, std::vector<Change> changes)
{
    m_base = base ? std::move(base) : emptyIndex();
    m_overlays = {};
    m_changes.clear();
    for (Change& change : changes) {
        if (change.added) {
            add(change.list, change.entry);
        } else {
            remove(change.list, change.entry);
        }
    }
    // Compiled now, so that lookups change nothing (a reader may share the lists among threads).
    for (std::size_t list = 0; list < CompiledIndex::listCount; ++list) {
        if (!m_overlays[list].added.empty()) {
            addedIndex(list);
        }
    }
}

void IndexedLists::add(std::size_t list, std::string_view entry)
{
    if (list >= CompiledIndex::listCount) {
        return;
    }
    Overlay& o = m_overlays[list];
    o.added.emplace_back(entry);
    o.stale = true;
    m_changes.push_back(Change{static_cast<std::uint8_t>(list), true, std::string(entry)});
}

void IndexedLists::remove(std::size_t list, std::string_view entry)
{
    if (list >= CompiledIndex::listCount) {
        return;
    }
    Overlay& o = m_overlays[list];
    m_changes.push_back(Change{static_cast<std::uint8_t>(list), false, std::string(entry)});
    // An entry added since the base was built goes from the overlay; any other from the base.
    const auto added = std::find(o.added.rbegin(), o.added.rend(), entry);
    if (added != o.added.rend()) {
        o.added.erase(std::next(added).base());
        o.stale = true;
        return;
    }
    ++o.removed[std::string(entry)];
}

const CompiledIndex& IndexedLists::addedIndex(std::size_t list) const
{
    const Overlay& o = m_overlays[list];
    if (o.stale || !o.addedIndex) {
        // The overlay is small: it is compiled again at the first lookup after a change.
        const AddedSource source(o.added);
        std::array<const CompiledIndex::Source*, CompiledIndex::listCount> sources{};
        sources[0] = &source;
        o.addedIndex = CompiledIndex::fromBytes(CompiledIndex::build(sources, 1), false);
        o.stale = false;
    }
    return *o.addedIndex;
}

void IndexedLists::findMatches(std::size_t list, const UrlKey& address, const HostLevels& levels,
                               bool anyFragment, std::vector<ListMatch>& matches) const
{
    if (list >= CompiledIndex::listCount) {
        return;
    }
    const Overlay& o = m_overlays[list];
    const std::size_t first = matches.size();
    m_base->findMatches(list, address, levels, anyFragment, matches);
    if (!o.removed.empty() && matches.size() > first) {
        // Each removal takes away one copy of its text.
        std::unordered_map<std::string_view, std::size_t> left;
        std::size_t out = first;
        for (std::size_t i = first; i < matches.size(); ++i) {
            const std::string_view text = matches[i].entry();
            const auto removed = o.removed.find(std::string(text));
            if (removed != o.removed.end()) {
                auto [it, inserted] = left.try_emplace(text, removed->second);
                if (it->second > 0) {
                    --it->second;
                    continue;
                }
            }
            matches[out++] = matches[i];
        }
        matches.resize(out);
    }
    if (!o.added.empty()) {
        addedIndex(list).findMatches(0, address, levels, anyFragment, matches);
    }
}

void IndexedLists::prefetch(const HostLevels& levels) const
{
    // The overlay's lists are small; only the base's are worth asking memory for.
    m_base->prefetch(levels);
}

} // namespace zoobrix
