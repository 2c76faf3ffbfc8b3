#include "media/mediarules.h"

#include "common/windows1252.h"
#include "profiles/userprofile.h"

#include <algorithm>

namespace zoobrix {

const std::array<MediaRules::OnPageKind, 6> MediaRules::onPageKinds = {{
    {".wmv", MediaKind::wmv, &UserProfile::Toonwmv},
    {".mov", MediaKind::mov, &UserProfile::Toonmov},
    {".asf", MediaKind::asf, &UserProfile::Toonasf},
    {".mpeg", MediaKind::mpeg, &UserProfile::Toonmpeg},
    {".mpg", MediaKind::mpg, &UserProfile::Toonmpg},
    {".avi", MediaKind::avi, &UserProfile::Toonavi},
}};

const std::array<MediaRules::DescriptorType, 6> MediaRules::windowsMediaTypes = {{
    {"video/x-ms-asf", "asx"},
    {"video/x-ms-asx", "asx"},
    {"video/x-ms-wmv", "wmx"},
    {"video/x-ms-wvx", "wvx"},
    {"video/x-ms-wm", "wmx"},
    {"video/x-ms-wmx", "wmx"},
}};

bool MediaRules::endsWith(std::string_view lowered, std::string_view extension)
{
    return lowered.ends_with(extension);
}

MediaRules::Plan MediaRules::plan(const std::string& address, const MediaProbe& probe,
                                  const UserProfile& profile)
{
    const std::string a = toLowerAnsi(address);
    Plan result;
    bool refused = false;

    if (!probe.small) {
        for (const OnPageKind& kind : onPageKinds) {
            if (!endsWith(a, kind.extension)) {
                continue;
            }
            if (profile.*kind.profileSwitch) {
                result.actions.push_back({Action::Player::page, kind.kind, {}, kind.profileSwitch});
            } else {
                refused = true;
            }
        }
    } else {
        if (profile.ToonWindowsMedia) {
            for (const DescriptorType& type : windowsMediaTypes) {
                if (probe.contentType == type.contentType) {
                    result.actions.push_back({Action::Player::system, MediaKind::avi,
                                              std::string(type.savedExtension),
                                              &UserProfile::ToonWindowsMedia});
                }
            }
        }
        if (profile.ToonQuickTime) {
            if (endsWith(a, quickTimeLinkExtension)) {
                result.actions.push_back(
                    {Action::Player::system, MediaKind::avi, "qtl", &UserProfile::ToonQuickTime});
            }
            if (probe.contentType == quickTimeType) {
                result.actions.push_back(
                    {Action::Player::system, MediaKind::avi, "qt", &UserProfile::ToonQuickTime});
            }
        }
    }

    if (!result.actions.empty()) {
        result.outcome = MediaOutcome::handled;
    } else if (refused) {
        result.outcome = MediaOutcome::refused;
    }
    return result;
}

MediaProbe MediaRules::probeFromHeaders(bool responded, const std::string& contentType,
                                        const std::optional<std::string>& contentLength)
{
    if (!responded) {
        return MediaProbe{};
    }
    MediaProbe probe;
    probe.contentType = contentType;
    probe.small = true;
    if (contentLength) {
        // A number is digits alone, blanks around them allowed; anything else counts as no length.
        const std::string& text = *contentLength;
        const auto first = text.find_first_not_of(" \t");
        const auto last = text.find_last_not_of(" \t");
        if (first != std::string::npos) {
            const std::string_view digits(text.data() + first, last - first + 1);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                // Past 19 digits the value is far above the limit: no need to read it.
                const std::string_view significant =
                    digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
                probe.small =
                    significant.size() <= 18 &&
                    std::stoll(std::string(significant.empty() ? "0" : significant)) <= smallResponseBytes;
            }
        }
    }
    return probe;
}

} // namespace zoobrix
