/*
 * Fetches the version file through Transfer, reads it as INI text and passes a newer version to
 * the offer callback. start() first goes through the conditions in mayOffer() and parses the
 * program's own version; the answer comes later, through the finished event, into
 * versionFileFetched(), which reads the temporary copy. m_transfer is kept between the two, and
 * running() asks it, so a second start() during a check does nothing.
 */
#include "updates/updatecheck.h"

#include "base/log.h"
#include "common/inifile.h"
#include "platform/handlerguard.h"
#include "updates/publisherkey.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

namespace zoobrix {

UpdateCheck::UpdateCheck(Setup setup, Offer offer) : m_setup(std::move(setup)), m_offer(std::move(offer))
{
    // Calling an empty std::function throws, so the default is put in once here and mayOffer() can
    // call it without a test.
    if (!m_setup.folderWritable) {
        m_setup.folderWritable = &UpdateCheck::programFolderWritable;
    }
}

UpdateCheck::~UpdateCheck() = default;

// Replacing a file takes write and search rights on its folder, not on the file, hence W_OK with
// X_OK. A folder that does not exist counts as not writable.
bool UpdateCheck::programFolderWritable(const std::filesystem::path& folder)
{
    // The effective user's rights, as the installer started by this program would have them.
    return !folder.empty() && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool UpdateCheck::mayOffer() const
{
    if (m_setup.versionFileAddress.empty()) {
        logDebug("no update check: there is no product site");
        return false;
    }
    if (!PublisherKey::fromBase64(m_setup.publisherKey)) {
        logWarning(
            "no update check: the configuration file holds no valid publisher key (expectedPublisher)");
        return false;
    }
    if (!m_setup.folderWritable(m_setup.programFolder)) {
        logDebug("no update check: the program folder %s is not writable (updates come through the system's "
                 "package manager)",
                 m_setup.programFolder.c_str());
        return false;
    }
    return true;
}

void UpdateCheck::start()
{
    if (running() || !mayOffer()) {
        return;
    }
    // Parsed before the fetch, so that an unusable version of our own costs no request.
    const std::optional<DottedVersion> own = DottedVersion::parse(m_setup.ownVersion);
    if (!own) {
        logWarning("no update check: the program's version \"%s\" is no version", m_setup.ownVersion.c_str());
        return;
    }
    logDebug("the update check fetches %s", m_setup.versionFileAddress.c_str());
    Transfer::Events events;
    events.finished = [this](const TransferResult& result) {
        guarded("the version file fetched", [this, &result] { versionFileFetched(result); });
    };
    m_transfer = Transfer::fetch(m_setup.versionFileAddress, m_setup.temporaryFile, std::move(events),
                                 m_setup.transferOptions);
}

void UpdateCheck::versionFileFetched(const TransferResult& result)
{
    // The temporary copy is read only after a complete transfer; otherwise one left by an earlier
    // check could be taken for the new file.
    if (result.status != TransferStatus::done) {
        logDebug("the version file could not be fetched: %s", result.error.c_str());
        return;
    }
    const IniFile file = IniFile::load(m_setup.temporaryFile);
    const std::optional<DottedVersion> own = DottedVersion::parse(m_setup.ownVersion);
    if (!file.loaded() || !own) {
        logWarning("the version file could not be read");
        return;
    }
    if (const std::optional<UpdateOffer> offer = VersionFile::offerFor(file, m_setup.title, *own)) {
        logDebug("version %s is offered", offer->version.c_str());
        if (m_offer) {
            m_offer(*offer);
        }
    }
}

} // namespace zoobrix
