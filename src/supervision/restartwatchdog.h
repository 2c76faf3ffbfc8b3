#pragma once

#include "platform/desktop/watchdogprocess.h"

#include <filesystem>
#include <string>

namespace zoobrix {

// setWatchdog: the restart watchdog "zoobrix-watchdog" beside the browser, started to restart the
// browser for the same user after an abnormal end, and stopped again.
class RestartWatchdog
{
public:
    static constexpr const char* programName = "zoobrix-watchdog";
    static constexpr const char* notAvailableMessage = "Automatic restart not available!";

    // browserProgram: the running browser's program file.
    RestartWatchdog(std::filesystem::path programFolder, std::filesystem::path browserProgram);

    // On: starts the watchdog (one that runs goes on) to restart the browser with user; false when the
    // watchdog program is missing or cannot start (notAvailableMessage). Off: tells it to quit.
    bool setWatchdog(bool on, const std::string& user);
    bool running() const { return m_process.running(); }

    // The user as the browser's command line carries it: every blank written as "#&#$#".
    static std::string userArgument(const std::string& user);

private:
    std::filesystem::path m_programFolder;
    std::filesystem::path m_browserProgram;
    WatchdogProcess m_process;
    std::string m_user;
};

} // namespace zoobrix
