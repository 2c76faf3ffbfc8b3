/*
 * Makes a transfer look like a blocking call while the main loop keeps running. fetch() puts the
 * wait and the result on its own stack, starts the transfer and waits until the finished event or
 * cancel() quits the wait. An empty result afterwards is how it recognises a cancelled fetch.
 */
#include "themes/packagefetch.h"

#include "base/log.h"
#include "platform/mainloopwait.h"

#include <glib.h>
#include <optional>

namespace zoobrix {

// The wait of one fetch, and what ended it: the transfer's result, or none when it was cancelled.
struct PackageFetch::Loop
{
    MainLoopWait wait;
    std::optional<TransferResult> result;
};

PackageFetch::PackageFetch(Transfer::Options options) : m_options(std::move(options)) {}

PackageFetch::~PackageFetch()
{
    cancel();
}

bool PackageFetch::fetch(const std::string& address, const std::filesystem::path& target, Progress progress)
{
    // The main loop turns during the wait, so a handler can call fetch() again; m_running turns
    // that call away.
    if (m_running) {
        return false;
    }
    Loop loop;
    Transfer::Events events;
    events.started = [&progress](std::int64_t total) {
        if (progress.started) {
            progress.started(total);
        }
    };
    events.progress = [&progress](std::int64_t received, std::int64_t total) {
        if (progress.received) {
            progress.received(received, total);
        }
    };
    events.finished = [&loop](const TransferResult& result) {
        loop.result = result;
        loop.wait.quit();
    };
    m_running = true;
    m_loop = &loop;
    m_transfer = Transfer::fetch(address, target, std::move(events), m_options);
    // Without a running transfer there is nothing to wait for.
    if (m_transfer && m_transfer->running()) {
        loop.wait.run();
    }
    // The events refer to loop and progress, so the transfer is destroyed while both still exist.
    m_transfer.reset();
    m_loop = nullptr;
    m_running = false;
    if (!loop.result) {
        logDebug("the fetch of %s was cancelled", address.c_str());
        return false;
    }
    if (loop.result->status != TransferStatus::done) {
        logDebug("the fetch of %s failed: %s", address.c_str(), loop.result->error.c_str());
        return false;
    }
    return true;
}

void PackageFetch::cancel()
{
    if (m_transfer) {
        m_transfer->cancel();
    }
    if (m_loop != nullptr) {
        m_loop->wait.quit();
    }
}

} // namespace zoobrix
