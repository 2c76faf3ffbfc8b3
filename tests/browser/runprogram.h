#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zoobrix::test {

struct ProgramRun
{
    bool exited = false; // false: still running at the deadline, then killed
    int exitStatus = -1; // the exit status when it exited normally
    std::chrono::milliseconds elapsed{0};
};

// Runs program with args, with this process's environment changed by environment (a value of nullopt
// removes the variable), and waits for it up to deadline.
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& environment,
                      std::chrono::milliseconds deadline);

} // namespace zoobrix::test
