// The update offer on a virtual display: the check opens it over the main window, the parents' password is
// checked, and "Download and install" starts a verified installer and ends the program; all against a web
// server the test starts on 127.0.0.1 and a key pair the test makes.

#include "browser/gtkenvironment.h"
#include "support/tempdir.h"
#include "support/webserver.h"
#include "themes/tdownloadinternetprogress.h"
#include "updates/signingkey.h"
#include "updates/updater.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The password "Mama zegt Ja" as the password file holds it (PBKDF2-HMAC-SHA256, 1000 iterations).
constexpr const char* passwordLine =
    "$pbkdf2-sha256$i=1000$AAECAwQFBgcICQoLDA0ODw$ywzuffoGEqS9Fte3CYBnqqgB7YrJ3sLTcAgYE476qLw";

// Sends no body of its own; the header tells the server which file to deliver.
SitePage fileAnswer(const fs::path& file)
{
    SitePage page;
    page.type = "application/octet-stream";
    page.headers.push_back({bodyFileHeader, file.string()});
    return page;
}

// Each test gets its own server, key pair, main window and Updater, wired together in SetUp().
// offered() runs the check until the offer is visible, and press() then enters a password and
// waits for the outcome. Messages to the user and the request to end the program are recorded in
// told and exits, so the tests can examine them. offered() must come before press().
class UpdaterWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string installer = recordingInstaller((m_root / "record").string());
        writeBytes(m_root / "files" / "setup.sh", installer);
        writeBytes(m_root / "files" / "setup.sh.sig", m_key.sign(installer));
        // Signs the same bytes with a key pair that is thrown away, so the signature is well
        // formed but not the publisher's.
        writeBytes(m_root / "files" / "bad.sh.sig", SigningKey().sign(installer));
        SitePage versions;
        versions.type = "text/plain";
        versions.body = "[CurrentVersions]\r\nZoobrix - De Glimmerwick=3.0.0.5\r\n[DownloadURL]\r\n"
                        "Zoobrix - De Glimmerwick=" +
                        installerAddress + "\r\n";
        SiteMap site;
        site["http://www.zoobrix.invalid/thuisversie_eng.txt"] = versions;
        site["http://www.zoobrix.invalid/files/setup.sh"] = fileAnswer(m_root / "files" / "setup.sh");
        // The address stays the same whichever file signatureFile names, so a derived fixture can
        // swap the signature unnoticed by the program.
        site["http://www.zoobrix.invalid/files/setup.sh.sig"] = fileAnswer(m_root / "files" / signatureFile);
        m_server = std::make_unique<WebServer>(ZOOBRIX_PYTHON, ZOOBRIX_TEST_SERVER, m_root / "server", site);
        ASSERT_TRUE(m_server->ready());

        // The parents' password is checked against this line, so it has to be in the data folder
        // before a password is entered.
        writeBytes(m_root / "data" / "temp0201.zwr", std::string(passwordLine) + "\r\n");
        // The check fetches nothing unless the program folder can be written to, so the folder
        // must exist.
        fs::create_directories(m_root / "program");
        // Makes the test's key the publisher's; only installers signed with m_key pass.
        m_settings.setExpectedPublisher(m_key.publicKeyBase64());
        m_main.set_title("Zoobrix 3.0");
        m_main.set_default_size(800, 600);
        m_main.present();
        m_progress = Tdownloadinternetprogress::create();
        Transfer::Options options;
        options.httpProxy = m_server->proxyAddress();
        // The fields are given by position. The first three are all paths, program, data and
        // downloads, so swapping them would still compile.
        m_updater = std::make_unique<Updater>(
            Updater::Setup{m_root / "program",
                           m_root / "data",
                           m_root / "data" / "downloads",
                           m_settings,
                           "Zoobrix - De Glimmerwick",
                           "3.0.0.4",
                           options,
                           m_main,
                           *m_progress,
                           [this](Gtk::Window&, const std::string& text) { told.push_back(text); },
                           [this] { ++exits; },
                           {}});
    }

    void TearDown() override
    {
        // The Updater was given the main window and the progress window, so it goes first, while
        // both still exist.
        m_updater.reset();
        m_progress.reset();
        m_main.set_visible(false);
        // Lets GTK handle the hiding of the window before the next test opens its own.
        runFor(20ms);
    }

    // The check finds 3.0.0.5 and shows the offer.
    void offered()
    {
        m_updater->check();
        // A failed ASSERT leaves only this function, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(runUntil([this] { return offer().get_visible(); }, 15s));
    }

    void press(const std::string& password)
    {
        offer().control<Gtk::Entry>("wachtwoordedit").set_text(password);
        offer().downloadClicked();
        // busy() ends after a refused password as well as after a complete download, so one wait
        // serves all outcomes.
        ASSERT_TRUE(runUntil([this] { return !offer().busy(); }, 15s));
    }

    Tupdater& offer() { return m_updater->window(); }
    std::size_t installerRequests() const
    {
        // The pattern covers the installer and its signature, so a full download counts as 2.
        return m_server->count("GET http://www.zoobrix.invalid/files/*");
    }

    const std::string installerAddress = "http://www.zoobrix.invalid/files/setup.sh";
    // Read in SetUp(), so a change takes effect only if made before that runs.
    std::string signatureFile = "setup.sh.sig";
    std::vector<std::string> told;
    int exits = 0;
    // Declared before m_server and so destroyed after it; the server's folder lies in here.
    TempDir m_root;
    SigningKey m_key;
    ProgramSettings m_settings;
    std::unique_ptr<WebServer> m_server;
    Gtk::Window m_main;
    std::unique_ptr<Tdownloadinternetprogress> m_progress;
    std::unique_ptr<Updater> m_updater;
};

