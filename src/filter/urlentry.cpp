/*
 * Turns addresses and list entries into keys that can be compared part by part, and compares their
 * hosts and paths. The general route goes through parseUrl and addressKey; the quick one goes
 * through scanPlainUrl and writes into memory the caller already holds. Both routes must give the
 * same key for the same text, or a rule would match depending on the route taken.
 * appendPlainEntryKey folds the path itself instead of calling toPathKey, so a change to the path
 * rules has to be made in both.
 */
#include "filter/urlentry.h"

#include "base/percentdecoding.h"
#include "base/text.h"
#include "filter/asciitext.h"

#include <algorithm>
#include <array>

namespace zoobrix {

namespace {

// The characters that mean the same whether escaped or not, so that "%7E" and "~" compare equal.
bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Schemes an entry may begin with; any other text before a ":" is read as a host with a port.
constexpr std::array<std::string_view, 14> knownSchemes = {
    "http",       "https", "ftp",  "file",        "ws",     "wss",      "about",
    "javascript", "data",  "blob", "view-source", "chrome", "devtools", "mailto"};

bool hasScheme(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 0x20) {
        ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && (ascii::isAlpha(text[i]) || (text[i] >= '0' && text[i] <= '9') ||
                               text[i] == '+' || text[i] == '-' || text[i] == '.')) {
        ++i;
    }
    if (i == start || i >= text.size() || text[i] != ':' || !ascii::isAlpha(text[start])) {
        return false;
    }
    const std::string_view rest = text.substr(i + 1);
    // Two slashes after the ":" make any name a scheme, known or not; a backslash counts as a
    // slash.
    if (rest.size() >= 2 && (rest[0] == '/' || rest[0] == '\\') && (rest[1] == '/' || rest[1] == '\\')) {
        return true;
    }
    const std::string_view scheme = text.substr(start, i - start);
    for (const std::string_view known : knownSchemes) {
        // The table is in lower case, so only the entry's side is lowered.
        if (scheme.size() == known.size() &&
            std::equal(scheme.begin(), scheme.end(), known.begin(),
                       [](char a, char b) { return ascii::toLower(a) == b; })) {
            return true;
        }
    }
    return false;
}

} // namespace

void toPathKey(std::string& path)
{
    // Most paths have no escape and no repeated "/": letter case and a trailing "/" are all there is.
    if (path.find('%') == std::string::npos && path.find("//") == std::string::npos) {
        std::transform(path.begin(), path.end(), path.begin(), ascii::toLower);
        // Without a "//" in the path there is at most one "/" to drop at the end.
        if (!path.empty() && path.back() == '/') {
            path.pop_back();
        }
        return;
    }
    // Every step keeps the text as long or makes it shorter, so it is done in place.
    std::size_t out = 0;
    // For example "/A//%7Eb/%2F/" becomes "/a/~b/%2f": the second slash is skipped, "%7E" is
    // decoded, "%2F" stays an escape and the last slash is dropped after the loop.
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (const auto decoded = percentEscapeAt(path, i)) {
            if (isUnreserved(*decoded)) {
                c = *decoded;
                i += 2;
            } else {
                // Other escapes stay escapes, so an encoded "/" does not turn into a separator.
                // Their digits are lowered to make "%2F" and "%2f" equal.
                const char high = ascii::toLower(path[i + 1]);
                const char low = ascii::toLower(path[i + 2]);
                path[out++] = '%';
                path[out++] = high;
                path[out++] = low;
                i += 2;
                continue;
            }
        }
        // Compared with the last character written, not the last one read, so a run of any length
        // leaves one "/".
        if (c == '/' && out > 0 && path[out - 1] == '/') {
            continue;
        }
        path[out++] = ascii::toLower(c);
    }
    if (out > 0 && path[out - 1] == '/') {
        --out;
    }
    path.resize(out);
}

std::string pathKey(std::string_view path)
{
    std::string key(path);
    toPathKey(key);
    return key;
}

bool pathKeyMatches(std::string_view entryPath, std::string_view addressPath)
{
    if (addressPath.size() < entryPath.size() || addressPath.compare(0, entryPath.size(), entryPath) != 0) {
        return false;
    }
    // The entry "/games" matches "/games" and "/games/chess" but not "/gamesroom". An empty entry
    // path matches every path of the host.
    return addressPath.size() == entryPath.size() || entryPath.empty() ||
           addressPath[entryPath.size()] == '/';
}

bool hostMatches(std::string_view entryHost, std::string_view host, HostKind kind)
{
    if (entryHost.empty()) {
        return false;
    }
    if (host == entryHost) {
        return true;
    }
    return kind == HostKind::domain && host.size() > entryHost.size() &&
           host.compare(host.size() - entryHost.size(), entryHost.size(), entryHost) == 0 &&
           host[host.size() - entryHost.size() - 1] == '.';
}

