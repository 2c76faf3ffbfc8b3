#include "platform/network/transfer.h"

#include "base/glibptr.h"
#include "base/log.h"
#include "base/text.h"
#include "platform/handlerguard.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <fcntl.h>
#include <glib.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zoobrix {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto progressInterval = std::chrono::milliseconds(50);
constexpr long maxRedirects = 10;
// The longest a worker sleeps in one wait when nothing happens; a cancel wakes it at once.
constexpr int pollTimeoutMs = 1000;
// A temporary file's name is the target's name, cut to this many bytes, + ".XXXXXX.part": it stays within
// the 255 bytes a file name may have.
constexpr std::size_t maxTemporaryStem = 200;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK) {
            logWarning("transfer: libcurl could not be set up: %s", curl_easy_strerror(code));
        }
    });
}

using EasyPtr = OwnedPtr<CURL, curl_easy_cleanup>;
using MultiPtr = OwnedPtr<CURLM, curl_multi_cleanup>;
using UrlPtr = OwnedPtr<CURLU, curl_url_cleanup>;
using CurlString = OwnedPtr<char, curl_free>;

// An address as far as the transfer needs it: its scheme (lower case) and a form fit for the log (without
// a user name or password). Empty scheme: not an address.
struct ParsedAddress
{
    std::string scheme;
    std::string forLog;
};

ParsedAddress parseAddress(const std::string& address)
{
    ParsedAddress parsed;
    UrlPtr url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        parsed.forLog = "(not an address)";
        return parsed;
    }
    char* part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
        parsed.scheme = CurlString(part).get();
    }
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &part, 0) == CURLUE_OK) {
        parsed.forLog = CurlString(part).get();
    }
    return parsed;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// One event on its way from the worker to the user-interface thread.
struct Event
{
    enum class Kind
    {
        started,
        progress,
        finished,
        headDone
    };
    Kind kind = Kind::finished;
    std::int64_t received = 0;
    std::int64_t total = 0;
    TransferResult result;
    HeadResult head;
};

// What the transfer object and its worker share; it lives as long as either of them, or an event on its
// way, holds it.
struct Shared
{
    // The user-interface thread's side. closed: no event is delivered any more (cancelled, destroyed, or
    // the last event delivered).
    bool closed = false;
    Transfer::Events events;
    std::function<void(const HeadResult&)> headDone;

    // The worker's events waiting for the user-interface thread, and whether a main-loop source that
    // delivers them is already on its way.
    std::mutex mutex;
    std::deque<Event> queue;
    bool sourcePending = false;
};

void closeShared(Shared& shared)
{
    shared.closed = true;
    shared.events = {};
    shared.headDone = nullptr;
}

void deliver(Shared& shared, const Event& event)
{
    switch (event.kind) {
    case Event::Kind::started:
        if (const auto started = shared.events.started) {
            guarded("a transfer's start", [&] { started(event.total); });
        }
        break;
    case Event::Kind::progress:
        if (const auto progress = shared.events.progress) {
            guarded("a transfer's progress", [&] { progress(event.received, event.total); });
        }
        break;
    case Event::Kind::finished: {
        const auto finished = shared.events.finished;
        closeShared(shared);
        if (finished) {
            guarded("a transfer's end", [&] { finished(event.result); });
        }
        break;
    }
    case Event::Kind::headDone: {
        const auto done = shared.headDone;
        closeShared(shared);
        if (done) {
            guarded("a request for headers", [&] { done(event.head); });
        }
        break;
    }
    }
}

// Runs on the user-interface thread: delivers the waiting events one by one, in order. A handler may cancel
// or destroy the transfer; the events after it are then dropped. While a handler runs (a nested main loop
// included) the next event waits for it.
gboolean deliverQueued(gpointer data)
{
    const std::shared_ptr<Shared> shared = *static_cast<std::shared_ptr<Shared>*>(data);
    for (;;) {
        Event event;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->closed) {
                shared->queue.clear();
            }
            if (shared->queue.empty()) {
                shared->sourcePending = false;
                return G_SOURCE_REMOVE;
            }
            event = std::move(shared->queue.front());
            shared->queue.pop_front();
        }
        deliver(*shared, event);
    }
}

