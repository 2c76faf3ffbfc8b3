#pragma once

#include "platform/network/transfer.h"
#include "supervision/parentpassword.h"
#include "themes/packagefetch.h"
#include "updates/publisherkey.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zoobrix {

// "Download and install" in the update dialog, once the typed password has been checked: the installer is
// fetched into the downloads folder with its detached signature (its address + ".sig"), accepted only when
// the publisher's key signs it, made executable, started on its own, and the program asked to end so that
// the installer can replace it. No GTK.
class UpdateInstall
{
public:
    static constexpr const char* wrongPasswordMessage =
        "Downloading of updates is password protected\n\r       Wrong password!       ";
    static constexpr const char* failedMessage = "The download failed. Please try again later";
    static constexpr const char* unableToRunMessage = "Unable to run ";
    static constexpr const char* signatureSuffix = ".sig";

    // The update dialog as the steps see it.
    class Dialog
    {
    public:
        virtual ~Dialog() = default;
        // A message box over the dialog; returns when it has been read.
        virtual void tell(const std::string& text) = 0;
        virtual void emptyPassword() = 0;
        // The password field is emptied and gets the focus.
        virtual void passwordRefused() = 0;
        virtual void closeDialog() = 0;
    };

    // What the steps need of the rest of the program.
    class Services
    {
    public:
        virtual ~Services() = default;
        // The progress window, shown while the files are fetched, following the transfer, and closed.
        virtual void showProgress() = 0;
        virtual void progressStarted(std::int64_t total) = 0;
        virtual void progressReceived(std::int64_t bytes, std::int64_t total) = 0;
        virtual void closeProgress() = 0;
        virtual void exitProgram() = 0;
    };

    // key: the publisher's key; none: no installer is accepted. The files are fetched with options.
    UpdateInstall(std::filesystem::path downloadsFolder, std::optional<PublisherKey> key,
                  const Transfer::Options& options, Services& services);

    // The steps after the password check. A wrong password says so and stops; an unreadable password file
    // stops silently; the dialog then stays open. Otherwise the dialog closes: a failed fetch or an
    // installer that does not verify says "The download failed..." and leaves no file behind; a verified
    // installer is started, and the program is asked to end (also when the start failed, after saying so).
    void downloadAndInstall(ParentPassword::Check password, const std::string& installerAddress,
                            Dialog& dialog);
    // A download runs (the main loop turns meanwhile): a second one is refused.
    bool busy() const { return m_busy; }
    // The progress window's Cancel: the running fetch ends, and fails.
    void cancelDownload() { m_fetch.cancel(); }

private:
    // The installer's path once it has arrived and verified; nothing otherwise (its files deleted).
    std::optional<std::filesystem::path> fetchVerified(const std::string& installerAddress);
    bool fetch(const std::string& address, const std::filesystem::path& target);

    std::filesystem::path m_downloadsFolder;
    std::optional<PublisherKey> m_key;
    Services& m_services;
    PackageFetch m_fetch;
    bool m_busy = false;
};

} // namespace zoobrix
