// The desktop's default application for a file, with a desktop of the test's own: an application that
// writes down the file it was given is the default for the file's kind.

#include "platform/desktop/desktopplayer.h"
#include "support/tempdir.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DesktopPlayerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // GIO reads the desktop's applications once per process: the desktop is set up before its first use.
        s_desktop = new test::TempDir;
        const fs::path data = s_desktop->path() / "data";
        const fs::path config = s_desktop->path() / "config";
        const fs::path marker = s_desktop->path() / "opened";
        test::writeBytes(data / "applications" / "zoobrix-test-player.desktop",
                         "[Desktop Entry]\nType=Application\nName=Test player\n"
                         "Exec=/bin/sh -c 'echo \"$1\" > \"" +
                             marker.string() +
                             "\"' player %f\n"
                             "MimeType=audio/x-ms-asx;\n");
        test::writeBytes(config / "mimeapps.list",
                         "[Default Applications]\naudio/x-ms-asx=zoobrix-test-player.desktop\n");
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // The system's folder for the kinds of files; the machine's own applications open none of these.
        setenv("XDG_DATA_DIRS", "/usr/share", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (s_desktop->path() / "none").c_str(), 1);
        setenv("XDG_CURRENT_DESKTOP", "", 1);
    }
    static void TearDownTestSuite()
    {
        delete s_desktop;
        s_desktop = nullptr;
    }

    inline static test::TempDir* s_desktop = nullptr;
    test::TempDir m_dir;
};

TEST_F(DesktopPlayerTest, OpensAFileWithTheDefaultApplicationAndTellsItsProcess)
{
    const fs::path file = m_dir / "temp.asx";
    test::writeBytes(file, "<asx version=\"3.0\"></asx>");
    const std::optional<SystemPlayer::Started> started = DesktopPlayer().open(file);
    ASSERT_TRUE(started.has_value());
    EXPECT_GT(started->pid, 0);
    const fs::path marker = s_desktop->path() / "opened";
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (test::readBytes(marker).empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(test::readBytes(marker), file.string() + "\n");
}

TEST_F(DesktopPlayerTest, AFileNoApplicationOpensIsNotOpened)
{
    const fs::path file = m_dir / "temp.qtl";
    test::writeBytes(file, "<?xml version=\"1.0\"?><?quicktime type=\"application/x-quicktimeplayer\"?>");
    EXPECT_FALSE(DesktopPlayer().open(file).has_value());
}

} // namespace
} // namespace zoobrix
