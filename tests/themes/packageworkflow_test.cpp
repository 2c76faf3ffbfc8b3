/*
 * Drives the export, import and download of theme packages from start to end with real files in a
 * temporary folder and scripted windows. A test sets the answers and the chosen file, runs one
 * workflow method, and compares the log, the themes folder and the active theme with what it
 * expects. The log holds the calls in order, so most tests fix the sequence of steps as well as
 * the outcome. The answers must be queued in the order in which the questions will be asked.
 */
#include "core/programstate.h"
#include "support/tempdir.h"
#include "themes/packageworkflow.h"
#include "themes/themepackage.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

namespace fs = std::filesystem;

// The theme area's windows as a script: answers in order, every step written down.
class ScriptedServices : public PackageWorkflow::Services, public ThemeManager::Window
{
public:
    // Replies to confirm(), used up from the front. {true, false} says yes to the download and no
    // to overwriting.
    std::deque<bool> answers;
    // Left empty, it stands for a cancelled name question.
    std::string newName;
    // Shared by the save and the open dialog; without a value the dialog counts as cancelled.
    std::optional<fs::path> chosenFile;
    fs::path served;       // what the fetch delivers; empty: the fetch fails
    bool mailSent = true;  // what the mail program answers
    bool activate = false; // "Activate the imported theme"
    std::vector<std::string> log;

    void message(const std::string& text) override { log.push_back("message: " + text); }
    bool confirm(const std::string& text) override
    {
        log.push_back("confirm: " + text);
        // A question the test did not foresee fails the test but still returns false, so the
        // workflow can run to its end and the log stays complete.
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::string askNewName() override
    {
        log.push_back("ask new name");
        return newName;
    }
    std::optional<fs::path> chooseExportFile(const std::string& title, const std::string& fileName) override
    {
        log.push_back("save dialog: " + title + " / " + fileName);
        return chosenFile;
    }
    std::optional<fs::path> chooseImportFile(const std::string& title) override
    {
        log.push_back("open dialog: " + title);
        return chosenFile;
    }
    bool sendMail(const std::string& subject, const std::string& body, const fs::path& attachment) override
    {
        log.push_back("mail: " + subject);
        mailBody = body;
        mailAttachment = attachment;
        return mailSent;
    }
    void stopWindowWatcher() override { log.push_back("watcher stopped"); }
    bool fetch(const std::string& address, const fs::path& target) override
    {
        log.push_back("fetch: " + address);
        // The request is already logged here, and a failing fetch leaves the target as it was,
        // including an older package of that name.
        if (served.empty()) {
            return false;
        }
        // Without the overwrite option the copy would throw when the target already exists.
        fs::copy_file(served, target, fs::copy_options::overwrite_existing);
        return true;
    }
    void setProgressStatus(const std::string& status) override { log.push_back("status: " + status); }
    void closeProgress() override { log.push_back("progress closed"); }
    bool activateImported() const override { return activate; }
    void showDownloadPage() override { log.push_back("download page"); }
    void addDownloaded(const std::string& name) override { log.push_back("downloaded: " + name); }
    void setMoreLinkVisible(bool visible) override { log.push_back(visible ? "link shown" : "link hidden"); }
    void refillThemeList() override { log.push_back("list refilled"); }
    void openAddress(const std::string& address) override { log.push_back("open: " + address); }

    void fillPanel(const std::string& theme, bool) override { log.push_back("panel: " + theme); }
    void reloadUrlLists() override { log.push_back("lists"); }
    void refreshThemeMenu() override { log.push_back("menu"); }
    void selectFavourite(int slot) override { log.push_back("select " + std::to_string(slot)); }
    // Leaves no log entry, so the expected logs below cannot show this call.
    void setSelectedFavourite(int) override {}

    std::string mailBody;
    fs::path mailAttachment;
};

// A data folder with the active theme "Dieren" and a package "Vogels.zpk" from another machine.
class WorkflowTest : public testing::Test
{
protected:
    // The package is exported from a separate folder, so link 20080101000000 is not in the themes
    // folder until an import or download brings it there. That lets the tests tell unpacked files
    // from files that were there before.
    WorkflowTest()
    {
        fs::create_directories(themes());
        fs::create_directories(downloads());
        writeBytes(themes() / "20070619222217.zld", "[LinkProp]\r\nURL=http://a.example/\r\n");
        writeBytes(themes() / "Dieren.llt", "20070619222217\r\n");
        writeBytes(themes() / "Dieren.zvu", "http://kids.example\r\n");
        const fs::path other = m_root / "other";
        fs::create_directories(other);
        writeBytes(other / "20080101000000.zld", "[LinkProp]\r\nURL=http://vogels.example/\r\n");
        writeBytes(other / "Vogels.llt", "20080101000000\r\n");
        writeBytes(other / "Vogels.zou", "http://boos.example\r\n");
        // EXPECT instead of ASSERT, because a fatal assertion returns from the function and
        // GoogleTest does not allow that in a constructor.
        EXPECT_TRUE(ThemePackage(other, other).exportTheme("Vogels", package()));
        m_state.activeTheme = "Dieren";
    }

