#pragma once

#include "support/childprocess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zoobrix::test {

// The HTTP and anonymous FTP servers of tests/support/transferserver.py on 127.0.0.1, started in folder
// (the FTP server serves folder/"ftp") and stopped when the object goes.
class TransferServers
{
public:
    TransferServers(const std::filesystem::path& python, const std::filesystem::path& script,
                    const std::filesystem::path& folder);

    // Whether both listen (they had up to a minute to start); why not is in output().
    bool ready() const { return m_httpPort > 0 && m_ftpPort > 0; }
    std::string output() const;
    int httpPort() const { return m_httpPort; }
    int ftpPort() const { return m_ftpPort; }
    std::filesystem::path ftpRoot() const { return m_folder / "ftp"; }
    std::string http(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_httpPort) + path;
    }
    std::string ftp(const std::string& path) const
    {
        return "ftp://127.0.0.1:" + std::to_string(m_ftpPort) + path;
    }

private:
    std::filesystem::path m_folder;
    std::unique_ptr<ChildProcess> m_process;
    int m_httpPort = 0;
    int m_ftpPort = 0;
};

} // namespace zoobrix::test
