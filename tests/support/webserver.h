#pragma once

#include "support/childprocess.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zoobrix::test {

// One answer of the test web server.
struct SitePage
{
    int status = 200;
    std::string type = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// A header of a SitePage by this name is not sent: its value names a file whose bytes (any bytes, not
// only text) are the answer's body.
inline constexpr const char* bodyFileHeader = "X-Test-Body-File";

// Absolute addresses ("http://kids.example/page") and their answers; any other address answers 404.
using SiteMap = std::map<std::string, SitePage>;

// The site map in the JSON form that tests/support/testserver.py reads.
std::string siteMapJson(const SiteMap& site);

// The test web server (tests/support/testserver.py) running on 127.0.0.1, reached as an HTTP proxy: a
// browser started with http_proxy=proxyAddress() sends it every host name. Its request log ("METHOD URL"
// per line) is the evidence of what was fetched. The server's files live in folder; it stops when the
// object goes.
class WebServer
{
public:
    WebServer(const std::filesystem::path& python, const std::filesystem::path& script,
              const std::filesystem::path& folder, const SiteMap& site);

    // Whether the server listens (it had up to 20 seconds to start).
    bool ready() const { return m_port > 0; }
    int port() const { return m_port; }
    std::string proxyAddress() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // The requests received so far, oldest first ("GET http://kids.example/").
    std::vector<std::string> requests() const;
    // How many requests equal request exactly, or begin with it when it ends with "*".
    std::size_t count(std::string_view request) const;
    // Waits until count(request) reaches times; false when the deadline passed first.
    bool waitFor(std::string_view request, std::size_t times, std::chrono::milliseconds deadline) const;

private:
    std::filesystem::path m_log;
    std::unique_ptr<ChildProcess> m_process;
    int m_port = 0;
};

} // namespace zoobrix::test
