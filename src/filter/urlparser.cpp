/*
 * Turns the text of an address into a ParsedUrl, with scheme, host, port, path, query and fragment
 * in one normal spelling, and joins those fields back into text. parseUrl first tries a quick scan
 * for plain http and https addresses (scanPlainUrl, whose parts parsePlain copies); when that
 * declines, parseGeneral finds the scheme, cuts off the authority and hands the remainder to
 * parseRest and parsePath. Both ways have to agree: an address the scan accepts must come out as
 * parseGeneral would write it, so a change to the encoding, dot segment or host rules concerns
 * both. No state is kept between calls, and failure is an empty optional.
 */
#include "filter/urlparser.h"

#include "base/text.h"
#include "filter/asciitext.h"

#include <algorithm>
#include <array>

namespace zoobrix {

namespace {

// Names the part of an address being written, which decides the printable characters that are
// percent-encoded there.
enum class EncodeSet
{
    c0Control,
    fragment,
    query,
    specialQuery,
    path
};

// Control characters, DEL and bytes from 0x80 up are encoded in every set. "%" is in none of them,
// so an escape already in the text passes unchanged and is not encoded twice.
bool inEncodeSet(unsigned char c, EncodeSet set)
{
    if (c < 0x20 || c > 0x7E) {
        return true;
    }
    switch (set) {
    case EncodeSet::c0Control:
        return false;
    case EncodeSet::fragment:
        return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::query:
        return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::specialQuery:
        return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case EncodeSet::path:
        return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '^' || c == '`' ||
               c == '{' || c == '}';
    }
    return false;
}

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes: "é" (C3 A9)
// is written "%C3%A9".
void appendEncoded(std::string& out, std::string_view text, EncodeSet set)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up is negative, and shifting it would give a
        // negative index into digits.
        const auto u = static_cast<unsigned char>(c);
        if (inEncodeSet(u, set)) {
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 0x0F];
        } else {
            out += c;
        }
    }
}

bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlnum(char c)
{
    return isAsciiAlpha(c) || (c >= '0' && c <= '9');
}

char toLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only text is folded; lower must be in small letters already, or equal strings compare as
// different.
bool equalsLower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (toLowerAscii(text[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

// An escaped dot counts as a dot, in either letter case; otherwise "/a/%2E/b" and "/a/b" would
// stay two different paths.
bool isSingleDot(std::string_view segment)
{
    return segment == "." || equalsLower(segment, "%2e");
}

bool isDoubleDot(std::string_view segment)
{
    return segment == ".." || equalsLower(segment, ".%2e") || equalsLower(segment, "%2e.") ||
           equalsLower(segment, "%2e%2e");
}

// Expects the scheme in small letters. The -1 for a scheme without a default equals no port that
// can be written, so parseAuthority keeps an explicit port for such a scheme.
int defaultPort(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws") {
        return 80;
    }
    if (scheme == "https" || scheme == "wss") {
        return 443;
    }
    if (scheme == "ftp") {
        return 21;
    }
    return -1;
}

// "C:" or "C|": a drive letter, which a "file:" address keeps in front of its path (with ":").
bool isWindowsDriveLetter(std::string_view text)
{
    return text.size() == 2 && isAsciiAlpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// How a path is read: a "file:" address keeps a drive letter ("C:", also "C|") at its start, where ".." does
// not remove it; "C|" at the very start of the path of one without a written host is written "C:", as the
// engine does (not after a host, "localhost" too, nor after "file://" and a backslash, nor after a dot
// segment: "file://host/C|/x" stays as it is).
enum class PathForm
{
    other,
    file,
    fileWithoutHost
};

// Segments separated by "/" (and "\\" for web addresses), dot segments resolved, each segment encoded.
// text is what follows the host; it may be empty or start with a separator.
std::string parsePath(std::string_view text, bool special, PathForm form)
{
    const auto isSeparator = [special](char c) { return c == '/' || (special && c == '\\'); };
    // An address of another scheme may have no path at all, and it stays empty. For a special
    // scheme the loop below runs once on the empty text and yields "/".
    if (!special && text.empty()) {
        return {};
    }
    // The loop writes a "/" before each segment itself, so the leading separator is dropped here;
    // kept, it would count as an extra empty segment.
    if (!text.empty() && isSeparator(text.front())) {
        text.remove_prefix(1);
    }
    // Built as "/segment" pieces, so that ".." can cut back to the last "/". Example "/a/../b/.":
    // "/a", then empty, then "/b", and the final "." adds a slash, giving "/b/".
    std::string path;
    path.reserve(text.size() + 1);
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) {
            ++end;
        }
        const std::string_view segment = text.substr(start, end - start);
        // A separator at the end of the text is not the last segment: one empty segment follows
        // it, which writes the closing "/" ("a/" gives "/a/").
        const bool last = end >= text.size();
        if (isDoubleDot(segment)) {
            // True when the path so far is just "/C:" or "/C|", three characters; ".." then leaves
            // it standing.
            const bool onlyDriveLetter = form != PathForm::other && path.size() == 3 &&
                                         isWindowsDriveLetter(std::string_view(path).substr(1));
            // With nothing written yet there is no slash to find, so ".." at the root removes
            // nothing.
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos && !onlyDriveLetter) {
                path.resize(slash);
            }
            // A ".." at the end names a folder, so the slash stays: "/a/b/.." gives "/a/".
            if (last) {
                path += '/';
            }
        } else if (isSingleDot(segment)) {
            if (last) {
                path += '/';
            }
        } else if (form == PathForm::fileWithoutHost && start == 0 && isWindowsDriveLetter(segment)) {
            path += '/';
            path += segment[0];
            path += ':';
        } else {
            path += '/';
            appendEncoded(path, segment, EncodeSet::path);
        }
        if (last) {
            break;
        }
        start = end + 1;
    }
    return path;
}

