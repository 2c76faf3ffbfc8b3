/*
 * Parses the head of a proxy request into its target, fields and kind of body, and writes it out
 * again for a server or another proxy. parse() works in order: the request line, the header
 * fields, then the target, whose meaning depends on the method; any doubt on the way gives up the
 * whole request. Host and port are taken from the target alone, and the address, the origin and
 * the Host field of plain requests are all built from them, so that they agree. chunkSize() stands
 * apart and serves a reader of chunked bodies.
 */
#include "platform/network/proxyrequest.h"

#include "base/text.h"

#include <algorithm>
#include <charconv>

namespace zoobrix {

namespace {

// A head with 200 fields still parses; one more and it is refused.
constexpr std::size_t maxFields = 200;

// Folds ASCII letters alone and does not depend on the locale, which suits field names.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return lower;
}

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

bool isDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A host name (letters, digits, '-', '.', '_'; international names arrive in their ASCII form) or an
// IPv6 address in brackets.
struct Authority
{
    std::string host; // lower case, IPv6 without brackets
    // The host as it is written in an address: "[::1]" where host is "::1", otherwise the same
    // text.
    std::string hostForAddress;
    std::optional<std::uint16_t> port;
};

// Splits "host", "host:port" or "[v6]:port". A missing port is left empty for the caller to judge:
// parse() demands one for CONNECT and takes 80 for plain requests. Any '@' is refused, which rules
// out user names.
std::optional<Authority> parseAuthority(std::string_view text)
{
    if (text.empty() || text.find('@') != std::string_view::npos) {
        return std::nullopt;
    }
    Authority authority;
    std::string_view rest;
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        // The shortest text accepted in brackets has two characters, as in "[::]", where close is
        // 3.
        if (close == std::string_view::npos || close < 3) {
            return std::nullopt;
        }
        const std::string_view inside = text.substr(1, close - 1);
        const bool valid = std::all_of(inside.begin(), inside.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
                   c == '.';
        });
        if (!valid || inside.find(':') == std::string_view::npos) {
            return std::nullopt;
        }
        authority.host = lowerCase(inside);
        authority.hostForAddress = "[" + authority.host + "]";
        rest = text.substr(close + 1);
    } else {
        // The first colon ends the name, so an IPv6 address without brackets fails: "::1" leaves
        // an empty host, and "fe80::1" leaves ":" at the front of the port.
        const std::size_t colon = text.find(':');
        const std::string_view host = text.substr(0, colon);
        const bool valid = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '.' || c == '_';
        });
        if (!valid) {
            return std::nullopt;
        }
        authority.host = lowerCase(host);
        authority.hostForAddress = authority.host;
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (!rest.empty()) {
        // rest still holds its colon, so 6 characters mean at most five digits. The largest,
        // 99999, fits in value and is then refused by the range check. A colon without digits is
        // refused as well.
        if (rest.front() != ':' || !isDigits(rest.substr(1)) || rest.size() > 6) {
            return std::nullopt;
        }
        unsigned value = 0;
        std::from_chars(rest.data() + 1, rest.data() + rest.size(), value);
        if (value == 0 || value > 65535) {
            return std::nullopt;
        }
        authority.port = static_cast<std::uint16_t>(value);
    }
    return authority;
}

bool isTargetChar(char c)
{
    // Printable ASCII without blanks; the engine sends addresses percent-encoded.
    return c > ' ' && c < 0x7f;
}

} // namespace

