#pragma once

#include <string>

namespace zoobrix::command {

// The program's commands are named actions in one group, which the program inserts into the main window
// under this prefix; a menu entry or a button activates its command by the full name ("zoobrix.help").
constexpr const char* prefix = "zoobrix";

// The main window's commands: the child's navigation buttons and the exit button.
constexpr const char* back = "back";
constexpr const char* forward = "forward";
constexpr const char* stop = "stop";
constexpr const char* refresh = "refresh";
constexpr const char* home = "home";
constexpr const char* go = "go";
constexpr const char* print = "print";
constexpr const char* exit = "exit";

// The parents' commands, behind the parents' menu bar and the quick menu.
constexpr const char* themes = "themes";                  // the theme area
constexpr const char* users = "users";                    // the user manager as it was left
constexpr const char* clocks = "clocks";                  // the clock dialog
constexpr const char* help = "help";                      // the help's start page
constexpr const char* createHomepage = "create-homepage"; // the page shown becomes the start page
constexpr const char* lockMenu = "lock-menu";             // the lock or set-password dialog
constexpr const char* openUser = "open-user";             // the user manager on its open-user page
constexpr const char* openTheme = "open-theme";           // the theme manager on its open-theme page
constexpr const char* userManager = "user-manager";       // the user manager, back on open-user after it
constexpr const char* themeManager = "theme-manager";     // the active-theme editor

// The full name a widget activates a command by.
inline std::string qualified(const char* name)
{
    return std::string(prefix) + "." + name;
}

} // namespace zoobrix::command
