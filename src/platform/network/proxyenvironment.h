#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zoobrix {

// The proxies that the environment names, as schools set them for every program: http_proxy,
// https_proxy (or HTTPS_PROXY) and no_proxy (or NO_PROXY); the lower-case name wins. The upper-case
// HTTP_PROXY is not read, as by most tools: a CGI-style environment may carry a request's "Proxy:"
// header under that name.
struct ProxyEnvironment
{
    std::string httpProxy;  // the proxy for http addresses ("" for none); a bare "host:port" gets "http://"
    std::string httpsProxy; // the proxy for https addresses
    // The exceptions of no_proxy: separated by commas or blanks, each a host, a domain (".school.example"
    // or "*.school.example"), an address, an address range, optionally with a port.
    std::vector<std::string> ignoreHosts;
    bool noProxyForAll = false; // no_proxy "*": every address is reached directly

    // Whether the environment names any proxy (then it replaces the desktop's settings).
    bool namesProxy() const { return !httpProxy.empty() || !httpsProxy.empty(); }

    using Lookup = std::function<const char*(const char* name)>;
    // Reads the variables through lookup (the process environment when none is given).
    static ProxyEnvironment read(const Lookup& lookup = {});
};

} // namespace zoobrix