// Splits "path?query#fragment" into the parsed URL's fields.
void parseRest(std::string_view rest, ParsedUrl& url, bool hierarchical, PathForm form = PathForm::other)
{
    // The fragment is cut off before "?" is looked for, because a "?" after the "#" belongs to the
    // fragment: "p#a?b" has no query.
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        std::string fragment;
        appendEncoded(fragment, rest.substr(hash + 1), EncodeSet::fragment);
        // Set even when nothing follows the "#", so toString can tell "p#" from "p". The query
        // below is treated the same way.
        url.fragment = std::move(fragment);
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        std::string query;
        appendEncoded(query, rest.substr(question + 1),
                      url.special() ? EncodeSet::specialQuery : EncodeSet::query);
        url.query = std::move(query);
        rest = rest.substr(0, question);
    }
    if (hierarchical) {
        url.path = parsePath(rest, url.special(), form);
    } else {
        // A path without hierarchy, such as the one in "mailto:x", is kept as one piece: no dot
        // segments are resolved, and blanks and printable characters stay as written.
        url.opaquePath = true;
        appendEncoded(url.path, rest, EncodeSet::c0Control);
        // A blank just before "?" or "#" is encoded, so the path keeps it when the rest is cut off.
        if ((url.query || url.fragment) && !url.path.empty() && url.path.back() == ' ') {
            // Only the last blank changes: a path ending in two blanks ends in one blank and
            // "%20".
            url.path.back() = '%';
            url.path += "20";
        }
    }
}

// "userinfo@host:port": the host and port are taken after the last "@".
bool parseAuthority(std::string_view authority, ParsedUrl& url, bool special)
{
    // Whatever stands before the last "@" is skipped and not stored, so "a@b@host" has the host
    // "host" and toString does not write the user name back.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
        if (authority.empty()) {
            return false;
        }
    }
    // Colons within brackets belong to an IPv6 address. In "[::1]:8080" the colon that starts the
    // port is the one at index 5.
    std::size_t colon = std::string_view::npos;
    bool inBrackets = false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[') {
            inBrackets = true;
        } else if (authority[i] == ']') {
            inBrackets = false;
        } else if (authority[i] == ':' && !inBrackets) {
            colon = i;
            break;
        }
    }
    const std::string_view hostText = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        const std::string_view portText = authority.substr(colon + 1);
        // The limit is tested after each digit, so a long row of digits is refused before port can
        // overflow. Leading zeros are accepted: "0080" is 80.
        long port = 0;
        for (const char c : portText) {
            if (c < '0' || c > '9') {
                return false;
            }
            port = port * 10 + (c - '0');
            if (port > 65535) {
                return false;
            }
        }
        if (!portText.empty() && port != defaultPort(url.scheme)) {
            url.port = static_cast<int>(port);
        }
    }
    if (hostText.empty()) {
        // Only "foo://" and "foo:///path" may leave the host out; not before a user name or a ":".
        return !special && colon == std::string_view::npos && at == std::string_view::npos;
    }
    auto host = parseHost(hostText, special);
    if (!host) {
        return false;
    }
    url.hostKind = host->kind;
    url.host = std::move(host->text);
    // Closing dots are dropped from domain names, so "example.com." and "example.com" become the
    // same host; a name that is nothing but dots is refused. scanPlainUrl trims them too.
    if (url.hostKind == HostKind::domain) {
        while (!url.host.empty() && url.host.back() == '.') {
            url.host.pop_back();
        }
        if (url.host.empty()) {
            return false;
        }
    }
    return true;
}

