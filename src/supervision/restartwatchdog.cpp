/*
 * Runs one helper process that gets the browser's program file and, for a named user, one extra
 * argument. setWatchdog handles switching off first, then checks both paths, and starts a process
 * only when none already runs for the same user.
 */
#include "supervision/restartwatchdog.h"

#include "core/startuser.h"

#include <system_error>
#include <utility>
#include <vector>

namespace zoobrix {

RestartWatchdog::RestartWatchdog(std::filesystem::path programFolder, std::filesystem::path browserProgram)
    : m_programFolder(std::move(programFolder)), m_browserProgram(std::move(browserProgram))
{}

std::string RestartWatchdog::userArgument(const std::string& user)
{
    std::string argument;
    for (char c : user) {
        if (c == ' ') {
            argument += StartUser::blankCode;
        } else {
            argument += c;
        }
    }
    return argument;
}

bool RestartWatchdog::setWatchdog(bool on, const std::string& user)
{
    if (!on) {
        m_process.stop();
        return true;
    }
    // With the error code overload, a path that cannot be examined gives false here instead of
    // throwing.
    std::error_code ec;
    const std::filesystem::path watchdog = m_programFolder / programName;
    if (m_programFolder.empty() || !std::filesystem::is_regular_file(watchdog, ec) ||
        m_browserProgram.empty()) {
        return false;
    }
    // A watchdog that watches for this user already goes on.
    if (m_process.running() && m_user == user) {
        return true;
    }
    // The name stays stored even if the start fails; the reuse test above also asks for a running
    // process.
    m_user = user;
    std::vector<std::string> arguments;
    if (!user.empty()) {
        arguments.push_back(userArgument(user));
    }
    return m_process.start(watchdog, m_browserProgram, arguments);
}

} // namespace zoobrix
