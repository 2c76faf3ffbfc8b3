#pragma once

#include "base/gobjectref.h"
#include "platform/network/proxyenvironment.h"

#include <cstdint>
#include <gio/gio.h>
#include <string>

namespace zoobrix {

// The proxies between this computer and the internet, as the user set them: those the environment names
// (http_proxy, https_proxy, no_proxy) or else the desktop's proxy settings. The network guard reaches
// every site through them, as the engine itself did before the guard stood in front of it.
class UpstreamProxies
{
public:
    // How one origin is reached.
    struct Route
    {
        enum class Kind
        {
            direct,    // a connection to the host itself
            httpProxy, // an HTTP proxy: requests and tunnels are passed on to it as the engine sent them
            other,     // another kind of proxy (SOCKS, a proxy spoken to over TLS): GIO speaks it
        };
        Kind kind = Kind::direct;
        std::string proxy;     // the proxy's address ("http://proxy.school:3128"), without user name
        std::string proxyHost; // for httpProxy
        std::uint16_t proxyPort = 0;
        std::string authorization; // "Basic ..." when the proxy's address carries a user name
    };

    // The proxies of the environment when it names any, else the desktop's.
    static UpstreamProxies fromEnvironment();
    // The proxies the environment names (tests give their own).
    explicit UpstreamProxies(const ProxyEnvironment& environment);
    UpstreamProxies(UpstreamProxies&& other) noexcept = default;
    UpstreamProxies& operator=(UpstreamProxies&& other) noexcept = default;
    UpstreamProxies(const UpstreamProxies&) = delete;
    UpstreamProxies& operator=(const UpstreamProxies&) = delete;

    // The route to scheme://host:port ("http" or "https"); the first proxy the settings give. May block
    // (a proxy auto-configuration script is fetched); cancellable. Never throws.
    Route route(const std::string& scheme, const std::string& host, std::uint16_t port,
                GCancellable* cancellable) const;

    // The resolver itself (not owned by the caller).
    GProxyResolver* resolver() const { return m_resolver.get(); }

private:
    UpstreamProxies() = default;

    GObjectRef<GProxyResolver> m_resolver;
};

} // namespace zoobrix
