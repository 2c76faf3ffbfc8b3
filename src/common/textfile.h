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

// Every line, the last one included, followed by CR LF, in Windows-1252. No lines give 0 bytes.
std::string encodeTextLines(const std::vector<std::string>& lines);

// Writes the lines atomically (see writeFileAtomically). Returns false when the file cannot be written.
[[nodiscard]] bool writeTextLines(const std::filesystem::path& path, const std::vector<std::string>& lines);

} // namespace zoobrix
