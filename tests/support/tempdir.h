#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace zoobrix::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / std::string(name); }

private:
    std::filesystem::path m_path;
};

// Makes folder the process's current folder for as long as it lives, then goes back to the one before.
class WorkingFolder
{
public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// Everything under folder: each file's path relative to folder with its bytes, each folder's path with
// a trailing "/" and no bytes.
std::map<std::string, std::string> folderContents(const std::filesystem::path& folder);

// Raw bytes of a file ("" when missing), and writing raw bytes (folders created as needed).
std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, std::string_view bytes);

// Points the process's cache, settings, data and home folders into folder (made as needed), keeps settings
// in memory, silences the sound sinks and leaves the shader cache alone: a web engine started afterwards
// keeps everything it writes inside folder.
void isolateEngine(const std::filesystem::path& folder);

} // namespace zoobrix::test
