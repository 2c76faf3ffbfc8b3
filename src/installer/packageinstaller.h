#pragma once

#include "core/folders.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zoobrix {

// Installs one theme package into the browser's themes folder: the package is unpacked into the downloads
// folder, then its favourites list, the link files the list names and its URL lists are copied into the
// themes folder under the target name. Nothing else of the package reaches the themes folder. No GTK.
class PackageInstaller
{
public:
    static constexpr std::string_view unknownErrorText = "Onbekende fout opgetreden!";
    static constexpr std::string_view failedText = "Importeren mislukt";

    struct Result
    {
        bool ok = false;
        std::string text; // the installed text, or why not (for the log and the scripted install)
    };

    // The folders below the data folder "zoobrix2" in commonAppData.
    explicit PackageInstaller(std::string_view commonAppData);

    static std::string installedText(std::string_view target);

    const Folders& folders() const { return m_folders; }
    // The browser has made its themes folder (it was started on this machine).
    bool themesFolderExists() const;
    bool themeExists(std::string_view name) const;

    // Installs the package at packagePath under target (its own name when target is empty). A failure
    // leaves the themes folder as it was.
    Result install(const std::filesystem::path& packagePath, std::string_view target) const;

private:
    Folders m_folders;
};

} // namespace zoobrix
