#pragma once

#include "filter/gateservices.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

struct UserProfile;

// The kinds of film the media page plays itself, each behind a switch of the profile.
enum class MediaKind
{
    wmv,
    mov,
    asf,
    mpeg,
    mpg,
    avi
};

// What the media player does with an address: which films it plays on its page, which small descriptor
// files (playlists, references) it hands to the desktop's own player, and what the navigation is told.
// Decided from the lower-cased address, the server's answer to a probe and the profile's switches.
class MediaRules
{
public:
    struct OnPageKind
    {
        std::string_view extension;
        MediaKind kind;
        bool UserProfile::*profileSwitch;
    };
    // In the order in which they are tested.
    static const std::array<OnPageKind, 6> onPageKinds;

    // The content types of Windows Media descriptors and the extension each is saved under.
    struct DescriptorType
    {
        std::string_view contentType; // compared exactly, letter case included, with the whole value
        std::string_view savedExtension;
    };
    static const std::array<DescriptorType, 6> windowsMediaTypes;
    static constexpr std::string_view quickTimeType = "video/quicktime";
    static constexpr std::string_view quickTimeLinkExtension = ".qtl";
    // The response to a probe is a small descriptor file at this many bytes or fewer.
    static constexpr long long smallResponseBytes = 200;

    // One thing to start for an address.
    struct Action
    {
        enum class Player
        {
            page,  // fetch the film and play it on the media page
            system // fetch the descriptor as "temp." + extension and open it with the desktop's player
        };
        Player player = Player::page;
        MediaKind kind = MediaKind::avi;            // for the page
        std::string extension;                      // for the system's player, without its dot
        bool UserProfile::*profileSwitch = nullptr; // the switch that allowed it

        bool operator==(const Action&) const = default;
    };

    struct Plan
    {
        std::vector<Action> actions; // in the order in which they are started
        MediaOutcome outcome = MediaOutcome::none;
    };

    // The decision for address with the probe's answer. A response that is not small can only be a film
    // for the page; a small one only a descriptor. A descriptor that meets two rules is handed over twice.
    static Plan plan(const std::string& address, const MediaProbe& probe, const UserProfile& profile);

    // The probe's answer from a response's headers: no response is not small, without a type; a length
    // that is absent or not a number counts as small.
    static MediaProbe probeFromHeaders(bool responded, const std::string& contentType,
                                       const std::optional<std::string>& contentLength);

    // Whether the lower-cased address ends with extension.
    static bool endsWith(std::string_view lowered, std::string_view extension);
};

} // namespace zoobrix
