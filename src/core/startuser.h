#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// The user the browser starts with: the first command-line argument when there is one, else the first
// line of "start.zst" in the data folder. Desktop shortcuts pass a name that holds blanks with every
// blank written as "#&#$#".
class StartUser
{
public:
    static constexpr std::string_view fileName = "start.zst";
    static constexpr std::string_view blankCode = "#&#$#";
    // Only this much of "start.zst" is read; a first line that runs on beyond it is cut there.
    static constexpr std::size_t maxFileBytes = 64 * 1024;

    // The argument with every "#&#$#" replaced by one blank, from left to right. The argument is taken
    // as UTF-8; bytes that are not valid UTF-8 are read as Windows-1252, as the data files are.
    static std::string fromArgument(std::string_view argument);

    // The first line of dataFolder/"start.zst" exactly as it stands (not trimmed), as UTF-8. Empty
    // when the file is missing, empty or unreadable, or dataFolder is empty.
    static std::string fromFile(const std::filesystem::path& dataFolder);

    // fromArgument(*argument) when an argument is given, else fromFile(dataFolder).
    static std::string choose(std::optional<std::string_view> argument,
                              const std::filesystem::path& dataFolder);
};

} // namespace zoobrix
