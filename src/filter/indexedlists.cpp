#include "filter/indexedlists.h"

#include <algorithm>

namespace zoobrix {

namespace {

// The key of an added entry as the compiled index holds it: one with a part too long for the index
// matches nothing there, and so nothing here.
std::optional<UrlKey> addedKey(std::string_view entry)
{
    constexpr std::size_t longestPart = 0xFFFE;
    std::optional<UrlKey> key = entryKey(entry);
    if (key && (key->host.empty() || key->host.size() > longestPart || key->path.size() > longestPart ||
                (key->query && key->query->size() > longestPart) ||
                (key->fragment && key->fragment->size() > longestPart))) {
        key.reset();
    }
    return key;
}

} // namespace

std::string_view IndexedLists::Overlay::entry(std::size_t list, std::size_t position) const
{
    (void)list;
    return position < added.size() ? std::string_view(added[position].entry) : std::string_view();
}

IndexedLists::IndexedLists() : m_base(CompiledIndex::empty()) {}

void IndexedLists::reset(std::shared_ptr<const CompiledIndex> base, std::vector<Change> changes)
{
    m_base = base ? std::move(base) : CompiledIndex::empty();
    m_overlays = {};
    m_changes.clear();
    for (Change& change : changes) {
        if (change.added) {
            add(change.list, change.entry);
        } else {
            remove(change.list, change.entry);
        }
    }
}

void IndexedLists::add(std::size_t list, std::string_view entry)
{
    if (list >= CompiledIndex::listCount) {
        return;
    }
    Overlay& o = m_overlays[list];
    o.added.push_back(Added{std::string(entry), addedKey(entry)});
    if (const std::optional<UrlKey>& key = o.added.back().key) {
        o.addedByHost[key->host].push_back(static_cast<std::uint32_t>(o.added.size() - 1));
    }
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
    const auto added =
        std::find_if(o.added.rbegin(), o.added.rend(), [entry](const Added& a) { return a.entry == entry; });
    if (added != o.added.rend()) {
        o.added.erase(std::next(added).base());
        indexAddedByHost(o);
        return;
    }
    ++o.removed[std::string(entry)];
}

void IndexedLists::indexAddedByHost(Overlay& overlay)
{
    overlay.addedByHost.clear();
    for (std::size_t i = 0; i < overlay.added.size(); ++i) {
        if (const std::optional<UrlKey>& key = overlay.added[i].key) {
            overlay.addedByHost[key->host].push_back(static_cast<std::uint32_t>(i));
        }
    }
}

void IndexedLists::findAdded(std::size_t list, const UrlKey& address, bool anyFragment,
                             std::vector<ListMatch>& matches) const
{
    const Overlay& o = m_overlays[list];
    const std::string_view host = address.host;
    if (host.empty()) {
        return;
    }
    const std::size_t first = matches.size();
    // The entries of one level of the address's host: the host itself, or a parent domain of it.
    const auto findAt = [&](std::string_view level) {
        const auto found = o.addedByHost.find(level);
        if (found == o.addedByHost.end()) {
            return;
        }
        for (const std::uint32_t i : found->second) {
            const UrlKey& key = *o.added[i].key;
            if (!pathKeyMatches(key.path, address.path)) {
                continue;
            }
            if (key.query) {
                if (!address.query || *address.query != *key.query) {
                    continue;
                }
                if (key.fragment && !(address.fragment ? *address.fragment == *key.fragment : anyFragment)) {
                    continue;
                }
            }
            matches.push_back(ListMatch{&o, static_cast<std::uint32_t>(list), i,
                                        static_cast<std::uint16_t>(key.host.size()),
                                        static_cast<std::uint16_t>(key.path.size()), key.query.has_value()});
        }
    };
    findAt(host);
    // An entry's host covers its subdomains; an address written as a number has no parent domains.
    if (address.hostKind == HostKind::domain) {
        for (std::size_t dot = host.find('.'); dot != std::string_view::npos; dot = host.find('.', dot + 1)) {
            if (dot + 1 < host.size()) {
                findAt(host.substr(dot + 1));
            }
        }
    }
    // As a compiled index reports them: the host's own entries first, then each parent domain's; within
    // one host by path (shorter first), without a query before with one, then by query and fragment, and
    // entries with the same key in the order they were added.
    const auto keyOf = [&o](const ListMatch& m) -> const UrlKey& { return *o.added[m.position].key; };
    std::sort(matches.begin() + static_cast<std::ptrdiff_t>(first), matches.end(),
              [&keyOf](const ListMatch& a, const ListMatch& b) {
                  const UrlKey& x = keyOf(a);
                  const UrlKey& y = keyOf(b);
                  if (x.host.size() != y.host.size()) {
                      return x.host.size() > y.host.size();
                  }
                  if (x.path != y.path) {
                      return x.path < y.path;
                  }
                  if (x.query.has_value() != y.query.has_value()) {
                      return !x.query.has_value();
                  }
                  if (x.query != y.query) {
                      return *x.query < *y.query;
                  }
                  const std::string_view noText;
                  const std::string_view xFragment = x.fragment ? std::string_view(*x.fragment) : noText;
                  const std::string_view yFragment = y.fragment ? std::string_view(*y.fragment) : noText;
                  if (xFragment != yFragment) {
                      return xFragment < yFragment;
                  }
                  return a.position < b.position;
              });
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
        findAdded(list, address, anyFragment, matches);
    }
}

void IndexedLists::prefetch(const HostLevels& levels) const
{
    // The overlay's lists are small; only the base's are worth asking memory for.
    m_base->prefetch(levels);
}

} // namespace zoobrix
