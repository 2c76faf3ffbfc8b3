#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zoobrix {

// What a request for an address's headers found (the final response, after redirects).
struct HeadResult
{
    bool ok = false;                          // a response with a status below 400 arrived
    long status = 0;                          // its HTTP status; 0 when nothing arrived
    std::string contentType;                  // the "Content-Type" value as sent; empty when absent
    std::optional<std::string> contentLength; // the "Content-Length" value as sent (it may not be a number)
    std::string error;                        // why it failed, for the log
};

enum class TransferStatus
{
    done,      // the whole file is in place
    failed // no connection, a server error, a dropped connection, a file that could not be written
};

struct TransferResult
{
    TransferStatus status = TransferStatus::failed;
    std::string error; // why it failed, for the log
};

// One transfer of a file from http://, https:// or ftp:// (anonymous, with an empty password) into a file
// on disk, run on a worker thread so that the window stays responsive. Its events arrive on the thread
// that runs the default GLib main context (the user-interface thread), never after cancel() returned or
// the object was destroyed. A file that is not complete is always deleted: on failure, on cancel and on
// destruction, before the finished event (or before the destructor returns). The target file is replaced
// only when the transfer begins writing; a failed transfer leaves no file behind.
class Transfer
{
public:
    struct Options
    {
        // The proxy for http:// and https:// ("http://127.0.0.1:port"); empty: the environment's proxies.
        // ftp:// always goes direct.
        std::string httpProxy;
        // Whether redirects are followed (through the proxy, which judges every hop).
        bool followRedirects = true;
        // A connection that cannot be made within this time fails; a transfer that stalls for
        // stallSeconds fails.
        long connectTimeoutSeconds = 20;
        long stallSeconds = 60;
    };

    struct Events
    {
        // The transfer began; total is the expected size in bytes (for FTP the size asked before the
        // fetch), 0 or less when unknown.
        std::function<void(std::int64_t total)> started;
        // Bytes received so far, at most every 50 ms.
        std::function<void(std::int64_t received, std::int64_t total)> progress;
        // The end, done or failed. Always the last event; exactly once unless cancelled first.
        std::function<void(const TransferResult&)> finished;
    };

    // Starts fetching address into target.
    static std::unique_ptr<Transfer> fetch(const std::string& address, const std::filesystem::path& target,
                                           Events events, const Options& options);
    // Starts a request for address's headers alone (HEAD), with a client of its own; done gets the answer
    // unless the transfer is cancelled or destroyed first.
    static std::unique_ptr<Transfer> head(const std::string& address, std::function<void(const HeadResult&)> done,
                                          const Options& options);

    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Ends the transfer now: the worker is woken, the partial file deleted; no event follows. Returns at
    // once when the transfer has already ended.
    void cancel();
    bool running() const;

private:
    class Private;
    explicit Transfer(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace zoobrix
