// The desktop launcher: its text for a name with blanks, and its Exec line as the desktop reads and runs it.

#include "base/glibptr.h"
#include "platform/desktop/desktoplauncher.h"
#include "support/tempdir.h"

#include <chrono>
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace zoobrix::test {
namespace {

TEST(DesktopLauncher, TheEntryOfANameWithBlanks)
{
    const DesktopLauncher::Target target{"/opt/zoo brix/Glimmerwick", "/opt/zoo brix", "/home/ouder/Desktop"};
    // The blank stays in Name and in the paths, but in the program's argument it becomes "#&#$#".
    // The dollar is escaped twice: quoting the argument gives "\$", and the desktop file's own
    // string rules double that backslash, so the file holds two backslashes before the dollar.
    EXPECT_EQ(DesktopLauncher::entryText(target, "Anna Maria", "/opt/zoo brix/Zrood2.png"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Anna Maria\n"
              "Comment=Zoobrix for Anna Maria\n"
              "Exec=\"/opt/zoo brix/Glimmerwick\" \"Anna#&#\\\\$#Maria\"\n"
              "Path=/opt/zoo brix\n"
              "Icon=/opt/zoo brix/Zrood2.png\n"
              "Terminal=false\n"
              "StartupNotify=false\n");
    // The launcher's file name uses the name as typed, blank included, not the coded form.
    EXPECT_EQ(DesktopLauncher::launcherFile(target, "Anna Maria"),
              std::filesystem::path("/home/ouder/Desktop/Anna Maria.desktop"));
}

TEST(DesktopLauncher, ArgumentsAreQuotedOnlyWhenTheyNeedIt)
{
    // These are the rules for one argument alone, so a dollar gets one backslash here where the
    // finished entry shows two. A percent sign is doubled without quotes, since a single one
    // starts a field code in an Exec line. The empty argument becomes a pair of quotes, or it
    // would vanish from the command line.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Piet", "Piet"},
        {"Anna#&#$#Maria", "\"Anna#&#\\$#Maria\""},
        {"100%", "100%%"},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"`cmd`", "\"\\`cmd\\`\""},
        {"", "\"\""},
    };
    for (const auto& [argument, quoted] : cases) {
        EXPECT_EQ(DesktopLauncher::quoteArgument(argument), quoted) << argument;
    }
}

// The launcher as the desktop runs it: the program gets the name with its blanks coded as its only
// argument, in the program folder. The program here is a stand-in that writes down what it got.
TEST(DesktopLauncher, ItsExecLineRunsTheProgramWithTheCodedName)
{
    TempDir root;
    // The blanks in folder and program make the Exec line fail unless the program's path is quoted
    // as well.
    const std::filesystem::path folder = root / "program folder";
    const std::filesystem::path program = folder / "Glimmer wick";
    const std::filesystem::path seen = root / "seen.txt";
    // printf repeats its format for each argument, giving three lines: the argument count, the
    // first argument and the working folder. They go to a ".part" file that is then renamed, so
    // the wait below, which only tests that the file exists, cannot meet a half-written one.
    writeBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > '" + seen.string() +
                            ".part'\nmv '" + seen.string() + ".part' '" + seen.string() + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const DesktopLauncher::Target target{program, folder, root / "Desktop"};
    // The name mixes the characters that a shell or an Exec line treats specially: blanks, an
    // apostrophe, a dollar, a backslash and a percent sign.
    const std::string user = "Anna van 't Hof $HOME \\ 5%";
    ASSERT_TRUE(DesktopLauncher::create(target, user, folder / "Zrood2.png"));
    const std::filesystem::path file = DesktopLauncher::launcherFile(target, user);
    struct stat info
    {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0U);

    const GObjectPtr<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(file.c_str()));
    ASSERT_NE(app.get(), nullptr) << readBytes(file);
    EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(app.get())), user.c_str());
    GErrorPtr error;
    const bool launched = g_app_info_launch(G_APP_INFO(app.get()), nullptr, nullptr, outPtr(error));
    ASSERT_TRUE(launched) << messageOf(error, "");

    // Launching returns once the process has started, not when it has finished, so the test polls
    // for the result with a time limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(seen) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The leading 1 proves that the name arrived as a single argument. "$HOME" was not expanded,
    // and the doubled percent sign came back as one.
    EXPECT_EQ(readBytes(seen),
              "1\nAnna#&#$#van#&#$#'t#&#$#Hof#&#$#$HOME#&#$#\\#&#$#5%\n" + folder.string() + "\n");
}

} // namespace
} // namespace zoobrix::test
