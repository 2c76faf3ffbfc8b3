#include "common/textfile.h"

#include "common/atomicfile.h"
#include "common/windows1252.h"

#include <algorithm>

namespace zoobrix {

std::vector<std::string> splitLines(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

std::optional<std::vector<std::string>> readTextLines(const std::filesystem::path& path)
{
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    std::vector<std::string> lines = splitLines(*bytes);
    for (std::string& line : lines) {
        const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; });
        if (!ascii) {
            line = windows1252ToUtf8(line);
        }
    }
    return lines;
}

std::string encodeTextLines(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += utf8ToWindows1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool writeTextLines(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    return writeFileAtomically(path, encodeTextLines(lines));
}

} // namespace zoobrix
