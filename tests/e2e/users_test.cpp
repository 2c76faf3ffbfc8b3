// Users on the real program: the first start on an empty data folder opens the new-user wizard, which makes
// a child from the template of its age; and a desktop launcher, run as the desktop runs it, starts the
// browser with its user.

#include "base/glibptr.h"
#include "glimmerwicktest.h"
#include "kidssite.h"
#include "platform/desktop/desktoplauncher.h"

#include <csignal>
#include <cstdlib>
#include <gio/gdesktopappinfo.h>
#include <optional>
#include <sys/wait.h>
#include <thread>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

// The password "Mama zegt Ja" as the password file holds it (PBKDF2-HMAC-SHA256, 1000 iterations, the salt
// 00 01 ... 0F).
constexpr const char* passwordLine =
    "$pbkdf2-sha256$i=1000$AAECAwQFBgcICQoLDA0ODw$ywzuffoGEqS9Fte3CYBnqqgB7YrJ3sLTcAgYE476qLw";

class UsersEndToEnd : public GlimmerwickTest
{
protected:
    void writeMoreData() override
    {
        writeBytes(dataFolder() / "temp0201.zwr", std::string(passwordLine) + "\r\n");
    }

    // The place of a menu bar entry's label, as the program traced it when it laid the bar out.
    std::optional<int> entryLeft(std::string_view label) const
    {
        const std::string output = programOutput();
        const std::string marker = std::string(label) + " at ";
        const std::size_t at = output.find(marker, output.find("the parents' menu bar:"));
        if (at == std::string::npos) {
            return std::nullopt;
        }
        return std::atoi(output.c_str() + at + marker.size());
    }

    // Types keys into the window that has the focus, with a moment for the program to take each in.
    [[nodiscard]] bool keys(std::string_view text)
    {
        std::this_thread::sleep_for(300ms);
        return pressKey(text);
    }
};

