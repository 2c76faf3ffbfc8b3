#pragma once

#include "updates/dottedversion.h"

#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

class IniFile;

// A newer version of the program that the product's web site offers.
struct UpdateOffer
{
    std::string version;          // as the version file writes it ("3.0.0.5")
    std::string installerAddress; // the full address of its installer
};

// The version file on the product's web site: INI text whose section "CurrentVersions" gives, under the
// program's title, the newest version, and whose section "DownloadURL" gives, under the same key, the
// address of that version's installer. Other sections and keys are ignored.
class VersionFile
{
public:
    static constexpr std::string_view path = "/thuisversie_eng.txt";
    static constexpr std::string_view versionsSection = "CurrentVersions";
    static constexpr std::string_view downloadSection = "DownloadURL";
    // The copy of the file as it was fetched, in the data folder.
    static constexpr std::string_view temporaryFileName = "currver.tmp";

    // The file's address on the product's web site; empty when there is no such host.
    static std::string address(std::string_view productSiteHost);

    // The offer the file makes to the program called title at version own: only a version that is newer,
    // with an installer address. Nothing (and the reason logged) when the file lists no version for title,
    // its version is not digits and dots or too large, it is not newer, or no installer address is given.
    static std::optional<UpdateOffer> offerFor(const IniFile& file, std::string_view title,
                                               const DottedVersion& own);
};

} // namespace zoobrix
