#pragma once

#include "platform/network/transfer.h"
#include "themes/packagefetch.h"
#include "themes/packageworkflow.h"

#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <string>

namespace zoobrix {

class Taktiefthemaform;
class Talgemeenthemaform;
class Tdownloadinternetprogress;
class TNieuwenaam;
class ThemeAreaPart;

// The theme packages of the theme area: the export entries of the active-theme editor, the import entries
// of the theme manager, the download page and the download of a package that the main browser is about to
// open. It owns the progress window and the new-name prompt; the rules are PackageWorkflow's.
class PackagePart final : private PackageWorkflow::Services
{
public:
    using Tell = std::function<void(Gtk::Window& over, const std::string& text)>;
    using Ask = std::function<bool(Gtk::Window& over, const std::string& question)>;

    struct Setup
    {
        ProgramState& state;
        std::filesystem::path themesFolder;
        std::filesystem::path downloadsFolder;
        std::string productSiteHost;
        Transfer::Options transferOptions;
        Gtk::Window& mainWindow;
        ThemeManager::Window& favourites;
        ThemeAreaPart& themeArea;
        Talgemeenthemaform& themeManager;
        Taktiefthemaform& activeTheme;
        Tell tell;
        Ask ask;
        std::function<void(const std::string& address)> openAddress; // the main browser opens an address
        std::function<void()> fillBrowserPage;                       // the browser takes the whole page
        std::function<void()> stopWindowWatcher;
        bool mailAvailable = false;
    };

    explicit PackagePart(Setup setup);
    ~PackagePart() override;
    PackagePart(const PackagePart&) = delete;
    PackagePart& operator=(const PackagePart&) = delete;

    // The main browser is about to open a package address while the theme area is shown.
    void downloadPackage(const std::string& address);

    PackageWorkflow& workflow() { return m_workflow; }
    Tdownloadinternetprogress& progressWindow() { return *m_progress; }
    TNieuwenaam& newNamePrompt() { return *m_newName; }

    // For tests: the file the next save or open dialog answers with, instead of showing the dialog
    // (nothing: the parent cancels).
    void answerFileDialogsWith(std::optional<std::optional<std::filesystem::path>> answer)
    {
        m_fileAnswer = std::move(answer);
    }

private:
    // PackageWorkflow::Services
    void message(const std::string& text) override;
    bool confirm(const std::string& text) override;
    std::string askNewName() override;
    std::optional<std::filesystem::path> chooseExportFile(const std::string& title,
                                                          const std::string& fileName) override;
    std::optional<std::filesystem::path> chooseImportFile(const std::string& title) override;
    bool sendMail(const std::string& subject, const std::string& body,
                  const std::filesystem::path& attachment) override;
    void stopWindowWatcher() override;
    bool fetch(const std::string& address, const std::filesystem::path& target) override;
    void setProgressStatus(const std::string& status) override;
    void closeProgress() override;
    bool activateImported() const override;
    void showDownloadPage() override;
    void addDownloaded(const std::string& name) override;
    void setMoreLinkVisible(bool visible) override;
    void refillThemeList() override;
    void openAddress(const std::string& address) override;

    std::optional<std::filesystem::path> runFileDialog(const std::string& title, bool save,
                                                       const std::string& fileName);
    Gtk::Window& front();

    Setup m_setup;
    std::unique_ptr<Tdownloadinternetprogress> m_progress;
    std::unique_ptr<TNieuwenaam> m_newName;
    PackageFetch m_fetch;
    PackageWorkflow m_workflow;
    std::optional<std::optional<std::filesystem::path>> m_fileAnswer;
};

} // namespace zoobrix
