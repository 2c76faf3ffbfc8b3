/*
 * Starts a program with posix_spawn in its own process group and follows it by polling waitpid.
 * The constructor leaves m_pid at -1 on failure, and the other methods treat that as not running.
 * running() is the polling step that wait() and stop() build on; once it or stop() has collected
 * the child, m_ended keeps the pid from being waited for or signalled again.
 */
#include "support/childprocess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace zoobrix::test {

namespace {

// Copies the inherited variables that changes does not name, then appends those with a value. With
// changes A="1" and B=nullopt, inherited A and B are both dropped and only "A=1" is added, so no
// name appears twice through a change.
std::vector<std::string> childEnvironment(const EnvironmentChanges& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!changes.contains(std::string(text.substr(0, text.find('='))))) {
            result.emplace_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            result.push_back(name + "=" + *value);
        }
    }
    return result;
}

// The pointers borrow the strings' own buffers, so strings must outlive the result and stay
// unmodified until the spawn call is done. The closing null marks the end of the list for the
// spawn functions.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const Options& options)
{
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = childEnvironment(options.environment);
    std::vector<char*> argv = pointers(argStrings);
    std::vector<char*> envp = pointers(envStrings);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid the group id, which is what lets stop() address the group
    // as -m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (!options.outputFile.empty()) {
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, options.outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        // File actions run in the order added: error output must be duplicated after the open, or
        // it would follow the old standard output.
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    const int failed = program.string().find('/') == std::string::npos
                           ? posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), envp.data())
                           : posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    m_pid = failed == 0 ? pid : -1;
}

ChildProcess::~ChildProcess()
{
    stop();
}

void ChildProcess::reap(int status)
{
    m_ended = true;
    if (WIFEXITED(status)) {
        m_exitStatus = WEXITSTATUS(status);
    }
}

bool ChildProcess::running()
{
    if (!started() || m_ended) {
        return false;
    }
    int status = 0;
    const pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        reap(status);
    } else if (done < 0) {
        // Nothing is left to wait for, so the program counts as ended, without an exit status.
        m_ended = true;
    }
    return !m_ended;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (running()) {
        if (std::chrono::steady_clock::now() > end) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_exitStatus;
}

void ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (!started()) {
        return;
    }
    if (!running()) {
        return;
    }
    // A negative pid signals the whole group. The running() check above matters, because the
    // system may reuse a pid once it has been reaped.
    kill(-m_pid, SIGTERM);
    wait(grace);
    if (running()) {
        kill(-m_pid, SIGKILL);
        int status = 0;
        if (waitpid(m_pid, &status, 0) == m_pid) {
            reap(status);
        }
    }
}

std::optional<int> runToEnd(const std::filesystem::path& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds deadline, const ChildProcess::Options& options)
{
    ChildProcess child(program, args, options);
    if (!child.started()) {
        return std::nullopt;
    }
    // The status is taken before stop(), so a program that exits only on the SIGTERM after the
    // deadline still yields nothing.
    const std::optional<int> status = child.wait(deadline);
    child.stop(std::chrono::milliseconds(0));
    return status;
}

} // namespace zoobrix::test