void post(const std::shared_ptr<Shared>& shared, Event event)
{
    {
        std::lock_guard lock(shared->mutex);
        shared->queue.push_back(std::move(event));
        if (shared->sourcePending) {
            return;
        }
        shared->sourcePending = true;
    }
    const GSourcePtr source(g_idle_source_new());
    g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(source.get(), &deliverQueued, new std::shared_ptr<Shared>(shared),
                          [](gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); });
    g_source_attach(source.get(), g_main_context_default());
}

// One worker's task and what it needs; owned by the transfer object, which outlives the worker.
struct Job
{
    std::shared_ptr<Shared> shared;
    std::string address;
    ParsedAddress parsed;
    Transfer::Options options;
    std::filesystem::path target; // empty for a request for headers
    std::atomic<bool> stop{false};
    MultiPtr multi;
};

std::string curlError(CURLcode code, const char* detail)
{
    std::string text = curl_easy_strerror(code);
    if (detail != nullptr && detail[0] != '\0') {
        text += std::string(": ") + detail;
    }
    return text;
}

// The settings both kinds of request share.
void setCommonOptions(CURL* easy, const Job& job, char* errorBuffer)
{
    curl_easy_setopt(easy, CURLOPT_URL, job.address.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, job.options.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maxRedirects);
    // A redirect leads to http:// or https:// alone: an ftp:// hop would leave the proxy that judges them.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, std::max(1L, job.options.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, job.options.stallSeconds));
    // One request per client: its connection closes when it ends, within the worker.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // A cancelled name lookup is left to end on its own instead of being waited for.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    if (job.parsed.scheme == "ftp") {
        curl_easy_setopt(easy, CURLOPT_PROXY, ""); // always direct, whatever the environment names
        curl_easy_setopt(easy, CURLOPT_USERNAME, "anonymous");
        curl_easy_setopt(easy, CURLOPT_PASSWORD, "");
    } else if (!job.options.httpProxy.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, job.options.httpProxy.c_str());
        // Every host goes through the given proxy: the environment's no_proxy does not lead around it.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    }
}

// Runs the request of easy until it ends or the job is stopped. The request's result; stopped tells
// whether the job was stopped first.
CURLcode perform(Job& job, CURL* easy, bool& stopped)
{
    stopped = false;
    CURLMcode added = curl_multi_add_handle(job.multi.get(), easy);
    if (added != CURLM_OK) {
        logWarning("transfer: could not start a request: %s", curl_multi_strerror(added));
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_OK;
    bool ended = false;
    while (!ended) {
        if (job.stop.load()) {
            stopped = true;
            break;
        }
        int active = 0;
        CURLMcode code = curl_multi_perform(job.multi.get(), &active);
        if (code == CURLM_OK && active > 0) {
            code = curl_multi_poll(job.multi.get(), nullptr, 0, pollTimeoutMs, nullptr);
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(job.multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                ended = true;
            }
        }
        if (code != CURLM_OK) {
            logWarning("transfer: a request broke down: %s", curl_multi_strerror(code));
            result = CURLE_FAILED_INIT;
            ended = true;
        } else if (!ended && active == 0) {
            result = CURLE_FAILED_INIT; // ended without a word: cannot happen, but never wait forever
            ended = true;
        }
    }
    curl_multi_remove_handle(job.multi.get(), easy);
    return result;
}

// The temporary file a fetch writes into; deleted when the fetch does not end with keep().
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::filesystem::path& target)
    {
        std::string stem = target.filename().string();
        if (stem.size() > maxTemporaryStem) {
            stem.resize(maxTemporaryStem);
        }
        std::string path = (target.parent_path() / (stem + ".XXXXXX.part")).string();
        m_fd = mkostemps(path.data(), 5, O_CLOEXEC);
        if (m_fd >= 0) {
            m_path = path;
        } else {
            m_error =
                "cannot create a file in " + target.parent_path().string() + ": " + std::strerror(errno);
        }
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool created() const { return m_fd >= 0; }
    const std::string& error() const { return m_error; }

    bool write(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                m_error = "cannot write " + m_path + ": " + std::strerror(errno);
                return false;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Brings the whole file to disk and renames it over target; false (with error()) when that failed.
    bool keep(const std::filesystem::path& target)
    {
        if (::fsync(m_fd) != 0 && errno != EINVAL) {
            m_error = "cannot write " + m_path + ": " + std::strerror(errno);
            return false;
        }
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0) {
            m_error = "cannot write " + m_path + ": " + std::strerror(errno);
            return false;
        }
        if (::rename(m_path.c_str(), target.c_str()) != 0) {
            m_error = "cannot put the file in place as " + target.string() + ": " + std::strerror(errno);
            return false;
        }
        m_path.clear();
        return true;
    }

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_error;
};

