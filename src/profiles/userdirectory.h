#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// Users are the profile files "<name>.usr" of the users folder; there is no other register.

// The names of the users: every regular file of usersFolder whose name ends in ".usr" in any letter
// case (as "*.usr" matches on Windows), in the order the folder lists them, not sorted. Each name is
// the file name with its first ".usr" (exact case) removed, so "Bob.USR" is listed as "Bob.USR".
// Names may be blank; lists shown to the user leave those out (see visibleUsers).
std::vector<std::string> listUsers(const std::filesystem::path& usersFolder);

// listUsers without the names that are empty once blanks are trimmed; the others as they are.
std::vector<std::string> visibleUsers(const std::filesystem::path& usersFolder);

// Whether a listed name, with its blanks trimmed, equals text without regard to letter case. The text
// itself is compared as given, untrimmed.
bool userExists(const std::filesystem::path& usersFolder, std::string_view text);

// The profile file of user name: an existing file whose name differs only in letter case, else
// usersFolder / (name + ".usr"). Nothing when name cannot be a file name (empty, a path, "." or ".."),
// and nothing when usersFolder is empty: the program then has no data folder, and the current folder
// is not one.
std::optional<std::filesystem::path> profilePath(const std::filesystem::path& usersFolder,
                                                 std::string_view name);

} // namespace zoobrix
