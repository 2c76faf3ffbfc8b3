#pragma once

#include "profiles/userprofile.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// A profile file ("<user>.usr" in the users folder) is a private-profile INI file with the sections
// "Beveiliging", "Extra" and "Favorieten". Switches are written "1" and "0"; texts as they are; the
// allowed themes as "Animals*Games*", or "None selected" when there are none.

enum class ProfileValueType
{
    Switch,
    Text,
    ThemeList
};

// One key of the profile file and the field of UserProfile that holds it. Exactly one of the three
// field pointers is set, the one that fits the type.
struct ProfileKey
{
    std::string_view section;
    std::string_view key;
    ProfileValueType type;
    // The value of a switch whose key is missing from an existing file (texts and the list read empty).
    bool readDefault = false;
    bool UserProfile::*switchField = nullptr;
    std::string UserProfile::*textField = nullptr;
    std::vector<std::string> UserProfile::*listField = nullptr;
};

// All 34 keys, in the order in which they are written: 30 switches, 3 texts, then "gebruikfav".
std::span<const ProfileKey> profileKeys();

// The whole number of a switch's text: decimal with an optional sign, or "0x"/"0X" hexadecimal
// (32 bits, as Windows reads whole numbers). Not zero is on. Nothing when the text is not such a
// number (empty, "true", "yes", "1.0", out of range); the caller then takes the read default.
std::optional<bool> parseSwitch(std::string_view text);

// The allowed themes of a "gebruikfav" value: every name that stands before a "*" and equals an
// available theme exactly (letter case included), in the order of the value. Text after the last
// "*" is ignored, so a value without "*" (such as "None selected") gives no themes.
std::vector<std::string> decodeAllowedThemes(std::string_view value,
                                             const std::vector<std::string>& availableThemes);
// Each theme followed by "*"; "None selected" for no themes.
std::string encodeAllowedThemes(const std::vector<std::string>& themes);

// Reads the profile of user `name` into record. The allowed list is emptied first. When the user's
// file exists (name matched without regard to letter case) every key is read, a missing key or a
// switch that is not a whole number giving its read default, and the allowed themes are kept that
// are among availableThemes. When there is no such file, or name cannot be a file name (an empty
// name included), every other field keeps its value. Afterwards, when the allowed list is not empty
// and holds no entry equal to activeTheme, activeTheme becomes its first entry.
// Returns whether a profile file was read.
bool readProfile(const std::filesystem::path& usersFolder, std::string_view name, UserProfile& record,
                 const std::vector<std::string>& availableThemes, std::string& activeTheme);

// Writes all 34 keys of record into the INI file at path, "gebruikfav" from allowedValue rather than
// from the record. A key already present is replaced where it stands, a missing key is added at the
// end of its section, a missing section at the end of the file; every other line is kept. The file
// is created when missing. Returns false when nothing could be written: the file cannot be saved,
// or it exists but cannot be read (it is then left as it was rather than replaced).
bool writeProfile(const std::filesystem::path& path, const UserProfile& record,
                  const std::vector<std::string>& allowedValue);

} // namespace zoobrix
