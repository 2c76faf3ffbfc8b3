/*
 * Finds the name of the user to start with, from the command line or from a file in the data
 * folder. choose() picks the source, and both sources deliver UTF-8, though they decode
 * differently: an argument is tried as UTF-8 first, while the file is always read as Windows-1252.
 */
#include "core/startuser.h"

#include "common/filenames.h"
#include "common/textfile.h"
#include "common/windows1252.h"

#include <fstream>
#include <glib.h>
#include <system_error>
#include <vector>

namespace zoobrix {

std::string StartUser::fromArgument(std::string_view argument)
{
    if (argument.empty()) {
        return {};
    }
    const std::string text = g_utf8_validate(argument.data(), static_cast<gssize>(argument.size()), nullptr)
                                 ? std::string(argument)
                                 : windows1252ToUtf8(argument);
    // The code holds no letters, so comparing it without regard to letter case is comparing it exactly.
    std::string name;
    name.reserve(text.size());
    std::size_t from = 0;
    // The search resumes behind each code found, so codes never overlap: in "#&#$#&#$#" the match
    // at 0 moves from to 5, and the rest, "&#$#", is kept as text.
    for (auto at = text.find(blankCode); at != std::string::npos; at = text.find(blankCode, from)) {
        name.append(text, from, at - from);
        name += ' ';
        from = at + blankCode.size();
    }
    name.append(text, from);
    return name;
}

std::string StartUser::fromFile(const std::filesystem::path& dataFolder)
{
    if (dataFolder.empty()) {
        return {};
    }
    const std::filesystem::path path = resolveNoCase(dataFolder, fileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(maxFileBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer makes read() fail, yet gcount() still tells how many bytes
    // arrived; it is 0 when the file could not be opened.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::vector<std::string> lines = splitLines(bytes);
    return lines.empty() ? std::string() : windows1252ToUtf8(lines.front());
}

std::string StartUser::choose(std::optional<std::string_view> argument,
                              const std::filesystem::path& dataFolder)
{
    // An argument that is given but empty yields an empty name; the file is not consulted then.
    return argument ? fromArgument(*argument) : fromFile(dataFolder);
}

} // namespace zoobrix
