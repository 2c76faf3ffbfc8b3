#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zoobrix::test {

// Changes to this process's environment for a child: a value of nullopt removes the variable.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// A program running in the background, in a process group of its own. Stopping it (and destroying the
// object) signals the whole group while the program runs: the program and whatever it started that stayed
// in its group.
class ChildProcess
{
public:
    struct Options
    {
        EnvironmentChanges environment;
        // Where the program's output and error output go; empty: this process's own.
        std::filesystem::path outputFile;
    };

    // Starts program (looked up in PATH when the name holds no "/") with args. started() tells whether
    // that worked.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // Whether the program still runs (an ended program is reaped here).
    bool running();
    // Waits up to deadline for the program to end. Its exit status when it exited; nothing when it still
    // runs or was ended by a signal.
    std::optional<int> wait(std::chrono::milliseconds deadline);
    // Asks the group to end (SIGTERM), and ends it (SIGKILL) when the program has not ended within grace.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    void reap(int status);

    pid_t m_pid = -1;
    bool m_ended = false;
    std::optional<int> m_exitStatus;
};

// Runs program with args to its end, killed when it runs longer than deadline. The exit status, or
// nothing when it did not exit normally in time.
std::optional<int> runToEnd(const std::filesystem::path& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds deadline, const ChildProcess::Options& options = {});

} // namespace zoobrix::test
