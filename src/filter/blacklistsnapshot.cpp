#include "filter/blacklistsnapshot.h"

#include "common/atomicfile.h"
#include "common/filenames.h"
#include "common/textfile.h"

#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace zoobrix {

namespace {

constexpr std::string_view magicLine = "ZoobrixBlacklistSnapshot 1";
constexpr std::string_view endLine = "End";
// The snapshot file holds a few short settings; anything bigger is not ours.
constexpr std::int64_t maxSettingsBytes = 1 << 20;

constexpr std::string_view keyFilter = "Filter";
constexpr std::string_view keyBlacklistRule = "Kindonvriendelijk";
constexpr std::string_view keyMaker = "MakerSiteHost";
constexpr std::string_view keyProduct = "ProductSiteHost";
constexpr std::string_view keyShortener = "ShortenerHost";
constexpr std::string_view keyDataFolder = "DataFolder";

std::string escape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size()) {
            return std::nullopt;
        }
        switch (value[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
            out += '\0';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

void addLine(std::string& text, std::string_view key, std::string_view value)
{
    text += key;
    text += '=';
    text += escape(value);
    text += '\n';
}

std::optional<bool> parseFlag(std::string_view value)
{
    if (value == "1") {
        return true;
    }
    if (value == "0") {
        return false;
    }
    return std::nullopt;
}

} // namespace

bool BlacklistSnapshot::write(const std::filesystem::path& file, const UserProfile& profile,
                              const ProgramSettings& settings, const UrlLists& lists,
                              const std::filesystem::path& dataFolder, bool filterOn)
{
    const std::filesystem::path folder = file.parent_path();
    const std::string theme = file.stem().string();
    // A file named without a folder would land in whatever the current folder is; its lists could not
    // be read back either (an empty folder holds no lists).
    if (folder.empty() || !isValidFileName(theme)) {
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return false;
    }
    for (const UrlListKind kind : {UrlListKind::whitelist, UrlListKind::blacklist}) {
        const std::filesystem::path listFile = resolveNoCase(folder, UrlLists::fileName(theme, kind));
        if (!writeTextLines(listFile, lists.list(kind))) {
            return false;
        }
    }

    std::string text;
    text += magicLine;
    text += '\n';
    addLine(text, keyFilter, filterOn ? "1" : "0");
    addLine(text, keyBlacklistRule, profile.Kindonvriendelijk ? "1" : "0");
    addLine(text, keyMaker, settings.makerSiteHost());
    addLine(text, keyProduct, settings.productSiteHost());
    addLine(text, keyShortener, settings.shortenerHost());
    addLine(text, keyDataFolder, dataFolder.native());
    text += endLine;
    text += '\n';
    return writeFileAtomically(file, text);
}

BlacklistSnapshot::BlacklistSnapshot(std::filesystem::path file)
    : m_file(std::move(file)), m_folder(m_file.parent_path()), m_theme(m_file.stem().string()),
      m_lists(m_folder, m_theme), m_rules(m_profile, m_settings, m_lists, m_dataFolder)
{}

void BlacklistSnapshot::clear()
{
    m_settingsRead = false;
    m_loaded = false;
    m_filterOn = false;
    m_profile = UserProfile{};
}

bool BlacklistSnapshot::readSettings()
{
    if (m_folder.empty()) {
        return false; // never written: see write()
    }
    const FileStamp stamp = FileStamp::of(m_file);
    if (m_settingsRead && stamp == m_stamp) {
        return true;
    }
    clear();
    m_stamp = stamp;
    if (!stamp.exists || stamp.size > maxSettingsBytes) {
        return false;
    }
    const std::optional<std::string> bytes = readFileBytes(m_file);
    if (!bytes) {
        return false;
    }
    const std::vector<std::string> lines = splitLines(*bytes);
    if (lines.size() < 2 || lines.front() != magicLine || lines.back() != endLine) {
        return false;
    }

    std::optional<bool> filterOn;
    std::optional<bool> blacklistRule;
    std::optional<std::string> maker;
    std::optional<std::string> product;
    std::optional<std::string> shortener;
    std::optional<std::string> dataFolder;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return false;
        }
        const std::string_view key = line.substr(0, equals);
        std::optional<std::string> value = unescape(line.substr(equals + 1));
        if (!value) {
            return false;
        }
        if (key == keyFilter) {
            filterOn = parseFlag(*value);
        } else if (key == keyBlacklistRule) {
            blacklistRule = parseFlag(*value);
        } else if (key == keyMaker) {
            maker = std::move(value);
        } else if (key == keyProduct) {
            product = std::move(value);
        } else if (key == keyShortener) {
            shortener = std::move(value);
        } else if (key == keyDataFolder) {
            dataFolder = std::move(value);
        }
    }
    if (!filterOn || !blacklistRule || !maker || !product || !shortener || !dataFolder) {
        return false;
    }
    m_filterOn = *filterOn;
    m_profile.Kindonvriendelijk = *blacklistRule;
    m_settings.setMakerSiteHost(std::move(*maker));
    m_settings.setProductSiteHost(std::move(*product));
    m_settings.setShortenerHost(std::move(*shortener));
    m_dataFolder = std::move(*dataFolder);
    m_settingsRead = true;
    return true;
}

bool BlacklistSnapshot::refresh()
{
    try {
        if (!readSettings()) {
            return false;
        }
        // The lists keep what they hold while their files are unchanged.
        m_loaded = m_lists.reloadUrlLists();
    } catch (...) {
        clear();
    }
    return m_loaded;
}

bool BlacklistSnapshot::refusesSubresource(std::string_view address, std::string_view pageAddress) const
{
    if (!m_loaded || !m_filterOn) {
        return false;
    }
    try {
        const FilterDecision decision = m_rules.blacklistDecision(address, FrameContext{true, pageAddress});
        return decision.blocked && decision.reason != FilterReason::schemeNotAllowed;
    } catch (...) {
        return false;
    }
}

} // namespace zoobrix
