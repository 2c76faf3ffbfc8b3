#pragma once

#include "support/tempdir.h"
#include "support/webserver.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace zoobrix::bench {

// What a benchmark of the real engine needs: folders of its own for the engine's caches and settings, the
// test web server on 127.0.0.1 as the proxy of every host, and the display (run it under xvfb-run).
class EngineBench
{
public:
    // name is the benchmark's name in its messages.
    EngineBench(const char* name, const test::SiteMap& site);

    // Whether the server runs and the display could be opened (a message said what failed).
    bool ready() const { return m_ready; }
    test::WebServer& server() { return *m_server; }
    // A scratch folder of the benchmark, removed at the end.
    const std::filesystem::path& folder() const { return m_folder.path(); }

private:
    test::TempDir m_folder;
    std::unique_ptr<test::WebServer> m_server;
    bool m_ready = false;
};

// The value of "--name N" on the command line (at least least), or fallback.
int option(int argc, char** argv, const char* name, int fallback, int least);

// Runs the main loop until done() or limit; false when the limit came first.
bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit);

double median(std::vector<double> values);

} // namespace zoobrix::bench
