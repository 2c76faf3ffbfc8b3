/*
 * Runs package fetches over real HTTP and checks the returned result, the progress callbacks and
 * the file left on disk. One server process and its folder serve the whole suite, while the target
 * folder is new for each test. The fetch call blocks its caller but keeps the GLib main loop
 * turning, and the tests rely on this to count timer ticks and to cancel from within a callback.
 */
#include "support/tempdir.h"
#include "support/transferservers.h"
#include "themes/packagefetch.h"

#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

namespace fs = std::filesystem;

// Fetches against the test's own HTTP server on 127.0.0.1 (no proxy).
class PackageFetchTest : public testing::Test
{
protected:
    // The folder comes first because the servers are given its path.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<TempDir>();
        s_servers = std::make_unique<TransferServers>(ZOOBRIX_SYSTEM_PYTHON, ZOOBRIX_TRANSFER_SERVER,
                                                      s_folder->path());
    }
    // Reverse order of the setup: the servers go before the folder they were given is removed.
    static void TearDownTestSuite()
    {
        s_servers.reset();
        s_folder.reset();
    }
    // A failed assertion here makes GoogleTest skip the test body, so a server that did not start
    // shows its own output instead of a row of failed fetches.
    void SetUp() override { ASSERT_TRUE(s_servers->ready()) << s_servers->output(); }

    static Transfer::Options options()
    {
        Transfer::Options result;
        result.httpProxy = "";
        result.stallSeconds = 20;
        return result;
    }

    TempDir m_root;
    static std::unique_ptr<TempDir> s_folder;
    static std::unique_ptr<TransferServers> s_servers;
};

std::unique_ptr<TempDir> PackageFetchTest::s_folder;
std::unique_ptr<TransferServers> PackageFetchTest::s_servers;

TEST_F(PackageFetchTest, ReportsTheSizeAndTheBytesWhileTheLoopTurns)
{
    PackageFetch fetch(options());
    std::int64_t total = -1;
    std::vector<std::int64_t> received;
    int ticks = 0;
    // The main loop keeps running other work while the fetch waits.
    const guint timer = g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return G_SOURCE_CONTINUE;
        },
        &ticks);
    // The size callback sets total, and the byte counts are collected so that the last one can be
    // compared with the full 200000.
    const bool done = fetch.fetch(s_servers->http("/slow/200000"), m_root / "Vogels.zpk",
                                  {[&](std::int64_t size) { total = size; },
                                   [&](std::int64_t bytes, std::int64_t) { received.push_back(bytes); }});
    // The timer writes to ticks on this stack frame and would go on doing so, so it must be
    // removed before the function returns.
    g_source_remove(timer);
    EXPECT_TRUE(done);
    EXPECT_EQ(total, 200000);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), 200000);
    EXPECT_GT(ticks, 5);
    EXPECT_EQ(fs::file_size(m_root / "Vogels.zpk"), 200000u);
}

TEST_F(PackageFetchTest, CancelEndsTheFetchAndLeavesNoFile)
{
    PackageFetch fetch(options());
    // Cancels from inside the progress callback, while fetch() is still on the stack. The size
    // callback is left empty, which the fetch has to accept.
    const bool done = fetch.fetch(s_servers->http("/slow/5000000"), m_root / "Vogels.zpk",
                                  {{}, [&](std::int64_t, std::int64_t) { fetch.cancel(); }});
    EXPECT_FALSE(done);
    EXPECT_FALSE(fetch.running());
    EXPECT_FALSE(fs::exists(m_root / "Vogels.zpk"));
}

TEST_F(PackageFetchTest, FailuresAreFailures)
{
    // One path the server does not have, and one where the transfer breaks off; neither may leave
    // a partial file behind.
    for (const char* path : {"/missing.zpk", "/drop/100000"}) {
        PackageFetch fetch(options());
        EXPECT_FALSE(fetch.fetch(s_servers->http(path), m_root / "Vogels.zpk", {})) << path;
        EXPECT_FALSE(fs::exists(m_root / "Vogels.zpk")) << path;
    }
    PackageFetch fetch(options());
    // Relies on no server listening on port 1, so the connection itself fails.
    EXPECT_FALSE(fetch.fetch("http://127.0.0.1:1/Vogels.zpk", m_root / "Vogels.zpk", {}));
}

} // namespace
} // namespace zoobrix::test
