#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace zoobrix::fuzz {

// A folder of its own for a fuzz program's files, made once, emptied before each input and removed at
// exit; readers of files get their input through it.
class FuzzFolder
{
public:
    static FuzzFolder& instance();

    const std::filesystem::path& path() const { return m_path; }
    // Removes everything inside the folder.
    void clear() const;
    // Writes bytes to the file name inside the folder (made with its folders); aborts when it cannot.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) const;

private:
    FuzzFolder();
    ~FuzzFolder();
    std::filesystem::path m_path;
};

// Splits an input into at most count parts at the separator line "\n--\n", so one input can carry several
// files; missing parts are empty.
std::vector<std::string_view> splitParts(const std::uint8_t* data, std::size_t size, std::size_t count);

// Aborts, so the fuzzer records the input, when a property that must hold does not.
void check(bool condition);

} // namespace zoobrix::fuzz
