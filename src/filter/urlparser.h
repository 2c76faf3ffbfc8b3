#pragma once

#include "filter/hostparser.h"

#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// An address split into the parts the filter judges, parsed by the rules of the URL Standard that web
// engines follow: blanks and control characters around it dropped, tabs and line breaks inside it removed,
// the scheme in lower case, "\" read as "/" in web addresses, user name and password dropped, the host
// parsed by parseHost (a trailing dot of a domain removed, an IPv4-mapped IPv6 address written as the IPv4
// address), a default port dropped, "." and ".." path segments resolved (also written as "%2e"), and
// characters that cannot stand in an address percent-encoded.
struct ParsedUrl
{
    std::string scheme;                  // lower case, without ":"
    HostKind hostKind = HostKind::none;  // HostKind::none for addresses without a host
    std::string host;                    // as ParsedHost::text, without trailing dots
    int port = -1;                       // -1 for none or the scheme's default port
    std::string path;                    // "/..." for web addresses; the rest as written for "about:" etc.
    bool opaquePath = false;             // the path is not made of segments (about:blank, data:, javascript:)
    std::optional<std::string> query;    // without "?"
    std::optional<std::string> fragment; // without "#"

    // http, https, ftp, ws, wss or file.
    bool special() const;
    // The address written out again (without user name and password).
    std::string toString() const;

    bool operator==(const ParsedUrl&) const = default;
};

bool isSpecialScheme(std::string_view scheme);

// The parsed address, or nothing when it cannot be parsed (no scheme, an empty or malformed host of a web
// address, a bad port number).
std::optional<ParsedUrl> parseUrl(std::string_view input);
// The same for a text without a scheme, read as if "http://" stood before it.
std::optional<ParsedUrl> parseUrl(std::string_view input, bool assumeHttp);

// A plain address, the common case: http or https, a host name of letters, digits, "-" and "." that is
// neither an IP address nor in punycode, no user name or port, and a path, query and fragment that hold
// nothing to encode, no "\\", no "%" and no dot segments. Its parts are views into text, which has no
// blanks around it; the host is as written, without trailing dots. Nothing for any other text.
struct PlainUrl
{
    bool https = false;
    std::string_view host;
    std::string_view path; // "" or beginning with "/"
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};
std::optional<PlainUrl> scanPlainUrl(std::string_view text, bool assumeHttp);

// The same without the shortcut that parseUrl takes for plain addresses; both give the same result.
std::optional<ParsedUrl> parseUrlInFull(std::string_view input, bool assumeHttp);

} // namespace zoobrix
