#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zoobrix {

// One request as a client sends it to an HTTP proxy: "CONNECT host:port" for a tunnel (https, wss) or a
// request with an absolute address ("GET http://host/path") for everything else. Only what the network
// guard needs is understood: where the request goes, how long its body is, and how to pass it on. The
// head is parsed strictly: anything a server could read differently from us is refused.
class ProxyRequest
{
public:
    // How the body that follows the head ends.
    enum class Body
    {
        none,    // no body
        length,  // exactly contentLength bytes
        chunked, // chunks, ended by a chunk of size 0 and the trailer
        tunnel,  // the connection becomes a byte tunnel after the head (CONNECT, protocol upgrades)
    };

    // Parses a head: the request line and the header fields up to and including the empty line.
    // Nothing for a head that is not a proxy request we can pass on safely (an origin-form target, a bad
    // request line, a bad field, a request smuggled through conflicting lengths, an unknown transfer
    // coding, a user name in the address).
    static std::optional<ProxyRequest> parse(std::string_view head);

    // The size of one line "hex-size[;extensions]" of a chunked body (the line without its CR LF); nothing
    // when it is not one.
    static std::optional<std::uint64_t> chunkSize(std::string_view line);

    const std::string& method() const { return m_method; }
    bool isConnect() const { return m_method == "CONNECT"; }
    // "http" or "https" (a tunnel); "ws" and "wss" targets count as "http" and "https".
    const std::string& scheme() const { return m_scheme; }
    // Lower case; an IPv6 address without its brackets.
    const std::string& host() const { return m_host; }
    std::uint16_t port() const { return m_port; }
    // The address the request is for, as the filter judges it: the absolute target of a request
    // ("http://host:port/path?query"), "https://host:port/" for a tunnel.
    const std::string& address() const { return m_address; }
    // "scheme://host:port", the key under which an upstream connection is reused.
    std::string origin() const;

    Body body() const { return m_body; }
    std::uint64_t contentLength() const { return m_contentLength; }

    // The head to send to the server itself: the target in origin form ("/path?query"), the proxy's own
    // fields (Proxy-Authorization, Proxy-Connection) removed.
    std::string headForServer() const;
    // The head to send to another proxy: as received, with Proxy-Authorization set to proxyAuthorization
    // when the client sent none and one is given.
    std::string headForProxy(std::string_view proxyAuthorization) const;

private:
    using Field = std::pair<std::string, std::string>; // name as sent, value trimmed

    std::string m_method;
    std::string m_target;
    std::string m_version;
    std::vector<Field> m_fields;

    std::string m_scheme;
    std::string m_host;
    std::uint16_t m_port = 0;
    std::string m_pathAndQuery; // origin form
    std::string m_address;
    Body m_body = Body::none;
    std::uint64_t m_contentLength = 0;
};

} // namespace zoobrix
