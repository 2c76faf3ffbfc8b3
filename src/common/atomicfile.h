#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zoobrix {

// Writes bytes to a temporary file in the same folder, flushes it to the disk and renames it over path.
// A crash or a full disk never leaves a half-written file: the old file stays whole until the rename.
// An existing file keeps its permission bits, unless permissions are given: the file then has exactly
// those (the temporary file is made readable by its owner only, so no wider bits are ever on the disk).
// Returns false (and sets ec when given) on failure.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                       std::error_code* ec = nullptr,
                                       std::optional<std::filesystem::perms> permissions = std::nullopt);

// The whole content of a regular file, or nothing when it is missing or cannot be read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

} // namespace zoobrix
