/*
 * Gives fuzz targets one scratch folder per process, a way to cut an input into several files, and
 * a check that stops the program. A target can empty the folder, write the parts into it and pass
 * the returned paths to a reader.
 */
#include "fuzzfolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace zoobrix::fuzz {

FuzzFolder& FuzzFolder::instance()
{
    // Destroyed at a normal exit only; after abort() the folder stays, with the files written
    // last.
    static FuzzFolder folder;
    return folder;
}

FuzzFolder::FuzzFolder()
{
    // In memory where the system has such a folder: the readers' files are written and synced for every
    // input, which a disk makes slow.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "zoobrix-fuzz-XXXXXX").string();
    // mkdtemp fills in the name in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_path = pattern;
}

FuzzFolder::~FuzzFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void FuzzFolder::clear() const
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_path, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
}

std::filesystem::path FuzzFolder::write(const std::filesystem::path& name, std::string_view bytes) const
{
    const std::filesystem::path file = m_path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails late still shows in the state checked
    // next.
    out.close();
    check(static_cast<bool>(out));
    return file;
}

// The last part keeps whatever is left, further separators included: with count 2,
// "a\n--\nb\n--\nc" gives "a" and "b\n--\nc". The parts are views into data and are valid only as
// long as it is.
std::vector<std::string_view> splitParts(const std::uint8_t* data, std::size_t size, std::size_t count)
{
    constexpr std::string_view separator = "\n--\n";
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const std::size_t at = rest.find(separator);
        if (at == std::string_view::npos) {
            break;
        }
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    parts.push_back(rest);
    parts.resize(count);
    return parts;
}

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace zoobrix::fuzz
