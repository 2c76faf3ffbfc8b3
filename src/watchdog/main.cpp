// zoobrix-watchdog, the restart watchdog of the browser.
//
//     zoobrix-watchdog PROGRAM [ARGUMENT...]
//
// Started by the browser with its standard input connected to the browser. The line "quit" ends the
// watchdog; the browser's end without it (a crash, a kill) closes the input, and the watchdog then starts
// PROGRAM with the ARGUMENTs in its own place, after a pause that grows while the browser keeps failing
// soon after its start (RestartPause). It keeps no files and talks to nobody else.

#include "watchdog/restartpause.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Reads the browser's words until the input ends. True when the browser asked the watchdog to quit.
bool quitAsked()
{
    std::string received;
    char buffer[64];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            received.append(buffer, static_cast<std::size_t>(got));
            if (received.find("quit\n") != std::string::npos) {
                return true;
            }
            // Only the word is ever sent: anything longer is not the browser talking.
            if (received.size() > 64) {
                received.erase(0, received.size() - 8);
            }
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fputs("usage: zoobrix-watchdog PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    if (quitAsked()) {
        return 0;
    }
    // The browser has ended abnormally. Its lock on the single instance goes with its process; the pause
    // (at least a short one) lets the kernel finish tearing it down.
    using zoobrix::RestartPause;
    const auto ran =
        std::chrono::duration_cast<RestartPause::Milliseconds>(std::chrono::steady_clock::now() - started);
    const RestartPause::Milliseconds pause =
        RestartPause::next(RestartPause::read(std::getenv(RestartPause::variable)), ran);
    std::this_thread::sleep_for(pause);
    setenv(RestartPause::variable, RestartPause::write(pause).c_str(), 1);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    execv(argv[1], argv + 1);
    std::perror("zoobrix-watchdog: restarting the browser");
    return 1;
}