// The host of a "file:" address, none for "localhost".
bool parseFileHost(std::string_view hostText, ParsedUrl& url)
{
    // The comparison with "localhost" is made on the text parseHost returns, not on the text as
    // written. On a match the host fields of url are left as they were.
    auto host = parseHost(hostText, true);
    if (!host) {
        return false;
    }
    if (host->text != "localhost") {
        url.hostKind = host->kind;
        url.host = std::move(host->text);
    }
    return true;
}

// Gives the index of the first character after the authority, or the length when nothing follows.
// A backslash ends it only for special schemes, where it stands for a slash.
std::size_t authorityEnd(std::string_view rest, bool special)
{
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
            return i;
        }
    }
    return rest.size();
}

// The input without blanks and control characters around it and without tabs and line breaks inside it;
// storage holds the text when it had to be copied.
std::string_view cleanInput(std::string_view input, std::string& storage)
{
    input = trimmedControlsAndSpaces(input);
    if (std::none_of(input.begin(), input.end(),
                     [](char c) { return c == '\t' || c == '\n' || c == '\r'; })) {
        return input;
    }
    // From here on the result is a view of storage instead of input, so the caller has to keep
    // both alive while using it.
    storage.reserve(input.size());
    for (const char c : input) {
        if (c != '\t' && c != '\n' && c != '\r') {
            storage += c;
        }
    }
    return storage;
}

// Characters that pass unchanged in the host, path, query and fragment of a plain address, one bit each.
enum PlainBits : unsigned char
{
    plainHost = 1,
    plainPath = 2,
    plainQuery = 4,
    plainFragment = 8
};

// Must stay in step with inEncodeSet: a character marked here is copied as it is, so it must be
// one that parseGeneral would not encode in that part. Blanks, control characters and bytes from
// 0x7F up keep no bits.
constexpr std::array<unsigned char, 256> makePlainTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0x21; c < 0x7F; ++c) {
        const auto ch = static_cast<char>(c);
        unsigned char bits = 0;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
            ch == '.') {
            bits |= plainHost;
        }
        // Beyond the characters that need encoding, the backslash is left out because it separates
        // segments in web addresses, and "%" because "%2e" may be a dot segment.
        if (ch != '"' && ch != '#' && ch != '<' && ch != '>' && ch != '?' && ch != '^' && ch != '`' &&
            ch != '{' && ch != '}' && ch != '\\' && ch != '%') {
            bits |= plainPath;
        }
        // Matches the specialQuery set, which encodes the apostrophe too, since plain addresses
        // are http or https.
        if (ch != '"' && ch != '#' && ch != '<' && ch != '>' && ch != '\'') {
            bits |= plainQuery;
        }
        if (ch != '"' && ch != '<' && ch != '>' && ch != '`') {
            bits |= plainFragment;
        }
        table[static_cast<std::size_t>(c)] = bits;
    }
    return table;
}

constexpr std::array<unsigned char, 256> plainTable = makePlainTable();

bool isPlain(char c, PlainBits bit)
{
    // The cast keeps the index within 0 to 255 where char is signed.
    return (plainTable[static_cast<unsigned char>(c)] & bit) != 0;
}

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix)
{
    return text.size() >= lowerPrefix.size() && equalsLower(text.substr(0, lowerPrefix.size()), lowerPrefix);
}

// Only the host is rewritten, in small letters; the other parts need no change once the scan has
// accepted them. No port is set, since the scan declines a ":" after the host.
std::optional<ParsedUrl> parsePlain(std::string_view text, bool assumeHttp)
{
    const auto parts = scanPlainUrl(text, assumeHttp);
    if (!parts) {
        return std::nullopt;
    }
    ParsedUrl url;
    url.scheme = parts->https ? "https" : "http";
    url.hostKind = HostKind::domain;
    url.host.resize(parts->host.size());
    std::transform(parts->host.begin(), parts->host.end(), url.host.begin(), toLowerAscii);
    if (parts->path.empty()) {
        url.path.push_back('/');
    } else {
        url.path.assign(parts->path);
    }
    if (parts->query) {
        url.query.emplace(*parts->query);
    }
    if (parts->fragment) {
        url.fragment.emplace(*parts->fragment);
    }
    return url;
}

