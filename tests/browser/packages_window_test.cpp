// Theme packages over the real main window: the export entries, an import under a new name through the
// new-name prompt, and downloads from servers that the test starts on 127.0.0.1, with the progress window
// and the download page.
#include "support/transferservers.h"
#include "support/webserver.h"
#include "themes/favouritespart.h"
#include "themes/packagepart.h"
#include "themes/taktiefthemaform.h"
#include "themes/talgemeenthemaform.h"
#include "themes/tdownloadinternetprogress.h"
#include "themes/themeareapart.h"
#include "themes/themepackage.h"
#include "themes/tnieuwenaam.h"
#include "windowfixture.h"

#include <deque>
#include <gtest/gtest.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Puts the package part on top of the window fixture. Messages, questions and opened addresses are
// recorded instead of shown, so a test sets its answers first, runs an action and then compares
// the records.
class PackagesWindowTest : public WindowTest
{
protected:
    // Theme Dieren gets one link, named by its id in the .llt list, and a .zvu list. The export
    // and import test expects both lists back under the new name.
    void beforeCreation(AppContext& context) override
    {
        context.state.activeTheme = "Dieren";
        fs::create_directories(themes());
        fs::create_directories(downloads());
        writeBytes(themes() / "20070619222217.zld", "[LinkProp]\r\nURL=http://a.example/\r\n");
        writeBytes(themes() / "Dieren.llt", "20070619222217\r\n");
        writeBytes(themes() / "Dieren.zvu", "kids.example\r\n");
    }

    void SetUp() override
    {
        WindowTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would go on to use a window that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        const auto tell = [this](Gtk::Window&, const std::string& text) { shownTexts.push_back(text); };
        // Questions go into the same list as messages, which keeps their order visible. Answers
        // are used from the front, and once they run out the reply is No, so an unexpected
        // question can't confirm anything.
        const auto ask = [this](Gtk::Window&, const std::string& text) {
            shownTexts.push_back(text);
            const bool answer = !answers.empty() && answers.front();
            if (!answers.empty()) {
                answers.pop_front();
            }
            return answer;
        };
        const ThemeStorage storage(themes(), downloads());
        m_editor = Taktiefthemaform::create(state(), storage, window().favourites(), tell, ask);
        m_manager = Talgemeenthemaform::create(state(), storage, window().favourites(), tell, ask);
        window().themeArea().attachDialogs(*m_manager, *m_editor);
        m_tell = tell;
        m_ask = ask;
    }

    // The package part was given both dialogs and the window, and the dialogs were given the
    // window's favourites. They are therefore destroyed in the reverse order of their making, and
    // the window goes last.
    void TearDown() override
    {
        m_packages.reset();
        m_manager.reset();
        m_editor.reset();
        WindowTest::TearDown();
    }

    // Left to each test, since the proxy's port is known only once that test's server runs.
    // Made-up hosts such as themes.example are reached through this proxy.
    void makePackages(const std::string& proxy, bool mailAvailable = false)
    {
        Transfer::Options options;
        options.httpProxy = proxy;
        m_packages = std::make_unique<PackagePart>(PackagePart::Setup{
            state(), themes(), downloads(), "www.zoobrix.invalid", options, window(), window().favourites(),
            window().themeArea(), *m_manager, *m_editor, m_tell, m_ask,
            [this](const std::string& address) { opened.push_back(address); }, [] {}, [] {}, mailAvailable});
    }

    fs::path themes() const { return m_root / "common" / "zoobrix2" / "themas"; }
    fs::path downloads() const { return m_root / "common" / "zoobrix2" / "downloads"; }

    // A failed ASSERT here leaves only this function; the calling test goes on.
    static void press(Gtk::Button& button)
    {
        ASSERT_TRUE(button.is_sensitive());
        ASSERT_TRUE(button.get_visible());
        bool clicked = false;
        auto connection = button.signal_clicked().connect([&] { clicked = true; }, false);
        ASSERT_TRUE(button.activate());
        // GTK emits the click of an activated button a little later, from the main loop. The flag
        // is read after that loop step has ended, so the program's own click handlers have also
        // returned by then, including any prompt they waited for.
        const bool done = runUntil([&] { return clicked; }, 5s);
        // Disconnected before the ASSERT can return, because the handler refers to a local
        // variable.
        connection.disconnect();
        ASSERT_TRUE(done);
    }

