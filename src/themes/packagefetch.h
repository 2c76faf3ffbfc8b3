#pragma once

#include "platform/network/transfer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zoobrix {

// The fetch of a theme package as the theme area waits for it: the transfer runs on its worker thread
// while this thread's main loop keeps turning (windows are drawn, "Cancel" can be pressed), and fetch()
// returns when the transfer has ended. No GTK.
class PackageFetch
{
public:
    struct Progress
    {
        std::function<void(std::int64_t total)> started;
        std::function<void(std::int64_t received, std::int64_t total)> received;
    };

    explicit PackageFetch(Transfer::Options options);
    ~PackageFetch();
    PackageFetch(const PackageFetch&) = delete;
    PackageFetch& operator=(const PackageFetch&) = delete;

    // Fetches address into target (replaced only by a whole file). False when the fetch failed or was
    // cancelled; a second fetch while one runs fails at once.
    bool fetch(const std::string& address, const std::filesystem::path& target, Progress progress);
    // Ends a running fetch (it then fails); nothing when none runs.
    void cancel();
    bool running() const { return m_running; }

private:
    Transfer::Options m_options;
    std::unique_ptr<Transfer> m_transfer;
    struct Loop;
    Loop* m_loop = nullptr;
    bool m_running = false;
};

} // namespace zoobrix