// The state of one fetch that libcurl's callbacks see (on the worker thread).
struct Fetch
{
    Job& job;
    CURL* easy;
    TemporaryFile& file;
    bool started = false;
    bool writeFailed = false;
    std::int64_t received = 0;
    std::int64_t total = 0;
    std::int64_t reported = -1;
    Clock::time_point lastReport{};

    void start()
    {
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
            total = length;
        }
        started = true;
        Event event;
        event.kind = Event::Kind::started;
        event.total = total;
        post(job.shared, std::move(event));
    }

    void report()
    {
        reported = received;
        lastReport = Clock::now();
        Event event;
        event.kind = Event::Kind::progress;
        event.received = received;
        event.total = total;
        post(job.shared, std::move(event));
    }

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* context)
    {
        auto& self = *static_cast<Fetch*>(context);
        const std::size_t bytes = size * count;
        if (self.job.stop.load()) {
            return 0;
        }
        if (!self.started) {
            self.start();
        }
        if (!self.file.write(data, bytes)) {
            self.writeFailed = true;
            return 0;
        }
        self.received += static_cast<std::int64_t>(bytes);
        return bytes;
    }

    static int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto& self = *static_cast<Fetch*>(context);
        if (self.job.stop.load()) {
            return 1;
        }
        if (self.started && self.received != self.reported &&
            Clock::now() - self.lastReport >= progressInterval) {
            self.report();
        }
        return 0;
    }
};

// Fetches the job's address into its target. The outcome; nothing when the job was stopped. The temporary
// file is gone when it returns.
std::optional<TransferResult> fetchInto(Job& job)
{
    const auto failure = [](std::string error) {
        return TransferResult{TransferStatus::failed, std::move(error)};
    };
    if (job.parsed.scheme != "http" && job.parsed.scheme != "https" && job.parsed.scheme != "ftp") {
        return failure("not an http://, https:// or ftp:// address");
    }
    TemporaryFile file(job.target);
    if (!file.created()) {
        return failure(file.error());
    }
    EasyPtr easy(curl_easy_init());
    if (!easy) {
        return failure("no client could be made");
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Fetch fetch{job, easy.get(), file};
    setCommonOptions(easy.get(), job, errorBuffer);
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(easy.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &Fetch::write);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &fetch);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, &Fetch::progress);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, &fetch);
    curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);

    bool stopped = false;
    const CURLcode code = perform(job, easy.get(), stopped);
    if (stopped || job.stop.load()) {
        return std::nullopt;
    }
    if (fetch.writeFailed) {
        return failure(file.error());
    }
    if (code != CURLE_OK) {
        return failure(curlError(code, errorBuffer));
    }
    if (!fetch.started) {
        fetch.start(); // an empty file
    }
    if (!file.keep(job.target)) {
        return failure(file.error());
    }
    if (fetch.reported != fetch.received) {
        fetch.report();
    }
    return TransferResult{TransferStatus::done, {}};
}

void runFetch(Job& job)
{
    std::optional<TransferResult> result = fetchInto(job);
    if (!result || job.stop.load()) {
        return; // cancelled: no event follows
    }
    if (result->status == TransferStatus::failed) {
        logWarning("transfer: fetching %s failed: %s", job.parsed.forLog.c_str(), result->error.c_str());
    }
    Event event;
    event.kind = Event::Kind::finished;
    event.result = std::move(*result);
    post(job.shared, std::move(event));
}

// The headers of the last response that arrived (a redirect's answer is followed by the next one's).
struct HeaderCollector
{
    HeadResult* result;