    std::unique_ptr<Taktiefthemaform> m_editor;
    std::unique_ptr<Talgemeenthemaform> m_manager;
    std::unique_ptr<PackagePart> m_packages;
    PackagePart::Tell m_tell;
    PackagePart::Ask m_ask;
    std::vector<std::string> shownTexts;
    std::vector<std::string> opened;
    std::deque<bool> answers;
};

TEST_F(PackagesWindowTest, ExportThenImportUnderANewNameThroughThePrompt)
{
    makePackages("http://127.0.0.1:1");
    // Without a mail program the e-mail entries say so and cannot be used.
    auto& email = m_editor->control<Gtk::Button>("emailknop");
    EXPECT_EQ(email.get_label(), "Email (not available)");
    EXPECT_FALSE(email.is_sensitive());
    EXPECT_TRUE(m_editor->control("exportgroep").get_visible());

    window().showThemeArea();
    click("themaknop");
    click("actiefexport");
    EXPECT_TRUE(m_editor->get_visible());
    EXPECT_EQ(m_editor->selectedPage(), Taktiefthemaform::Page::exportTheme);
    // The dialog's answer has to be set before the press. The chosen name has no extension, and
    // the file is expected as Dieren.zpk.
    m_packages->answerFileDialogsWith(std::optional<fs::path>(m_root / "Dieren"));
    press(m_editor->control<Gtk::Button>("exportlokaal"));
    ASSERT_TRUE(fs::exists(m_root / "Dieren.zpk"));
    m_editor->close();

    // The theme exists: No to overwriting, then a new name in the prompt.
    answers = {false};
    m_packages->answerFileDialogsWith(std::optional<fs::path>(m_root / "Dieren.zpk"));
    // The prompt is answered once it shows (the click that opens it arrives a little later).
    auto answerPrompt = Glib::signal_timeout().connect(
        [this] {
            if (!m_packages->newNamePrompt().get_visible()) {
                return true;
            }
            m_packages->newNamePrompt().field().set_text("Dieren kopie");
            m_packages->newNamePrompt().okClicked();
            return false;
        },
        50);
    m_manager->showOver(window(), Talgemeenthemaform::Page::import);
    press(m_manager->control<Gtk::Button>("lokaalknop"));
    // Comparing the whole list also shows that the import under the new name asked and told
    // nothing more.
    EXPECT_EQ(shownTexts, std::vector<std::string>{"Theme Dieren already exists. Overwrite?"});
    // Needed if the prompt never showed: the timer would still be running and would use the
    // fixture after the test.
    answerPrompt.disconnect();
    EXPECT_FALSE(m_packages->newNamePrompt().get_visible());
    EXPECT_EQ(readBytes(themes() / "Dieren kopie.llt"), "20070619222217\r\n");
    EXPECT_EQ(readBytes(themes() / "Dieren kopie.zvu"), "kids.example\r\n");
    EXPECT_EQ(readBytes(themes() / "Dieren.llt"), "20070619222217\r\n");
}

