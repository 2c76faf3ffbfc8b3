#pragma once

#include "common/programsettings.h"
#include "platform/network/transfer.h"
#include "supervision/parentpassword.h"
#include "updates/tupdater.h"
#include "updates/updatecheck.h"
#include "updates/updateinstall.h"

#include <filesystem>
#include <functional>
#include <gtkmm.h>
#include <memory>
#include <sigc++/sigc++.h>
#include <string>

namespace zoobrix {

class Tdownloadinternetprogress;

// Program updates as the browser has them: the check that the update timer starts, the offer window
// (Tupdater) it opens over the main window when a newer version exists, and the installer's download with
// the theme packages' progress window. Starting a verified installer ends the program through exitProgram.
class Updater final : private UpdateInstall::Services
{
public:
    struct Setup
    {
        std::filesystem::path programFolder;
        std::filesystem::path dataFolder; // empty: there is no data folder, and no check
        std::filesystem::path downloadsFolder;
        const ProgramSettings& settings;
        std::string title;      // the program's title, the version file's key
        std::string ownVersion; // the program's version
        Transfer::Options transferOptions;
        Gtk::Window& mainWindow;
        Tdownloadinternetprogress& progress;
        Tupdater::Tell tell;
        std::function<void()> exitProgram;
        // Whether the program folder may be written; none: the user's own rights decide.
        std::function<bool(const std::filesystem::path&)> folderWritable;
    };

    explicit Updater(Setup setup);
    ~Updater() override;
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // The update timer's tick: the version check, beside the window.
    void check();
    bool checking() const { return m_check.running(); }
    Tupdater& window() { return *m_window; }

private:
    // UpdateInstall::Services
    void showProgress() override;
    void progressStarted(std::int64_t total) override;
    void progressReceived(std::int64_t bytes, std::int64_t total) override;
    void closeProgress() override;
    void exitProgram() override;

    Gtk::Window& m_mainWindow;
    Tdownloadinternetprogress& m_progress;
    std::function<void()> m_exitProgram;
    bool m_hasDataFolder;
    UpdateInstall m_install;
    std::unique_ptr<Tupdater> m_window;
    UpdateCheck m_check;
    sigc::connection m_cancel;
};

} // namespace zoobrix
