/*
 * Takes an update from the checked password to a started installer. downloadAndInstall() runs the
 * steps in order and reports through Dialog; fetchVerified() gets the installer and its signature
 * with two calls of fetch(), whose progress goes to Services, and hands back a path only when the
 * key signs the installer. m_busy is set for the whole of the fetching, because the main loop
 * turns meanwhile and a second call could come in.
 */
#include "updates/updateinstall.h"

#include "base/log.h"
#include "platform/handlerguard.h"
#include "updates/installerlauncher.h"
#include "updates/installername.h"

#include <glib.h>
#include <system_error>

namespace zoobrix {

namespace {

// A file that does not exist is no error for std::filesystem::remove, so this may be called for a
// signature that was never fetched.
void removeQuietly(const std::filesystem::path& file)
{
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) {
        logWarning("%s could not be deleted: %s", file.c_str(), ec.message().c_str());
    }
}

} // namespace

// services is kept by reference and must outlive this object.
UpdateInstall::UpdateInstall(std::filesystem::path downloadsFolder, std::optional<PublisherKey> key,
                             const Transfer::Options& options, Services& services)
    : m_downloadsFolder(std::move(downloadsFolder)), m_key(std::move(key)), m_services(services),
      m_fetch(options)
{}

void UpdateInstall::downloadAndInstall(ParentPassword::Check password, const std::string& installerAddress,
                                       Dialog& dialog)
{
    if (m_busy) {
        return;
    }
    switch (password) {
    case ParentPassword::Check::wrong:
        dialog.tell(wrongPasswordMessage);
        dialog.passwordRefused();
        return;
    case ParentPassword::Check::unreadable:
        logDebug("the update is not fetched: the password file cannot be read");
        return;
    case ParentPassword::Check::right:
        break;
    }
    // The dialog stays open during the fetch, so the accepted password is taken out of its field
    // first.
    dialog.emptyPassword();

    m_busy = true;
    // Stays empty unless fetchVerified() hands back a path, so a bad address, a missing key, a
    // failed fetch and a refused signature all end in the same failedMessage.
    std::optional<std::filesystem::path> installer;
    guarded("the update's download", [&] { installer = fetchVerified(installerAddress); });
    m_busy = false;
    dialog.closeDialog();
    if (!installer) {
        dialog.tell(failedMessage);
        return;
    }
    std::string error;
    if (!InstallerLauncher::start(*installer, InstallerLauncher::installerArguments(), error)) {
        logWarning("the installer %s could not be started: %s", installer->c_str(), error.c_str());
        dialog.tell(unableToRunMessage + installer->string());
    } else {
        logDebug("the installer %s was started", installer->c_str());
    }
    // The program ends either way: the parent asked for the update, and a program still running would
    // keep its files from being replaced.
    m_services.exitProgram();
}

bool UpdateInstall::fetch(const std::string& address, const std::filesystem::path& target)
{
    return m_fetch.fetch(
        address, target,
        {[this](std::int64_t total) { m_services.progressStarted(total); },
         [this](std::int64_t bytes, std::int64_t total) { m_services.progressReceived(bytes, total); }});
}

std::optional<std::filesystem::path> UpdateInstall::fetchVerified(const std::string& installerAddress)
{
    const std::optional<std::string> name = InstallerName::fromAddress(installerAddress);
    if (!name) {
        logWarning("the installer's address %s names no file", installerAddress.c_str());
        return std::nullopt;
    }
    if (!m_key) {
        logWarning("no publisher key: the installer is not fetched");
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_downloadsFolder, ec);
    // When fromAddress() gives "setup.bin", the two files are setup.bin and setup.bin.sig, side by
    // side in the downloads folder.
    const std::filesystem::path installer = m_downloadsFolder / *name;
    const std::filesystem::path signature = m_downloadsFolder / (*name + signatureSuffix);

    m_services.showProgress();
    bool fetched = fetch(installerAddress, installer);
    // The signature is asked for only when the installer has arrived; after a failed or cancelled
    // first fetch there is no second one.
    fetched = fetched && fetch(installerAddress + signatureSuffix, signature);
    m_services.closeProgress();

    // The check reads the files on disk, so the signature may be deleted only after it. The
    // signature goes whatever the result, the installer only when it is refused.
    const bool verified = fetched && m_key->signs(installer, signature);
    removeQuietly(signature);
    if (!verified) {
        logWarning("the installer from %s is refused", installerAddress.c_str());
        removeQuietly(installer);
        return std::nullopt;
    }
    // Executable only now that it is known to be the publisher's, and for this user alone.
    std::filesystem::permissions(installer, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    // The mode is replaced as a whole: 0644 becomes 0700. A failure is only logged, and the path
    // is still returned.
    if (ec) {
        logWarning("%s cannot be made executable: %s", installer.c_str(), ec.message().c_str());
    }
    return installer;
}

} // namespace zoobrix