    fs::path themes() const { return m_root / "zoobrix2" / "themas"; }
    fs::path downloads() const { return m_root / "zoobrix2" / "downloads"; }
    fs::path package() const { return m_root / "Vogels.zpk"; }
    // Makes a fresh workflow for each call, so what carries over between two calls in a test is
    // the program state, the scripted services and the files on disk. The services object is
    // passed twice, as the workflow's services and as the theme manager's window, which puts both
    // sets of calls in one log.
    PackageWorkflow workflow()
    {
        return PackageWorkflow(m_state, ThemeStorage(themes(), downloads()), downloads(), m_services,
                               m_services, "www.zoobrix.invalid");
    }

    TempDir m_root;
    ProgramState m_state;
    ScriptedServices m_services;
};

// "http://127.0.0.1:8080/pakketten/" is 32 characters long.
const std::string address = "http://127.0.0.1:8080/pakketten/Vogels.zpk";

TEST_F(WorkflowTest, ExportToFileWritesTheActiveThemeWithTheDefaultExtension)
{
    // The chosen name has no extension, and the package is expected at "Mijn dieren.zpk".
    m_services.chosenFile = m_root / "export" / "Mijn dieren";
    fs::create_directories(m_root / "export");
    workflow().exportToFile();
    EXPECT_EQ(m_services.log, std::vector<std::string>{"save dialog: Export theme: Dieren / Dieren.zpk"});
    const fs::path written = m_root / "export" / "Mijn dieren.zpk";
    ASSERT_TRUE(fs::exists(written));
    // Unpacking the written file into an empty folder shows that it is a complete package and not
    // just a file with the right name.
    fs::create_directories(m_root / "back");
    ASSERT_TRUE(ThemePackage::unpack(written, m_root / "back").ok);
    EXPECT_EQ(readBytes(m_root / "back" / "Dieren.zvu"), "http://kids.example\r\n");
    // Cancelled: nothing.
    m_services.chosenFile.reset();
    m_services.log.clear();
    workflow().exportToFile();
    // The one entry is the save dialog itself.
    EXPECT_EQ(m_services.log.size(), 1u);
}

TEST_F(WorkflowTest, ExportByMailAttachesThePackageFromTheDownloadsFolder)
{
    workflow().exportByMail();
    // The order matters here: the window watcher has to be stopped before the mail program is
    // called.
    EXPECT_EQ(m_services.log, (std::vector<std::string>{"watcher stopped", "mail: Zoobrixthema: Dieren"}));
    EXPECT_EQ(m_services.mailAttachment, downloads() / "Dieren.zpk");
    EXPECT_TRUE(fs::exists(downloads() / "Dieren.zpk"));
    EXPECT_EQ(m_services.mailBody,
              "\r\n\r\n" + std::string(74, '_') +
                  "\r\nEen Zoobrixthema is te gebruiken in de Zoobrix, De veilige Glimmerwick. "
                  "\r\nVoor meer informatie ga naar: www.zoobrix.invalid");
    // The same export with a mail program that reports failure; the message must be the last step.
    m_services.mailSent = false;
    m_services.log.clear();
    workflow().exportByMail();
    EXPECT_EQ(m_services.log.back(), "message: Attention: The email was not sent!");
}

TEST_F(WorkflowTest, ImportOfANewThemeUnpacksItIntoTheThemesFolderAndActivatesIt)
{
    m_services.chosenFile = package();
    m_services.activate = true;
    workflow().importFromFile();
    // No theme called Vogels exists yet, so no question is asked and the answers can stay empty.
    // Activation then shows the link, fills the panel, reloads the lists and selects favourite 1.
    EXPECT_EQ(m_services.log, (std::vector<std::string>{"open dialog: Import a Zoobrix theme", "link shown",
                                                        "panel: Vogels", "lists", "select 1"}));
    EXPECT_EQ(m_state.activeTheme, "Vogels");
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "20080101000000\r\n");
    EXPECT_EQ(readBytes(themes() / "Vogels.zou"), "http://boos.example\r\n");
}

