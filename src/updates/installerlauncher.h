#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zoobrix {

// Starts an update installer as a process of its own that outlives the browser: in a session and process
// group of its own, not waited for, with its arguments as an argument vector (no shell reads them).
class InstallerLauncher
{
public:
    // The switches an installer is started with: no opening prompt, silent progress, no menu icons.
    static const std::vector<std::string>& installerArguments();

    // Starts program with arguments; false, with the reason in error, when it could not be started.
    static bool start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      std::string& error);
};

} // namespace zoobrix
