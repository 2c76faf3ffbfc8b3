#pragma once

#include "filter/filterdecision.h"
#include "filter/hostlevels.h"
#include "filter/indexedlists.h"
#include "filter/urlentry.h"
#include "filter/urllists.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

struct UserProfile;
class ProgramSettings;

// Where an address is to be loaded: as a page, or inside a frame of a page.
struct FrameContext
{
    bool inFrame = false;
    std::string_view pageAddress; // the page that holds the frame
};

// The three list rules. Each reads the profile's settings ("Kindvriendelijk", "Kindonvriendelijk",
// "StartURL"), the program settings and the lists as they are at the moment of the call, and changes
// nothing.
//
// An address is judged on its parsed form (urlparser.h). An entry matches a web address (http, https, or
// ftp for the media player) when the address's host is the entry's host or a subdomain of it, and the
// address's path begins with the entry's path at a "/" boundary, letter case ignored; an entry with a
// query matches only that query. While a rule's setting is off, that rule blocks nothing. With a rule
// on: an address that cannot be parsed is blocked; about:blank, javascript:, the local page
// dataFolder/zoobrix.htm and the help's start page programFolder/help/index.html are always allowed, and so
// are the maker's and the product's sites; blob: addresses are judged by their origin; data: and about:srcdoc
// only inside a frame of a page the rule allows; every other scheme (file:, view-source:, internal pages,
// ftp: other than media files) is blocked.
//
// The last address judged and the parsed setting hosts are kept between calls, so one object serves one
// thread.
class FilterRules
{
public:
    // lists: the URL lists (UrlLists in the browser, the compiled index in a web process).
    FilterRules(const UserProfile& profile, const ProgramSettings& settings, const ListLookup& lists,
                const std::filesystem::path& dataFolder);
    // The browser's rules, which also let the help's start page in programFolder through.
    FilterRules(const UserProfile& profile, const ProgramSettings& settings, const ListLookup& lists,
                const std::filesystem::path& dataFolder, const std::filesystem::path& programFolder);

    // Whitelist rule: blocked unless a whitelist entry or the start page's host matches. The
    // address-shortening service is blocked whatever else matches.
    FilterDecision whitelistDecision(std::string_view address, const FrameContext& frame = {}) const;
    // Blacklist and pop-up list rules: blocked (listed) when an entry matches, unless a whitelist entry
    // at least as specific (as long a host and path, and a query where the entry has one) matches too.
    FilterDecision blacklistDecision(std::string_view address, const FrameContext& frame = {}) const;
    FilterDecision popupListDecision(std::string_view address, const FrameContext& frame = {}) const;

    // The whitelist rule, and the blacklist rule when the whitelist rule allows: the decision that
    // blocked, or, for an allowed address, the one that says most about why.
    FilterDecision decide(std::string_view address, const FrameContext& frame = {}) const;

    // The decisions alone, without the texts of what decided.
    bool blockedByWhitelist(std::string_view address, const FrameContext& frame = {}) const
    {
        return whitelistRule(address, frame, false).blocked;
    }
    bool blockedByBlacklist(std::string_view address, const FrameContext& frame = {}) const
    {
        return listRule(FilterRule::blacklist, UrlListKind::blacklist, address, frame, false).blocked;
    }
    bool inPopupList(std::string_view address, const FrameContext& frame = {}) const
    {
        return listRule(FilterRule::popupList, UrlListKind::popupList, address, frame, false).blocked;
    }

private:
    enum class Kind
    {
        site,             // judged by the lists on key
        exceptionAddress, // always allowed
        frameContent,     // allowed inside a frame of an allowed page
        notAllowed,       // blocked
        unparseable       // blocked
    };
    struct Classified
    {
        Kind kind = Kind::unparseable;
        UrlKey key;
        HostLevels levels;  // of a site's host
        std::string detail; // the scheme, or what made it an exception
    };

    // A host given as text (a setting, the start page), parsed once for as long as the text stays.
    struct HostCache
    {
        std::string source;
        std::string host;
        bool parsed = false;
    };

    // The classification of an address; the last one is kept, as the rules are asked one after another
    // about the same address. The reference is good until the next call.
    const Classified& classify(std::string_view address) const;
    Classified classifyAnew(std::string_view address) const;
    // withText: fill in the texts of the entries and hosts that decided.
    FilterDecision whitelistRule(std::string_view address, const FrameContext& frame, bool withText) const;
    FilterDecision listRule(FilterRule rule, UrlListKind kind, std::string_view address,
                            const FrameContext& frame, bool withText) const;
    // Every kind but a web site; kind is the list of rule (the whitelist for the whitelist rule).
    FilterDecision nonSiteDecision(FilterRule rule, UrlListKind kind, const Classified& c,
                                   const FrameContext& frame) const;
    const std::string& cachedHost(HostCache& cache, const std::string& source, bool webOnly) const;
    bool isLocalPage(const ParsedUrl& url) const;
    std::optional<std::string> exceptionHost(const UrlKey& key) const;

    const UserProfile& m_profile;
    const ProgramSettings& m_settings;
    const ListLookup& m_lists;
    const std::filesystem::path& m_dataFolder;
    const std::filesystem::path* m_programFolder = nullptr; // none: no help page is let through

    mutable HostCache m_maker;
    mutable HostCache m_product;
    mutable HostCache m_shortener;
    mutable HostCache m_home;

    struct LastAddress
    {
        std::string address;
        std::string dataFolder;
        std::string programFolder;
        Classified classified;
        bool valid = false;
    };
    mutable LastAddress m_last;
    // The entries found for the last address, kept so that a decision needs no memory of its own.
    mutable std::array<std::vector<ListMatch>, 2> m_matches;
};

} // namespace zoobrix
