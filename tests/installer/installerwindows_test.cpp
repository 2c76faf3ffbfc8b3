// The theme installer's two windows on a virtual display, with the questions answered by a script: the
// sequence of windows a parent goes through.
#include "gtkenvironment.h"
#include "installer/installerapp.h"
#include "support/tempdir.h"
#include "themes/themepackage.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The themes folder already holds a "Vogels" theme, and the package has the same name, so
// installing it runs into the overwrite question. Messages and questions both end up in shown, in
// the order they came.
class InstallerWindowsTest : public testing::Test
{
protected:
    // The package is exported from a separate folder, so its theme never touches the themes folder
    // by itself. The two Vogels.llt files differ on purpose: a date number in the package, "old"
    // in the themes folder, which tells a test whether the theme was replaced.
    InstallerWindowsTest()
    {
        const fs::path other = m_root / "other";
        fs::create_directories(other);
        writeBytes(other / "Vogels.llt", "20080101000000\r\n");
        writeBytes(other / "20080101000000.zld", "[LinkProp]\r\nURL=http://vogels.example/\r\n");
        EXPECT_TRUE(ThemePackage(other, other).exportTheme("Vogels", m_root / "Vogels.zpk"));
        fs::create_directories(themes());
        writeBytes(themes() / "Vogels.llt", "old\r\n");
    }

    fs::path themes() const { return m_root / "zoobrix2" / "themas"; }

    // The callbacks capture this, so the app must not outlive the fixture; the tests keep it in a
    // local variable.
    std::unique_ptr<InstallerApp> makeApp(const fs::path& package)
    {
        return std::make_unique<InstallerApp>(
            package.string(), m_root.path().string(),
            [this](Gtk::Window&, const std::string& text) { shown.push_back(text); },
            [this](Gtk::Window&, const std::string& text) {
                shown.push_back(text);
                // When the script has run out the answer is No. The queue is tested first because
                // front() on an empty deque is undefined.
                const bool answer = !answers.empty() && answers.front();
                if (!answers.empty()) {
                    answers.pop_front();
                }
                return answer;
            },
            [this] { ++ends; });
    }

    TempDir m_root;
    std::vector<std::string> shown;
    std::deque<bool> answers;
    // Counts the calls of the end callback, so a test can wait for the end and also see that it
    // came once.
    int ends = 0;
};

TEST_F(InstallerWindowsTest, NoToOverwritingLeadsThroughTheNewNameWindowToTheEndText)
{
    auto app = makeApp(m_root / "Vogels.zpk");
    // Yes to installing, No to overwriting.
    answers = {true, false};
    app->start();
    // An ASSERT, since the steps below act on the new-name window and mean nothing if it never
    // appeared.
    ASSERT_TRUE(runUntil([&] { return app->newNameWindow().window().get_visible(); }, 10s));
    EXPECT_EQ(shown, (std::vector<std::string>{"Wilt u het thema Vogels installeren",
                                               "Het thema Vogels bestaat al. Overschrijven?"}));
    EXPECT_TRUE(app->installerWindow().window().get_visible());
    // The sequence is still waiting for a name here, so the installer window stays open with its
    // progress text and offers no way to close it yet.
    EXPECT_FALSE(app->installerWindow().closeButtonShown());
    EXPECT_EQ(app->installerWindow().text(), "Zoobrixthema wordt uitgepakt en geïnstalleerd");

    app->newNameWindow().setName("Vogels thuis");
    app->newNameWindow().okClicked();
    ASSERT_TRUE(runUntil([&] { return app->installerWindow().closeButtonShown(); }, 10s));
    EXPECT_FALSE(app->newNameWindow().window().get_visible());
    EXPECT_EQ(app->installerWindow().text(), "Het thema Vogels thuis is uitgepakt en geïnstalleerd");
    EXPECT_EQ(readBytes(themes() / "Vogels thuis.llt"), "20080101000000\r\n");
    // The existing theme must survive, as the package went in under the other name.
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "old\r\n");

    app->installerWindow().closeClicked();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(app->installerWindow().window().get_visible());
}

TEST_F(InstallerWindowsTest, AnnuleerAsksAgainAndNoEndsTheProgram)
{
    auto app = makeApp(m_root / "Vogels.zpk");
    answers = {true, false};
    app->start();
    ASSERT_TRUE(runUntil([&] { return app->newNameWindow().window().get_visible(); }, 10s));
    // Both earlier answers are used up once the new-name window shows, so this replaces an empty
    // script. The No goes to the first question, asked again after the cancel.
    answers = {false};
    app->newNameWindow().cancelClicked();
    ASSERT_TRUE(runUntil([&] { return ends == 1; }, 10s));
    EXPECT_EQ(shown.back(), "Wilt u het thema Vogels installeren");
    // Install, overwrite, install again: three questions in all.
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_FALSE(app->installerWindow().closeButtonShown());
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "old\r\n");
}

TEST_F(InstallerWindowsTest, ADamagedPackageIsToldAndEndsWithoutTheEndText)
{
    // Starts with the signature of a zip entry, but no valid entry follows, so the failure comes
    // from the content and not from a missing file.
    writeBytes(m_root / "Kapot.zpk", "PK\x03\x04 kapot");
    auto app = makeApp(m_root / "Kapot.zpk");
    answers = {true};
    app->start();
    ASSERT_TRUE(runUntil([&] { return ends == 1; }, 10s));
    EXPECT_EQ(shown, (std::vector<std::string>{"Wilt u het thema Kapot installeren", "Importeren mislukt"}));
    // The progress text still stands, which shows that no end text replaced it.
    EXPECT_EQ(app->installerWindow().text(), "Zoobrixthema wordt uitgepakt en geïnstalleerd");
}

} // namespace
} // namespace zoobrix::test
