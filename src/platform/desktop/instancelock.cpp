#include "platform/desktop/instancelock.h"

#include <cerrno>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zoobrix {

InstanceLock::InstanceLock(const std::filesystem::path& folder, std::string_view lockName)
    : m_path(folder / std::string(lockName))
{
    if (lockName.empty() || folder.empty()) {
        return;
    }
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        return;
    }
    // O_NOFOLLOW: a symbolic link planted under our name is refused instead of followed.
    // O_CLOEXEC: programs we start must not inherit the lock and keep it alive after we end.
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (m_fd < 0) {
        return;
    }
    struct stat info
    {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        release();
        return;
    }
    int result = 0;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_status = Status::Acquired;
        return;
    }
    const bool taken = errno == EWOULDBLOCK;
    release();
    m_status = taken ? Status::AlreadyRunning : Status::Failed;
}

InstanceLock::~InstanceLock()
{
    release();
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)),
      m_status(std::exchange(other.m_status, Status::Failed))
{}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_status = std::exchange(other.m_status, Status::Failed);
    }
    return *this;
}

void InstanceLock::release() noexcept
{
    if (m_fd >= 0) {
        // Closing the only descriptor of the open file drops the flock().
        ::close(m_fd);
        m_fd = -1;
    }
    m_status = Status::Failed;
}

std::string InstanceLock::lockNameFor(std::string_view programPath)
{
    const auto slash = programPath.find_last_of('/');
    std::string name(slash == std::string_view::npos ? programPath : programPath.substr(slash + 1));
    if (name == "." || name == "..") {
        return {};
    }
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return name;
}

std::filesystem::path InstanceLock::runtimeFolder()
{
    const char* folder = g_get_user_runtime_dir();
    return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::path();
}

} // namespace zoobrix