// Expects text that went through cleanInput. An empty optional from here is the final answer: the
// address is not valid.
std::optional<ParsedUrl> parseGeneral(std::string_view text, bool assumeHttp)
{
    ParsedUrl url;
    std::string_view rest;
    if (assumeHttp) {
        url.scheme = "http";
        rest = text;
    } else {
        if (text.empty() || !isAsciiAlpha(text.front())) {
            return std::nullopt;
        }
        std::size_t colon = 1;
        while (colon < text.size() && (isAsciiAlnum(text[colon]) || text[colon] == '+' ||
                                       text[colon] == '-' || text[colon] == '.')) {
            ++colon;
        }
        // Without a colon after the scheme's characters there is no scheme: "example.com/x" stops
        // at the slash and fails. But "example.com:80" parses, with the scheme "example.com" and
        // the opaque path "80".
        if (colon >= text.size() || text[colon] != ':') {
            return std::nullopt;
        }
        url.scheme.reserve(colon);
        // Small letters are required from here on, because special(), defaultPort and the tests
        // below compare the scheme exactly.
        for (std::size_t i = 0; i < colon; ++i) {
            url.scheme += toLowerAscii(text[i]);
        }
        rest = text.substr(colon + 1);
    }
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };

    if (url.scheme == "file") {
        PathForm form = PathForm::fileWithoutHost;
        bool slashAfterDriveLetter = false;
        if (rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1])) {
            rest.remove_prefix(2);
            const std::size_t end = authorityEnd(rest, true);
            const std::string_view hostText = rest.substr(0, end);
            if (isWindowsDriveLetter(hostText)) {
                // "file://C:/x" names no host: the drive letter begins the path. The engine writes one
                // followed by a query or fragment with a slash ("file://C:?q" is "file:///C:/?q").
                slashAfterDriveLetter = end < rest.size() && (rest[end] == '?' || rest[end] == '#');
            } else {
                if (!hostText.empty() && !parseFileHost(hostText, url)) {
                    return std::nullopt;
                }
                // The engine keeps "C|" after a written host and after "file://" and a backslash as it is.
                if (!hostText.empty() || (end < rest.size() && rest[end] == '\\')) {
                    form = PathForm::file;
                }
                rest.remove_prefix(end);
            }
        }
        parseRest(rest, url, true, form);
        // Added after parseRest because only then does the path hold "/C:", which becomes "/C:/".
        if (slashAfterDriveLetter) {
            url.path += '/';
        }
        return url;
    }
    if (url.special()) {
        while (!rest.empty() && isSeparator(rest.front())) {
            rest.remove_prefix(1);
        }
        const std::size_t end = authorityEnd(rest, true);
        if (!parseAuthority(rest.substr(0, end), url, true)) {
            return std::nullopt;
        }
        parseRest(rest.substr(end), url, true);
        return url;
    }
    // For other schemes exactly two forward slashes introduce a host; a third one already begins
    // the path.
    if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
        rest.remove_prefix(2);
        const std::size_t end = authorityEnd(rest, false);
        if (!parseAuthority(rest.substr(0, end), url, false)) {
            return std::nullopt;
        }
        parseRest(rest.substr(end), url, true);
        return url;
    }
    // A leading slash decides how the path is read: "foo:/a/../b" is resolved to "/b", while
    // "foo:a/../b" stays opaque and unchanged.
    parseRest(rest, url, !rest.empty() && rest.front() == '/');
    return url;
}

} // namespace

// Compares exactly, so the scheme must be in small letters.
bool isSpecialScheme(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "ws" || scheme == "wss" ||
           scheme == "file";
}

bool ParsedUrl::special() const
{
    return isSpecialScheme(scheme);
}

std::string ParsedUrl::toString() const
{
    std::string text = scheme;
    text += ':';
    if (hostKind != HostKind::none || scheme == "file") {
        text += "//";
        text += host;
        if (port >= 0) {
            text += ':';
            text += std::to_string(port);
        }
    }
    text += path;
    if (query) {
        text += '?';
        text += *query;
    }
    if (fragment) {
        text += '#';
        text += *fragment;
    }
    return text;
}