TEST_F(PackagesWindowTest, ADownloadFromTheThemesSiteShowsProgressAndTheDownloadPage)
{
    // The package as the themes site offers it: its file name right after the address's first 32
    // characters ("http://themes.example/pakketten/").
    const fs::path other = m_root / "other";
    fs::create_directories(other);
    writeBytes(other / "Vogels.llt", "20080101000000\r\n");
    writeBytes(other / "20080101000000.zld", "[LinkProp]\r\nURL=http://vogels.example/\r\n");
    // Exported from a folder of its own, so Vogels isn't among the program's themes until the
    // download brings it there.
    ASSERT_TRUE(ThemePackage(other, other).exportTheme("Vogels", m_root / "Vogels.zpk"));
    SiteMap site;
    SitePage package;
    package.type = "application/zip";
    package.headers = {{bodyFileHeader, (m_root / "Vogels.zpk").string()}};
    site["http://themes.example/pakketten/Vogels.zpk"] = package;
    fs::create_directories(m_root / "server");
    WebServer server(ZOOBRIX_PYTHON, ZOOBRIX_TEST_SERVER, m_root / "server", site);
    ASSERT_TRUE(server.ready());
    makePackages(server.proxyAddress());
    m_manager->control<Gtk::CheckButton>("directcheck").set_active(true);
    window().showThemeArea();

    answers = {true};
    // Returns after the download and import have ended, so the checks can follow without waiting.
    m_packages->downloadPackage("http://themes.example/pakketten/Vogels.zpk");
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"Do you want to download theme Vogels?",
                                                    "     Import from the internet is ready!     "}));
    EXPECT_EQ(m_packages->progressWindow().get_title(), "Download progress");
    EXPECT_DOUBLE_EQ(m_packages->progressWindow().fraction(), 1.0);
    EXPECT_FALSE(m_packages->progressWindow().get_visible());
    EXPECT_EQ(window().themeArea().shownPage(), ThemeAreaPart::Page::download);
    EXPECT_EQ(window().themeArea().downloadedNames(), std::vector<std::string>{"Vogels"});
    EXPECT_TRUE(window().themeArea().moreLinkVisible());
    EXPECT_EQ(state().activeTheme, "Vogels");
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "20080101000000\r\n");
    EXPECT_EQ(server.count("GET http://themes.example/pakketten/Vogels.zpk"), 1u);

    // A package the server does not have: the failure is told, the progress window stays until cancelled,
    // and nothing changes.
    shownTexts.clear();
    answers = {true};
    // Taken after the first download, so it includes Vogels. The comparison below would show a
    // file left behind by the failed download as well as one lost.
    const auto before = folderContents(themes());
    m_packages->downloadPackage("http://themes.example/pakketten/Weg.zpk");
    EXPECT_EQ(shownTexts.back(), "Import from the internet failed! The server is currently not available");
    EXPECT_TRUE(m_packages->progressWindow().get_visible());
    EXPECT_EQ(m_packages->progressWindow().status(), "Preparing files");
    m_packages->progressWindow().cancelClicked();
    EXPECT_FALSE(m_packages->progressWindow().get_visible());
    EXPECT_EQ(folderContents(themes()), before);
    EXPECT_EQ(state().activeTheme, "Vogels");

    // "Download more theme's" opens the themes page.
    click("meerthemasknop");
    EXPECT_EQ(opened, std::vector<std::string>{"http://www.zoobrix.invalid/themas/themas.php"});
}

// The cancel has to come from inside downloadPackage, which does not return before the transfer
// ends. A timer can do that only if the main loop keeps running during the transfer, and that is
// what this test proves.
TEST_F(PackagesWindowTest, CancelEndsASlowDownloadWhileTheWindowStaysResponsive)
{
    TempDir serverFolder;
    TransferServers servers(ZOOBRIX_SYSTEM_PYTHON, ZOOBRIX_TRANSFER_SERVER, serverFolder.path());
    ASSERT_TRUE(servers.ready()) << servers.output();
    // The server answers addresses in absolute form, as a proxy gets them.
    makePackages("http://127.0.0.1:" + std::to_string(servers.httpPort()));
    const std::string address = "http://themes.example/slow/5000000?name=Langzaam.zpk";
    // Langzaam.zpk does not begin right after the first 32 characters of this address, so the name
    // is asked of ThemePackage and not written out. The file checks at the end use the same name.
    const std::string name = ThemePackage::nameFromDownloadAddress(address);
    ASSERT_TRUE(ThemePackage::isUsableName(name)) << name;

    answers = {true};
    std::string titleDuringFetch;
    bool visibleDuringFetch = false;
    // "Cancel" is pressed once the first bytes have arrived; the main loop runs this check meanwhile.
    auto pressCancel = Glib::signal_timeout().connect(
        [&] {
            // A fraction above zero means data has arrived, so the cancel hits a running transfer
            // and not one still connecting.
            if (!m_packages->progressWindow().get_visible() ||
                m_packages->progressWindow().fraction() <= 0.0) {
                return true;
            }
            titleDuringFetch = m_packages->progressWindow().get_title();
            visibleDuringFetch = true;
            m_packages->progressWindow().cancelClicked();
            return false;
        },
        20);
    const auto started = std::chrono::steady_clock::now();
    m_packages->downloadPackage(address);
    // The timer refers to local variables and would go on every 20 ms if the window had never
    // shown progress.
    pressCancel.disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_EQ(titleDuringFetch, "Download progress");
    EXPECT_TRUE(visibleDuringFetch);
    // A cancelled download is told with the same text as a package the server doesn't have.
    EXPECT_EQ(shownTexts.back(), "Import from the internet failed! The server is currently not available");
    // Neither a partial package nor a theme list may remain after the cancel.
    EXPECT_FALSE(fs::exists(downloads() / (name + ".zpk")));
    EXPECT_FALSE(fs::exists(themes() / (name + ".llt")));
}

} // namespace
} // namespace zoobrix::test
