/*
 * Translates between a user's INI profile and the UserProfile record. A single table ties each key
 * to its section, value type, read default and record field; reading and writing both walk it, so
 * they agree on names and types. Small converters handle the two encoded kinds of value: switches
 * kept as numbers and theme lists kept as names that each end in a star. Reading also corrects the
 * active theme when the loaded list does not allow it.
 */
#include "profiles/profilefile.h"

#include "base/text.h"
#include "common/inifile.h"
#include "profiles/userdirectory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <system_error>

namespace zoobrix {

namespace {

constexpr std::string_view beveiliging = "Beveiliging";
constexpr std::string_view extra = "Extra";
constexpr std::string_view favorieten = "Favorieten";
// Stands in the file for an empty theme list. It contains no star, so decodeAllowedThemes turns it
// back into an empty list.
constexpr std::string_view noThemesSelected = "None selected";

// The three builders keep one rule: the type names the one field pointer that is set, and the
// other two stay null. Reading and writing pick the pointer by type alone, so a mismatch would go
// through a null member pointer.
constexpr ProfileKey switchKey(std::string_view section, std::string_view key, bool readDefault,
                               bool UserProfile::*field)
{
    return ProfileKey{section, key, ProfileValueType::Switch, readDefault, field, nullptr, nullptr};
}

// The false fills the switch default, which is not used for texts; a missing text reads as empty.
constexpr ProfileKey textKey(std::string_view section, std::string_view key, std::string UserProfile::*field)
{
    return ProfileKey{section, key, ProfileValueType::Text, false, nullptr, field, nullptr};
}

constexpr ProfileKey listKey(std::string_view section, std::string_view key,
                             std::vector<std::string> UserProfile::*field)
{
    return ProfileKey{section, key, ProfileValueType::ThemeList, false, nullptr, nullptr, field};
}

// As a read default this value applies when a loaded file lacks the key or holds something that
// parseSwitch rejects.
constexpr bool on = true;
constexpr bool off = false;

// The one place that knows the keys, their order, sections and read defaults.
constexpr std::array<ProfileKey, 34> keyTable{{
    switchKey(beveiliging, "Kindonvriendelijk", on, &UserProfile::Kindonvriendelijk),
    switchKey(beveiliging, "Kindvriendelijk", on, &UserProfile::Kindvriendelijk),
    switchKey(beveiliging, "Nieteruit", on, &UserProfile::Nieteruit),
    switchKey(beveiliging, "Geendialoog", on, &UserProfile::Geendialoog),
    switchKey(beveiliging, "Blokmenu", on, &UserProfile::Blokmenu),
    switchKey(beveiliging, "Restart", off, &UserProfile::Restart),
    switchKey(beveiliging, "Blokdoc", on, &UserProfile::Blokdoc),
    switchKey(beveiliging, "Blokpdf", on, &UserProfile::Blokpdf),
    switchKey(beveiliging, "Blokxls", on, &UserProfile::Blokxls),
    switchKey(beveiliging, "Bloktxt", on, &UserProfile::Bloktxt),
    switchKey(beveiliging, "Blokppt", on, &UserProfile::Blokppt),
    switchKey(beveiliging, "Toonmpg", off, &UserProfile::Toonmpg),
    switchKey(beveiliging, "Toonmpeg", off, &UserProfile::Toonmpeg),
    switchKey(beveiliging, "Toonasf", off, &UserProfile::Toonasf),
    switchKey(beveiliging, "Toonwmv", off, &UserProfile::Toonwmv),
    switchKey(beveiliging, "Toonmov", off, &UserProfile::Toonmov),
    switchKey(beveiliging, "Toonavi", off, &UserProfile::Toonavi),
    switchKey(beveiliging, "Toonrealmedia", off, &UserProfile::Toonrealmedia),
    switchKey(beveiliging, "ToonWindowsMedia", off, &UserProfile::ToonWindowsMedia),
    switchKey(beveiliging, "ToonQuickTime", off, &UserProfile::ToonQuickTime),
    switchKey(extra, "Hidenavigatieknoppen", off, &UserProfile::Hidenavigatieknoppen),
    switchKey(extra, "Hidethema", off, &UserProfile::Hidethema),
    switchKey(extra, "Hideuser", off, &UserProfile::Hideuser),
    switchKey(extra, "Hidenavbalk", off, &UserProfile::Hidenavbalk),
    switchKey(extra, "Toonsluit", off, &UserProfile::Toonsluit),
    switchKey(extra, "Hideadres", off, &UserProfile::Hideadres),
    switchKey(extra, "Hideprint", off, &UserProfile::Hideprint),
    switchKey(extra, "StartTijdKlok", off, &UserProfile::StartTijdKlok),
    switchKey(extra, "StartWisselKlok", off, &UserProfile::StartWisselKlok),
    switchKey(extra, "ToonHint", on, &UserProfile::ToonHint),
    textKey(extra, "MinTijdKlok", &UserProfile::MinTijdKlok),
    textKey(extra, "MinWisselKlok", &UserProfile::MinWisselKlok),
    textKey(favorieten, "StartURL", &UserProfile::StartURL),
    listKey(favorieten, "gebruikfav", &UserProfile::gebruikfav),
}};

} // namespace

// The span points into a table that lives as long as the program, so callers may keep it.
std::span<const ProfileKey> profileKeys()
{
    return keyTable;
}

// Any number other than zero is on: "1", "-1" and "0x10" give true, "0" and "-0" false. Nothing
// comes back for text such as "yes" or "1 ", or for a number out of range, so the caller can tell
// a bad value from an off switch.
std::optional<bool> parseSwitch(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    // Decimal covers the 32-bit signed range; hexadecimal every 32-bit pattern (0xFFFFFFFF is -1).
    std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        limit = 0xFFFFFFFFu;
        text.remove_prefix(2);
    }
    // Catches a lone sign or a bare "0x", which would otherwise count as zero.
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        // hexDigitValue also knows the letters, so the comparison with base is what rejects "a"
        // (10) in a decimal number.
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
        // Tested after each digit rather than at the end: value is at most 0xFFFFFFFF before the
        // next step, so the multiplication cannot overflow 64 bits however long the text is.
        // "2147483648" is refused here, "-2147483648" is not.
        if (value > limit)
            return std::nullopt;
    }
    return value != 0;
}

