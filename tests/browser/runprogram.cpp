/*
 * Starts a program with a changed copy of this process's environment and polls it every 10 ms
 * until it ends or the deadline passes. A program that overruns is killed and reaped before the
 * function returns, so no child is left behind.
 */
#include "runprogram.h"

#include <csignal>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zoobrix::test {

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& environment,
                      std::chrono::milliseconds deadline)
{
    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // Inherited variables that the caller names are left out here, so a new value never stands
        // beside the old one and nullopt simply removes it.
        if (!environment.contains(std::string(text.substr(0, text.find('='))))) {
            envStrings.emplace_back(text);
        }
    }
    for (const auto& [name, value] : environment) {
        if (value) {
            envStrings.push_back(name + "=" + *value);
        }
    }
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());

    // These pointers lead into argStrings and envStrings, which must not change from here until
    // the spawn.
    std::vector<char*> argv;
    for (auto& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& env : envStrings) {
        envp.push_back(env.data());
    }
    envp.push_back(nullptr);

    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        // A failed start returns the defaults: exited false, status -1, elapsed 0.
        return run;
    }
    int status = 0;
    while (true) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        run.elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (done == pid) {
            // Death by a signal also gives exited false and status -1.
            run.exited = WIFEXITED(status);
            run.exitStatus = run.exited ? WEXITSTATUS(status) : -1;
            return run;
        }
        if (done < 0 || run.elapsed > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace zoobrix::test
