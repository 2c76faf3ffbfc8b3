/*
 * Collects the proxy settings from environment variables, taking the first usable spelling of
 * each. read() completes the proxy addresses with a scheme and splits the exceptions into a list,
 * with "*" kept apart as a flag.
 */
#include "platform/network/proxyenvironment.h"

#include "base/text.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace zoobrix {

namespace {

// The first of the variables that is set and not blank, trimmed.
std::string firstValue(const ProxyEnvironment::Lookup& lookup, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* value = lookup(name);
        // A blank value counts as unset, so the next name gets its turn.
        if (value != nullptr && !trimmed(value, whitespace).empty()) {
            return std::string(trimmed(value, whitespace));
        }
    }
    return {};
}

std::string proxyAddress(std::string value)
{
    // An empty value stays empty, because namesProxy() takes any text for a proxy.
    if (!value.empty() && value.find("://") == std::string::npos) {
        value.insert(0, "http://");
    }
    return value;
}

} // namespace

ProxyEnvironment ProxyEnvironment::read(const Lookup& lookup)
{
    const Lookup get = lookup ? lookup : Lookup([](const char* name) { return std::getenv(name); });
    ProxyEnvironment proxies;
    proxies.httpProxy = proxyAddress(firstValue(get, {"http_proxy"}));
    proxies.httpsProxy = proxyAddress(firstValue(get, {"https_proxy", "HTTPS_PROXY"}));

    const std::string noProxy = firstValue(get, {"no_proxy", "NO_PROXY"});
    std::size_t start = 0;
    while (start < noProxy.size()) {
        std::size_t end = noProxy.find_first_of(", \t", start);
        if (end == std::string::npos) {
            end = noProxy.size();
        }
        // "a, b" is cut into "a", "" and "b"; the empty piece between comma and blank is dropped
        // below.
        const std::string_view host =
            trimmed(std::string_view(noProxy).substr(start, end - start), whitespace);
        if (host == "*") {
            proxies.noProxyForAll = true;
        } else if (!host.empty()) {
            proxies.ignoreHosts.emplace_back(host);
        }
        start = end + 1;
    }
    return proxies;
}

} // namespace zoobrix
