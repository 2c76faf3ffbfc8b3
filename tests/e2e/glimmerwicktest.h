#pragma once

#include "fileopenwatch.h"
#include "support/childprocess.h"
#include "support/tempdir.h"
#include "support/webserver.h"
#include "xinput.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix::test {

// The real browser program, started with a fresh data folder of its own and the test web server as its
// proxy (every host name reaches the server; KidsSite is the web it serves), on the X display of the
// test run. The test drives it with real mouse and keyboard input and reads what happened from the
// server's request log and from the sound files the program opened.
class GlimmerwickTest : public ::testing::Test
{
public:
    static constexpr const char* user = "anna";
    static constexpr const char* theme = "Dieren";
    static constexpr const char* windowTitle = "^Zoobrix 3\\.0$";
    static constexpr const char* forbiddenSound = "verboden.wav";
    static constexpr const char* clickSound = "klik.wav";

    // The start user's filter settings.
    struct Rules
    {
        bool whitelist = false;     // "Kindvriendelijk": only whitelisted sites
        bool blacklist = true;      // "Kindonvriendelijk": blacklisted sites are blocked
        bool blockDocuments = true; // "Blokpdf", "Blokdoc", "Blokxls", "Bloktxt", "Blokppt"
        bool aviFilms = false;      // "Toonavi": .avi films play on the media page
        // "Nieteruit": the desktop is locked down and the window closes only through the parents' Exit. Off
        // unless a test asks: the tests move the focus away from the window and back.
        bool lockDown = false;
    };
    // The active theme's URL lists.
    struct Lists
    {
        std::vector<std::string> whitelist;
        std::vector<std::string> blacklist;
    };

    // The picture buttons of the child's navigation bar, left to right.
    enum class Button
    {
        back,
        forward,
        stop,
        refresh,
        home,
        go,
        print
    };

protected:
    void SetUp() override;
    void TearDown() override;

    // The web the test server serves for this test: KidsSite's, to which a test may add pages.
    virtual SiteMap site() const;
    // Writes more into the data folder (dataFolder()) before the program starts.
    virtual void writeMoreData() {}

    // Writes the data folder (the start user's profile, the active theme with its lists), starts the
    // program and waits until it shows its start page, KidsSite::startPage. Use with ASSERT_NO_FATAL_FAILURE.
    void startProgram(const Rules& rules, const Lists& lists);
    // Starts the program with args as it is (no data is written, nothing is waited for).
    void launchProgram(const std::vector<std::string>& args = {});
    // The environment the program runs in (the test server as its proxy, private folders).
    EnvironmentChanges programEnvironment() const;
    const std::filesystem::path& programFolder() const { return m_programFolder; }
    // Rewrites one list file of the active theme while the program runs; extension ".zvu", ".zou", ".zpu".
    void writeList(std::string_view extension, const std::vector<std::string>& entries);

    // --- Input, as the child gives it. Each returns false when the input could not be given. ----------
    // Clicks into the address box, selects its text and types text over it (Enter is not pressed).
    [[nodiscard]] bool typeAddress(std::string_view text);
    [[nodiscard]] bool pressKey(std::string_view keys) { return m_input->key(keys); }
    // A click at a point of the web page (the page's own coordinates).
    [[nodiscard]] bool clickPage(int x, int y, int button = 1);
    [[nodiscard]] bool clickButton(Button button);
    // The child switches to another window and back: the main window is activated again.
    [[nodiscard]] bool reactivateWindow() { return m_input->refocus(windowTitle); }
    // The parents' button of the navigation bar.
    [[nodiscard]] bool clickParentsButton();
    // A click at a point of the screen.
    [[nodiscard]] bool clickScreen(int x, int y) { return m_input->click(x, y); }
    // Waits until a window whose title matches title (a regular expression) is shown, and gives it the
    // keyboard focus.
    [[nodiscard]] bool focusWindow(std::string_view title,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(15));
    [[nodiscard]] bool typeText(std::string_view text) { return m_input->type(text); }

    // --- What happened. ------------------------------------------------------------------------------
    WebServer& server() { return *m_server; }
    std::size_t count(std::string_view request) const { return m_server->count(request); }
    // Waits until request has been received `times` times in all.
    [[nodiscard]] bool waitFor(std::string_view request, std::size_t times = 1,
                               std::chrono::milliseconds deadline = std::chrono::seconds(15)) const
    {
        return m_server->waitFor(request, times, deadline);
    }
    // How often the program opened a sound file of its program folder; each sound started opens it.
    std::size_t heard(const char* sound) { return m_sounds->opens(sound); }
    [[nodiscard]] bool waitHeard(const char* sound, std::size_t moreThan,
                                 std::chrono::milliseconds deadline = std::chrono::seconds(10))
    {
        return m_sounds->waitForMoreOpens(sound, moreThan, deadline);
    }
    // Every request received whose line contains text.
    std::vector<std::string> requestsContaining(std::string_view text) const;
    // What the program wrote to its output so far (its own trace included).
    std::string programOutput() const;
    // Waits until the program's output holds text.
    [[nodiscard]] bool waitForOutput(std::string_view text,
                                     std::chrono::milliseconds deadline = std::chrono::seconds(15)) const;
    // Waits up to deadline for the program to end; its exit status when it exited.
    std::optional<int> waitForEnd(std::chrono::milliseconds deadline);

    const std::filesystem::path& dataFolder() const { return m_dataFolder; }
    // The program's home folder (empty at the start) and everything the test made for the program.
    std::filesystem::path homeFolder() const { return m_root / "home"; }
    const std::filesystem::path& rootFolder() const { return m_root.path(); }

    // The active theme's pop-up list, written by startProgram.
    std::vector<std::string> popupList;

private:
    void prepareProgramFolder();
    void writeDataFolder(const Rules& rules, const Lists& lists);

    TempDir m_root;
    std::filesystem::path m_programFolder;
    std::filesystem::path m_dataFolder;
    std::unique_ptr<WebServer> m_server;
    std::unique_ptr<XInput> m_input;
    std::unique_ptr<FileOpenWatch> m_sounds;
    std::unique_ptr<ChildProcess> m_program;
    XInput::ScreenSize m_screen;
};

} // namespace zoobrix::test