bool isSiteAddress(const ParsedUrl& url)
{
    return (url.scheme == "http" || url.scheme == "https" || url.scheme == "ftp") &&
           (url.hostKind == HostKind::domain || url.hostKind == HostKind::ipv4 ||
            url.hostKind == HostKind::ipv6);
}

std::optional<UrlKey> addressKey(const ParsedUrl& url)
{
    // Works on a copy, because the other overload moves the strings out of the address it is
    // given.
    return addressKey(ParsedUrl(url));
}

std::optional<UrlKey> addressKey(ParsedUrl&& url)
{
    if (!isSiteAddress(url)) {
        return std::nullopt;
    }
    UrlKey key;
    key.hostKind = url.hostKind;
    key.host = std::move(url.host);
    key.path = std::move(url.path);
    toPathKey(key.path);
    key.query = std::move(url.query);
    key.fragment = std::move(url.fragment);
    return key;
}

bool plainAddressKey(std::string_view address, UrlKey& key)
{
    // Nothing is written to key before the scan has succeeded, which keeps it unchanged when the
    // result is false.
    const auto url = scanPlainUrl(trimmedControlsAndSpaces(address), false);
    if (!url) {
        return false;
    }
    key.hostKind = HostKind::domain;
    key.host.assign(url->host);
    std::transform(key.host.begin(), key.host.end(), key.host.begin(), ascii::toLower);
    key.path.assign(url->path);
    toPathKey(key.path);
    // Reuses the string that is already there. A part the address lacks must be reset, or the
    // query of the address before it would stay in the key.
    const auto assign = [](std::optional<std::string>& to, const std::optional<std::string_view>& from) {
        if (!from) {
            to.reset();
        } else if (to) {
            to->assign(*from);
        } else {
            to.emplace(*from);
        }
    };
    assign(key.query, url->query);
    assign(key.fragment, url->fragment);
    return true;
}

std::optional<ParsedUrl> parseEntryUrl(std::string_view entry)
{
    while (!entry.empty() && static_cast<unsigned char>(entry.front()) <= 0x20) {
        entry.remove_prefix(1);
    }
    // An entry of nothing but blanks ends here.
    if (entry.empty()) {
        return std::nullopt;
    }
    return parseUrl(entry, !hasScheme(entry));
}

std::optional<KeyLengths> appendPlainEntryKey(std::string_view entry, std::string& out)
{
    entry = trimmedControlsAndSpaces(entry);
    const auto url = scanPlainUrl(entry, !hasScheme(entry));
    if (!url) {
        return std::nullopt;
    }
    KeyLengths lengths;
    const auto appendLowered = [&out](std::string_view text) {
        // out may already hold the keys of earlier entries, so only the text added now is lowered.
        const std::size_t start = out.size();
        out += text;
        std::transform(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                       out.begin() + static_cast<std::ptrdiff_t>(start), ascii::toLower);
    };
    appendLowered(url->host);
    lengths.host = url->host.size();
    const std::size_t pathStart = out.size();
    if (url->path.find("//") == std::string_view::npos) {
        appendLowered(url->path);
    } else {
        for (const char c : url->path) {
            // Looks back no further than the start of this path, so what stands before it in out
            // plays no part.
            if (c == '/' && out.size() > pathStart && out.back() == '/') {
                continue;
            }
            out += ascii::toLower(c);
        }
    }
    // The root "/" is dropped as well, which gives a path length of 0.
    if (out.size() > pathStart && out.back() == '/') {
        out.pop_back();
    }
    lengths.path = out.size() - pathStart;
    // Query and fragment keep their letter case, and a fragment is taken only beside a query that
    // is not empty, as in entryKey. "Kids.example/Games/?a=B#c" appends "kids.example/gamesa=Bc"
    // with the lengths 12, 6, 3 and 1.
    if (url->query && !url->query->empty()) {
        out += *url->query;
        lengths.query = url->query->size();
        if (url->fragment && !url->fragment->empty()) {
            out += *url->fragment;
            lengths.fragment = url->fragment->size();
        }
    }
    return lengths;
}

std::optional<UrlKey> entryKey(std::string_view entry)
{
    auto url = parseEntryUrl(entry);
    if (!url) {
        return std::nullopt;
    }
    auto key = addressKey(std::move(*url));
    if (key) {
        // "?" alone adds no condition; a fragment counts only together with a query.
        if (key->query && key->query->empty()) {
            key->query.reset();
        }
        // Comes after the empty query was reset, so "kids.example/?#top" loses its fragment too;
        // "kids.example/?a=1#" keeps the query and loses only the empty fragment.
        if (!key->query || (key->fragment && key->fragment->empty())) {
            key->fragment.reset();
        }
    }
    return key;
}

} // namespace zoobrix
