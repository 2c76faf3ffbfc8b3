/*
 * Reads the blacklist snapshot from disk and decides from it whether a page's request is refused.
 * refresh() drives the reading: readSettings() checks the whole settings file and the index it
 * names, and only then replaces the members that m_rules reads. A failed read drops the snapshot
 * through clear(), unless the index was merely replaced ahead of its settings.
 * refusesSubresource() refuses nothing until a refresh() has succeeded.
 */
#include "filter/blacklistsnapshot.h"

#include "base/log.h"
#include "common/atomicfile.h"
#include "common/filenames.h"
#include "common/textfile.h"
#include "filter/blacklistsnapshotformat.h"

#include <cerrno>
#include <cstdlib>
#include <glib.h>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace zoobrix {

namespace {

using namespace snapshotformat;

// The snapshot file holds a few short settings; anything bigger is not ours.
constexpr std::int64_t maxSettingsBytes = 1 << 20;

// Any text but "1" or "0" gives no value, which readSettings() treats like a missing setting and
// so rejects the file.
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

// m_folder is taken from m_file, not from the parameter, which has been moved from by then; m_file
// must therefore stay declared before m_folder.
BlacklistSnapshot::BlacklistSnapshot(std::filesystem::path file)
    : m_file(std::move(file)), m_folder(m_file.parent_path()),
      m_rules(m_profile, m_settings, m_lists, m_dataFolder)
{}

// The hosts and the data folder may keep their old values, because nothing is judged while
// m_loaded is false.
void BlacklistSnapshot::clear()
{
    m_settingsRead = false;
    m_loaded = false;
    m_filterOn = false;
    m_profile = UserProfile{};
    m_lists.reset(nullptr);
}

bool BlacklistSnapshot::readSettings()
{
    if (m_folder.empty()) {
        return false; // never written: see write()
    }
    const FileStamp stamp = FileStamp::of(m_file);
    // The stamp alone is not enough: after a failed read m_settingsRead is false, so the file is
    // read again even if it has not changed.
    if (m_settingsRead && stamp == m_stamp) {
        return true;
    }
    m_stamp = stamp;
    m_settingsRead = false;
    if (!stamp.exists || stamp.size > maxSettingsBytes) {
        return false;
    }
    const std::optional<std::string> bytes = readFileBytes(m_file);
    if (!bytes) {
        return false;
    }
    const std::vector<std::string> lines = splitLines(*bytes);
    // The first line rejects other formats and the last one a file that was cut short. At least
    // two lines are needed so that one line cannot serve as both.
    if (lines.size() < 2 || lines.front() != magicLine || lines.back() != endLine) {
        return false;
    }

    // Values are gathered in locals first, so a file rejected halfway leaves the settings and
    // lists in force untouched.
    std::optional<bool> filterOn;
    std::optional<bool> blacklistRule;
    std::optional<std::string> maker;
    std::optional<std::string> product;
    std::optional<std::string> shortener;
    std::optional<std::string> dataFolder;
    std::optional<std::string> index;
    std::optional<std::uint64_t> generation;
    std::vector<IndexedLists::Change> changes;
    // The loop leaves out the first and last lines, checked above. Unknown keys are skipped, a
    // repeated setting takes its last value, and changes add up in file order.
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
        } else if (key == keyIndex) {
            index = std::move(value);
        } else if (key == keyGeneration) {
            char* end = nullptr;
            errno = 0;
            const unsigned long long g = std::strtoull(value->c_str(), &end, 10);
            // On overflow strtoull returns its largest value and reports it only through errno,
            // hence the reset before the call. The end pointer catches trailing text, as in "12x".
            if (value->empty() || end == nullptr || *end != '\0' || errno != 0) {
                return false;
            }
            generation = g;
        } else if (key == keyChange) {
            // The value "1+example.com" means list 1, added, entry "example.com". The size test
            // comes first because both leading characters are read.
            if (value->size() < 2 || (*value)[0] < '0' || (*value)[0] > '2' ||
                ((*value)[1] != '+' && (*value)[1] != '-')) {
                return false;
            }
            changes.push_back(IndexedLists::Change{static_cast<std::uint8_t>((*value)[0] - '0'),
                                                   (*value)[1] == '+', value->substr(2)});
        }
    }
    if (!filterOn || !blacklistRule || !maker || !product || !shortener || !dataFolder || !index ||
        !generation || !isValidFileName(*index)) {
        return false;
    }
    // The index the settings name; the one in force when it is the same generation.
    std::shared_ptr<const CompiledIndex> base = m_lists.base();
    // m_loaded is tested first because without a snapshot in force there may be no index to ask
    // for its generation. With the same generation the open index is kept and only the changes are
    // applied anew.
    if (!m_loaded || base->generation() != *generation) {
        std::string why;
        base = CompiledIndex::open(m_folder / *index, false, &why);
        if (!base) {
            logWarning("The blacklist index %s is not used: %s", (m_folder / *index).c_str(), why.c_str());
            return false;
        }
        if (base->generation() != *generation) {
            // The index was just replaced; the settings that name it follow.
            m_indexReplaced = true;
            return false;
        }
    }
    // No check follows from here on, so the settings, the index and its changes come into force
    // together.
    m_filterOn = *filterOn;
    m_profile.Kindonvriendelijk = *blacklistRule;
    m_settings.setMakerSiteHost(std::move(*maker));
    m_settings.setProductSiteHost(std::move(*product));
    m_settings.setShortenerHost(std::move(*shortener));
    m_dataFolder = std::move(*dataFolder);
    m_lists.reset(std::move(base), std::move(changes));
    m_settingsRead = true;
    return true;
}

bool BlacklistSnapshot::refresh()
{
    try {
        // A flag left over from an earlier read would make a damaged file look like a replaced
        // index and keep the old snapshot in force.
        m_indexReplaced = false;
        if (readSettings()) {
            m_loaded = true;
        } else if (m_indexReplaced) {
            // What was in force stays in force until the settings that name the new index are read.
            m_stamp = FileStamp{};
        } else {
            clear();
        }
    } catch (...) {
        logHandlerFailure("reading the blacklist snapshot");
        clear();
    }
    // This can be true although the read failed, when the index was replaced and an earlier
    // snapshot is still in force.
    return m_loaded;
}
bool BlacklistSnapshot::refusesSubresource(std::string_view address, std::string_view pageAddress) const
{
    // A snapshot written with the filter off still counts as loaded; it just refuses nothing.
    if (!m_loaded || !m_filterOn) {
        return false;
    }
    try {
        const FilterDecision decision = m_rules.blacklistDecision(address, FrameContext{true, pageAddress});
        return decision.blocked && decision.reason != FilterReason::schemeNotAllowed;
    } catch (...) {
        logHandlerFailure("a subresource's blacklist decision");
        return false;
    }
}

} // namespace zoobrix
