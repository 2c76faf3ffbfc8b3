/*
 * Runs the installer program itself as a child process with --yes and checks what a calling script
 * can see: the exit status, the single line of output and the files in the themes folder. The
 * fixture points the program at a temporary data folder through an environment variable, and each
 * call of run gives back the status and the text. Success is 0, every failure tested here is 1.
 */
#include "support/childprocess.h"
#include "support/tempdir.h"
#include "themes/themepackage.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

namespace fs = std::filesystem;

// zoobrixinstaller --yes, as an administrator's script runs it: no windows, one line, the exit status.
class ScriptedInstallTest : public testing::Test
{
protected:
    // "Vogels" exists from the start with other content, so an overwrite, or the lack of one, can
    // be read from Vogels.llt.
    ScriptedInstallTest()
    {
        const fs::path other = m_root / "other";
        fs::create_directories(other);
        writeBytes(other / "Vogels.llt", "20070619222217\r\n");
        writeBytes(other / "20070619222217.zld", "[LinkProp]\r\nURL=http://vogels.example/\r\n");
        writeBytes(other / "Vogels.zou", "http://boos.example\r\n");
        EXPECT_TRUE(ThemePackage(other, other).exportTheme("Vogels", m_root / "Vogels.zpk"));
        fs::create_directories(themes());
        writeBytes(themes() / "Vogels.llt", "old\r\n");
    }

    fs::path themes() const { return m_root / "zoobrix2" / "themas"; }

    struct Run
    {
        // Optional, so a run that gave no status compares unequal to both 0 and 1.
        std::optional<int> status;
        std::string output;
    };

    // Neither display variable gets a value, so the program has to manage without a screen.
    Run run(const std::vector<std::string>& args) const
    {
        ChildProcess::Options options;
        options.environment["ZOOBRIX_COMMON_APPDATA"] = m_root.path().string();
        options.environment["DISPLAY"] = std::nullopt;
        options.environment["WAYLAND_DISPLAY"] = std::nullopt;
        options.outputFile = m_root / "output.txt";
        // A test may call run several times. Without this, output from an earlier run could be
        // taken for that of the present one; removing a file that is not there is no error.
        fs::remove(options.outputFile);
        Run result;
        result.status = runToEnd(ZOOBRIX_INSTALLER_PROGRAM, args, std::chrono::seconds(30), options);
        result.output = readBytes(m_root / "output.txt");
        return result;
    }

    TempDir m_root;
};

TEST_F(ScriptedInstallTest, InstallsWithoutQuestionsOverwritingAnExistingTheme)
{
    const Run result = run({"--yes", (m_root / "Vogels.zpk").string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "Het thema Vogels is uitgepakt en geïnstalleerd\n");
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "20070619222217\r\n");
    EXPECT_EQ(readBytes(themes() / "Vogels.zou"), "http://boos.example\r\n");
}

TEST_F(ScriptedInstallTest, InstallsUnderANewName)
{
    const Run result = run({"--yes", (m_root / "Vogels.zpk").string(), "--name", "Vogels thuis"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "Het thema Vogels thuis is uitgepakt en geïnstalleerd\n");
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "old\r\n");
    EXPECT_EQ(readBytes(themes() / "Vogels thuis.llt"), "20070619222217\r\n");
}

TEST_F(ScriptedInstallTest, FailuresPrintOneLineAndEndWithOne)
{
    writeBytes(m_root / "Kapot.zpk", "PK\x03\x04 damaged");
    // One snapshot for all five runs below: a file left by any of them shows in the comparison
    // after the loop.
    const auto before = folderContents(themes());
    // In order: a damaged package, a missing one, a name that leads out of the themes folder,
    // --name without a value, and no package at all.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--yes", (m_root / "Kapot.zpk").string()},
          std::vector<std::string>{"--yes", (m_root / "Weg.zpk").string()},
          std::vector<std::string>{"--yes", (m_root / "Vogels.zpk").string(), "--name", "../buiten"},
          std::vector<std::string>{"--yes", (m_root / "Vogels.zpk").string(), "--name"},
          std::vector<std::string>{"--yes"}}) {
        const Run result = run(args);
        EXPECT_EQ(result.status, 1) << args.back();
        // Searching backwards from position 0 can only match at the very start, so this means
        // "begins with"; what follows the text on that line is left free.
        EXPECT_EQ(result.output.rfind("Importeren mislukt", 0), 0u) << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
    EXPECT_EQ(folderContents(themes()), before);
    // "../buiten" seen from themas is a file in zoobrix2, which the snapshot of themas would not
    // show.
    EXPECT_FALSE(fs::exists(m_root / "zoobrix2" / "buiten.llt"));
}

TEST_F(ScriptedInstallTest, WithoutThemesFolderItSaysSo)
{
    // This failure has its own text instead of "Importeren mislukt", so a script can tell it apart
    // although the status is the same.
    fs::remove_all(themes());
    const Run result = run({"--yes", (m_root / "Vogels.zpk").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "Onbekende fout opgetreden!\n");
}

} // namespace
} // namespace zoobrix::test