TEST_F(UpdaterWindowTest, OfferShowsTheVersionWithTheFocusInThePassword)
{
    ASSERT_NO_FATAL_FAILURE(offered());
    EXPECT_EQ(offer().get_title(), "Download new update?");
    EXPECT_EQ(offer().control<Gtk::Label>("versielabel").get_text(), "version: 3.0.0.5");
    EXPECT_EQ(offer().installerAddress(), installerAddress);
    EXPECT_TRUE(offer().get_modal());
    EXPECT_EQ(offer().get_transient_for(), &m_main);
    // The entry's text widget inside it holds the focus.
    ASSERT_NE(offer().get_focus(), nullptr);
    EXPECT_TRUE(offer().get_focus()->is_ancestor(offer().control<Gtk::Entry>("wachtwoordedit")));
    // The fetched version file remains in the data folder after the check.
    EXPECT_TRUE(fs::exists(m_root / "data" / "currver.tmp"));

    // Close hides the offer and empties the field; nothing was fetched.
    offer().control<Gtk::Entry>("wachtwoordedit").set_text("Mama");
    offer().closeClicked();
    EXPECT_FALSE(offer().get_visible());
    EXPECT_EQ(offer().control<Gtk::Entry>("wachtwoordedit").get_text(), "");
    EXPECT_EQ(installerRequests(), 0u);
}

TEST_F(UpdaterWindowTest, AWrongPasswordIsRefusedAndNothingFetched)
{
    ASSERT_NO_FATAL_FAILURE(offered());
    // Differs from the right password only in its capitals, so the comparison must respect case.
    ASSERT_NO_FATAL_FAILURE(press("mama zegt ja"));
    EXPECT_EQ(told, std::vector<std::string>{
                        "Downloading of updates is password protected\n\r       Wrong password!       "});
    EXPECT_EQ(offer().control<Gtk::Entry>("wachtwoordedit").get_text(), "");
    // Unlike after a failed download, the offer stays open with an empty field for another try.
    EXPECT_TRUE(offer().get_visible());
    EXPECT_EQ(installerRequests(), 0u);
    EXPECT_EQ(exits, 0);
}

TEST_F(UpdaterWindowTest, TheRightPasswordStartsTheVerifiedInstallerAndEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(offered());
    ASSERT_NO_FATAL_FAILURE(press("Mama zegt Ja"));
    EXPECT_EQ(told, std::vector<std::string>{});
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(offer().get_visible());
    EXPECT_FALSE(m_progress->get_visible());
    EXPECT_EQ(m_progress->get_title(), "Download progress");
    // The installer is a separate process and may write its record after the program has asked to
    // end.
    ASSERT_TRUE(runUntil([this] { return fs::exists(m_root / "record"); }, 10s))
        << "the installer did not run";
    // Only the beginning is compared, as the session and process ids that follow change with each
    // run.
    EXPECT_TRUE(readBytes(m_root / "record").starts_with("/SP-\n/SILENT\n/NOICONS\n"));
}

class UpdaterWindowBadSignature : public UpdaterWindowTest
{
protected:
    void SetUp() override
    {
        // Has to precede the base class's SetUp(), which builds the server's pages from this name.
        signatureFile = "bad.sh.sig";
        UpdaterWindowTest::SetUp();
    }
};

TEST_F(UpdaterWindowBadSignature, AnInstallerOfAnotherKeyIsDeletedAndTheProgramGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(offered());
    ASSERT_NO_FATAL_FAILURE(press("Mama zegt Ja"));
    EXPECT_EQ(told, std::vector<std::string>{"The download failed. Please try again later"});
    // Both files were fetched, so the refusal comes from verifying the signature and not from a
    // failed transfer.
    EXPECT_EQ(installerRequests(), 2u);
    EXPECT_FALSE(offer().get_visible());
    EXPECT_FALSE(fs::exists(m_root / "data" / "downloads" / "setup.sh"));
    EXPECT_EQ(exits, 0);
    // Gives an installer started by mistake time to write its record, so that its absence means
    // something.
    runFor(300ms);
    EXPECT_FALSE(fs::exists(m_root / "record"));
}

} // namespace
} // namespace zoobrix::test
