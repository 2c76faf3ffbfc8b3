/*
 * Reads and replaces the first line of one text file in the data folder, the line that names the
 * start user. Both operations work on the whole file: its lines are read into a vector, and a
 * change writes the complete vector back. Nothing is cached, so a call sees the file as it is at
 * that moment.
 */
#include "profiles/startuserfile.h"

#include "base/log.h"
#include "common/textfile.h"

#include <glib.h>
#include <system_error>
#include <utility>
#include <vector>

namespace zoobrix {

StartUserFile::StartUserFile(std::filesystem::path dataFolder) : m_dataFolder(std::move(dataFolder)) {}

std::filesystem::path StartUserFile::path() const
{
    return m_dataFolder / fileName;
}

std::optional<std::string> StartUserFile::firstLine() const
{
    if (m_dataFolder.empty()) {
        return std::nullopt;
    }
    auto lines = readTextLines(path());
    if (!lines) {
        return std::nullopt;
    }
    return lines->empty() ? std::string() : lines->front();
}

bool StartUserFile::makeStartUser(const std::string& name) const
{
    // Without a data folder there is no start-user file to write (never one in the current folder).
    if (m_dataFolder.empty()) {
        return false;
    }
    std::vector<std::string> lines;
    std::error_code ec;
    // The entry itself is examined, not the target of a link, so a dangling link counts as present
    // and goes through the read below.
    if (std::filesystem::exists(std::filesystem::symlink_status(path(), ec))) {
        auto read = readTextLines(path());
        if (!read) {
            logWarning("the start-user file %s cannot be read", path().string().c_str());
            return false;
        }
        lines = std::move(*read);
    }
    if (lines.empty()) {
        lines.push_back(name);
    } else {
        lines.front() = name;
    }
    if (!writeTextLines(path(), lines)) {
        logWarning("the start-user file %s cannot be written", path().string().c_str());
        return false;
    }
    return true;
}

} // namespace zoobrix
