/*
 * Installs a package in two stages: it is unpacked into the downloads folder, then the theme is
 * copied from there into the themes folder under the target name. Each check returns early with a
 * text for the caller, and the themes folder is written to only in the last step, after all checks
 * have passed.
 */
#include "installer/packageinstaller.h"

#include "base/log.h"
#include "common/windows1252.h"
#include "themes/themepackage.h"
#include "themes/themestorage.h"

#include <algorithm>
#include <glib.h>

namespace zoobrix {

PackageInstaller::PackageInstaller(std::string_view commonAppData)
    : m_folders(Folders::forDataFolder(Folders::dataFolderIn(commonAppData)))
{}

std::string PackageInstaller::installedText(std::string_view target)
{
    return "Het thema " + std::string(target) + " is uitgepakt en geïnstalleerd";
}

bool PackageInstaller::themesFolderExists() const
{
    std::error_code ec;
    // With ec a file system error gives false instead of an exception.
    return !m_folders.themesFolder.empty() && std::filesystem::is_directory(m_folders.themesFolder, ec);
}

bool PackageInstaller::themeExists(std::string_view name) const
{
    return ThemeStorage(m_folders.themesFolder, m_folders.downloadsFolder).themeExists(name);
}

PackageInstaller::Result PackageInstaller::install(const std::filesystem::path& packagePath,
                                                   std::string_view target) const
{
    const std::string name = ThemePackage::nameFromPackageFile(packagePath.string());
    // The package's own name finds the files in the downloads folder, the target names the copy.
    // For name "Bos" and target "Woud" the list looked for is "Bos.llt" and the copy is made as
    // "Woud"; with an empty target both are "Bos".
    const std::string into = target.empty() ? name : std::string(target);
    // The user is told the failure with its reason; the log only traces it.
    const auto failed = [](const std::string& why) {
        logDebug("the package was not installed: %s", why.c_str());
        return Result{false, std::string(failedText) + ": " + why};
    };
    // Tested before anything is created, so without a themes folder no downloads folder is made
    // either. This text carries no prefix, and InstallSequence compares against it exactly.
    if (!themesFolderExists()) {
        return Result{false, std::string(unknownErrorText)};
    }
    if (!ThemePackage::isUsableName(name)) {
        return failed("de pakketnaam is geen geldige themanaam");
    }
    if (!ThemePackage::isUsableName(into)) {
        return failed("\"" + into + "\" is geen geldige themanaam");
    }
    std::error_code ec;
    std::filesystem::create_directories(m_folders.downloadsFolder, ec);
    const ThemePackage::UnpackResult unpacked = ThemePackage::unpack(packagePath, m_folders.downloadsFolder);
    if (!unpacked.ok) {
        return failed(unpacked.error);
    }
    // The package must hold the theme its file is named after: older files of that name in the downloads
    // folder do not count.
    const std::string list = name + ".llt";
    // Looks only at what this unpacking wrote, ignoring letter case, so "BOS.LLT" counts for
    // "Bos.llt".
    const bool holdsList = std::any_of(unpacked.written.begin(), unpacked.written.end(),
                                       [&](const std::string& file) { return equalsNoCase(file, list); });
    if (!holdsList) {
        return failed("het pakket bevat geen " + list);
    }
    if (!ThemePackage(m_folders.themesFolder, m_folders.downloadsFolder).copyFromDownloads(name, into)) {
        return failed("de themabestanden konden niet worden gekopieerd");
    }
    return Result{true, installedText(into)};
}

} // namespace zoobrix
