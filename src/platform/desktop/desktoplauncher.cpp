#include "platform/desktop/desktoplauncher.h"

#include "base/glibptr.h"
#include "base/log.h"

#include <gio/gio.h>
#include <glib.h>
#include <string_view>
#include <system_error>

namespace zoobrix {

namespace {

// Characters that make an argument of an Exec line need quoting.
constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";

bool usableName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Desktops that run launchers only once they trust them (GNOME's desktop icons) read this mark. Other
// desktops keep no such marks: a mark not set is no failure there.
void markTrusted(const std::filesystem::path& file)
{
    const GObjectPtr<GFile> handle(g_file_new_for_path(file.c_str()));
    GErrorPtr error;
    if (!g_file_set_attribute_string(handle.get(), "metadata::trusted", "true", G_FILE_QUERY_INFO_NONE,
                                     nullptr, outPtr(error))) {
        logDebug("the launcher %s could not be marked trusted: %s", file.c_str(), messageOf(error));
    }
}

} // namespace

std::filesystem::path DesktopLauncher::userDesktopFolder()
{
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    if (folder != nullptr && *folder != '\0') {
        return folder;
    }
    return std::filesystem::path(g_get_home_dir()) / "Desktop";
}

std::string DesktopLauncher::argumentFor(std::string_view userName)
{
    std::string argument;
    for (const char c : userName) {
        if (c == ' ') {
            argument += blankCode;
        } else {
            argument += c;
        }
    }
    return argument;
}

std::string DesktopLauncher::quoteArgument(std::string_view argument)
{
    const bool quoted =
        argument.empty() || argument.find_first_of(reservedCharacters) != std::string_view::npos;
    std::string text;
    if (quoted) {
        text += '"';
    }
    for (const char c : argument) {
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            text += '\\';
        }
        text += c;
        // A field code starts with "%": a literal one is written twice.
        if (c == '%') {
            text += '%';
        }
    }
    if (quoted) {
        text += '"';
    }
    return text;
}

std::string DesktopLauncher::escapeValue(std::string_view value)
{
    std::string text;
    for (const char c : value) {
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\r':
            text += "\\r";
            break;
        default:
            text += c;
        }
    }
    return text;
}

std::string DesktopLauncher::entryText(const Target& target, std::string_view userName,
                                       const std::filesystem::path& iconPng)
{
    const std::string exec =
        quoteArgument(target.program.string()) + ' ' + quoteArgument(argumentFor(userName));
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + escapeValue(userName) + "\n";
    text += "Comment=" + escapeValue("Zoobrix for " + std::string(userName)) + "\n";
    text += "Exec=" + escapeValue(exec) + "\n";
    text += "Path=" + escapeValue(target.programFolder.string()) + "\n";
    text += "Icon=" + escapeValue(iconPng.string()) + "\n";
    text += "Terminal=false\n";
    text += "StartupNotify=false\n";
    return text;
}

std::filesystem::path DesktopLauncher::launcherFile(const Target& target, std::string_view userName)
{
    return target.desktopFolder / (std::string(userName) + ".desktop");
}

bool DesktopLauncher::create(const Target& target, std::string_view userName,
                             const std::filesystem::path& iconPng)
{
    if (!usableName(userName) || target.desktopFolder.empty()) {
        logWarning("no launcher for the name \"%.*s\"", static_cast<int>(userName.size()), userName.data());
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(target.desktopFolder, ec);
    const std::filesystem::path file = launcherFile(target, userName);
    const std::string text = entryText(target, userName, iconPng);
    GErrorPtr error;
    if (!g_file_set_contents(file.c_str(), text.data(), static_cast<gssize>(text.size()), outPtr(error))) {
        logWarning("the launcher %s could not be written: %s", file.c_str(), messageOf(error));
        return false;
    }
    // Desktops start only launchers that may be executed.
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_read |
                                     std::filesystem::perms::others_exec,
                                 ec);
    if (ec) {
        logWarning("the launcher %s could not be made executable: %s", file.c_str(), ec.message().c_str());
    }
    markTrusted(file);
    return true;
}

} // namespace zoobrix
