#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace zoobrix::test {

// Counts how often the files of one folder are opened, by any process (inotify). The browser plays a
// sound by opening the sound file in the program folder: a count that grows means the sound was started.
class FileOpenWatch
{
public:
    explicit FileOpenWatch(const std::filesystem::path& folder);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool watching() const { return m_watch >= 0; }

    // How often fileName was opened since the watch began.
    std::size_t opens(const std::string& fileName);
    // Waits until fileName has been opened more than `than` times; false when the deadline passed first.
    bool waitForMoreOpens(const std::string& fileName, std::size_t than, std::chrono::milliseconds deadline);

private:
    void drain();

    int m_fd = -1;
    int m_watch = -1;
    std::map<std::string, std::size_t> m_opens;
};

} // namespace zoobrix::test
