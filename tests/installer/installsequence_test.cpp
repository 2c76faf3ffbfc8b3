#include "installer/installsequence.h"
#include "installer/packageinstaller.h"
#include "support/tempdir.h"
#include "themes/themepackage.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

namespace fs = std::filesystem;

// The windows as a script: the questions are answered in order, and every step is written down.
class ScriptedWindows : public InstallSequence::Windows
{
public:
    // Taken from the front, one for each confirm; a test gives as many as it expects questions.
    std::deque<bool> answers;
    // One line for each call, with a prefix for its kind, so a single comparison checks both the
    // texts and their order.
    std::vector<std::string> log;

    void message(const std::string& text) override { log.push_back("message: " + text); }
    // The question is logged before it is answered, so it appears in the log even when the script
    // is empty. An unplanned question fails the test and counts as No, which lets the sequence run
    // on without reading from an empty queue.
    bool confirm(const std::string& text) override
    {
        log.push_back("confirm: " + text);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showNewNameWindow() override { log.push_back("new name window"); }
    void showEnd(const std::string& text) override { log.push_back("end: " + text); }
    void closeInstaller() override { log.push_back("closed"); }
};

// A common data folder whose themes folder holds "Dieren"; a package "Vogels.zpk" made from another
// machine's theme "Vogels".
class InstallerTest : public testing::Test
{
protected:
    // The list file Vogels.llt holds the name of the link file without its extension,
    // 20070619222217 for 20070619222217.zld, so the package must carry both for the theme to be
    // whole. The .zvu file is a third part that has to travel along. "Dieren" is left empty, so
    // any content in it later came from an install.
    InstallerTest()
    {
        const fs::path other = m_root / "other";
        fs::create_directories(other / "themas");
        writeBytes(other / "themas" / "20070619222217.zld", "[LinkProp]\r\nURL=http://vogels.example/\r\n");
        writeBytes(other / "themas" / "Vogels.llt", "20070619222217\r\n");
        writeBytes(other / "themas" / "Vogels.zvu", "http://vogels.example\r\n");
        EXPECT_TRUE(ThemePackage(other / "themas", other).exportTheme("Vogels", package()));
        fs::create_directories(themes());
        writeBytes(themes() / "Dieren.llt", "");
    }

    // Where installs must land: the installer is given only the root and has to find this folder
    // below it.
    fs::path themes() const { return m_root / "zoobrix2" / "themas"; }
    fs::path package() const { return m_root / "Vogels.zpk"; }
    PackageInstaller installer() const { return PackageInstaller(m_root.path().string()); }

    TempDir m_root;
};

const std::string installed = "Het thema Vogels is uitgepakt en geïnstalleerd";

TEST_F(InstallerTest, ANewThemeIsInstalledAfterOneQuestion)
{
    const PackageInstaller setup = installer();
    ScriptedWindows windows;
    // One answer for one question: asking about overwriting as well would fail the test in
    // confirm.
    windows.answers = {true};
    InstallSequence sequence(package().string(), setup, windows);
    sequence.run("");
    EXPECT_EQ(windows.log, (std::vector<std::string>{"confirm: Wilt u het thema Vogels installeren",
                                                     "end: " + installed}));
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "20070619222217\r\n");
    EXPECT_EQ(readBytes(themes() / "Vogels.zvu"), "http://vogels.example\r\n");
    EXPECT_TRUE(fs::exists(themes() / "20070619222217.zld"));
}

TEST_F(InstallerTest, NoToTheFirstQuestionEndsWithoutInstalling)
{
    const PackageInstaller setup = installer();
    ScriptedWindows windows;
    windows.answers = {false};
    InstallSequence sequence(package().string(), setup, windows);
    sequence.run("");
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"confirm: Wilt u het thema Vogels installeren", "closed"}));
    // The question comes before any unpacking, so a No leaves no trace of the theme.
    EXPECT_FALSE(fs::exists(themes() / "Vogels.llt"));
}