TEST_F(WorkflowTest, ImportUnderANewNameCopiesFromTheDownloadsFolder)
{
    // The existing list is "vogels" and the package holds "Vogels", so the check for an existing
    // theme has to ignore letter case.
    writeBytes(themes() / "vogels.llt", "old\r\n");
    m_services.chosenFile = package();
    // The no refuses to overwrite, which leads to the question for a new name instead of ending
    // the import.
    m_services.answers = {false};
    m_services.newName = "Vogels 2";
    workflow().importFromFile();
    EXPECT_EQ(m_services.log,
              (std::vector<std::string>{"open dialog: Import a Zoobrix theme",
                                        "confirm: Theme Vogels already exists. Overwrite?", "ask new name"}));
    EXPECT_EQ(readBytes(themes() / "vogels.llt"), "old\r\n");
    EXPECT_EQ(readBytes(themes() / "Vogels 2.llt"), "20080101000000\r\n");
    EXPECT_EQ(readBytes(themes() / "Vogels 2.zou"), "http://boos.example\r\n");
    // Only the theme's own files take the new name. The link data keeps its id as file name,
    // because the list refers to it by that id.
    EXPECT_TRUE(fs::exists(themes() / "20080101000000.zld"));
    EXPECT_EQ(m_state.activeTheme, "Dieren");
}

TEST_F(WorkflowTest, AFailedImportIsToldAndActivatesNothing)
{
    // Begins like a zip archive but has no valid content after that, so the failure comes from
    // reading the package and not from a missing file.
    writeBytes(m_root / "Kapot.zpk", "PK\x03\x04 kapot");
    m_services.chosenFile = m_root / "Kapot.zpk";
    m_services.activate = true;
    // Compared again at the end, so a half-unpacked theme would be noticed even if the message is
    // right.
    const auto before = folderContents(themes());
    workflow().importFromFile();
    EXPECT_EQ(m_services.log.back(), "message: " + std::string(PackageWorkflow::importFailedMessage));
    EXPECT_EQ(m_state.activeTheme, "Dieren");
    EXPECT_EQ(folderContents(themes()), before);
}

TEST_F(WorkflowTest, ADownloadOfANewThemeIsUnpackedListedAndActivated)
{
    m_services.served = package();
    // One answer is enough: it accepts the download, and with no theme of that name there is no
    // second question.
    m_services.answers = {true};
    m_services.activate = true;
    workflow().downloadPackage(address);
    // The progress window closes before the ready message appears. The link is first hidden for
    // the new download and then shown again by the activation, and the list is refilled last.
    // Unlike the import from a file, this route also refreshes the theme menu.
    EXPECT_EQ(m_services.log,
              (std::vector<std::string>{"confirm: Do you want to download theme Vogels?", "fetch: " + address,
                                        "status: Preparing files", "progress closed",
                                        "message: " + std::string(PackageWorkflow::downloadReadyMessage),
                                        "download page", "downloaded: Vogels", "link hidden", "link shown",
                                        "panel: Vogels", "lists", "menu", "select 1", "list refilled"}));
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "20080101000000\r\n");
    EXPECT_TRUE(fs::exists(downloads() / "Vogels.zpk"));
}

