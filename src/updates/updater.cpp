/*
 * Joins the version check, the offer window and the installer's download. check() starts m_check,
 * whose offer opens m_window over the main window; the window hands the password to m_install,
 * whose progress and exit requests come back here as UpdateInstall::Services.
 */
#include "updates/updater.h"

#include "base/log.h"
#include "platform/handlerguard.h"
#include "themes/tdownloadinternetprogress.h"
#include "updates/versionfile.h"

#include <glib.h>

namespace zoobrix {

namespace {

UpdateCheck::Setup checkSetup(const Updater::Setup& setup)
{
    UpdateCheck::Setup check;
    check.versionFileAddress = VersionFile::address(setup.settings.productSiteHost());
    check.temporaryFile = setup.dataFolder / std::string(VersionFile::temporaryFileName);
    check.programFolder = setup.programFolder;
    check.publisherKey = setup.settings.expectedPublisher();
    check.title = setup.title;
    check.ownVersion = setup.ownVersion;
    check.transferOptions = setup.transferOptions;
    check.folderWritable = setup.folderWritable;
    return check;
}

} // namespace

// The order of the members matters: m_window takes a reference to m_install, so m_install is
// declared before it. checkSetup() runs after exitProgram and tell have been moved out of setup
// and must not read them.
Updater::Updater(Setup setup)
    : m_mainWindow(setup.mainWindow), m_progress(setup.progress), m_exitProgram(std::move(setup.exitProgram)),
      m_hasDataFolder(!setup.dataFolder.empty()),
      m_install(setup.downloadsFolder, PublisherKey::fromBase64(setup.settings.expectedPublisher()),
                setup.transferOptions, *this),
      m_window(Tupdater::create(
          Tupdater::Services{ParentPassword(setup.dataFolder), m_install, std::move(setup.tell)})),
      m_check(checkSetup(setup), [this](const UpdateOffer& offer) {
          guarded("the new-version event", [this, &offer] { m_window->offer(offer, m_mainWindow); });
      })
{
    m_cancel = m_progress.signalCancel().connect([this] { m_install.cancelDownload(); });
}

Updater::~Updater()
{
    // The progress window is not owned here and may live on, so its Cancel must let go of this
    // object first.
    m_cancel.disconnect();
    m_install.cancelDownload();
}

void Updater::check()
{
    // With an empty dataFolder the temporary file would be a bare relative name, landing in the
    // working directory.
    if (!m_hasDataFolder) {
        logDebug("no update check: there is no data folder");
        return;
    }
    m_check.start();
}

void Updater::showProgress()
{
    // The offer window is still open while its download runs, so the progress belongs over it.
    m_progress.showDownload(m_window->get_visible() ? static_cast<Gtk::Window&>(*m_window) : m_mainWindow);
}

void Updater::progressStarted(std::int64_t total)
{
    m_progress.started(total);
}

void Updater::progressReceived(std::int64_t bytes, std::int64_t total)
{
    m_progress.received(bytes, total);
}

void Updater::closeProgress()
{
    m_progress.set_visible(false);
}

void Updater::exitProgram()
{
    if (m_exitProgram) {
        m_exitProgram();
    }
}

} // namespace zoobrix
