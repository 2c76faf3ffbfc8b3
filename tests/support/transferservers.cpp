/*
 * Launches the server script as a child process and learns its two ports by polling a file the
 * script is told to write. A failed start does not throw: the ports stay 0 and ready() is false.
 */
#include "support/transferservers.h"

#include "support/tempdir.h"

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

namespace zoobrix::test {

TransferServers::TransferServers(const std::filesystem::path& python, const std::filesystem::path& script,
                                 const std::filesystem::path& folder)
    : m_folder(folder)
{
    using namespace std::chrono_literals;
    // Also creates folder itself, which must exist before the child's output file is opened in it.
    std::filesystem::create_directories(ftpRoot());
    const std::filesystem::path portFile = folder / "ports";
    m_process = std::make_unique<ChildProcess>(
        python,
        std::vector<std::string>{script.string(), "--ftp-root", ftpRoot().string(), "--port-file",
                                 portFile.string(), "--lifetime", "600"},
        ChildProcess::Options{{}, folder / "server.out"});
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (m_process->running() && std::chrono::steady_clock::now() < end && !ready()) {
        // While the file is missing or holds only the first number, m_ftpPort stays 0 and the loop
        // reads again.
        std::istringstream(readBytes(portFile)) >> m_httpPort >> m_ftpPort;
        std::this_thread::sleep_for(10ms);
    }
}

std::string TransferServers::output() const
{
    return readBytes(m_folder / "server.out");
}

} // namespace zoobrix::test
