#include "xinput.h"

#include "support/childprocess.h"
#include "support/tempdir.h"

#include <chrono>
#include <sstream>
#include <utility>

namespace zoobrix::test {

namespace {

constexpr std::chrono::seconds toolDeadline{10};

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

} // namespace

XInput::XInput(std::filesystem::path scratch) : m_scratch(std::move(scratch))
{
    std::filesystem::create_directories(m_scratch);
}

bool XInput::run(const std::vector<std::string>& args)
{
    return runToEnd("xdotool", args, toolDeadline) == 0;
}

std::optional<std::string> XInput::output(const std::vector<std::string>& args)
{
    const std::filesystem::path file = m_scratch / "xdotool.out";
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (runToEnd("xdotool", args, toolDeadline, {{}, file}) != 0) {
        return std::nullopt;
    }
    return readBytes(file);
}

std::optional<XInput::ScreenSize> XInput::screenSize()
{
    const auto text = output({"getdisplaygeometry"});
    if (!text) {
        return std::nullopt;
    }
    std::istringstream in(*text);
    ScreenSize size;
    if (!(in >> size.width >> size.height)) {
        return std::nullopt;
    }
    return size;
}

bool XInput::click(int x, int y, int button)
{
    // No --sync: it waits for a motion event, which never comes when the pointer is already there.
    return run({"mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

// No --clearmodifiers: nobody else types on the test's display, and that option reads the modifiers'
// state, which can still show the Ctrl of the previous command held while the server has not yet handled
// its release, and presses them again afterwards: Ctrl then stays held into the next typing.
bool XInput::key(std::string_view keys)
{
    return run({"key", std::string(keys)});
}

bool XInput::type(std::string_view text)
{
    return run({"type", "--delay", "8", "--", std::string(text)});
}

bool XInput::refocus(std::string_view title)
{
    const auto root = output({"search", "--maxdepth", "0", "--name", ""});
    const auto window = output({"search", "--onlyvisible", "--name", std::string(title)});
    if (!root || !window || firstLine(*root).empty() || firstLine(*window).empty()) {
        return false;
    }
    return run({"windowfocus", "--sync", firstLine(*root)}) &&
           run({"windowfocus", "--sync", firstLine(*window)});
}

bool XInput::focus(std::string_view title)
{
    const auto window = output({"search", "--onlyvisible", "--name", std::string(title)});
    if (!window || firstLine(*window).empty()) {
        return false;
    }
    return run({"windowfocus", "--sync", firstLine(*window)});
}

} // namespace zoobrix::test
