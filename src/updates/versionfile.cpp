/*
 * Makes the version file's address from the product site's host, and an offer from the fetched INI
 * text. offerFor() looks for the installer only once the version has proved newer, so the log
 * names the first reason that applies.
 */
#include "updates/versionfile.h"

#include "base/log.h"
#include "common/inifile.h"

#include <glib.h>

namespace zoobrix {

std::string VersionFile::address(std::string_view productSiteHost)
{
    // UpdateCheck::mayOffer() takes the empty address as the sign that there is no product site.
    if (productSiteHost.empty()) {
        return {};
    }
    return "http://" + std::string(productSiteHost) + std::string(path);
}

std::optional<UpdateOffer> VersionFile::offerFor(const IniFile& file, std::string_view title,
                                                 const DottedVersion& own)
{
    const std::optional<std::string> version = file.value(versionsSection, title);
    if (!version) {
        logWarning("the version file lists no version of this program");
        return std::nullopt;
    }
    const std::optional<DottedVersion> offered = DottedVersion::parse(*version);
    if (!offered) {
        logWarning("the version file's version \"%s\" is no version number", version->c_str());
        return std::nullopt;
    }
    if (*offered <= own) {
        logDebug("the version file's version %s is not newer", version->c_str());
        return std::nullopt;
    }
    std::optional<std::string> installer = file.value(downloadSection, title);
    if (!installer || installer->empty()) {
        logWarning("the version file gives no installer for version %s", version->c_str());
        return std::nullopt;
    }
    return UpdateOffer{*version, std::move(*installer)};
}

} // namespace zoobrix
