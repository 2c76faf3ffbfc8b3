#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zoobrix {

// The link to the restart watchdog, a program of its own that restarts the browser when it ends
// abnormally. The watchdog's standard input is one end of a socket whose other end only this object
// holds: "quit" on it ends the watchdog; the end of the browser without that word (a crash, a kill)
// closes the socket, and the watchdog restarts the browser. Destroying the link (a normal end) tells
// the watchdog to quit.
class WatchdogProcess
{
public:
    WatchdogProcess() = default;
    ~WatchdogProcess();
    WatchdogProcess(const WatchdogProcess&) = delete;
    WatchdogProcess& operator=(const WatchdogProcess&) = delete;

    // Starts watchdog with the program to restart and its arguments, in a session of its own (so that
    // whatever ends the browser's process group leaves it running). False when it cannot be started.
    bool start(const std::filesystem::path& watchdog, const std::filesystem::path& program,
               const std::vector<std::string>& arguments);
    // Tells the watchdog to quit; nothing when none was started.
    void stop();
    bool running() const { return m_socket >= 0; }

    static constexpr const char* quitWord = "quit\n";

private:
    int m_socket = -1;
};

} // namespace zoobrix