std::optional<ProxyRequest> ProxyRequest::parse(std::string_view head)
{
    if (head.size() < 4 || head.substr(head.size() - 4) != "\r\n\r\n") {
        return std::nullopt;
    }
    head.remove_suffix(2); // every line now ends with CR LF
    ProxyRequest request;

    std::size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const std::size_t firstBlank = requestLine.find(' ');
    // Without a first blank, firstBlank + 1 wraps round to 0; that is harmless, as the next check
    // refuses the line.
    const std::size_t secondBlank = requestLine.find(' ', firstBlank + 1);
    if (firstBlank == std::string_view::npos || secondBlank == std::string_view::npos ||
        requestLine.find(' ', secondBlank + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    request.m_method = std::string(requestLine.substr(0, firstBlank));
    request.m_target = std::string(requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1));
    request.m_version = std::string(requestLine.substr(secondBlank + 1));
    if (!isToken(request.m_method) || (request.m_version != "HTTP/1.1" && request.m_version != "HTTP/1.0") ||
        request.m_target.empty() ||
        !std::all_of(request.m_target.begin(), request.m_target.end(), isTargetChar)) {
        return std::nullopt;
    }

    // The header fields.
    std::optional<std::uint64_t> contentLength;
    bool chunked = false;
    bool upgrade = false;
    bool connectionUpgrade = false;
    std::size_t lineStart = lineEnd + 2;
    while (lineStart < head.size()) {
        // The search always succeeds, since head ends with CR LF. An empty line before the end has
        // no colon and is refused, so nothing can follow the end of the fields.
        lineEnd = head.find("\r\n", lineStart);
        const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        const std::size_t colon = line.find(':');
        // No folded lines, no blank before the colon, no bare CR or LF inside.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)) ||
            line.find_first_of("\r\n") != std::string_view::npos || request.m_fields.size() == maxFields) {
            return std::nullopt;
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1), spacesAndTabs);
        if (equalsIgnoringCase(name, "Content-Length")) {
            // Eighteen digits stay below 10^18 and fit in 64 bits, so the conversion needs no
            // overflow check.
            if (!isDigits(value) || value.size() > 18) {
                return std::nullopt;
            }
            std::uint64_t length = 0;
            std::from_chars(value.data(), value.data() + value.size(), length);
            // A repeated field with the same number is accepted; two different numbers would leave
            // the end of the body open.
            if (contentLength && *contentLength != length) {
                return std::nullopt;
            }
            contentLength = length;
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            // The whole value must be "chunked", given once; a list such as "gzip, chunked" is
            // refused.
            if (!equalsIgnoringCase(value, "chunked") || chunked) {
                return std::nullopt;
            }
            chunked = true;
        } else if (equalsIgnoringCase(name, "Upgrade")) {
            upgrade = !value.empty();
        } else if (equalsIgnoringCase(name, "Connection")) {
            // The word may stand inside a list, as in "keep-alive, Upgrade", and in any one of
            // several Connection fields.
            connectionUpgrade = connectionUpgrade || lowerCase(value).find("upgrade") != std::string::npos;
        }
        // Fields are kept in the order received, including those interpreted above, because the
        // outgoing heads are built from this list.
        request.m_fields.emplace_back(std::string(name), std::string(value));
    }
    // Checked after the loop, because the two fields may come in either order.
    if (chunked && contentLength) {
        return std::nullopt;
    }

    // The target.
    if (request.isConnect()) {
        const std::optional<Authority> authority = parseAuthority(request.m_target);
        // A tunnel needs an explicit port and has no body of its own; "Content-Length: 0" is
        // tolerated.
        if (!authority || !authority->port || chunked || (contentLength && *contentLength != 0)) {
            return std::nullopt;
        }
        request.m_scheme = "https";
        request.m_host = authority->host;
        request.m_port = *authority->port;
        request.m_address = "https://" + authority->hostForAddress +
                            (request.m_port == 443 ? std::string() : ":" + std::to_string(request.m_port)) +
                            "/";
        request.m_body = Body::tunnel;
        return request;
    }
    const std::string_view target = request.m_target;
    std::string_view rest;
    if (target.substr(0, 7) == "http://") {
        rest = target.substr(7);
    } else if (target.substr(0, 5) == "ws://") {
        rest = target.substr(5);
    } else {
        // Origin-form targets are for servers, "https://" targets would need us to speak TLS.
        return std::nullopt;
    }
    const std::size_t pathStart = rest.find_first_of("/?#");
    if (pathStart != std::string_view::npos && rest[pathStart] == '#') {
        return std::nullopt;
    }
    const std::optional<Authority> authority = parseAuthority(rest.substr(0, pathStart));
    if (!authority) {
        return std::nullopt;
    }
    request.m_scheme = "http";
    request.m_host = authority->host;
    request.m_port = authority->port.value_or(80);
    std::string_view path = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    // An origin-form target must begin with a slash: "" becomes "/" and "?q=1" becomes "/?q=1".
    request.m_pathAndQuery =
        path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
    request.m_address = "http://" + authority->hostForAddress +
                        (request.m_port == 80 ? std::string() : ":" + std::to_string(request.m_port)) +
                        request.m_pathAndQuery;
    // A Content-Length of 0 leaves the body at its default, none.
    if (chunked) {
        request.m_body = Body::chunked;
    } else if (contentLength && *contentLength > 0) {
        request.m_body = Body::length;
        request.m_contentLength = *contentLength;
    }
    if (upgrade && connectionUpgrade) {
        // A protocol upgrade (a WebSocket): after the head the connection carries that protocol. A body
        // before it is not allowed.
        if (request.m_body != Body::none) {
            return std::nullopt;
        }
        // This follows from the request alone; whether the server agrees to the upgrade is not
        // known yet.
        request.m_body = Body::tunnel;
    }
    return request;
}

