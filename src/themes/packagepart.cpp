/*
 * Connects the package rules of PackageWorkflow to the windows of the theme area. User actions
 * enter through handlers set in the constructor or through downloadPackage(), run in the workflow,
 * and come back here as Services calls that show dialogs, fetch files or update windows. The
 * dialogs and the fetch block their caller, so the workflow can be written as a straight sequence
 * of steps.
 */
#include "themes/packagepart.h"

#include "platform/desktop/mailcomposer.h"
#include "platform/desktop/modalrun.h"
#include "platform/handlerguard.h"
#include "themes/taktiefthemaform.h"
#include "themes/talgemeenthemaform.h"
#include "themes/tdownloadinternetprogress.h"
#include "themes/themeareapart.h"
#include "themes/tnieuwenaam.h"

#include <glib.h>

namespace zoobrix {

namespace {

constexpr const char* filterName = "Zoobrix theme files (*.zpk)";

} // namespace

// m_setup is declared first and so is filled first; the later members read from it, as the
// parameter has been moved from by then. The workflow gets *this as its Services while this object
// is still being built. Setup holds references to the windows, which must outlive this object.
PackagePart::PackagePart(Setup setup)
    : m_setup(std::move(setup)), m_progress(Tdownloadinternetprogress::create()),
      m_newName(TNieuwenaam::create()), m_fetch(m_setup.transferOptions),
      m_workflow(m_setup.state, ThemeStorage(m_setup.themesFolder, m_setup.downloadsFolder),
                 m_setup.downloadsFolder, m_setup.favourites, *this, m_setup.productSiteHost)
{
    // This arrives from the main loop that m_fetch keeps turning while the workflow is still
    // inside fetch().
    m_progress->signalCancel().connect([this] { m_fetch.cancel(); });
    m_setup.activeTheme.setExporter(Taktiefthemaform::Exporter{
        m_setup.mailAvailable, [this] { m_workflow.exportByMail(); }, [this] { m_workflow.exportToFile(); }});
    // A local import runs to its end here. The other source just opens the themes page, gives the
    // browser the whole page and closes the manager; the import itself goes on later through
    // downloadPackage().
    m_setup.themeManager.setImportStarter([this](Talgemeenthemaform::ImportSource source) {
        if (source == Talgemeenthemaform::ImportSource::local) {
            m_workflow.importFromFile();
            return;
        }
        m_workflow.openThemesPage();
        if (m_setup.fillBrowserPage) {
            m_setup.fillBrowserPage();
        }
        m_setup.themeManager.close();
    });
    m_setup.themeArea.signalMoreThemes().connect(
        [this] { guarded("Download more theme's", [this] { m_workflow.openThemesPage(); }); });
}

PackagePart::~PackagePart()
{
    m_fetch.cancel();
}

void PackagePart::downloadPackage(const std::string& address)
{
    m_workflow.downloadPackage(address);
}

// Picks the window that messages and dialogs are placed over: the theme manager if visible, then
// the active-theme editor, otherwise the main window. It is asked anew at each use, since windows
// can open or close between two questions.
Gtk::Window& PackagePart::front()
{
    if (m_setup.themeManager.get_visible()) {
        return m_setup.themeManager;
    }
    if (m_setup.activeTheme.get_visible()) {
        return m_setup.activeTheme;
    }
    return m_setup.mainWindow;
}

void PackagePart::message(const std::string& text)
{
    m_setup.tell(front(), text);
}

bool PackagePart::confirm(const std::string& text)
{
    return m_setup.ask(front(), text);
}

std::string PackagePart::askNewName()
{
    return m_newName->ask(front());
}

std::optional<std::filesystem::path> PackagePart::runFileDialog(const std::string& title, bool save,
                                                                const std::string& fileName)
{
    // The outer optional tells whether an answer was set, the inner one is the answer itself,
    // empty for a cancelled dialog. It is not used up: later dialogs get the same answer until it
    // is replaced.
    if (m_fileAnswer) {
        return *m_fileAnswer;
    }
    Gtk::FileChooserDialog dialog(front(), title,
                                  save ? Gtk::FileChooser::Action::SAVE : Gtk::FileChooser::Action::OPEN);
    dialog.add_button("Cancel", Gtk::ResponseType::CANCEL);
    dialog.add_button(save ? "Save" : "Open", Gtk::ResponseType::ACCEPT);
    dialog.set_default_response(Gtk::ResponseType::ACCEPT);
    auto filter = Gtk::FileFilter::create();
    filter->set_name(filterName);
    // Patterns are matched by case, so both spellings are listed.
    filter->add_pattern("*.zpk");
    filter->add_pattern("*.ZPK");
    dialog.add_filter(filter);
    // The result is empty when the desktop defines no documents folder; the dialog then picks its
    // own starting folder.
    const std::string documents = Glib::get_user_special_dir(Glib::UserDirectory::DOCUMENTS);
    if (!documents.empty()) {
        dialog.set_current_folder(Gio::File::create_for_path(documents));
    }
    if (save) {
        dialog.set_current_name(fileName);
    }
    std::optional<std::filesystem::path> chosen;
    // Every answer, "Cancel" and closing included, hides the dialog, which ends the wait.
    dialog.signal_response().connect([&](int response) {
        if (response == Gtk::ResponseType::ACCEPT) {
            // An accepted dialog can still have no file; chosen then stays empty, which callers
            // treat as a cancel.
            if (const Glib::RefPtr<Gio::File> file = dialog.get_file()) {
                chosen = file->get_path();
            }
        }
        dialog.set_visible(false);
    });
    // The handler above refers to dialog and chosen on this stack, so this call has to wait until
    // the dialog is hidden.
    runModal(dialog, nullptr);
    return chosen;
}

std::optional<std::filesystem::path> PackagePart::chooseExportFile(const std::string& title,
                                                                   const std::string& fileName)
{
    return runFileDialog(title, true, fileName);
}

std::optional<std::filesystem::path> PackagePart::chooseImportFile(const std::string& title)
{
    return runFileDialog(title, false, {});
}

bool PackagePart::sendMail(const std::string& subject, const std::string& body,
                           const std::filesystem::path& attachment)
{
    return MailComposer::compose(subject, body, attachment);
}

void PackagePart::stopWindowWatcher()
{
    if (m_setup.stopWindowWatcher) {
        m_setup.stopWindowWatcher();
    }
}

bool PackagePart::fetch(const std::string& address, const std::filesystem::path& target)
{
    // The window has to be shown first, because the fetch returns only when the transfer has
    // ended. It stays open afterwards, so that the workflow can still set a status before it calls
    // closeProgress().
    m_progress->showDownload(m_setup.mainWindow);
    return m_fetch.fetch(
        address, target,
        {[this](std::int64_t total) { m_progress->started(total); },
         [this](std::int64_t bytes, std::int64_t total) { m_progress->received(bytes, total); }});
}

void PackagePart::setProgressStatus(const std::string& status)
{
    m_progress->setStatus(status);
}

void PackagePart::closeProgress()
{
    m_progress->set_visible(false);
}

bool PackagePart::activateImported() const
{
    return m_setup.themeManager.activateImported();
}

void PackagePart::showDownloadPage()
{
    m_setup.themeArea.showDownloadPage();
}

void PackagePart::addDownloaded(const std::string& name)
{
    m_setup.themeArea.addDownloaded(name);
}

void PackagePart::setMoreLinkVisible(bool visible)
{
    m_setup.themeArea.setMoreLinkVisible(visible);
}

void PackagePart::refillThemeList()
{
    m_setup.themeManager.refillSelectList();
}

void PackagePart::openAddress(const std::string& address)
{
    if (m_setup.openAddress) {
        m_setup.openAddress(address);
    }
}

} // namespace zoobrix
