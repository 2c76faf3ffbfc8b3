#pragma once

#include <cstdint>
#include <string>

namespace zoobrix {

// The rule that took a decision.
enum class FilterRule : std::uint8_t
{
    whitelist, // only whitelisted sites ("Kindvriendelijk")
    blacklist, // blacklisted sites blocked ("Kindonvriendelijk")
    popupList  // listed pop-ups suppressed ("Kindonvriendelijk")
};

enum class FilterReason : std::uint8_t
{
    ruleOff,            // allowed: the rule's setting is off
    unparseable,        // blocked: the address cannot be parsed
    schemeNotAllowed,   // blocked: file:, view-source:, internal pages and other schemes
    frameOfAllowedPage, // allowed: data: or about:srcdoc inside a frame of a page the rule allows
    notInAllowedFrame,  // blocked: data: or about:srcdoc anywhere else
    exceptionAddress,   // allowed: about:blank, javascript:, the local page
    exceptionHost,      // allowed: the maker's or the product's site
    shortener,          // blocked: the address-shortening service
    listEntry,          // whitelist: allowed by entry; blacklist and pop-up list: blocked by entry
    homeHost,           // allowed: the host of the start page
    notListed,          // whitelist: blocked, no entry; blacklist and pop-up list: allowed, no entry
    allowedByWhitelist  // allowed: every matching entry is outweighed by a whitelist entry
};

// A rule's answer for one address, with what decided it.
struct FilterDecision
{
    FilterRule rule = FilterRule::whitelist;
    bool blocked = false;
    FilterReason reason = FilterReason::ruleOff;
    std::string entry;          // the list entry, host or scheme that decided
    std::string whitelistEntry; // allowedByWhitelist: the whitelist entry that outweighed entry

    // One line for parents, e.g. `blacklist: entry "http://bad.example"`.
    std::string describe() const;
};

const char* ruleName(FilterRule rule);

} // namespace zoobrix
