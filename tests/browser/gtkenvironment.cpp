/*
 * Sets up GTK once for the whole test program and gives the tests a way to run its main loop. A
 * global test environment makes a temporary folder, points the toolkit's environment variables at
 * it and only then starts GTK. Tests call runUntil or runFor to let timers and events go on, and
 * TearDown uses the same loop before the folder is removed.
 */
#include "gtkenvironment.h"

#include "support/tempdir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <memory>
#include <thread>

namespace zoobrix::test {

namespace {

class GtkEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_scratch = std::make_unique<TempDir>();
        for (const char* folder : {"cache", "data", "config", "runtime"}) {
            std::filesystem::create_directories(m_scratch->path() / folder);
        }
        // The XDG base directory rules require a runtime folder that its owner alone can access.
        std::filesystem::permissions(m_scratch->path() / "runtime", std::filesystem::perms::owner_all);
        setenv("XDG_CACHE_HOME", (m_scratch->path() / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_scratch->path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_scratch->path() / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_scratch->path() / "runtime").c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("GST_PLUGIN_FEATURE_RANK", "openalsink:NONE,pulsesink:NONE,jackaudiosink:NONE", 1);
        // Port 1 on the loopback address: every request the engine makes fails at once, locally.
        setenv("http_proxy", "http://127.0.0.1:1", 1);
        setenv("https_proxy", "http://127.0.0.1:1", 1);
        setenv("no_proxy", "", 1);
        unsetenv("ZOOBRIX_COMMON_APPDATA");
        // Comes after the setenv calls, since libraries may read these variables once, while
        // starting, and keep what they found.
        gtk_init();
        Gtk::init_gtkmm_internals();
    }

    void TearDown() override
    {
        runFor(std::chrono::milliseconds(50));
        m_scratch.reset();
    }

    // Static so that gtkScratchFolder can reach it without the environment object. It is null
    // before SetUp and after TearDown, so that function may be called only in between.
    static std::unique_ptr<TempDir> m_scratch;
};

std::unique_ptr<TempDir> GtkEnvironment::m_scratch;

// Registered while static variables are initialised, before the tests run. GoogleTest owns the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

} // namespace

const std::filesystem::path& gtkScratchFolder()
{
    return GtkEnvironment::m_scratch->path();
}

// done() is asked before the first step and once more at the deadline. A step doesn't wait for
// events, hence the 2 ms sleep when nothing was ready. One long callback can overrun the deadline.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return done();
        }
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

void runFor(std::chrono::milliseconds time)
{
    runUntil([] { return false; }, time);
}

} // namespace zoobrix::test
