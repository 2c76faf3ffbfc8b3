#include "platform/desktop/watchdogprocess.h"

#include "base/glibptr.h"
#include "base/log.h"

#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zoobrix {

namespace {

void ownSession(gpointer)
{
    setsid();
}

} // namespace

WatchdogProcess::~WatchdogProcess()
{
    stop();
}

bool WatchdogProcess::start(const std::filesystem::path& watchdog, const std::filesystem::path& program,
                            const std::vector<std::string>& arguments)
{
    stop();
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    std::vector<std::string> words{watchdog.string(), program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    GErrorPtr error;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib leaves no child behind for us to wait for: the watchdog
    // lives on its own.
    const gboolean started = g_spawn_async_with_pipes_and_fds(
        nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, &ownSession, nullptr, ends[1], -1, -1, nullptr,
        nullptr, 0, nullptr, nullptr, nullptr, nullptr, outPtr(error));
    close(ends[1]);
    if (!started) {
        logWarning("the restart watchdog could not start: %s", messageOf(error));
        close(ends[0]);
        return false;
    }
    m_socket = ends[0];
    return true;
}

void WatchdogProcess::stop()
{
    if (m_socket < 0) {
        return;
    }
    // A watchdog that is gone already is no error (and no signal either).
    const ssize_t written = send(m_socket, quitWord, std::strlen(quitWord), MSG_NOSIGNAL);
    static_cast<void>(written);
    close(m_socket);
    m_socket = -1;
}

} // namespace zoobrix
