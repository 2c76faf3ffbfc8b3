/*
 * Writes a site map as JSON, starts the test server on it and reads back what the server logged.
 * The constructor waits for a port to appear in a file, and m_port stays 0 if none does. The log
 * file is the only source for the request queries: requests() splits it into lines, count()
 * filters those, and waitFor() polls count(), so each query reads the whole log afresh.
 */
#include "support/webserver.h"

#include "support/tempdir.h"

#include <charconv>
#include <cstdio>
#include <thread>

namespace zoobrix::test {

namespace {

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // there and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c; // UTF-8 passes as it is
            }
        }
    }
    return out + "\"";
}

bool matches(std::string_view line, std::string_view request)
{
    if (request.ends_with('*')) {
        return line.starts_with(request.substr(0, request.size() - 1));
    }
    return line == request;
}

} // namespace

std::string siteMapJson(const SiteMap& site)
{
    std::string json = "{";
    bool first = true;
    for (const auto& [address, page] : site) {
        // The separator goes before each entry except the first, because JSON allows no trailing
        // comma. An empty site gives just the two braces.
        json += first ? "\n" : ",\n";
        first = false;
        json += jsonString(address) + ": {\"status\": " + std::to_string(page.status) +
                ", \"type\": " + jsonString(page.type) + ", \"body\": " + jsonString(page.body) +
                ", \"headers\": {";
        bool firstHeader = true;
        for (const auto& [name, value] : page.headers) {
            json += (firstHeader ? "" : ", ") + jsonString(name) + ": " + jsonString(value);
            firstHeader = false;
        }
        json += "}}";
    }
    return json + "\n}\n";
}

WebServer::WebServer(const std::filesystem::path& python, const std::filesystem::path& script,
                     const std::filesystem::path& folder, const SiteMap& site)
    : m_log(folder / "server.log")
{
    std::filesystem::create_directories(folder);
    writeBytes(folder / "site.json", siteMapJson(site));
    // Empties the log before the server starts, so lines from an earlier run in the same folder
    // are not counted.
    writeBytes(m_log, "");
    const std::filesystem::path portFile = folder / "port";
    m_process = std::make_unique<ChildProcess>(
        python,
        std::vector<std::string>{script.string(), "--site", (folder / "site.json").string(), "--log",
                                 m_log.string(), "--port-file", portFile.string(), "--lifetime", "900"},
        ChildProcess::Options{{}, folder / "server.out"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_process->running() && std::chrono::steady_clock::now() < end) {
        const std::string text = readBytes(portFile);
        int port = 0;
        // from_chars stops at the first non-digit, so "8080\n" gives 8080. An empty or unreadable
        // number leads to another try until the child ends or the time is up.
        if (!text.empty() &&
            std::from_chars(text.data(), text.data() + text.size(), port).ec == std::errc() && port > 0) {
            m_port = port;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::string> WebServer::requests() const
{
    std::vector<std::string> lines;
    std::string line;
    // A line counts only once its newline is there: "GET a\nGET" yields one request, "GET a".
    for (const char c : readBytes(m_log)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines; // a line still being written is left out
}

std::size_t WebServer::count(std::string_view request) const
{
    std::size_t n = 0;
    for (const std::string& line : requests()) {
        n += matches(line, request) ? 1 : 0;
    }
    return n;
}

bool WebServer::waitFor(std::string_view request, std::size_t times, std::chrono::milliseconds deadline) const
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The count comes before the deadline check, so times = 0 succeeds at once and even a zero
    // deadline gets one look at the log.
    while (count(request) < times) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace zoobrix::test
