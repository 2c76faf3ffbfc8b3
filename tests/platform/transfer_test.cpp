// File transfers against a real HTTP server and a real FTP server on 127.0.0.1
// (tests/support/transferserver.py), with the events delivered by the GLib main loop of this thread.

#include "platform/network/transfer.h"
#include "support/childprocess.h"
#include "support/tempdir.h"
#include "support/transferservers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <glib.h>
#include <gtest/gtest.h>
#include <iostream>
#include <netinet/in.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The bytes the server sends for a file of size bytes.
std::string pattern(std::size_t size)
{
    // The bytes run 3, 10, 17 and so on, wrapping from 255 at index 36 to 6 at index 37. The
    // sequence repeats after 256 bytes, so a lost or shifted byte shows up in the comparison.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((7 * i + 3) % 256);
    }
    return bytes;
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which asks the kernel to pick a free one at bind; getsockname then reads
    // which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Linux keeps one entry in this folder for each thread of the process.
std::size_t threadCount()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) {
        ++n;
    }
    return n;
}

// Runs this thread's GLib main loop until done() holds or the deadline (generous, for a loaded machine)
// passed; whether done() holds.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 60s)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The iteration below blocks until some source is ready. This timer wakes it every 20 ms, so
    // that done() and the deadline are checked even when no event comes.
    const guint tick = g_timeout_add(
        20, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    // Asked once more, so a condition met in the last iteration before the deadline still counts.
    // done() therefore has to bear being called repeatedly.
    return done();
}

// The files in a folder, by name.
std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no particular order, and the tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Every event of one transfer, in the order it arrived, with the thread it arrived on.
struct Recorder
{
    struct Record
    {
        // One of "started", "progress" or "finished". The numbers and the result that a kind does
        // not carry keep their defaults.
        std::string kind;
        std::int64_t received = 0;
        std::int64_t total = 0;
        TransferResult result;
        std::thread::id thread;
    };
    std::vector<Record> records;

    // The callbacks hold a pointer to this recorder, so it must stay in place and outlive the
    // transfer. The tests declare it before the transfer, which is then destroyed first.
    Transfer::Events events()
    {
        return {[this](std::int64_t total) {
                    records.push_back({"started", 0, total, {}, current()});
                },
                [this](std::int64_t received, std::int64_t total) {
                    records.push_back({"progress", received, total, {}, current()});
                },
                [this](const TransferResult& result) {
                    records.push_back({"finished", 0, 0, result, current()});
                }};
    }
    // Looks at the last record only, so an event arriving after the end would make this false
    // again.
    bool finished() const { return !records.empty() && records.back().kind == "finished"; }
    std::int64_t received() const
    {
        // Searches from the end, so the newest progress counts; before the first progress event
        // the answer is 0.
        for (auto record = records.rbegin(); record != records.rend(); ++record) {
            if (record->kind == "progress") {
                return record->received;
            }
        }
        return 0;
    }
    static std::thread::id current() { return std::this_thread::get_id(); }
};

// The servers, started for each test in a folder of their own; the FTP server serves films/clip.mpg.
constexpr std::size_t ftpFileSize = 70000;

class TransferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Direct unless a test names a proxy, whatever the machine's environment says.
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "NO_PROXY"}) {
            unsetenv(name);
        }
        setenv("no_proxy", "127.0.0.1,localhost", 1);

        // Has to exist even for transfers that fail, as filesIn throws for a missing folder.
        fs::create_directories(m_downloads);
        m_servers = std::make_unique<test::TransferServers>(ZOOBRIX_SYSTEM_PYTHON, ZOOBRIX_TRANSFER_SERVER,
                                                            m_dir.path());
        // A failed assertion here ends SetUp before the ports are read, and the test body does not
        // run.
        ASSERT_TRUE(m_servers->ready()) << m_servers->output();
        test::writeBytes(m_servers->ftpRoot() / "films/clip.mpg", pattern(ftpFileSize));
        m_httpPort = m_servers->httpPort();
        m_ftpPort = m_servers->ftpPort();
        m_closedPort = closedPort();
    }

    // address with {http}, {ftp} and {closed} replaced by the ports.
    std::string address(std::string text) const
    {
        // Replaces the first occurrence of each placeholder: with 8123 as the HTTP port,
        // "{http}/file/10" becomes "8123/file/10".
        for (const auto& [name, port] : {std::pair{"{http}", m_httpPort}, std::pair{"{ftp}", m_ftpPort},
                                         std::pair{"{closed}", m_closedPort}}) {
            const auto at = text.find(name);
            if (at != std::string::npos) {
                text.replace(at, std::string_view(name).size(), std::to_string(port));
            }
        }
        return text;
    }

    // The HTTP server plays the proxy as well, so this is its own port.
    std::string proxy() const { return "http://127.0.0.1:" + std::to_string(m_httpPort); }

    // Must be declared before m_downloads, whose initialiser uses it, and before m_servers, so
    // that the servers object is destroyed before the folder it works in.
    test::TempDir m_dir;
    fs::path m_downloads = m_dir / "downloads";
    std::unique_ptr<test::TransferServers> m_servers;
    int m_httpPort = 0;
    int m_ftpPort = 0;
    int m_closedPort = 0;
};

