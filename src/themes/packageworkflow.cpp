/*
 * Holds the rules for exporting, importing and downloading theme packages, and reaches dialogs,
 * network and mail through Services. An import or download takes the theme name from the file or
 * address, checks it before any path is built from it, settles a clash with an existing theme,
 * unpacks, and may then activate the result. Services calls that ask something block until
 * answered, so the order of the statements is the order the user sees.
 */
#include "themes/packageworkflow.h"

#include "base/log.h"
#include "core/programstate.h"
#include "themes/themepackage.h"

#include <glib.h>
#include <utility>

namespace zoobrix {

namespace {

std::string packageFileName(std::string_view theme)
{
    return std::string(theme) + std::string(ThemePackage::packageExtension);
}

} // namespace

// Services is just stored: PackagePart passes itself while it is still being constructed, and its
// m_fileAnswer is initialised after this object. No service may be called from here.
PackageWorkflow::PackageWorkflow(ProgramState& state, ThemeStorage storage,
                                 std::filesystem::path downloadsFolder, ThemeManager::Window& window,
                                 Services& services, std::string productSiteHost)
    : m_state(state), m_storage(std::move(storage)), m_downloadsFolder(std::move(downloadsFolder)),
      m_window(window), m_services(services), m_productSiteHost(std::move(productSiteHost))
{}

std::string PackageWorkflow::mailSubject(std::string_view theme)
{
    return "Zoobrixthema: " + std::string(theme);
}

std::string PackageWorkflow::mailBody(std::string_view productSiteHost)
{
    return "\r\n\r\n" + std::string(74, '_') + "\r\n" +
           "Een Zoobrixthema is te gebruiken in de Zoobrix, De veilige Glimmerwick. " + "\r\n" +
           "Voor meer informatie ga naar: " + std::string(productSiteHost);
}

std::string PackageWorkflow::themesPageAddress() const
{
    // The host must come without a scheme, as one is put in front.
    return "http://" + m_productSiteHost + std::string(themesPagePath);
}

void PackageWorkflow::exportToFile()
{
    // Copied before the dialog opens, so the title, the proposed file name and the exported theme
    // agree even if the active theme changes meanwhile.
    const std::string theme = m_state.activeTheme;
    std::optional<std::filesystem::path> file =
        m_services.chooseExportFile(std::string(exportTitleStart) + theme, packageFileName(theme));
    if (!file) {
        return;
    }
    // The dialog's default extension.
    if (!file->has_extension()) {
        *file += std::string(ThemePackage::packageExtension);
    }
    // An export error goes to the log, without a message to the user.
    std::string error;
    if (!ThemePackage(themesFolder(), m_downloadsFolder).exportTheme(theme, *file, &error)) {
        logWarning("the theme %s was not exported: %s", theme.c_str(), error.c_str());
    }
}

void PackageWorkflow::exportByMail()
{
    const std::string theme = m_state.activeTheme;
    bool written = false;
    std::filesystem::path file;
    // With an empty downloads folder the joined path would be relative and land in the working
    // directory.
    if (ThemePackage::isUsableName(theme) && !m_downloadsFolder.empty()) {
        file = m_downloadsFolder / packageFileName(theme);
        std::string error;
        written = ThemePackage(themesFolder(), m_downloadsFolder).exportTheme(theme, file, &error);
        if (!written) {
            logWarning("the theme %s was not packed for e-mail: %s", theme.c_str(), error.c_str());
        }
    }
    m_services.stopWindowWatcher();
    // A message without its package would be a message about nothing.
    if (!written || !m_services.sendMail(mailSubject(theme), mailBody(m_productSiteHost), file)) {
        m_services.message(std::string(mailNotSentMessage));
    }
}

void PackageWorkflow::activate(const std::string& name, bool importSequence)
{
    // Brings back the link that downloadPackage() hides just before it activates a theme.
    m_services.setMoreLinkVisible(true);
    // The state is set before the window calls, as fillPanel is given the name from it.
    m_state.activeTheme = name;
    m_window.fillPanel(m_state.activeTheme, true);
    m_window.reloadUrlLists();
    // A local import leaves the theme menu as it is.
    if (!importSequence) {
        m_window.refreshThemeMenu();
    }
    m_window.selectFavourite(1);
}

void PackageWorkflow::importFromFile()
{
    const std::optional<std::filesystem::path> file = m_services.chooseImportFile(std::string(importTitle));
    if (!file) {
        return;
    }
    const std::string name = ThemePackage::nameFromPackageFile(file->string());
    if (!ThemePackage::isUsableName(name)) {
        logDebug("the package name %s cannot name a theme", name.c_str());
        m_services.message(std::string(importFailedMessage));
        return;
    }
    std::string newName;
    // The overwrite question is asked just for an existing theme. "No" leads to the new-name
    // prompt, and an empty answer there ends the import without a message.
    if (m_storage.themeExists(name) && !m_services.confirm(ThemeManager::overwriteQuestion(name))) {
        newName = m_services.askNewName();
        if (newName.empty()) {
            return;
        }
        if (!ThemePackage::isUsableName(newName)) {
            m_services.message(std::string(ThemeManager::invalidNameMessage));
            return;
        }
    }
    // Under a new name the package is unpacked in the downloads folder, so the existing theme
    // stays untouched. If "birds" exists and the user types "owls", the later copy takes "birds"
    // from downloads and stores it as "owls".
    const bool underNewName = !newName.empty();
    const ThemePackage::UnpackResult result =
        ThemePackage::unpack(*file, underNewName ? m_downloadsFolder : themesFolder());
    if (!result.ok) {
        logWarning("the package %s was not imported: %s", file->c_str(), result.error.c_str());
        m_services.message(std::string(importFailedMessage));
        return;
    }
    if (underNewName) {
        ThemePackage(themesFolder(), m_downloadsFolder).copyFromDownloads(name, newName);
    }
    if (m_services.activateImported()) {
        activate(underNewName ? newName : name, true);
    }
}

void PackageWorkflow::openThemesPage()
{
    m_services.openAddress(themesPageAddress());
}

// The early returns for an unusable name or a refused download leave the theme list alone. Past
// those, every outcome, a cancelled prompt or a failure included, ends in refillThemeList().
void PackageWorkflow::downloadPackage(const std::string& address)
{
    const std::string name = ThemePackage::nameFromDownloadAddress(address);
    if (!ThemePackage::isUsableName(name)) {
        // The address does not follow the layout of the themes page: its name could reach another folder.
        logDebug("no theme name in the package address %s", address.c_str());
        m_services.message(std::string(downloadFailedMessage));
        return;
    }
    if (!m_services.confirm(std::string(downloadQuestionStart) + name + "?")) {
        return;
    }
    std::string newName;
    // Kept apart from newName, because an empty newName alone could mean either that no prompt was
    // needed or that it was cancelled.
    bool askedNewName = false;
    if (m_storage.themeExists(name) && !m_services.confirm(ThemeManager::overwriteQuestion(name))) {
        newName = m_services.askNewName();
        askedNewName = true;
    }

    const std::filesystem::path package = m_downloadsFolder / packageFileName(name);
    // Three outcomes: an unusable new name gives a message, a cancelled prompt skips the download
    // silently, and anything else goes on to fetch.
    if (askedNewName && !newName.empty() && !ThemePackage::isUsableName(newName)) {
        m_services.message(std::string(ThemeManager::invalidNameMessage));
    } else if (!askedNewName || !newName.empty()) {
        const std::string target = askedNewName ? newName : name;
        // An empty downloads folder skips the fetch and counts as a failed one.
        const bool fetched = !m_downloadsFolder.empty() && m_services.fetch(address, package);
        m_services.setProgressStatus(std::string(preparingStatus));
        // A failed fetch leaves no file of its own: an older package of that name must not be unpacked.
        const ThemePackage::UnpackResult result =
            fetched ? ThemePackage::unpack(package, askedNewName ? m_downloadsFolder : themesFolder())
                    : ThemePackage::UnpackResult{};
        if (!result.ok) {
            // Without a fetch the result is a default one with no error of its own, so the log
            // names the fetch as the cause.
            logWarning("the package %s was not installed: %s", address.c_str(),
                       fetched ? result.error.c_str() : "the fetch failed");
            m_services.message(std::string(downloadFailedMessage));
        } else {
            m_services.closeProgress();
            m_services.message(std::string(downloadReadyMessage));
            if (askedNewName) {
                ThemePackage(themesFolder(), m_downloadsFolder).copyFromDownloads(name, newName);
            }
            // Showing the page empties its list, so the name is added afterwards.
            m_services.showDownloadPage();
            m_services.addDownloaded(target);
            // The link stays hidden unless the theme is activated: activate() shows it again.
            m_services.setMoreLinkVisible(false);
            if (m_services.activateImported()) {
                activate(target, false);
            }
        }
    }
    m_services.refillThemeList();
}

} // namespace zoobrix
