/*
 * Replaces a file's content in one step and reads whole files back. A save goes to a uniquely
 * named temporary file beside the target, which gets its mode, its bytes and a flush before the
 * rename puts it in the target's place, so the target's name is touched only by the last step.
 * Failures between creating that file and renaming it run through one cleanup that removes it.
 * Descriptors sit in a small owner that closes them on every return path.
 */
#include "common/atomicfile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zoobrix {
namespace {

// Owns a file descriptor.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Forgets the descriptor even when close fails, so the destructor cannot close a number that
    // may by then belong to another file. A second call returns 0.
    int closeNow()
    {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return result;
    }
    void reset() { closeNow(); }

private:
    int m_fd;
};

// write may take fewer bytes than asked: if it takes 4 of 10, the next round sends the remaining 6
// from data + 4. On false, errno still holds the cause for the caller.
bool writeAll(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool fail(std::error_code* ec, int error)
{
    if (ec != nullptr) {
        *ec = std::error_code(error, std::generic_category());
    }
    return false;
}

} // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code* ec,
                         std::optional<std::filesystem::perms> permissions)
{
    if (ec != nullptr) {
        ec->clear();
    }
    if (!path.has_filename()) {
        return fail(ec, EINVAL);
    }
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temporaryName = ".";
    temporaryName.append(path.filename().string()).append(".tmp-XXXXXX");
    std::string temporary = (folder / temporaryName).string();

    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return fail(ec, errno);
    }
    // The error comes in by value, so errno is read before close and unlink can change it.
    auto discard = [&](int error) {
        fd.reset();
        ::unlink(temporary.c_str());
        return fail(ec, error);
    };

    // An existing file keeps its permissions; a new one gets the usual ones for the process.
    struct stat old
    {};
    mode_t mode = 0;
    if (permissions) {
        mode = static_cast<mode_t>(*permissions & std::filesystem::perms::mask);
    } else if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) {
        return discard(errno);
    }
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
        return discard(errno);
    }
    // Some file systems report a failed write only at close, so this is checked before the rename.
    if (fd.closeNow() != 0) {
        return discard(errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return discard(errno);
    }
    // Make the rename itself durable.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
    return true;
}

std::optional<std::string> readFileBytes(const std::filesystem::path& path)
{
    // O_NONBLOCK keeps open from waiting on a FIFO without a writer; the regular-file check then
    // refuses it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info
    {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace zoobrix
