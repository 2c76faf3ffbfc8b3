#pragma once

#include "themes/thememanager.h"
#include "themes/themestorage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

struct ProgramState;

// What the parent does with theme packages in the theme area: export to a file or by e-mail, import of a
// package file, and the download of a package found on the product's themes page. The windows (file
// choosers, the progress window, the new-name prompt, the download page) are reached through Services; no
// GTK.
class PackageWorkflow
{
public:
    static constexpr std::string_view downloadQuestionStart = "Do you want to download theme ";
    static constexpr std::string_view downloadReadyMessage = "     Import from the internet is ready!     ";
    static constexpr std::string_view downloadFailedMessage =
        "Import from the internet failed! The server is currently not available";
    static constexpr std::string_view importFailedMessage = "       Import from the internet failed!       ";
    static constexpr std::string_view mailNotSentMessage = "Attention: The email was not sent!";
    static constexpr std::string_view importTitle = "Import a Zoobrix theme";
    static constexpr std::string_view exportTitleStart = "Export theme: ";
    static constexpr std::string_view downloadingStatus = "Downloading";
    static constexpr std::string_view preparingStatus = "Preparing files";
    static constexpr std::string_view themesPagePath = "/themas/themas.php";

    class Services
    {
    public:
        virtual ~Services() = default;
        // Modal messages and Yes/No questions.
        virtual void message(const std::string& text) = 0;
        virtual bool confirm(const std::string& text) = 0;
        // The new-name prompt: the name typed, empty when the parent cancelled.
        virtual std::string askNewName() = 0;
        // The save and open dialogs; nothing when the parent cancelled.
        virtual std::optional<std::filesystem::path> chooseExportFile(const std::string& title,
                                                                      const std::string& fileName) = 0;
        virtual std::optional<std::filesystem::path> chooseImportFile(const std::string& title) = 0;
        // Hands a new message with the attachment to the desktop's mail program; false when that failed.
        virtual bool sendMail(const std::string& subject, const std::string& body,
                              const std::filesystem::path& attachment) = 0;
        // The window watcher would push the mail program behind the browser.
        virtual void stopWindowWatcher() = 0;
        // Fetches address into target while the progress window shows the transfer (the window stays
        // responsive; "Cancel" ends the fetch). False when the fetch failed or was cancelled.
        virtual bool fetch(const std::string& address, const std::filesystem::path& target) = 0;
        virtual void setProgressStatus(const std::string& status) = 0;
        virtual void closeProgress() = 0;
        // "Activate the imported theme" of the theme manager.
        virtual bool activateImported() const = 0;
        // The download page: shown (its list emptied), a name added, its link "Download more theme's".
        virtual void showDownloadPage() = 0;
        virtual void addDownloaded(const std::string& name) = 0;
        virtual void setMoreLinkVisible(bool visible) = 0;
        // The list of the theme manager's select page is filled again.
        virtual void refillThemeList() = 0;
        // The main browser opens address.
        virtual void openAddress(const std::string& address) = 0;
    };

    PackageWorkflow(ProgramState& state, ThemeStorage storage, std::filesystem::path downloadsFolder,
                    ThemeManager::Window& window, Services& services, std::string productSiteHost);

    static std::string mailSubject(std::string_view theme);
    static std::string mailBody(std::string_view productSiteHost);
    std::string themesPageAddress() const;

    // "Local..." of the export entries.
    void exportToFile();
    // "Email" of the export entries.
    void exportByMail();
    // "Local..." of the import entries.
    void importFromFile();
    // "Internet" of the import entries and "Download more theme's".
    void openThemesPage();
    // The main browser is about to open a package address while the theme area is shown.
    void downloadPackage(const std::string& address);

private:
    void activate(const std::string& name, bool selectFirstLikeImport);
    std::filesystem::path themesFolder() const { return m_storage.themesFolder(); }

    ProgramState& m_state;
    ThemeStorage m_storage;
    std::filesystem::path m_downloadsFolder;
    ThemeManager::Window& m_window;
    Services& m_services;
    std::string m_productSiteHost;
};

} // namespace zoobrix