TEST_F(InstallerTest, AnExistingThemeIsOverwrittenAfterYesLetterCaseIgnored)
{
    // Differs from the package's name in letter case alone. On a file system that tells case
    // apart, a plain lookup of "Vogels.llt" would miss it and put a second theme beside it.
    writeBytes(themes() / "VOGELS.llt", "old\r\n");
    const PackageInstaller setup = installer();
    ScriptedWindows windows;
    windows.answers = {true, true};
    InstallSequence sequence(package().string(), setup, windows);
    sequence.run("");
    // The question spells the name as the package does, not as the file on disk does.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"confirm: Wilt u het thema Vogels installeren",
                                                     "confirm: Het thema Vogels bestaat al. Overschrijven?",
                                                     "end: " + installed}));
    // The new content goes into the file that was there, under its old spelling.
    EXPECT_EQ(readBytes(themes() / "VOGELS.llt"), "20070619222217\r\n");
}

TEST_F(InstallerTest, NoToOverwritingAsksForANewNameAndInstallsUnderIt)
{
    writeBytes(themes() / "Vogels.llt", "old\r\n");
    const PackageInstaller setup = installer();
    ScriptedWindows windows;
    windows.answers = {true, false};
    InstallSequence sequence(package().string(), setup, windows);
    sequence.run("");
    EXPECT_EQ(windows.log.back(), "new name window");
    // Showing the new-name window is a pause, not an end: the same sequence object goes on with
    // the answers below.
    EXPECT_FALSE(sequence.finished());
    // The new-name window: an empty field does nothing; a name that exists asks again, and No stays.
    EXPECT_EQ(sequence.newNameOk(""), InstallSequence::NameAnswer::nothing);
    // The No is for "dieren", which matches the existing "Dieren" although the case differs.
    windows.answers = {false, true};
    EXPECT_EQ(sequence.newNameOk("dieren"), InstallSequence::NameAnswer::clearField);
    // This name would lead out of the themes folder. It is refused with a message, and the field
    // is cleared for another try.
    EXPECT_EQ(sequence.newNameOk("../x"), InstallSequence::NameAnswer::clearField);
    EXPECT_EQ(windows.log.back(), "message: " + std::string(InstallSequence::invalidNameText));
    // A free name lets the window close, but nothing is installed yet; the run below does that.
    EXPECT_EQ(sequence.newNameOk("Vogels2"), InstallSequence::NameAnswer::close);
    sequence.run("Vogels2");
    EXPECT_EQ(windows.log.back(), "end: Het thema Vogels2 is uitgepakt en geïnstalleerd");
    // The theme that caused the question is untouched, while the files named after the theme, .llt
    // and .zvu alike, take the new name.
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "old\r\n");
    EXPECT_EQ(readBytes(themes() / "Vogels2.llt"), "20070619222217\r\n");
    EXPECT_EQ(readBytes(themes() / "Vogels2.zvu"), "http://vogels.example\r\n");
}

TEST_F(InstallerTest, AnExistingNewNameIsOverwrittenAfterYes)
{
    writeBytes(themes() / "Vogels.llt", "old\r\n");
    const PackageInstaller setup = installer();
    ScriptedWindows windows;
    // Yes to installing, No to overwriting Vogels, Yes to overwriting Dieren. Nothing is left for
    // run("Dieren"), so a second question about a name already approved would fail the test.
    windows.answers = {true, false, true};
    InstallSequence sequence(package().string(), setup, windows);
    sequence.run("");
    EXPECT_EQ(sequence.newNameOk("Dieren"), InstallSequence::NameAnswer::close);
    EXPECT_EQ(windows.log.back(), "confirm: Het thema Dieren bestaat al. Overschrijven?");
    sequence.run("Dieren");
    EXPECT_EQ(readBytes(themes() / "Dieren.llt"), "20070619222217\r\n");
}

