#pragma once

#include "filter/urlparser.h"

#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// The parts of an address that the list rules compare: the host, a path key and, for entries that have
// one, the query (with the fragment).
struct UrlKey
{
    HostKind hostKind = HostKind::none;
    std::string host;                    // ParsedUrl::host
    std::string path;                    // pathKey of the path
    std::optional<std::string> query;    // as parsed
    std::optional<std::string> fragment; // as parsed
};

// The path as the rules compare it: letter case ignored (lower case), repeated "/" read as one, a
// percent-encoded letter, digit or "-", ".", "_", "~" read as the character itself, and a trailing "/"
// dropped, so the root "/" gives "".
std::string pathKey(std::string_view path);
void toPathKey(std::string& path);

// Whether an address path key begins with an entry path key at a "/" boundary or at its end.
bool pathKeyMatches(std::string_view entryPath, std::string_view addressPath);

// Whether host is entryHost or a subdomain of it (both as in UrlKey; an IP address only equals).
bool hostMatches(std::string_view entryHost, std::string_view host, HostKind kind);

// An address of a web site: http, https, or ftp, with a host.
bool isSiteAddress(const ParsedUrl& url);

// The key of a web-site address, or nothing for other addresses.
std::optional<UrlKey> addressKey(const ParsedUrl& url);
std::optional<UrlKey> addressKey(ParsedUrl&& url);

// For a plain web address (see scanPlainUrl; blanks around it are ignored): writes the key that addressKey
// gives for it into key, in the memory key already holds, and returns true. False, with key as it was,
// for every other address; parseUrl and addressKey then give its key. Most addresses a page loads are
// plain.
bool plainAddressKey(std::string_view address, UrlKey& key);

// A list entry, or another address a parent typed (the start page, a configured host), read as an
// address whose scheme is optional: "kids.example", "kids.example/games" and "https://kids.example" all
// read as web addresses. Leading and trailing blanks are ignored.
std::optional<ParsedUrl> parseEntryUrl(std::string_view entry);

// The key of a list entry that names a web site, or nothing for an entry that names none (empty, other
// schemes, unparseable).
std::optional<UrlKey> entryKey(std::string_view entry);

// For a plain entry (see scanPlainUrl): appends the host, path key, query and fragment of entryKey to out,
// one after the other, and returns their lengths (no query or fragment: nothing). Nothing, with out as it
// was, for every other entry; entryKey then gives its key. Lists of a million entries are mostly plain.
struct KeyLengths
{
    std::size_t host = 0;
    std::size_t path = 0;
    std::optional<std::size_t> query;
    std::optional<std::size_t> fragment;
};
std::optional<KeyLengths> appendPlainEntryKey(std::string_view entry, std::string& out);

} // namespace zoobrix
