/*
 * Decides whether an address is allowed under the whitelist, blacklist and pop-up rules.
 * classify() first sorts the address into a kind and, for a web site, prepares its key and lookup
 * levels; the rule then checks fixed exceptions before it asks m_lists for matching entries. Other
 * addresses go to nonSiteDecision(), which may run the rule again on the page around a frame.
 * Const methods overwrite the last classification, the parsed hosts and the match vectors, so one
 * object must not be used by two threads at once.
 */
#include "filter/filterrules.h"

#include "base/percentdecoding.h"
#include "common/programsettings.h"
#include "core/folders.h"
#include "filter/asciitext.h"
#include "profiles/userprofile.h"

#include <array>
#include <vector>

namespace zoobrix {

namespace {

// The media kinds the media player fetches itself, also over ftp.
constexpr std::array<std::string_view, 6> playerExtensions = {".wmv",  ".mov", ".asf",
                                                              ".mpeg", ".mpg", ".avi"};

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Compares host length first, then path length, then the presence of a query: a match with host
// length 15 and no path beats one with host length 11 and path length 20. Equal matches give
// false, so the earlier one stays the best.
bool moreSpecific(const ListMatch& a, const ListMatch& b)
{
    if (a.hostLength != b.hostLength) {
        return a.hostLength > b.hostLength;
    }
    if (a.pathLength != b.pathLength) {
        return a.pathLength > b.pathLength;
    }
    return a.hasQuery && !b.hasQuery;
}

FilterDecision decision(FilterRule rule, bool blocked, FilterReason reason, std::string entry = {})
{
    FilterDecision d;
    d.rule = rule;
    d.blocked = blocked;
    d.reason = reason;
    d.entry = std::move(entry);
    return d;
}

} // namespace

FilterRules::FilterRules(const UserProfile& profile, const ProgramSettings& settings, const ListLookup& lists,
                         const std::filesystem::path& dataFolder)
    : m_profile(profile), m_settings(settings), m_lists(lists), m_dataFolder(dataFolder)
{}

// Only the address of programFolder is kept, so the path must outlive this object.
FilterRules::FilterRules(const UserProfile& profile, const ProgramSettings& settings, const ListLookup& lists,
                         const std::filesystem::path& dataFolder, const std::filesystem::path& programFolder)
    : m_profile(profile), m_settings(settings), m_lists(lists), m_dataFolder(dataFolder),
      m_programFolder(&programFolder)
{}

// Parses source again only when its text changed. A source that cannot be used is remembered as an
// empty host, so it is not parsed at every call. The returned reference shows the new host once
// the same cache is refilled.
const std::string& FilterRules::cachedHost(HostCache& cache, const std::string& source, bool webOnly) const
{
    if (!cache.parsed || cache.source != source) {
        cache.source = source;
        cache.host.clear();
        cache.parsed = true;
        const auto url = parseEntryUrl(source);
        if (url && (!webOnly || url->scheme == "http" || url->scheme == "https")) {
            if (const auto key = addressKey(*url)) {
                cache.host = key->host;
            }
        }
    }
    return cache.host;
}

std::optional<std::string> FilterRules::exceptionHost(const UrlKey& key) const
{
    for (auto [cache, source] : {std::pair{&m_maker, &m_settings.makerSiteHost()},
                                 std::pair{&m_product, &m_settings.productSiteHost()}}) {
        const std::string& host = cachedHost(*cache, *source, false);
        if (hostMatches(host, key.host, key.hostKind)) {
            return host;
        }
    }
    return std::nullopt;
}

bool FilterRules::isLocalPage(const ParsedUrl& url) const
{
    if (url.hostKind != HostKind::none || url.query || url.fragment) {
        return false;
    }
    std::string path;
    for (std::size_t i = 0; i < url.path.size(); ++i) {
        if (const auto byte = percentEscapeAt(url.path, i)) {
            // An escaped slash or null is refused, since decoding it would change where the path's
            // parts begin or end.
            if (*byte == '/' || *byte == '\0') {
                return false;
            }
            path += *byte;
            // Skips the two hex digits; the loop's own step passes the percent sign. In "/a%20b",
            // i goes from 2 to 4 and then to 5, the "b".
            i += 2;
        } else {
            path += url.path[i];
        }
    }
    // Exactly these two files: no other file of either folder.
    if (!m_dataFolder.empty() && path == (m_dataFolder / "zoobrix.htm").lexically_normal().string()) {
        return true;
    }
    // Without a program folder the help path stays empty and matches nothing.
    const std::filesystem::path help =
        m_programFolder != nullptr ? Folders::helpStartPageIn(*m_programFolder) : std::filesystem::path();
    return !help.empty() && path == help.lexically_normal().string();
}

// Reuses the last result while the address and both folders are the same; the folders count
// because isLocalPage() depends on them. The returned reference points into m_last, so classifying
// another address overwrites it.
const FilterRules::Classified& FilterRules::classify(std::string_view address) const
{
    static const std::string noProgramFolder;
    const std::string& programFolder =
        m_programFolder != nullptr ? m_programFolder->native() : noProgramFolder;
    if (!m_last.valid || m_last.address != address || m_last.dataFolder != m_dataFolder.native() ||
        m_last.programFolder != programFolder) {
        // Should an exception interrupt the work below, the half-written result is not taken for a
        // finished one.
        m_last.valid = false;
        // Most addresses are plain web addresses: their key is written over the last one, in its memory.
        if (plainAddressKey(address, m_last.classified.key)) {
            m_last.classified.kind = Kind::site;
            m_last.classified.detail.clear();
        } else {
            m_last.classified = classifyAnew(address);
        }
        if (m_last.classified.kind == Kind::site) {
            m_last.classified.levels.fill(m_last.classified.key, 0);
            // The whitelist and the blacklist are looked up next, one after the other.
            m_lists.prefetch(m_last.classified.levels);
        }
        m_last.address.assign(address);
        m_last.dataFolder = m_dataFolder.native();
        m_last.programFolder = programFolder;
        m_last.valid = true;
    }
    return m_last.classified;
}

FilterRules::Classified FilterRules::classifyAnew(std::string_view address) const
{
    Classified c;
    auto url = parseUrl(address);
    if (!url) {
        return c;
    }
    const std::string scheme = url->scheme;
    if (scheme == "http" || scheme == "https") {
        if (auto key = addressKey(std::move(*url))) {
            c.kind = Kind::site;
            c.key = std::move(*key);
        }
        return c;
    }
    // Every other scheme starts out refused, and the branches below lift that only for particular
    // cases; an ftp address without a player extension, for example, stays refused as "ftp:".
    c.kind = Kind::notAllowed;
    c.detail = scheme + ":";
    if (scheme == "javascript") {
        c.kind = Kind::exceptionAddress;
        c.detail = "javascript:";
    } else if (scheme == "about") {
        if (url->path == "blank" && !url->query && !url->fragment) {
            c.kind = Kind::exceptionAddress;
            c.detail = "about:blank";
        } else if (url->path == "srcdoc") {
            c.kind = Kind::frameContent;
            c.detail = "about:srcdoc";
        }
    } else if (scheme == "data") {
        c.kind = Kind::frameContent;
    } else if (scheme == "blob") {
        auto inner = parseUrl(url->path);
        if (inner && (inner->scheme == "http" || inner->scheme == "https")) {
            if (auto key = addressKey(std::move(*inner))) {
                c.kind = Kind::site;
                c.key = std::move(*key);
                c.key.path.clear();
                c.key.query.reset();
                c.key.fragment.reset();
            }
        }
    } else if (scheme == "file") {
        if (isLocalPage(*url)) {
            c.kind = Kind::exceptionAddress;
            c.detail = "the local page";
        }
    } else if (scheme == "ftp") {
        // Lowering the address first lets "Film.AVI" match ".avi". A match only makes the address
        // a site, which the lists must still judge.
        const std::string lower = ascii::lowered(url->toString());
        for (const std::string_view extension : playerExtensions) {
            if (endsWith(lower, extension)) {
                if (auto key = addressKey(std::move(*url))) {
                    c.kind = Kind::site;
                    c.key = std::move(*key);
                }
                break;
            }
        }
    }
    return c;
}

FilterDecision FilterRules::whitelistDecision(std::string_view address, const FrameContext& frame) const
{
    return whitelistRule(address, frame, true);
}

// The decision for an address that is not a web site. It is the same for every rule, except that content
// inside a frame follows the rule's own verdict on the frame's page.
FilterDecision FilterRules::nonSiteDecision(FilterRule rule, UrlListKind kind, const Classified& c,
                                            const FrameContext& frame) const
{
    switch (c.kind) {
    case Kind::unparseable:
        return decision(rule, true, FilterReason::unparseable);
    case Kind::notAllowed:
        return decision(rule, true, FilterReason::schemeNotAllowed, c.detail);
    case Kind::exceptionAddress:
        return decision(rule, false, FilterReason::exceptionAddress, c.detail);
    case Kind::frameContent:
    case Kind::site:
        break;
    }
    std::string detail = c.detail; // c changes with the page's classification
    // The page gets an empty frame context, so the search goes no further outward. It is judged by
    // the same rule, so a frame's content can be allowed by one rule and blocked by another. Its
    // entry text is not needed, as only blocked is read.
    const bool pageAllowed =
        frame.inFrame && !(rule == FilterRule::whitelist ? whitelistRule(frame.pageAddress, {}, false)
                                                         : listRule(rule, kind, frame.pageAddress, {}, false))
                              .blocked;
    if (pageAllowed) {
        return decision(rule, false, FilterReason::frameOfAllowedPage, std::move(detail));
    }
    return decision(rule, true, FilterReason::notInAllowedFrame, std::move(detail));
}

FilterDecision FilterRules::whitelistRule(std::string_view address, const FrameContext& frame,
                                          bool withText) const
{
    constexpr FilterRule rule = FilterRule::whitelist;
    if (!m_profile.Kindvriendelijk) {
        return decision(rule, false, FilterReason::ruleOff);
    }
    const Classified& c = classify(address);
    if (c.kind != Kind::site) {
        return nonSiteDecision(rule, UrlListKind::whitelist, c, frame);
    }
    const UrlKey& key = c.key;
    // The shortener is checked before the exceptions and the list, so no whitelist entry can allow
    // it.
    const std::string& shortener = cachedHost(m_shortener, m_settings.shortenerHost(), false);
    if (hostMatches(shortener, key.host, key.hostKind)) {
        return decision(rule, true, FilterReason::shortener, shortener);
    }
    if (auto host = exceptionHost(key)) {
        return decision(rule, false, FilterReason::exceptionHost, std::move(*host));
    }
    std::vector<ListMatch>& matches = m_matches[0];
    matches.clear();
    m_lists.findMatches(static_cast<std::size_t>(UrlListKind::whitelist), key, c.levels, false, matches);
    if (!matches.empty()) {
        // Any match allows the address; the most specific one is picked only to be reported.
        const ListMatch* best = &matches.front();
        for (const ListMatch& m : matches) {
            if (moreSpecific(m, *best)) {
                best = &m;
            }
        }
        return decision(rule, false, FilterReason::listEntry, withText ? std::string(best->entry()) : "");
    }
    // Checked after the list, so a start page that is also listed is reported by its entry. A
    // start address that is not http or https gives no host here.
    const std::string& home = cachedHost(m_home, m_profile.StartURL, true);
    if (hostMatches(home, key.host, key.hostKind)) {
        return decision(rule, false, FilterReason::homeHost, home);
    }
    return decision(rule, true, FilterReason::notListed);
}

FilterDecision FilterRules::listRule(FilterRule rule, UrlListKind kind, std::string_view address,
                                     const FrameContext& frame, bool withText) const
{
    if (!m_profile.Kindonvriendelijk) {
        return decision(rule, false, FilterReason::ruleOff);
    }
    const Classified& c = classify(address);
    if (c.kind != Kind::site) {
        return nonSiteDecision(rule, kind, c, frame);
    }
    const UrlKey& key = c.key;
    if (auto host = exceptionHost(key)) {
        return decision(rule, false, FilterReason::exceptionHost, std::move(*host));
    }
    std::vector<ListMatch>& listed = m_matches[0];
    listed.clear();
    m_lists.findMatches(static_cast<std::size_t>(kind), key, c.levels, false, listed);
    if (listed.empty()) {
        return decision(rule, false, FilterReason::notListed);
    }
    // A second vector is needed because listed is still in use. The whitelist's entries count here
    // even when the whitelist rule itself is off.
    std::vector<ListMatch>& allowed = m_matches[1];
    allowed.clear();
    m_lists.findMatches(static_cast<std::size_t>(UrlListKind::whitelist), key, c.levels, false, allowed);
    const ListMatch* outweighing = nullptr;
    // Each listed match needs a whitelist match that outweighs it: with two listed matches and
    // only the first outweighed, the second blocks the address.
    for (const ListMatch& l : listed) {
        const ListMatch* found = nullptr;
        for (const ListMatch& w : allowed) {
            if (outweighs(w, l)) {
                found = &w;
                break;
            }
        }
        if (!found) {
            return decision(rule, true, FilterReason::listEntry, withText ? std::string(l.entry()) : "");
        }
        // Keeps the match found for the first listed entry, so that the two texts reported below
        // belong together.
        outweighing = outweighing ? outweighing : found;
    }
    FilterDecision d = decision(rule, false, FilterReason::allowedByWhitelist);
    if (withText) {
        d.entry = listed.front().entry();
        d.whitelistEntry = outweighing->entry();
    }
    return d;
}

FilterDecision FilterRules::blacklistDecision(std::string_view address, const FrameContext& frame) const
{
    return listRule(FilterRule::blacklist, UrlListKind::blacklist, address, frame, true);
}

FilterDecision FilterRules::popupListDecision(std::string_view address, const FrameContext& frame) const
{
    return listRule(FilterRule::popupList, UrlListKind::popupList, address, frame, true);
}

// A whitelist block is final. Otherwise the blacklist's answer is returned if it blocks, if a
// whitelist entry outweighed its match, or if the whitelist rule is off; in the remaining cases
// the whitelist's reason for allowing is returned. The pop-up list is not consulted.
FilterDecision FilterRules::decide(std::string_view address, const FrameContext& frame) const
{
    FilterDecision white = whitelistDecision(address, frame);
    if (white.blocked) {
        return white;
    }
    FilterDecision black = blacklistDecision(address, frame);
    if (black.blocked || black.reason == FilterReason::allowedByWhitelist ||
        white.reason == FilterReason::ruleOff) {
        return black;
    }
    return white;
}

} // namespace zoobrix
