#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zoobrix {

// One copy of a program per user session. The lock is a file in the user's runtime folder, named after
// the program file in upper case, held with an exclusive flock() for as long as this object lives.
// The kernel drops a flock() when its holder ends, however it ends, so a lock file left behind by a
// dead process never blocks a new start. The file itself is kept: removing it while another process
// may be opening it would let two copies hold locks on two different files.
class InstanceLock
{
public:
    enum class Status
    {
        Acquired,       // this copy holds the lock
        AlreadyRunning, // another copy holds it
        Failed          // the lock file could not be opened safely; the caller treats it as taken
    };

    // Takes the lock lockName in folder. A missing folder is created (mode 0700, with its parents).
    // The lock file is opened without following a symbolic link and is used only when it is a
    // regular file owned by this user.
    InstanceLock(const std::filesystem::path& folder, std::string_view lockName);
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;

    Status status() const { return m_status; }
    bool acquired() const { return m_status == Status::Acquired; }
    const std::filesystem::path& path() const { return m_path; }

    // The name of the lock for a program started as programPath (argv[0]): its file name without the
    // folder, ASCII letters in upper case ("/opt/zoobrix/Glimmerwick" gives "GLIMMERWICK"). Empty when
    // programPath names no file.
    static std::string lockNameFor(std::string_view programPath);

    // The user's runtime folder ($XDG_RUNTIME_DIR, else GLib's fallback below the user's cache folder).
    static std::filesystem::path runtimeFolder();

private:
    void release() noexcept;

    std::filesystem::path m_path;
    int m_fd = -1;
    Status m_status = Status::Failed;
};

} // namespace zoobrix
