#pragma once

#include "installer/packageinstaller.h"

#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// The questions of the theme installer's two windows, without the windows: what happens when the installer
// window becomes active, and when the new-name window's "OK" or "Annuleer" is pressed. No GTK.
class InstallSequence
{
public:
    // What the sequence does to the windows.
    class Windows
    {
    public:
        virtual ~Windows() = default;
        virtual void message(const std::string& text) = 0;
        // True for Yes.
        virtual bool confirm(const std::string& text) = 0;
        // Shows the new-name window with an empty name field; the sequence runs again when it closes.
        virtual void showNewNameWindow() = 0;
        // The installer window's end text, with "Sluiten" shown.
        virtual void showEnd(const std::string& text) = 0;
        // Closes the installer window, which ends the program.
        virtual void closeInstaller() = 0;
    };

    // What the new-name window does after "OK".
    enum class NameAnswer
    {
        nothing,    // the field is empty: nothing happens
        clearField, // empty the field, give it the focus and stay
        close       // close the window: the sequence runs with the name as target
    };

    static constexpr std::string_view invalidNameText =
        "Deze naam kan geen themanaam zijn. Kies een andere naam.";

    static std::string installQuestion(const std::string& name);
    static std::string overwriteQuestion(const std::string& name);

    // packagePath: the first command-line argument (nothing when there was none).
    InstallSequence(std::optional<std::string> packagePath, const PackageInstaller& installer,
                    Windows& windows);

    // The installer window became active; newName is the new-name window's field.
    void run(const std::string& newName);
    // "OK" in the new-name window.
    NameAnswer newNameOk(const std::string& newName);

    bool finished() const { return m_finished; }

private:
    std::optional<std::string> m_packagePath;
    const PackageInstaller& m_installer;
    Windows& m_windows;
    bool m_finished = false;
};

} // namespace zoobrix