// Accepts only http and https addresses that need no change apart from the host's letter case,
// closing dots and a missing path. An empty result means "not plain", not "invalid"; parseUrl then
// runs the full parse.
std::optional<PlainUrl> scanPlainUrl(std::string_view text, bool assumeHttp)
{
    PlainUrl url;
    std::size_t i = 0;
    if (assumeHttp) {
        url.https = false;
    } else if (startsWithNoCase(text, "http://")) {
        i = 7;
    } else if (startsWithNoCase(text, "https://")) {
        url.https = true;
        i = 8;
    } else {
        return std::nullopt;
    }
    const std::size_t hostStart = i;
    while (i < text.size() && isPlain(text[i], plainHost)) {
        ++i;
    }
    // Anything else here, such as a port, a user name, "_" or a byte beyond ASCII, is left to the
    // full parse.
    if (i < text.size() && text[i] != '/' && text[i] != '?' && text[i] != '#') {
        return std::nullopt;
    }
    std::string_view host = text.substr(hostStart, i - hostStart);
    while (!host.empty() && host.back() == '.') {
        host.remove_suffix(1);
    }
    const std::size_t lastDot = host.rfind('.');
    const std::size_t lastLabel = lastDot == std::string_view::npos ? 0 : lastDot + 1;
    if (host.empty() || host.front() == '.' || lastLabel >= host.size() ||
        (host[lastLabel] >= '0' && host[lastLabel] <= '9')) {
        return std::nullopt;
    }
    // A label in punycode ("xn--") is checked by the full parse.
    for (std::size_t dash = host.find("--"); dash != std::string_view::npos;
         dash = host.find("--", dash + 1)) {
        if (dash >= 2 && (dash == 2 || host[dash - 3] == '.') &&
            startsWithNoCase(host.substr(dash - 2), "xn")) {
            return std::nullopt;
        }
    }
    url.host = host;
    const std::size_t pathStart = i;
    while (i < text.size() && isPlain(text[i], plainPath)) {
        ++i;
    }
    // The path scan stopped at a character that needs encoding or interpreting, such as "%" or a
    // backslash.
    if (i < text.size() && text[i] != '?' && text[i] != '#') {
        return std::nullopt;
    }
    url.path = text.substr(pathStart, i - pathStart);
    // Also declines names that merely begin with a dot, such as "/.well-known"; the full parse
    // keeps those as they are, so this costs time but changes no result.
    if (url.path.find("/.") != std::string_view::npos) {
        return std::nullopt; // maybe a dot segment
    }
    if (i < text.size() && text[i] == '?') {
        const std::size_t queryStart = ++i;
        while (i < text.size() && text[i] != '#') {
            if (!isPlain(text[i], plainQuery)) {
                return std::nullopt;
            }
            ++i;
        }
        url.query = text.substr(queryStart, i - queryStart);
    }
    if (i < text.size() && text[i] == '#') {
        // A further "#" is allowed inside the fragment, as parseRest splits at the first one only.
        url.fragment = text.substr(i + 1);
        if (!std::all_of(url.fragment->begin(), url.fragment->end(),
                         [](char c) { return isPlain(c, plainFragment); })) {
            return std::nullopt;
        }
    }
    return url;
}

std::optional<ParsedUrl> parseUrl(std::string_view input)
{
    return parseUrl(input, false);
}

std::optional<ParsedUrl> parseUrl(std::string_view input, bool assumeHttp)
{
    // A plain address has no tab or line break inside, so only the ends need trimming first.
    const std::string_view trimmed = trimmedControlsAndSpaces(input);
    // Failure here is not an error yet; the address may be valid without being plain.
    if (auto url = parsePlain(trimmed, assumeHttp)) {
        return url;
    }
    // Must outlive the call below, because the cleaned text may be a view of it.
    std::string storage;
    return parseGeneral(cleanInput(trimmed, storage), assumeHttp);
}

// Skips the quick scan, so plain addresses go through parseGeneral too; the result should equal
// that of parseUrl for the same input.
std::optional<ParsedUrl> parseUrlInFull(std::string_view input, bool assumeHttp)
{
    std::string storage;
    return parseGeneral(cleanInput(input, storage), assumeHttp);
}

} // namespace zoobrix
