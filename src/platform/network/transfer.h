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
    done,  // the whole file is in place
    failed // no connection, a status of 400 or more, a dropped connection, a file that could not be written
};

struct TransferResult
{
    TransferStatus status = TransferStatus::failed;
    std::string error; // why it failed, for the log
};

// One transfer of a file from http://, https:// or ftp:// (anonymous, with an empty password) into a file
// on disk, run on a worker thread of its own so that the window stays responsive. Its events arrive on the
// thread that runs the default GLib main context (the user-interface thread), never after cancel() returned
// or the object was destroyed. Create, cancel and destroy transfers on that thread.
//
// The bytes go into a temporary file beside the target (the target's name + ".XXXXXX.part", readable by
// this user alone), which is renamed over the target only when the whole file has arrived; the target then
// has the same owner-only permissions. A transfer that does not succeed (failure, cancel, destruction)
// deletes its temporary file before the finished event (or before cancel() or the destructor returns): it
// never leaves a partial file, and an existing target stays as it was.
class Transfer
{
public:
    struct Options
    {
        // The proxy for http:// and https:// ("http://127.0.0.1:port"), used for every host (the
        // environment's no_proxy does not lead around it); empty: the environment's proxies.
        // ftp:// always goes direct.
        std::string httpProxy;
        // Whether redirects are followed (through the proxy, which judges every hop): at most 10, and
        // only to http:// and https:// addresses.
        bool followRedirects = true;
        // A connection that cannot be made within this time fails; a transfer that stalls for
        // stallSeconds fails.
        long connectTimeoutSeconds = 20;
        long stallSeconds = 60;
    };

    struct Events
    {
        // The transfer began (its first bytes arrived, or an empty file did); total is the expected size
        // in bytes (for FTP the size asked before the fetch), 0 or less when unknown.
        std::function<void(std::int64_t total)> started;
        // Bytes received so far, at most every 50 ms; a transfer that is done reports its last bytes
        // before finished.
        std::function<void(std::int64_t received, std::int64_t total)> progress;
        // The end, done or failed. Always the last event; exactly once unless cancelled first.
        std::function<void(const TransferResult&)> finished;
    };

    // Starts fetching address into target.
    static std::unique_ptr<Transfer> fetch(const std::string& address, const std::filesystem::path& target,
                                           Events events, const Options& options);
    // Starts a request for address's headers alone (HEAD), with a client of its own; done gets the answer
    // unless the transfer is cancelled or destroyed first. Only http:// and https:// addresses are asked:
    // for any other (ftp:// included) done gets a failure, with no request made.
    static std::unique_ptr<Transfer>
    head(const std::string& address, std::function<void(const HeadResult&)> done, const Options& options);

    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Ends the transfer now: the worker is woken, the partial file deleted; no event follows. Returns at
    // once when the transfer has already ended.
    void cancel();
    // Whether the transfer has not ended yet: true until its last event (finished, or head's done) was
    // delivered or it was cancelled.
    bool running() const;

private:
    class Private;
    explicit Transfer(std::unique_ptr<Private> p);
    std::unique_ptr<Private> d;
};

} // namespace zoobrix