struct FetchCase
{
    std::string name;
    std::string address;
    bool viaProxy = false;
    std::int64_t size = -1; // the file's size; -1: the transfer fails
    bool existingTarget = false;
    // Makes the target's parent an ordinary file, so creating the target fails even for root, whom
    // folder permissions would not stop.
    bool folderIsAFile = false;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the raw bytes.
void PrintTo(const FetchCase& c, std::ostream* out)
{
    *out << c.name;
}

class TransferFetch : public TransferTest, public testing::WithParamInterface<FetchCase>
{};

TEST_P(TransferFetch, deliversTheWholeFileOrLeavesNone)
{
    const FetchCase& c = GetParam();
    fs::path folder = m_downloads;
    if (c.folderIsAFile) {
        test::writeBytes(m_downloads / "notafolder", "x");
        folder = m_downloads / "notafolder";
    }
    const fs::path target = folder / "clip.mpg";
    const std::string oldBytes = "the file that was here before";
    if (c.existingTarget) {
        test::writeBytes(target, oldBytes);
    }

    Recorder recorder;
    Transfer::Options options;
    if (c.viaProxy) {
        options.httpProxy = proxy();
    }
    const auto transfer = Transfer::fetch(address(c.address), target, recorder.events(), options);
    // The recorder's last record is "finished" from here on, which makes records.back() below
    // valid and the one that holds the result.
    ASSERT_TRUE(runUntil([&] { return recorder.finished(); }));
    EXPECT_FALSE(transfer->running());

    const auto& records = recorder.records;
    for (const auto& record : records) {
        EXPECT_EQ(record.thread, Recorder::current()) << record.kind;
    }
    // Exactly one end is allowed: the wait above would also be satisfied by a second "finished"
    // after the first.
    ASSERT_EQ(
        std::count_if(records.begin(), records.end(), [](const auto& r) { return r.kind == "finished"; }), 1);
    const TransferResult& result = records.back().result;

    if (c.size >= 0) {
        ASSERT_EQ(result.status, TransferStatus::done) << result.error;
        EXPECT_EQ(test::readBytes(target), pattern(static_cast<std::size_t>(c.size)));
        // At least one start, one progress and one end. The loop below skips the first and last
        // records: of five, it checks indexes 1 to 3.
        ASSERT_GE(records.size(), 3U);
        EXPECT_EQ(records.front().kind, "started");
        EXPECT_EQ(records.front().total, c.size);
        std::int64_t last = 0;
        for (std::size_t i = 1; i + 1 < records.size(); ++i) {
            EXPECT_EQ(records[i].kind, "progress") << i;
            EXPECT_GE(records[i].received, last) << i;
            EXPECT_EQ(records[i].total, c.size) << i;
            last = records[i].received;
        }
        // The last progress must report the full size; a transfer that ends without reporting its
        // final bytes fails here.
        EXPECT_EQ(last, c.size);
        // The target must be the only file left, so a partial file under another name would fail
        // the test too.
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"clip.mpg"});
    } else {
        EXPECT_EQ(result.status, TransferStatus::failed);
        EXPECT_FALSE(result.error.empty());
        if (c.existingTarget) {
            // A failed transfer must not touch the old file, even when part of the new one had
            // already arrived.
            EXPECT_EQ(test::readBytes(target), oldBytes);
            EXPECT_EQ(filesIn(folder), std::vector<std::string>{"clip.mpg"});
        } else if (!c.folderIsAFile) {
            // Not checked when the folder is a file, since listing it would throw.
            EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
        }
    }
}

// Rows that name no size keep -1 and so expect a failure. DroppedConnectionKeepsTheOldFile gives
// -1 explicitly to reach the existingTarget field after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferFetch,
    testing::Values(
        FetchCase{"HttpFile", "http://127.0.0.1:{http}/file/300000", false, 300000},
        // Through the proxy alone can it arrive: nothing listens at the address's own port.
        FetchCase{"ThroughTheProxy", "http://127.0.0.1:{closed}/file/5000", true, 5000},
        FetchCase{"RedirectFollowed", "http://127.0.0.1:{http}/redirect-file", false, 20000},
        // ftp:// goes direct: the (HTTP) proxy would not know the file.
        FetchCase{"FtpFileReplacesTheOldOne", "ftp://127.0.0.1:{ftp}/films/clip.mpg", true, ftpFileSize,
                  true},
        FetchCase{"NotFound", "http://127.0.0.1:{http}/missing.mpg"},
        FetchCase{"DroppedConnectionKeepsTheOldFile", "http://127.0.0.1:{http}/drop/100000", false, -1, true},
        FetchCase{"FtpMissingFile", "ftp://127.0.0.1:{ftp}/films/none.mpg"},
        FetchCase{"ConnectionRefused", "http://127.0.0.1:{closed}/file/10"},
        FetchCase{"FolderNotWritable", "http://127.0.0.1:{http}/file/10", false, -1, false, true}),
    [](const testing::TestParamInfo<FetchCase>& param) { return param.param.name; });

