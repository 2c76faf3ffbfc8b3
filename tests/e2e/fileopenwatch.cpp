/*
 * Counts file opens by reading a queue that the kernel fills. Nothing is tallied when an open
 * happens: each query first empties the queue into a map keyed by file name, then looks its name
 * up. Waiting is that same query, repeated.
 */
#include "fileopenwatch.h"

#include <array>
#include <cstring>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace zoobrix::test {

FileOpenWatch::FileOpenWatch(const std::filesystem::path& folder)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd >= 0) {
        m_watch = inotify_add_watch(m_fd, folder.c_str(), IN_OPEN);
    }
}

FileOpenWatch::~FileOpenWatch()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void FileOpenWatch::drain()
{
    alignas(inotify_event) std::array<char, 16384> buffer{};
    while (true) {
        // The descriptor is non-blocking, so an empty queue gives -1 and ends the loop; a blocking
        // read would hang here.
        const ssize_t got = read(m_fd, buffer.data(), buffer.size());
        if (got <= 0) {
            return;
        }
        std::size_t at = 0;
        while (at + sizeof(inotify_event) <= static_cast<std::size_t>(got)) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof(inotify_event);
            // An open of the folder itself carries no name, so its len is 0.
            if ((event.mask & IN_OPEN) != 0 && event.len > 0) {
                ++m_opens[std::string(name, strnlen(name, event.len))];
            }
            // len includes the name's null padding: a 16-byte name field puts the next record 32
            // bytes on.
            at += sizeof(inotify_event) + event.len;
        }
    }
}

std::size_t FileOpenWatch::opens(const std::string& fileName)
{
    if (m_fd >= 0) {
        drain();
    }
    const auto found = m_opens.find(fileName);
    return found == m_opens.end() ? 0 : found->second;
}

bool FileOpenWatch::waitForMoreOpens(const std::string& fileName, std::size_t than,
                                     std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (opens(fileName) <= than) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace zoobrix::test
