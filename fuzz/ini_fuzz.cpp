// Fuzz target for the INI reader and writer: whatever a file holds, reading it, changing one key and
// reading the written text again keeps every other key's value and gives the changed key its new value.
//
// The input is the file (Windows-1252, as on disk), then a line "\n--\n", then the change: section, key
// and value on three lines.

#include "base/text.h"
#include "common/inifile.h"
#include "common/textfile.h"
#include "common/windows1252.h"
#include "fuzzfolder.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zoobrix;
using zoobrix::fuzz::check;

// The file's blanks around names and values: spaces and tabs.
std::string_view trimmed(std::string_view s)
{
    return zoobrix::trimmed(s, spacesAndTabs);
}

// Names the written file can hold and read back as the same name: no line ends, no "=" or "]", not
// starting with "[" or ";", not empty once trimmed.
bool usableName(std::string_view name)
{
    name = trimmed(name);
    return !name.empty() && name.front() != '[' && name.front() != ';' &&
           name.find_first_of("=]\r\n") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The section and key names the file seems to hold, found by a plain reading of its lines.
std::vector<std::pair<std::string, std::string>> probes(const std::vector<std::string>& lines)
{
    std::vector<std::pair<std::string, std::string>> found;
    std::string section;
    for (const std::string& line : lines) {
        const std::string_view t = trimmed(line);
        if (!t.empty() && t.front() == '[') {
            const std::size_t close = t.find(']');
            section = std::string(trimmed(t.substr(1, close == std::string_view::npos ? t.npos : close - 1)));
        } else if (const std::size_t eq = t.find('='); eq != std::string_view::npos && !section.empty()) {
            found.emplace_back(section, std::string(trimmed(t.substr(0, eq))));
        }
        if (found.size() > 64) {
            break;
        }
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 2);
    const std::string text = windows1252ToUtf8(parts[0]);
    const std::vector<std::string> change = splitLines(windows1252ToUtf8(parts[1]));
    const std::string section = change.size() > 0 ? change[0] : "Section";
    const std::string key = change.size() > 1 ? change[1] : "Key";
    const std::string value = change.size() > 2 ? change[2] : "";

    IniFile ini = IniFile::fromText(text);
    const auto keys = probes(splitLines(text));
    std::vector<std::optional<std::string>> before;
    for (const auto& [s, k] : keys) {
        before.push_back(ini.value(s, k));
    }
    if (!usableName(section) || !usableName(key)) {
        return 0;
    }
    ini.setValue(section, key, value);
    const std::optional<std::string> changed = ini.value(section, key);
    check(changed.has_value());

    // Written as the disk holds it and read back.
    const IniFile again = IniFile::fromText(windows1252ToUtf8(utf8ToWindows1252(ini.toText())));
    check(again.value(section, key) == windows1252ToUtf8(utf8ToWindows1252(*changed)));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& [s, k] = keys[i];
        if (equalsNoCase(trimmed(s), trimmed(section)) && equalsNoCase(trimmed(k), trimmed(key))) {
            continue;
        }
        const std::optional<std::string> now = again.value(s, k);
        check(now.has_value() == before[i].has_value());
        if (now) {
            check(*now == windows1252ToUtf8(utf8ToWindows1252(*before[i])));
        }
    }
    return 0;
}
