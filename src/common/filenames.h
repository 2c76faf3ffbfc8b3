#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// Whether a user or theme name can stand as (the base of) a file name in a data folder: not empty,
// no "/", "\" or NUL, not "." or "..", and short enough to take an extension.
bool isValidFileName(std::string_view name);

// Names in the data folders keep the Windows meaning: "Dieren.llt" and "dieren.llt" are one file.
// findNoCase returns the existing entry of folder whose name equals fileName with letter case ignored
// (the exact spelling first when several exist), or nothing.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& folder,
                                                std::string_view fileName);

// The path to use for fileName in folder: the existing entry that differs only in letter case, else
// folder / fileName as given. Use it for reading, writing and deleting alike.
std::filesystem::path resolveNoCase(const std::filesystem::path& folder, std::string_view fileName);

// The names of the regular files in folder (symbolic links to regular files included) in the order
// the file system lists them. Empty when the folder cannot be listed.
std::vector<std::string> listFileNames(const std::filesystem::path& folder);

} // namespace zoobrix
