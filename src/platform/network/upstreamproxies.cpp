/*
 * Turns the proxy settings into a GIO resolver once, then answers for each origin how to reach it.
 * The resolver comes from the environment's variables or from the desktop, and route() asks it the
 * same way in both cases. route() starts from a direct route and changes it only when the lookup
 * names a proxy. An HTTP proxy is taken apart into host, port and authorization, while any other
 * kind keeps its whole address for GIO.
 */
#include "platform/network/upstreamproxies.h"

#include "base/glibptr.h"
#include "base/log.h"

#include <utility>
#include <vector>

namespace zoobrix {

UpstreamProxies UpstreamProxies::fromEnvironment()
{
    const ProxyEnvironment environment = ProxyEnvironment::read();
    // An environment that turns proxies off for all hosts counts as a setting too, so the
    // desktop's proxies are not consulted then.
    if (environment.namesProxy() || environment.noProxyForAll) {
        return UpstreamProxies(environment);
    }
    UpstreamProxies proxies;
    // GIO keeps ownership of the default resolver, hence share() here, while the constructor
    // adopts the new resolvers it creates.
    proxies.m_resolver = GObjectRef<GProxyResolver>::share(g_proxy_resolver_get_default());
    return proxies;
}

UpstreamProxies::UpstreamProxies(const ProxyEnvironment& environment)
{
    // Turning proxies off for all hosts wins over any proxy named beside it.
    if (environment.noProxyForAll || !environment.namesProxy()) {
        m_resolver = GObjectRef<GProxyResolver>::adopt(g_simple_proxy_resolver_new("direct://", nullptr));
        return;
    }
    std::vector<gchar*> ignore;
    for (const std::string& host : environment.ignoreHosts) {
        ignore.push_back(const_cast<gchar*>(host.c_str()));
    }
    // GIO reads the list up to a null pointer, so this entry must come last.
    ignore.push_back(nullptr);
    // No default proxy: addresses of other schemes are reached directly.
    m_resolver = GObjectRef<GProxyResolver>::adopt(g_simple_proxy_resolver_new("direct://", ignore.data()));
    auto* simple = G_SIMPLE_PROXY_RESOLVER(m_resolver.get());
    if (!environment.httpProxy.empty()) {
        g_simple_proxy_resolver_set_uri_proxy(simple, "http", environment.httpProxy.c_str());
    }
    if (!environment.httpsProxy.empty()) {
        g_simple_proxy_resolver_set_uri_proxy(simple, "https", environment.httpsProxy.c_str());
    }
}

UpstreamProxies::Route UpstreamProxies::route(const std::string& scheme, const std::string& host,
                                              std::uint16_t port, GCancellable* cancellable) const
{
    Route route;
    if (!m_resolver) {
        return route;
    }
    const std::string hostPart = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string uri = scheme + "://" + hostPart + ":" + std::to_string(port);
    GErrorPtr error;
    const GStrvPtr proxies(
        g_proxy_resolver_lookup(m_resolver.get(), uri.c_str(), cancellable, outPtr(error)));
    // Failure and cancel both return a direct route, so a caller that cancels must check its
    // cancellable itself.
    if (!proxies) {
        // A proxy the settings name but that cannot be looked up is worth knowing of; a cancel is not.
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            logDebug("network guard: the proxy lookup for %s was cancelled", uri.c_str());
        } else {
            logWarning("network guard: no proxy setting for %s (%s): direct", uri.c_str(), messageOf(error));
        }
        return route;
    }
    const std::string first = proxies.get()[0] ? proxies.get()[0] : "direct://";
    if (first == "direct://") {
        return route;
    }
    // The flag splits the user name from the password; without it both would come back as one
    // string.
    const GUriPtr uriOfProxy(g_uri_parse(first.c_str(), G_URI_FLAGS_HAS_PASSWORD, nullptr));
    GUri* parsed = uriOfProxy.get();
    if (parsed == nullptr || g_uri_get_host(parsed) == nullptr) {
        // A setting we cannot read is passed to GIO, which refuses it as the engine would.
        route.kind = Route::Kind::other;
        route.proxy = first;
        return route;
    }
    const std::string proxyScheme = g_uri_get_scheme(parsed);
    const char* user = g_uri_get_user(parsed);
    const char* password = g_uri_get_password(parsed);
    route.proxyHost = g_uri_get_host(parsed);
    const int proxyPort = g_uri_get_port(parsed);
    if (proxyScheme == "http") {
        route.kind = Route::Kind::httpProxy;
        // GLib gives -1 when the address has no port, and 8080 is used then.
        route.proxyPort = static_cast<std::uint16_t>(proxyPort > 0 ? proxyPort : 8080);
        if (user != nullptr && *user != '\0') {
            // The parts come decoded ("%20" is a blank).
            const std::string credentials = std::string(user) + ":" + (password ? password : "");
            // "u:a%20b" in the address is encoded as "u:a b"; without a password the colon still
            // stays, as in "u:".
            const GCharPtr encoded(
                g_base64_encode(reinterpret_cast<const guchar*>(credentials.data()), credentials.size()));
            route.authorization = std::string("Basic ") + encoded.get();
        }
    } else {
        route.kind = Route::Kind::other;
    }
    const std::string hostForUri =
        route.proxyHost.find(':') != std::string::npos ? "[" + route.proxyHost + "]" : route.proxyHost;
    // Rebuilt from its parts to leave the user name and password out; they travel in authorization
    // instead.
    route.proxy = proxyScheme + "://" + hostForUri + (proxyPort > 0 ? ":" + std::to_string(proxyPort) : "");
    if (route.kind == Route::Kind::other) {
        route.proxy = first; // GIO needs the user name and password of a SOCKS proxy
    }
    return route;
}

} // namespace zoobrix