TEST_F(WorkflowTest, ADownloadUnderANewNameKeepsTheExistingTheme)
{
    writeBytes(themes() / "Vogels.llt", "old\r\n");
    m_services.served = package();
    m_services.answers = {true, false};
    m_services.newName = "Nieuwe vogels";
    workflow().downloadPackage(address);
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "old\r\n");
    EXPECT_EQ(readBytes(themes() / "Nieuwe vogels.llt"), "20080101000000\r\n");
    // Without activation the log ends with the downloaded name, the hidden link and the refilled
    // list, so the name is third from the end.
    EXPECT_EQ(m_services.log[m_services.log.size() - 3], "downloaded: Nieuwe vogels");
}

TEST_F(WorkflowTest, CancellingTheNewNameOnlyRefillsTheList)
{
    writeBytes(themes() / "Vogels.llt", "old\r\n");
    m_services.served = package();
    // The new name stays empty here, so the refusal to overwrite is followed by a cancelled name
    // question.
    m_services.answers = {true, false};
    workflow().downloadPackage(address);
    EXPECT_EQ(m_services.log.back(), "list refilled");
    EXPECT_EQ(m_services.log[m_services.log.size() - 2], "ask new name");
}

TEST_F(WorkflowTest, AFailedFetchIsToldUnpacksNoOlderPackageAndActivatesNothing)
{
    // An older package of that name lies in the downloads folder.
    fs::copy_file(package(), downloads() / "Vogels.zpk");
    // With served left empty the fetch fails and the older package stays in place. The workflow
    // therefore has to go by the result of the fetch and not by whether the file exists.
    m_services.answers = {true};
    m_services.activate = true;
    workflow().downloadPackage(address);
    // The status is set even though the fetch failed, and the list is still refilled after the
    // message.
    EXPECT_EQ(m_services.log,
              (std::vector<std::string>{"confirm: Do you want to download theme Vogels?", "fetch: " + address,
                                        "status: Preparing files",
                                        "message: " + std::string(PackageWorkflow::downloadFailedMessage),
                                        "list refilled"}));
    EXPECT_FALSE(fs::exists(themes() / "Vogels.llt"));
    EXPECT_EQ(m_state.activeTheme, "Dieren");
}

TEST_F(WorkflowTest, AddressesWithoutAUsableNameFetchNothing)
{
    // The first address is 31 characters long, so nothing is left after the 32 that are skipped.
    // The other two decode to the names ".." and "../../x", which would lead out of the themes
    // folder. All three must fail before any question or fetch.
    for (const std::string bad :
         {"http://127.0.0.1:8080/short.zpk", "http://127.0.0.1:8080/pakketten/%2e%2e.zpk",
          "http://127.0.0.1:8080/pakketten/..%2f..%2fx.zpk"}) {
        m_services.log.clear();
        workflow().downloadPackage(bad);
        EXPECT_EQ(m_services.log,
                  std::vector<std::string>{"message: " + std::string(PackageWorkflow::downloadFailedMessage)})
            << bad;
    }
    // No to the first question: nothing at all.
    m_services.log.clear();
    m_services.answers = {false};
    workflow().downloadPackage(address);
    // The question itself is the one entry; a refusal brings no message and no refill.
    EXPECT_EQ(m_services.log.size(), 1u);
}

TEST_F(WorkflowTest, TheThemesPageIsOnTheProductSite)
{
    workflow().openThemesPage();
    // The workflow puts the scheme and the page path around the bare host name that workflow()
    // passes in.
    EXPECT_EQ(m_services.log, std::vector<std::string>{"open: http://www.zoobrix.invalid/themas/themas.php"});
}

} // namespace
} // namespace zoobrix::test
