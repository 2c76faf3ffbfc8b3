/*
 * Gives tests scratch folders, a temporary change of current folder, whole-file reading and
 * writing, and an environment that keeps an engine's files in one place. The two classes undo
 * their change in the destructor, where errors go into an error_code instead of being thrown.
 */
#include "support/tempdir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zoobrix::test {

TempDir::TempDir()
{
    // mkdtemp replaces the X characters in place, so it needs a writable string, which afterwards
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "zoobrix-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A test may have taken away the owner's rights on the folder; without them its contents could
    // not be listed or removed.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

// The old folder is recorded before the change. Nested objects must end in reverse order, or the
// wrong folder is restored.
WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder()
{
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
}

std::map<std::string, std::string> folderContents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            // Indexing alone creates the entry, with an empty string as its value.
            contents[name + "/"];
        } else {
            contents[name] = readBytes(entry.path());
        }
    }
    return contents;
}

std::string readBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened makes the first iterator equal the end one, giving "".
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes)
{
    // A bare name such as "a.txt" has no parent folder to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void isolateEngine(const std::filesystem::path& folder)
{
    for (const char* name : {"cache", "config", "share", "home"}) {
        std::filesystem::create_directories(folder / name);
    }
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "share").c_str(), 1);
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("GST_PLUGIN_FEATURE_RANK", "openalsink:NONE,pulsesink:NONE,jackaudiosink:NONE", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

} // namespace zoobrix::test