// Ending a transfer in the middle, by cancel() or by destroying it: the worker ends at once, the partial
// file goes, and no event follows.
class TransferEnd : public TransferTest, public testing::WithParamInterface<bool>
{};

TEST_P(TransferEnd, inTheMiddleLeavesNothing)
{
    const bool destroy = GetParam();
    // Counted after SetUp has started the servers and before the fetch, so a difference at the end
    // comes from the transfer.
    const std::size_t threadsBefore = threadCount();
    Recorder recorder;
    auto transfer = Transfer::fetch(address("http://127.0.0.1:{http}/slow/50000000"),
                                    m_downloads / "clip.mpg", recorder.events(), {});
    // Waits for the first received bytes, so the transfer is ended while data is flowing and not
    // before it has begun.
    ASSERT_TRUE(runUntil([&] { return recorder.received() > 0; }));
    ASSERT_FALSE(recorder.finished());

    const auto before = std::chrono::steady_clock::now();
    if (destroy) {
        transfer.reset();
    } else {
        transfer->cancel();
        EXPECT_FALSE(transfer->running());
    }
    const auto took = std::chrono::steady_clock::now() - before;
    std::cout << (destroy ? "destroying" : "cancel()") << " took "
              << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " us\n";

    // The main loop has not run since the transfer was ended, so the worker must be gone by the
    // time cancel() or the destructor returns.
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(filesIn(m_downloads), std::vector<std::string>{});
    const std::size_t events = recorder.records.size();
    // The condition never holds, so the loop runs for the full 300 ms and would deliver an event
    // still queued; the count must stay the same.
    runUntil([] { return false; }, 300ms);
    EXPECT_EQ(recorder.records.size(), events);
    // After reset() the pointer is null, so only the cancelled transfer can be called again.
    if (!destroy) {
        transfer->cancel(); // once more: nothing left to do
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TransferEnd, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Destroyed" : "Cancelled";
                         });

struct HeadCase
{
    std::string name;
    std::string address;
    bool ok = false;
    // 0 where no HTTP response came, as with a refused connection or an ftp address.
    long status = 0;
    std::string contentType;
    // The header's text, not a number: "abc" is expected back unchanged, while nullopt means there
    // was no such header.
    std::optional<std::string> contentLength;
};

void PrintTo(const HeadCase& c, std::ostream* out)
{
    *out << c.name;
}

class TransferHead : public TransferTest, public testing::WithParamInterface<HeadCase>
{};

TEST_P(TransferHead, reportsTheFinalResponsesHeaders)
{
    const HeadCase& c = GetParam();
    // Collects results in a list, so a callback that runs twice is noticed.
    std::vector<HeadResult> results;
    std::thread::id thread;
    const auto transfer = Transfer::head(address(c.address),
                                         [&](const HeadResult& result) {
                                             results.push_back(result);
                                             thread = std::this_thread::get_id();
                                         },
                                         {});
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    // Gives a second result 100 ms to arrive before the count is checked.
    runUntil([] { return false; }, 100ms);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_FALSE(transfer->running());

    const HeadResult& result = results.front();
    EXPECT_EQ(result.ok, c.ok) << result.error;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.contentType, c.contentType);
    EXPECT_EQ(result.contentLength, c.contentLength);
    // An error text must be present exactly when the request did not succeed. The 404 case needs
    // one too, although it also reports a status, type and length.
    EXPECT_EQ(result.error.empty(), c.ok);
}

// RedirectFollowed expects the status and headers of the page it ends at, the same as
// TypeAndLength, and not those of the redirect itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferHead,
    testing::Values(
        HeadCase{"TypeAndLength", "http://127.0.0.1:{http}/final", true, 200, "video/quicktime", "150"},
        HeadCase{"NoLength", "http://127.0.0.1:{http}/nolength", true, 200, "video/x-ms-asf", std::nullopt},
        HeadCase{"LengthNotANumber", "http://127.0.0.1:{http}/badlength", true, 200, "video/x-ms-asf", "abc"},
        HeadCase{"NotFound", "http://127.0.0.1:{http}/missing.wmv", false, 404, "text/html", "10"},
        HeadCase{"RedirectFollowed", "http://127.0.0.1:{http}/redirect", true, 200, "video/quicktime", "150"},
        HeadCase{"ConnectionRefused", "http://127.0.0.1:{closed}/final", false, 0, "", std::nullopt},
        HeadCase{"FtpNotAsked", "ftp://127.0.0.1:{ftp}/films/clip.mpg", false, 0, "", std::nullopt}),
    [](const testing::TestParamInfo<HeadCase>& param) { return param.param.name; });

} // namespace
} // namespace zoobrix