// Extensions after ';' are cut off and ignored: "1A;x=y" gives 26. Fifteen hexadecimal digits are
// 60 bits, so the size cannot overflow. The number must fill the whole text, which refuses "0x1A"
// and "1A z".
std::optional<std::uint64_t> ProxyRequest::chunkSize(std::string_view line)
{
    const std::size_t end = line.find(';');
    const std::string_view digits = trimmed(line.substr(0, end), spacesAndTabs);
    if (digits.empty() || digits.size() > 15 || line.find_first_of("\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t size = 0;
    const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
    if (error != std::errc() || last != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return size;
}

std::string ProxyRequest::origin() const
{
    return m_scheme + "://" + (m_host.find(':') != std::string::npos ? "[" + m_host + "]" : m_host) + ":" +
           std::to_string(m_port);
}

namespace {

// Leaves out the default port and puts the brackets back round an IPv6 address: "::1" with port
// 8080 gives "[::1]:8080".
std::string hostField(const std::string& host, std::uint16_t port, std::uint16_t defaultPort)
{
    std::string field = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != defaultPort) {
        field += ":" + std::to_string(port);
    }
    return field;
}

} // namespace

// Meant for plain requests: for CONNECT m_pathAndQuery stays empty and the request line would have
// no target.
std::string ProxyRequest::headForServer() const
{
    std::string head = m_method + " " + m_pathAndQuery + " " + m_version + "\r\n";
    // The server hears the host we judged, whatever the client's Host field said.
    head += "Host: " + hostField(m_host, m_port, 80) + "\r\n";
    for (const Field& field : m_fields) {
        // Every Host field of the client is dropped, so the one written above is the only one.
        if (equalsIgnoringCase(field.first, "Host") ||
            equalsIgnoringCase(field.first, "Proxy-Authorization") ||
            equalsIgnoringCase(field.first, "Proxy-Connection")) {
            continue;
        }
        // The length and transfer fields pass unchanged, so the body can follow just as the client
        // sends it.
        head += field.first + ": " + field.second + "\r\n";
    }
    return head + "\r\n";
}

// Keeps the target as received, since the next proxy needs the absolute address or the host and
// port. A plain request gets its Host field rewritten from the target, while CONNECT keeps the
// client's own.
std::string ProxyRequest::headForProxy(std::string_view proxyAuthorization) const
{
    std::string head = m_method + " " + m_target + " " + m_version + "\r\n";
    bool authorised = false;
    if (!isConnect()) {
        head += "Host: " + hostField(m_host, m_port, 80) + "\r\n";
    }
    for (const Field& field : m_fields) {
        if (!isConnect() && equalsIgnoringCase(field.first, "Host")) {
            continue;
        }
        authorised = authorised || equalsIgnoringCase(field.first, "Proxy-Authorization");
        head += field.first + ": " + field.second + "\r\n";
    }
    // The client's own credentials win over ours. The argument is the complete field value and is
    // written as given.
    if (!authorised && !proxyAuthorization.empty()) {
        head += "Proxy-Authorization: " + std::string(proxyAuthorization) + "\r\n";
    }
    return head + "\r\n";
}

} // namespace zoobrix
