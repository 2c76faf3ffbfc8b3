#pragma once

#include "platform/network/upstreamproxies.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zoobrix {

// The network guard: an HTTP proxy on 127.0.0.1 that the engine sends all of its traffic through, so that
// no request of a page (the page itself, its resources, WebSockets, the requests of workers and service
// workers, beacons, anything the engine's network process sends) reaches a host the filter refuses,
// whichever road inside the engine it took. Each request's address is judged before anything of it
// leaves the computer; what is allowed goes on as the engine sent it, directly or through the user's own
// proxies (UpstreamProxies).
//
// It serves only connections of this user's own processes (the engine's network process): a connection
// from another user's process is closed unheard. It runs on threads of its own, one per connection, so a
// busy window never holds up a page's traffic.
class FilteringProxy
{
public:
    // Whether the request for address (ProxyRequest::address: "http://host/path" for a request,
    // "https://host:port/" for a tunnel) is refused. Called on the proxy's threads, several at once.
    using Judge = std::function<bool(const std::string& address)>;

    FilteringProxy(Judge refuses, UpstreamProxies upstream);
    // Ends every connection and waits for the proxy's threads.
    ~FilteringProxy();
    FilteringProxy(const FilteringProxy&) = delete;
    FilteringProxy& operator=(const FilteringProxy&) = delete;

    // Whether it listens (it could bind a port on 127.0.0.1).
    bool listening() const;
    std::uint16_t port() const;
    // "http://127.0.0.1:<port>", the proxy address for the engine; empty when it does not listen.
    std::string address() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace zoobrix