TEST_F(UsersEndToEnd, TheFirstStartOpensTheWizardWhichMakesAChildOfFour)
{
    ASSERT_NO_FATAL_FAILURE(launchProgram());
    ASSERT_TRUE(focusWindow(windowTitle, 60s));
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_TRUE(focusWindow("^Welcome at the Zoobrix!$", 30s)) << "the wizard did not open";
    const auto waited = std::chrono::steady_clock::now() - shown;
    // Five seconds after the main window was first activated (which is just before it was found).
    EXPECT_GE(waited, 4500ms);
    EXPECT_LE(waited, 20s);
    EXPECT_TRUE(std::filesystem::exists(dataFolder() / "gestart.zst"));

    // Start, the name, the age as it stands (4), no shortcut, no other user, the child as the default user.
    ASSERT_TRUE(keys("Return"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(typeText("Tom"));
    ASSERT_TRUE(keys("Return"));
    ASSERT_TRUE(keys("Return"));
    ASSERT_TRUE(keys("Return"));
    ASSERT_TRUE(keys("Return"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(typeText("Tom"));
    ASSERT_TRUE(keys("Return"));
    ASSERT_TRUE(keys("Return"));

    // Without a password the parents' menu asks for one.
    ASSERT_TRUE(focusWindow("^Create a password$"));
    ASSERT_TRUE(typeText("geheim") && pressKey("Tab") && typeText("geheim") && pressKey("Return"));
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(dataFolder() / "temp0201.zwr") &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(std::filesystem::exists(dataFolder() / "temp0201.zwr"));

    EXPECT_EQ(readBytes(dataFolder() / "gebruikers" / "Tom.usr"), readBytes(programFolder() / "4.usr"));
    EXPECT_EQ(readBytes(dataFolder() / "start.zst"), "Tom\r\n");
    EXPECT_TRUE(std::filesystem::exists(dataFolder() / "downloads" / "Tom.tst"));

    // Tom is the active user: home opens his start page (the template's, a site reached through https).
    ASSERT_TRUE(focusWindow(windowTitle));
    // With the address bar, the print button and the theme and user panels hidden (the template's
    // choices for a four-year-old), the navigation buttons sit at the left: home is the fifth.
    ASSERT_TRUE(clickScreen(505, 52));
    EXPECT_TRUE(waitFor("CONNECT pbskids.org:443", 1, 20s)) << "Tom's start page was not opened";
}

TEST_F(UsersEndToEnd, TheParentsMenuOpensTheUserManagerAndClosingItAppliesTheProfile)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(Rules{}, {}));
    ASSERT_TRUE(waitForOutput("the parents' menu bar:"));
    ASSERT_TRUE(clickParentsButton());
    ASSERT_TRUE(focusWindow("^Unlock menu\\?$"));
    ASSERT_TRUE(typeText("Mama zegt Ja") && pressKey("Return"));
    ASSERT_TRUE(waitForOutput("the parents' menu bar is drawn"));

    const std::optional<int> usersLeft = entryLeft("Users");
    ASSERT_TRUE(usersLeft);
    ASSERT_TRUE(clickScreen(*usersLeft + 12, 12));
    ASSERT_TRUE(focusWindow("^Users$")) << "the user manager did not open";
    EXPECT_TRUE(waitForOutput("the user manager is shown for \"anna\""));
    // The side bar's Close (the window opens in the screen's top-left corner).
    ASSERT_TRUE(clickScreen(44, 309));
    EXPECT_TRUE(waitForOutput("the user manager closed; the active user is \"anna\""));
}

TEST_F(UsersEndToEnd, ALauncherStartsTheBrowserWithItsUser)
{
    const std::filesystem::path data = rootFolder() / "common" / "zoobrix2";
    writeBytes(data / "gebruikers" / "Anna Maria.usr",
               "[Beveiliging]\r\nKindvriendelijk=0\r\nNieteruit=0\r\n[Favorieten]\r\nStartURL=http://"
               "kids.example/end\r\n");
    // Another start user, whom the launcher's argument overrides.
    writeBytes(data / "gebruikers" / "anna.usr", "[Favorieten]\r\nStartURL=http://kids.example/\r\n");
    writeBytes(data / "start.zst", "anna\r\n");
    writeBytes(data / "gestart.zst", "gestart\r\n");
    for (const char* folder : {"cache", "share", "config", "home", "run"}) {
        std::filesystem::create_directories(rootFolder() / folder);
    }
    std::filesystem::permissions(rootFolder() / "run", std::filesystem::perms::owner_all);

    const std::filesystem::path program =
        programFolder() / std::filesystem::path(GLIMMERWICK_PROGRAM).filename();
    const DesktopLauncher::Target target{program, programFolder(), homeFolder() / "Desktop"};
    ASSERT_TRUE(DesktopLauncher::create(target, "Anna Maria", programFolder() / "Zrood2.png"));
    const std::filesystem::path launcher = homeFolder() / "Desktop" / "Anna Maria.desktop";
    EXPECT_NE(readBytes(launcher).find("Anna#&#\\\\$#Maria"), std::string::npos);

    // Run as the desktop runs it: GIO reads the entry and starts its Exec line in its Path.
    const GObjectPtr<GDesktopAppInfo> ownedApp(g_desktop_app_info_new_from_filename(launcher.c_str()));
    GDesktopAppInfo* app = ownedApp.get();
    ASSERT_NE(app, nullptr);
    const GObjectPtr<GAppLaunchContext> ownedContext(g_app_launch_context_new());
    GAppLaunchContext* context = ownedContext.get();
    for (const auto& [name, value] : programEnvironment()) {
        if (value) {
            g_app_launch_context_setenv(context, name.c_str(), value->c_str());
        } else {
            g_app_launch_context_unsetenv(context, name.c_str());
        }
    }
    GPid pid = 0;
    GErrorPtr error;
    const bool launched = g_desktop_app_info_launch_uris_as_manager(
        app, nullptr, context, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
        [](GDesktopAppInfo*, GPid started, gpointer found) { *static_cast<GPid*>(found) = started; }, &pid,
        outPtr(error));
    ASSERT_TRUE(launched) << messageOf(error, "");
    ASSERT_GT(pid, 0);

    EXPECT_TRUE(waitFor(KidsSite::shown("end"), 1, 60s)) << "Anna Maria's start page was not shown";
    EXPECT_EQ(count(KidsSite::shown("start")), 0U);

    kill(pid, SIGTERM);
    int status = 0;
    for (int tries = 0; tries < 100 && waitpid(pid, &status, WNOHANG) == 0; ++tries) {
        std::this_thread::sleep_for(50ms);
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

} // namespace
} // namespace zoobrix::test