    static std::size_t line(char* data, std::size_t size, std::size_t count, void* context)
    {
        auto& self = *static_cast<HeaderCollector*>(context);
        const std::size_t bytes = size * count;
        const std::string_view text(data, bytes);
        if (startsWithNoCase(text, "HTTP/")) {
            self.result->contentType.clear();
            self.result->contentLength.reset();
            return bytes;
        }
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) {
            return bytes;
        }
        const std::string name(trimmed(text.substr(0, colon), whitespace));
        const std::string value(trimmed(text.substr(colon + 1), whitespace));
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0 && self.result->contentType.empty()) {
            self.result->contentType = value;
        } else if (g_ascii_strcasecmp(name.c_str(), "Content-Length") == 0 && !self.result->contentLength) {
            self.result->contentLength = value;
        }
        return bytes;
    }
};

int stopWhenAsked(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Job*>(context)->stop.load() ? 1 : 0;
}

void runHead(Job& job)
{
    HeadResult result;
    const auto finish = [&job, &result] {
        if (job.stop.load()) {
            return;
        }
        if (!result.ok) {
            logWarning("transfer: asking for the headers of %s failed: %s", job.parsed.forLog.c_str(),
                       result.error.c_str());
        }
        Event event;
        event.kind = Event::Kind::headDone;
        event.head = std::move(result);
        post(job.shared, std::move(event));
    };

    if (job.parsed.scheme != "http" && job.parsed.scheme != "https") {
        result.error = "not an http:// or https:// address";
        finish();
        return;
    }
    EasyPtr easy(curl_easy_init());
    if (!easy) {
        result.error = "no client could be made";
        finish();
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HeaderCollector collector{&result};
    setCommonOptions(easy.get(), job, errorBuffer);
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
    // The length is taken as the server wrote it, a number or not; the client does not judge it.
    curl_easy_setopt(easy.get(), CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, &HeaderCollector::line);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &collector);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, &stopWhenAsked);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, &job);
    curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);

    bool stopped = false;
    const CURLcode code = perform(job, easy.get(), stopped);
    if (stopped) {
        return;
    }
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    if (code != CURLE_OK) {
        result.error = curlError(code, errorBuffer);
    } else if (status <= 0) {
        result.error = "no answer";
    } else if (status >= 400) {
        result.error = "the server answered " + std::to_string(status);
    } else {
        result.ok = true;
    }
    if (status <= 0) {
        result.contentType.clear();
        result.contentLength.reset();
    }
    finish();
}

} // namespace

class Transfer::Private
{
public:
    Private(const std::string& address, const Options& options, const std::filesystem::path& target)
        : shared(std::make_shared<Shared>()), job(std::make_unique<Job>())
    {
        initCurlOnce();
        job->shared = shared;
        job->address = address;
        job->parsed = parseAddress(address);
        job->options = options;
        job->target = target;
        job->multi.reset(curl_multi_init());
    }

    ~Private() { end(); }
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    template <class Work> void start(Work work)
    {
        if (!job->multi) {
            throw std::runtime_error("libcurl could not make a client");
        }
        worker = std::thread([j = job.get(), work] { work(*j); });
    }

    // No event is delivered any more; the worker is woken and waited for.
    void end()
    {
        closeShared(*shared);
        if (worker.joinable()) {
            job->stop.store(true);
            curl_multi_wakeup(job->multi.get());
            worker.join();
        }
    }

    std::shared_ptr<Shared> shared;
    std::unique_ptr<Job> job;
    std::thread worker;
};

Transfer::Transfer(std::unique_ptr<Private> p) : d(std::move(p)) {}

Transfer::~Transfer() = default;

std::unique_ptr<Transfer> Transfer::fetch(const std::string& address, const std::filesystem::path& target,
                                          Events events, const Options& options)
{
    auto d = std::make_unique<Private>(address, options, target);
    d->shared->events = std::move(events);
    d->start(&runFetch);
    return std::unique_ptr<Transfer>(new Transfer(std::move(d)));
}

std::unique_ptr<Transfer> Transfer::head(const std::string& address,
                                         std::function<void(const HeadResult&)> done, const Options& options)
{
    auto d = std::make_unique<Private>(address, options, std::filesystem::path());
    d->shared->headDone = std::move(done);
    d->start(&runHead);
    return std::unique_ptr<Transfer>(new Transfer(std::move(d)));
}

void Transfer::cancel()
{
    d->end();
}

bool Transfer::running() const
{
    return !d->shared->closed;
}

} // namespace zoobrix
