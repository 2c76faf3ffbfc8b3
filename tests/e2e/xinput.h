#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix::test {

// Mouse and keyboard on the X display of $DISPLAY, as a user gives them (xdotool, through the X server's
// test extension): the program under test cannot tell them from real input. Every call returns once the
// X server has taken the input; the program handles it in its own time. False when xdotool failed.
class XInput
{
public:
    // scratch: a folder for the tool's output.
    explicit XInput(std::filesystem::path scratch);

    struct ScreenSize
    {
        int width = 0;
        int height = 0;
    };
    // The screen's size; nothing when xdotool is missing or no display answers.
    std::optional<ScreenSize> screenSize();

    bool click(int x, int y, int button = 1);
    // Keys by their X names, pressed together: "Return", "F5", "ctrl+a".
    bool key(std::string_view keys);
    bool type(std::string_view text);

    // Takes the keyboard focus from the top-level window titled title (a regular expression) and gives it
    // back: the window is deactivated and activated again, as when the user switches to another program
    // and back. (The focus goes to the screen's root window in between: the window is told it lost the
    // focus, although with the pointer over it X counts it as focused again at once.)
    bool refocus(std::string_view title);
    // Gives the keyboard focus to the shown top-level window titled title (a regular expression). False
    // when there is none.
    bool focus(std::string_view title);

private:
    bool run(const std::vector<std::string>& args);
    std::optional<std::string> output(const std::vector<std::string>& args);

    std::filesystem::path m_scratch;
};

} // namespace zoobrix::test
