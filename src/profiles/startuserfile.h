#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zoobrix {

// "start.zst" in the data folder: its first line names the user the browser starts with. Lines after the
// first are kept as they are when the first line is replaced.
class StartUserFile
{
public:
    static constexpr const char* fileName = "start.zst";
    static constexpr const char* noRightsMessage = "You don't have administator rights. Use another account!";

    explicit StartUserFile(std::filesystem::path dataFolder);

    // The first line as it stands; empty when the file has no lines. Nothing when the file is missing or
    // cannot be read.
    std::optional<std::string> firstLine() const;
    // Makes name the start user: the file becomes one line holding name when it is missing or has no
    // lines, otherwise its first line is replaced. False when the file exists but cannot be read, or
    // cannot be written.
    bool makeStartUser(const std::string& name) const;

    std::filesystem::path path() const;

private:
    std::filesystem::path m_dataFolder;
};

} // namespace zoobrix
