/*
 * Keeps an INI file as its plain lines and scans them again for each lookup, with no parsed copy
 * to hold in step. A lookup goes from findSection to a line index, findKey then searches as far as
 * sectionEnd, and keyValue splits the line it finds. setValue takes the same path and replaces or
 * inserts a whole line, so comments, blank lines and the order of the rest survive. Changes stay
 * in memory until save is called.
 */
#include "common/inifile.h"

#include "base/text.h"
#include "common/atomicfile.h"
#include "common/textfile.h"
#include "common/windows1252.h"

#include <utility>

namespace zoobrix {
namespace {

// Blanks around names, values and section headers: spaces and tabs.
std::string_view trim(std::string_view s)
{
    return trimmed(s, spacesAndTabs);
}

// The name of a section header line ("[name]"), or nothing when the line is not one.
std::optional<std::string_view> sectionName(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') {
        return std::nullopt;
    }
    // A header without a closing bracket still counts, its name running to the end of the line.
    // Text after the first "]" is ignored: "[Hosts] x" gives "Hosts".
    const std::size_t close = t.find(']');
    return trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// Key and value of a "key=value" line; comments and lines without "=" are no key lines.
std::optional<std::pair<std::string_view, std::string_view>> keyValue(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') {
        return std::nullopt;
    }
    // The first "=" splits the line, so a value may contain more of them: "a = b=c" gives the key
    // "a" and the value "b=c".
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return std::make_pair(trim(t.substr(0, eq)), trim(t.substr(eq + 1)));
}

// A value stays one line: line breaks and NUL bytes would otherwise add or cut lines of the file.
std::string singleLine(std::string_view value)
{
    std::string out(value);
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return out;
}

// The first max characters of a UTF-8 text.
std::string_view capCharacters(std::string_view s, std::size_t max)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so the cut falls between characters: "éa"
        // with max 1 stops at index 2 and keeps both bytes of "é".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == max) {
                return s.substr(0, i);
            }
            ++count;
        }
    }
    return s;
}

} // namespace

IniFile IniFile::load(const std::filesystem::path& path)
{
    IniFile ini;
    if (const std::optional<std::vector<std::string>> lines = readTextLines(path)) {
        ini.m_lines = *lines;
        // Set for an empty file too, which tells it apart from a file that could not be read.
        ini.m_loaded = true;
    }
    return ini;
}

IniFile IniFile::fromText(std::string_view utf8Text)
{
    IniFile ini;
    ini.m_lines = splitLines(utf8Text);
    ini.m_loaded = true;
    return ini;
}

std::optional<std::size_t> IniFile::findSection(std::string_view section) const
{
    // The first matching header wins; keys under a later section of the same name are not found.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::optional<std::string_view> name = sectionName(m_lines[i]);
        if (name && equalsNoCase(*name, trim(section))) {
            return i;
        }
    }
    return std::nullopt;
}

// Gives the index one past the section's last line: that of the next header, or the number of
// lines when no header follows.
std::size_t IniFile::sectionEnd(std::size_t sectionLine) const
{
    std::size_t i = sectionLine + 1;
    while (i < m_lines.size() && !sectionName(m_lines[i])) {
        ++i;
    }
    return i;
}

std::optional<std::size_t> IniFile::findKey(std::size_t sectionLine, std::string_view key) const
{
    const std::size_t end = sectionEnd(sectionLine);
    for (std::size_t i = sectionLine + 1; i < end; ++i) {
        const auto kv = keyValue(m_lines[i]);
        if (kv && equalsNoCase(kv->first, trim(key))) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    const std::optional<std::size_t> s = findSection(section);
    if (!s) {
        return std::nullopt;
    }
    const std::optional<std::size_t> k = findKey(*s, key);
    if (!k) {
        return std::nullopt;
    }
    // Only the returned copy is cut to the maximum; the stored line keeps its full length and is
    // saved that way.
    return std::string(capCharacters(keyValue(m_lines[*k])->second, maxValueLength));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const
{
    std::optional<std::string> v = value(section, key);
    return v ? std::move(*v) : std::string(fallback);
}

bool IniFile::hasSection(std::string_view section) const
{
    return findSection(section).has_value();
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    std::string line = singleLine(trim(key));
    line.append("=").append(singleLine(value));
    const std::optional<std::size_t> s = findSection(section);
    if (!s) {
        std::string header = "[";
        header.append(singleLine(trim(section))).append("]");
        m_lines.push_back(std::move(header));
        m_lines.push_back(std::move(line));
        return;
    }
    if (const std::optional<std::size_t> k = findKey(*s, key)) {
        m_lines[*k] = std::move(line);
        return;
    }
    // After the last line of the section that is not blank, so blank lines before the next section stay.
    std::size_t insertAt = sectionEnd(*s);
    // With "[A]" at 0, "x=1" at 1, a blank line at 2 and "[B]" at 3, insertAt goes from 3 to 2 and
    // the new key lands right below "x=1". The bound *s + 1 keeps it below the header when the
    // section holds only blank lines.
    while (insertAt > *s + 1 && trim(m_lines[insertAt - 1]).empty()) {
        --insertAt;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
}

std::string IniFile::toText() const
{
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool IniFile::save(const std::filesystem::path& path) const
{
    return writeTextLines(path, m_lines);
}

} // namespace zoobrix
