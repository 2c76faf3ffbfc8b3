/*
 * Decides the course of an interactive installation: checks, questions, target name, then the
 * installation itself. run can be entered several times; it either reaches an end and sets
 * m_finished, or shows the new-name window and returns, to be called again with that window's
 * field. newNameOk judges a name before the window closes, so run takes a non-empty name without
 * asking again.
 */
#include "installer/installsequence.h"

#include "base/log.h"
#include "themes/themepackage.h"

#include <glib.h>

namespace zoobrix {

std::string InstallSequence::installQuestion(const std::string& name)
{
    return "Wilt u het thema " + name + " installeren";
}

std::string InstallSequence::overwriteQuestion(const std::string& name)
{
    return "Het thema " + name + " bestaat al. Overschrijven?";
}

InstallSequence::InstallSequence(std::optional<std::string> packagePath, const PackageInstaller& installer,
                                 Windows& windows)
    : m_packagePath(std::move(packagePath)), m_installer(installer), m_windows(windows)
{}

void InstallSequence::run(const std::string& newName)
{
    if (m_finished) {
        return;
    }
    // 1. Without a package there is nothing to do.
    if (!m_packagePath || m_packagePath->empty()) {
        m_finished = true;
        m_windows.closeInstaller();
        return;
    }
    // 2. The browser was never started here.
    if (!m_installer.themesFolderExists()) {
        m_finished = true;
        m_windows.message(std::string(PackageInstaller::unknownErrorText));
        m_windows.closeInstaller();
        return;
    }
    // 3. to 5. The theme's name, the question and the target.
    const std::string name = ThemePackage::nameFromPackageFile(*m_packagePath);
    std::string target = name;
    // An empty name means the first run or a cancelled new-name window; both start from the
    // install question. After "Annuleer" the user is therefore asked again and can say No there to
    // leave.
    if (newName.empty()) {
        if (!m_windows.confirm(installQuestion(name))) {
            m_finished = true;
            m_windows.closeInstaller();
            return;
        }
        if (m_installer.themeExists(name) && !m_windows.confirm(overwriteQuestion(name))) {
            // m_finished stays false here, which lets the next run continue.
            m_windows.showNewNameWindow();
            return;
        }
    } else {
        target = newName;
    }
    // 6. to 8. Unpacking and copying; a failure is told and ends the program without the installed text.
    m_finished = true;
    const PackageInstaller::Result result = m_installer.install(*m_packagePath, target);
    if (!result.ok) {
        logDebug("%s", result.text.c_str());
        // The unknown-error text is shown as it is; any other failure is cut down to the general
        // text, and its reason goes only to the debug log.
        m_windows.message(result.text == PackageInstaller::unknownErrorText
                              ? result.text
                              : std::string(PackageInstaller::failedText));
        m_windows.closeInstaller();
        return;
    }
    m_windows.showEnd(result.text);
}

InstallSequence::NameAnswer InstallSequence::newNameOk(const std::string& newName)
{
    if (newName.empty()) {
        return NameAnswer::nothing;
    }
    if (!ThemePackage::isUsableName(newName)) {
        m_windows.message(std::string(invalidNameText));
        return NameAnswer::clearField;
    }
    // This is the only overwrite question for a new name. On No the window stays open for another
    // one.
    if (m_installer.themeExists(newName) && !m_windows.confirm(overwriteQuestion(newName))) {
        return NameAnswer::clearField;
    }
    return NameAnswer::close;
}

} // namespace zoobrix