TEST_F(InstallerTest, AnnuleerLeadsBackToTheFirstQuestion)
{
    writeBytes(themes() / "Vogels.llt", "old\r\n");
    const PackageInstaller setup = installer();
    ScriptedWindows windows;
    // The last No answers the first question when it comes round again after the cancel.
    windows.answers = {true, false, false};
    InstallSequence sequence(package().string(), setup, windows);
    sequence.run("");
    // "Annuleer" empties the field and closes the window: the sequence starts anew.
    sequence.run("");
    EXPECT_EQ(windows.log, (std::vector<std::string>{
                               "confirm: Wilt u het thema Vogels installeren",
                               "confirm: Het thema Vogels bestaat al. Overschrijven?", "new name window",
                               "confirm: Wilt u het thema Vogels installeren", "closed"}));
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "old\r\n");
}

TEST_F(InstallerTest, AnUpperCaseExtensionIsRemovedToo)
{
    // The theme name is the package's file name without its extension. If only the lower-case form
    // were cut off, the question would name "Vogels.ZPK".
    fs::rename(package(), m_root / "Vogels.ZPK");
    const PackageInstaller setup = installer();
    ScriptedWindows windows;
    windows.answers = {true};
    InstallSequence sequence((m_root / "Vogels.ZPK").string(), setup, windows);
    sequence.run("");
    EXPECT_EQ(windows.log, (std::vector<std::string>{"confirm: Wilt u het thema Vogels installeren",
                                                     "end: " + installed}));
    EXPECT_TRUE(fs::exists(themes() / "Vogels.llt"));
}

TEST_F(InstallerTest, FailuresAreToldAndNeverEndWithTheInstalledText)
{
    struct Case
    {
        std::string title;
        fs::path package;
        std::string bytes; // written to package when not empty
        // The message expected just before the windows close.
        std::string told;
    };
    // Three ways to fail: a file that is no zip, a path where no file is written because bytes is
    // empty, and a sound package under a name that its content does not match.
    const std::vector<Case> cases = {
        {"damaged", m_root / "Kapot.zpk", "geen zip", "Importeren mislukt"},
        {"missing", m_root / "Weg.zpk", "", "Importeren mislukt"},
        // A package renamed after it was made: no unpacked file carries its name.
        {"renamed", m_root / "Anders.zpk", readBytes(package()), "Importeren mislukt"},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) {
            writeBytes(c.package, c.bytes);
        }
        // Taken anew for each case and compared at the end, so files left behind by a half-done
        // install are noticed.
        const auto before = folderContents(themes());
        const PackageInstaller setup = installer();
        ScriptedWindows windows;
        windows.answers = {true};
        InstallSequence sequence(c.package.string(), setup, windows);
        sequence.run("");
        EXPECT_EQ(windows.log.back(), "closed") << c.title;
        // The last entry is the closing and the one before it the failure text, so no end text can
        // have come between or after them.
        EXPECT_EQ(windows.log[windows.log.size() - 2], "message: " + c.told) << c.title;
        EXPECT_EQ(folderContents(themes()), before) << c.title;
    }
}

TEST_F(InstallerTest, WithoutPackageOrThemesFolderItEnds)
{
    {
        // No answers are scripted, so any question would fail the test. A missing path and an
        // empty one must behave alike: close at once, without a message. Both sequences write to
        // the same log, hence the two entries at the end.
        const PackageInstaller setup = installer();
        ScriptedWindows windows;
        InstallSequence sequence(std::nullopt, setup, windows);
        sequence.run("");
        EXPECT_EQ(windows.log, std::vector<std::string>{"closed"});
        InstallSequence empty(std::string(), setup, windows);
        empty.run("");
        EXPECT_EQ(windows.log, (std::vector<std::string>{"closed", "closed"}));
    }
    // With a package but no themes folder, the sequence reports the error before asking anything,
    // and it must not create the folder itself.
    fs::remove_all(themes());
    const PackageInstaller setup = installer();
    ScriptedWindows windows;
    InstallSequence sequence(package().string(), setup, windows);
    sequence.run("");
    EXPECT_EQ(windows.log, (std::vector<std::string>{"message: Onbekende fout opgetreden!", "closed"}));
    EXPECT_FALSE(fs::exists(themes()));
}

} // namespace
} // namespace zoobrix::test
