/*
 * Tells whether a list entry and an address mean the same place by comparing the normal forms made
 * from parseEntryUrl, or the raw texts when neither parses.
 */
#include "filter/namesaddress.h"

#include "filter/urlentry.h"

#include <optional>
#include <string>

namespace zoobrix {

namespace {

std::optional<std::string> normalForm(std::string_view text)
{
    auto url = parseEntryUrl(text);
    if (!url) {
        return std::nullopt;
    }
    if (url->scheme == "https") {
        url->scheme = "http";
    }
    return url->toString();
}

} // namespace

bool namesAddress(std::string_view entry, std::string_view address)
{
    const auto addressForm = normalForm(address);
    const auto entryForm = normalForm(entry);
    std::string withSlash(entry);
    withSlash += '/';
    if (!addressForm || !entryForm) {
        // If just one of the two parses, they do not match; the raw comparison needs both to have
        // failed.
        return !addressForm && !entryForm && (entry == address || withSlash == address);
    }
    if (*entryForm == *addressForm) {
        return true;
    }
    const auto slashForm = normalForm(withSlash);
    return slashForm && *slashForm == *addressForm;
}

} // namespace zoobrix
