/*
 * Prepares the surroundings of an engine benchmark and offers helpers for its options, waiting and
 * figures. The constructor keeps an order: folders and their variables, the web server, its proxy
 * address, then GTK, which so starts with the environment complete. A failure returns early and
 * leaves ready() false.
 */
#include "support/enginebench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <thread>

namespace zoobrix::bench {

EngineBench::EngineBench(const char* name, const test::SiteMap& site)
{
    for (const char* sub : {"cache", "config", "share"}) {
        std::filesystem::create_directories(m_folder / sub);
    }
    setenv("XDG_CACHE_HOME", (m_folder / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_folder / "share").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    m_server =
        std::make_unique<test::WebServer>(ZOOBRIX_PYTHON, ZOOBRIX_TEST_SERVER, m_folder / "server", site);
    if (!m_server->ready()) {
        std::fprintf(stderr, "%s: the test web server did not start\n", name);
        return;
    }
    setenv("http_proxy", m_server->proxyAddress().c_str(), 1);
    setenv("no_proxy", "", 1);
    if (!gtk_init_check()) {
        std::fprintf(stderr, "%s: no display (run it under xvfb-run)\n", name);
        return;
    }
    Gtk::init_gtkmm_internals();
    m_ready = true;
}

// Names are looked for at odd positions only, and one without a value is ignored. Text that is no
// number counts as 0: "--count x" with least 1 gives 1.
int option(int argc, char** argv, const char* name, int fallback, int least)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], name) == 0) {
            return std::max(least, std::atoi(argv[i + 1]));
        }
    }
    return fallback;
}

bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // Does not block, so done() and the limit are checked even when no event comes; the sleep
        // keeps an idle loop from spinning.
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    return true;
}

// An even number of values gives the upper middle one: 3 for {1, 2, 3, 4}.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace zoobrix::bench
