#pragma once

#include <filesystem>
#include <string>

namespace zoobrix {

// Where the parents' Help opens: the help's start page (help/index.html in the program folder) in the
// desktop's web browser; on a desktop without one (a kiosk) in Zoobrix's own window; and where the help
// is not installed, a message says so.
class HelpOpening
{
public:
    static constexpr const char* notInstalledMessage = "The help is not installed on this computer.";

    enum class Way
    {
        desktopBrowser,
        ownWindow,
        notInstalled
    };

    // startPage: the help's start page (empty: the program has no folder to find it in).
    static Way choose(const std::filesystem::path& startPage, bool desktopBrowserAvailable);

    // The address the own window opens the start page at; empty when the path cannot be one.
    static std::string addressOf(const std::filesystem::path& startPage);
};

} // namespace zoobrix
