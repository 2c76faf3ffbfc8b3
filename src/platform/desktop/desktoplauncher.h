#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zoobrix {

// A launcher on the desktop ("<user>.desktop", a Desktop Entry file) that starts the browser for one user.
// The user name is passed as the program's only argument with every blank written as "#&#$#", because a
// name may hold blanks; the browser turns it back into the name.
class DesktopLauncher
{
public:
    static constexpr std::string_view blankCode = "#&#$#";

    struct Target
    {
        std::filesystem::path program;       // the browser's program file, absolute
        std::filesystem::path programFolder; // the working folder
        std::filesystem::path desktopFolder; // where the launcher goes
    };

    // The desktop folder of the person logged in (the XDG desktop folder).
    static std::filesystem::path userDesktopFolder();

    // name with every blank written as blankCode.
    static std::string argumentFor(std::string_view userName);
    // One argument of an Exec line: quoted when it holds a reserved character, the characters that need
    // it escaped inside the quotes, and "%" doubled.
    static std::string quoteArgument(std::string_view argument);
    // A string value of a Desktop Entry key: "\", newline, tab and carriage return escaped.
    static std::string escapeValue(std::string_view value);
    // The whole text of the launcher for userName with the icon picture iconPng.
    static std::string entryText(const Target& target, std::string_view userName,
                                 const std::filesystem::path& iconPng);
    // The launcher's file for userName.
    static std::filesystem::path launcherFile(const Target& target, std::string_view userName);

    // Writes the launcher (an existing one of that name is replaced), makes it executable and marks it
    // trusted where the desktop asks for it (best effort: a desktop without that mark only logs it).
    // False when the name cannot be a file name or the file cannot be written.
    static bool create(const Target& target, std::string_view userName, const std::filesystem::path& iconPng);
};

} // namespace zoobrix
