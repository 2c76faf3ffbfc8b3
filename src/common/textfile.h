#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// Line rules of the data files: CR, LF or CR LF end a line; a last line without an ending is read;
// a trailing ending adds no empty entry; a NUL byte ends reading. Lines are not trimmed.
// splitLines works on raw bytes and leaves the encoding alone.
std::vector<std::string> splitLines(std::string_view bytes);

// The lines of a Windows-1252 text file, converted to UTF-8. Nothing when the file is missing,
// is not a regular file, or cannot be read.
std::optional<std::vector<std::string>> readTextLines(const std::filesystem::path& path);
// The same into lines, reusing the strings it already holds (long lists read again need little new
// memory). Returns false, with lines emptied, when the file is missing or cannot be read.
bool readTextLinesInto(const std::filesystem::path& path, std::vector<std::string>& lines);

// Where the lines of a file go, one at a time, as they are read (UTF-8). A reader that keeps them its own
// way (one block of text for a list of a million lines) needs no string per line.
class LineSink
{
public:
    virtual ~LineSink() = default;
    virtual void addLine(std::string_view line) = 0;
};
// The same lines as readTextLinesInto, handed to sink. Returns false when the file is missing or cannot be
// read; lines read before a read error have then been handed on.
bool readTextLinesInto(const std::filesystem::path& path, LineSink& sink);

// Every line, the last one included, followed by CR LF, in Windows-1252. No lines give 0 bytes.
std::string encodeTextLines(const std::vector<std::string>& lines);

// Writes the lines atomically (see writeFileAtomically). Returns false when the file cannot be written.
[[nodiscard]] bool writeTextLines(const std::filesystem::path& path, const std::vector<std::string>& lines);

} // namespace zoobrix