// Keeps the order of value and drops names that are not available: "b*x*a*" with "a" and "b"
// available gives "b", "a". Names must match exactly, including case. Text after the last star is
// ignored, so "a*b" gives only "a".
std::vector<std::string> decodeAllowedThemes(std::string_view value,
                                             const std::vector<std::string>& availableThemes)
{
    std::vector<std::string> allowed;
    for (auto star = value.find('*'); star != std::string_view::npos; star = value.find('*')) {
        const std::string_view candidate = value.substr(0, star);
        for (const std::string& theme : availableThemes) {
            if (theme == candidate)
                allowed.emplace_back(candidate);
        }
        // Steps past the star as well, so the next name starts clean.
        value.remove_prefix(star + 1);
    }
    return allowed;
}

// "a" and "b" become "a*b*"; the last name needs its star too, or decoding would lose it. A theme
// name must not contain a star itself, since it would be read back as two names.
std::string encodeAllowedThemes(const std::vector<std::string>& themes)
{
    if (themes.empty())
        return std::string(noThemesSelected);
    std::string value;
    for (const std::string& theme : themes) {
        value += theme;
        value += '*';
    }
    return value;
}

bool readProfile(const std::filesystem::path& usersFolder, std::string_view name, UserProfile& record,
                 const std::vector<std::string>& availableThemes, std::string& activeTheme)
{
    // Emptied before the file is tried, so a failed read never leaves the previous user's themes
    // allowed. The other fields keep their old values in that case.
    record.gebruikfav.clear();

    bool read = false;
    if (const auto path = profilePath(usersFolder, name)) {
        const IniFile ini = IniFile::load(*path);
        if (ini.loaded()) {
            read = true;
            for (const ProfileKey& key : keyTable) {
                const std::optional<std::string> value = ini.value(key.section, key.key);
                switch (key.type) {
                case ProfileValueType::Switch: {
                    const std::optional<bool> parsed = value ? parseSwitch(*value) : std::nullopt;
                    // A missing key and an unreadable number end the same way, with the key's own
                    // default.
                    record.*key.switchField = parsed.value_or(key.readDefault);
                    break;
                }
                case ProfileValueType::Text:
                    record.*key.textField = value.value_or(std::string());
                    break;
                case ProfileValueType::ThemeList:
                    record.*key.listField =
                        decodeAllowedThemes(value.value_or(std::string()), availableThemes);
                    break;
                }
            }
        }
    }

    const auto& allowed = record.gebruikfav;
    // Runs even when nothing was read; an empty list then leaves activeTheme alone. With "b" and
    // "a" allowed, an active "c" becomes "b", while an active "a" stays.
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), activeTheme) == allowed.end())
        activeTheme = allowed.front();
    return read;
}

// The theme list is taken from allowedValue, not from record.gebruikfav, so the caller decides
// which list is stored.
bool writeProfile(const std::filesystem::path& path, const UserProfile& record,
                  const std::vector<std::string>& allowedValue)
{
    // Starting from the existing file keeps entries in it that the table does not know.
    IniFile ini = IniFile::load(path);
    if (!ini.loaded()) {
        // A file that is there but cannot be read must not be replaced by one holding only our keys.
        std::error_code ec;
        // symlink_status does not follow the link, so a dangling link also stops the write. Only a
        // path with nothing there starts a new file.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            return false;
    }
    for (const ProfileKey& key : keyTable) {
        switch (key.type) {
        case ProfileValueType::Switch:
            // parseSwitch reads these two back as true and false.
            ini.setValue(key.section, key.key, record.*key.switchField ? "1" : "0");
            break;
        case ProfileValueType::Text:
            ini.setValue(key.section, key.key, record.*key.textField);
            break;
        case ProfileValueType::ThemeList:
            ini.setValue(key.section, key.key, encodeAllowedThemes(allowedValue));
            break;
        }
    }
    return ini.save(path);
}

} // namespace zoobrix
