#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// A private-profile INI file as Windows reads and writes it: sections and keys matched without regard
// to letter case, blanks around names and values dropped, a value is the rest of its line and is read
// up to 2047 characters. Writing replaces a key where it stands, appends a missing key at the end of
// its section and a missing section at the end of the file, and keeps every other line as it was.
// Text is UTF-8 in memory and Windows-1252 on disk, with CR LF line ends.
class IniFile
{
public:
    static constexpr std::size_t maxValueLength = 2047;

    IniFile() = default;

    // A missing or unreadable file gives an empty IniFile; loaded() tells whether the file was read.
    static IniFile load(const std::filesystem::path& path);
    static IniFile fromText(std::string_view utf8Text);

    bool loaded() const { return m_loaded; }

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback = {}) const;
    bool hasSection(std::string_view section) const;

    void setValue(std::string_view section, std::string_view key, std::string_view value);

    // The whole file as UTF-8 lines joined by CR LF (every line ended).
    std::string toText() const;
    // Writes atomically in Windows-1252. Returns false when the file cannot be written.
    [[nodiscard]] bool save(const std::filesystem::path& path) const;

private:
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(std::size_t sectionLine, std::string_view key) const;
    std::size_t sectionEnd(std::size_t sectionLine) const;

    std::vector<std::string> m_lines;
    bool m_loaded = false;
};

} // namespace zoobrix
