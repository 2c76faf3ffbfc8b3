/*
 * Reads proxy settings from made-up environments and compares the addresses, the exceptions and
 * the flag for no proxy at all with a table. The reader gets its variables through a function, so
 * a map in each case takes the place of the process environment.
 */
#include "platform/network/proxyenvironment.h"

#include <gtest/gtest.h>
#include <map>

namespace zoobrix {
namespace {

struct ProxyCase
{
    const char* name;
    std::map<std::string, std::string> environment;
    std::string http;
    std::string https;
    std::vector<std::string> ignore;
    bool noProxyForAll = false;
};

class ProxyVariables : public ::testing::TestWithParam<ProxyCase>
{};

TEST_P(ProxyVariables, AreReadAsSchoolsSetThem)
{
    const ProxyCase& c = GetParam();
    const ProxyEnvironment proxies = ProxyEnvironment::read([&c](const char* name) -> const char* {
        const auto it = c.environment.find(name);
        // An absent variable gives null, as getenv does, while one set to nothing gives an empty
        // string; BlankIsUnset needs the second. The pointer stays good during the read because
        // the case owns the map.
        return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(proxies.httpProxy, c.http);
    EXPECT_EQ(proxies.httpsProxy, c.https);
    EXPECT_EQ(proxies.ignoreHosts, c.ignore);
    EXPECT_EQ(proxies.noProxyForAll, c.noProxyForAll);
    EXPECT_EQ(proxies.namesProxy(), !c.http.empty() || !c.https.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyVariables,
    ::testing::Values(
        ProxyCase{"Nothing", {}, "", "", {}},
        ProxyCase{
            "BareHostGetsHttp", {{"http_proxy", "proxy.school:3128"}}, "http://proxy.school:3128", "", {}},
        ProxyCase{"Trimmed", {{"http_proxy", "  http://p:1 \n"}}, "http://p:1", "", {}},
        ProxyCase{"Socks", {{"https_proxy", "socks5://p:1080"}}, "", "socks5://p:1080", {}},
        ProxyCase{"UpperHttpsRead", {{"HTTPS_PROXY", "p:2"}}, "", "http://p:2", {}},
        ProxyCase{"LowerWins", {{"https_proxy", "a:1"}, {"HTTPS_PROXY", "b:2"}}, "", "http://a:1", {}},
        ProxyCase{"UpperHttpIgnored", {{"HTTP_PROXY", "evil:80"}}, "", "", {}},
        ProxyCase{"BlankIsUnset", {{"http_proxy", "   "}, {"https_proxy", ""}}, "", "", {}},
        ProxyCase{
            "Exceptions",
            {{"http_proxy", "p:1"}, {"no_proxy", " .school.example, 10.0.0.0/8 ,,localhost:8080 intranet"}},
            "http://p:1",
            "",
            {".school.example", "10.0.0.0/8", "localhost:8080", "intranet"}},
        ProxyCase{"UpperExceptions",
                  {{"http_proxy", "p:1"}, {"NO_PROXY", "a.example"}},
                  "http://p:1",
                  "",
                  {"a.example"}},
        ProxyCase{"Everything", {{"http_proxy", "p:1"}, {"no_proxy", "*"}}, "http://p:1", "", {}, true}),
    [](const ::testing::TestParamInfo<ProxyCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace zoobrix
