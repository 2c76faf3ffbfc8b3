// The update check and "Download and install" against the test's own web server on 127.0.0.1, reached as
// the transfers' proxy, with a key pair made by the test.

#include "support/tempdir.h"
#include "support/webserver.h"
#include "updates/signingkey.h"
#include "updates/updatecheck.h"
#include "updates/updateinstall.h"

#include <chrono>
#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zoobrix::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Exercises the update check and the installer download with real transfers to a local server that
// answers for invented hosts. The server, the key pair and the served files are shared by the
// tests of a suite, while each test has a folder of its own for what is downloaded. For the check,
// the host name selects a version file; for the installation, the address and the password result
// select the outcome. An installer that runs leaves a file named record, which SetUp() removes
// before each test, so its presence shows that one was started.
constexpr const char* title = "Zoobrix - De Glimmerwick";

std::string versionFile(const std::string& version, const std::string& installer)
{
    // One operand must be a std::string, because two character pointers cannot be added.
    return "[CurrentVersions]\r\n" + std::string(title) + "=" + version + "\r\n[DownloadURL]\r\n" + title +
           "=" + installer + "\r\n";
}

// Turns the main loop until done() holds or 15 seconds passed.
template <class Done> bool runUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // FALSE keeps the call from blocking, so the deadline is noticed even when no event
        // arrives.
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(1ms);
    }
    // Asks once more, so a condition that came true during the last turn still counts.
    return done();
}

// The body stays empty; the header bodyFileHeader names the file to the server instead.
SitePage fileAnswer(const fs::path& file)
{
    SitePage page;
    page.type = "application/octet-stream";
    page.headers.push_back({bodyFileHeader, file.string()});
    return page;
}

class UpdateFlow : public testing::Test
{
protected:
    // GoogleTest calls this once for each suite built on this fixture, so the derived suites get
    // their own server, key and files.
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<TempDir>();
        s_key = std::make_unique<SigningKey>();
        const fs::path files = *s_root / "files";
        // The record's path is fixed inside the script, so the tests find it wherever the
        // installer is downloaded to.
        const std::string installer = recordingInstaller((*s_root / "record").string());
        writeBytes(files / "setup.sh", installer);
        writeBytes(files / "setup.sh.sig", s_key->sign(installer));
        // The added line changes the bytes, so the signature of the unaltered installer, served
        // beside this file, no longer fits.
        writeBytes(files / "tampered.sh", installer + "rm -rf \"$HOME\"\n");
        // A valid signature of the right bytes, but by a second key pair that lives only for this
        // line.
        writeBytes(files / "other.sig", SigningKey().sign(installer));
        // Signed, but its interpreter is missing: it cannot be started.
        const std::string notAProgram = "#!/nonexistent/interpreter\n";
        writeBytes(files / "data.bin", notAProgram);
        writeBytes(files / "data.bin.sig", s_key->sign(notAProgram));

        SiteMap site;
        const auto text = [](std::string body) {
            SitePage page;
            page.type = "text/plain";
            page.body = std::move(body);
            return page;
        };
        site["http://newer.example/thuisversie_eng.txt"] =
            text(versionFile("3.0.0.5", "http://www.example/good/setup.sh"));
        site["http://partwise.example/thuisversie_eng.txt"] =
            text(versionFile("3.0.1", "http://www.example/good/setup.sh"));
        site["http://equal.example/thuisversie_eng.txt"] =
            text(versionFile("3.0.0.4", "http://www.example/good/setup.sh"));
        site["http://older.example/thuisversie_eng.txt"] =
            text(versionFile("3.0.0.3", "http://www.example/good/setup.sh"));
        // The version is higher, but it stands under "Zoobrix" instead of the full title, so no
        // offer may follow.
        site["http://nokey.example/thuisversie_eng.txt"] =
            text("[CurrentVersions]\r\nZoobrix=3.1\r\n[DownloadURL]\r\nZoobrix=http://www.example/good/"
                 "setup.sh\r\n");
        site["http://words.example/thuisversie_eng.txt"] =
            text(versionFile("three", "http://www.example/good/setup.sh"));
        site["http://www.example/good/setup.sh"] = fileAnswer(files / "setup.sh");
        site["http://www.example/good/setup.sh.sig"] = fileAnswer(files / "setup.sh.sig");
        // The same installer as under good; only the signature beside it differs.
        site["http://www.example/badsig/setup.sh"] = fileAnswer(files / "setup.sh");
        site["http://www.example/badsig/setup.sh.sig"] = fileAnswer(files / "other.sig");
        // Has no page for setup.sh.sig, so the request for the signature fails.
        site["http://www.example/nosig/setup.sh"] = fileAnswer(files / "setup.sh");
        site["http://www.example/tampered/setup.sh"] = fileAnswer(files / "tampered.sh");
        site["http://www.example/tampered/setup.sh.sig"] = fileAnswer(files / "setup.sh.sig");
        site["http://www.example/unrunnable/data.bin"] = fileAnswer(files / "data.bin");
        site["http://www.example/unrunnable/data.bin.sig"] = fileAnswer(files / "data.bin.sig");
        s_server = std::make_unique<WebServer>(ZOOBRIX_PYTHON, ZOOBRIX_TEST_SERVER, *s_root / "server", site);
    }
    static void TearDownTestSuite()
    {
        // The server goes before s_root, since its own folder lies inside that directory.
        s_server.reset();
        s_key.reset();
        s_root.reset();
    }
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test's body, so no test runs without a
        // server.
        ASSERT_TRUE(s_server->ready());
        // An earlier test's installer may have left the record; removing a file that doesn't exist
        // is no error.
        fs::remove(*s_root / "record");
    }

    static Transfer::Options options()
    {
        Transfer::Options result;
        result.httpProxy = s_server->proxyAddress();
        // Longer than the 15 seconds of runUntil(), so a hanging check is reported by the test's
        // wait first.
        result.stallSeconds = 20;
        return result;
    }

    static std::unique_ptr<TempDir> s_root;
    static std::unique_ptr<SigningKey> s_key;
    static std::unique_ptr<WebServer> s_server;
    TempDir m_dir;
};

std::unique_ptr<TempDir> UpdateFlow::s_root;
std::unique_ptr<SigningKey> UpdateFlow::s_key;
std::unique_ptr<WebServer> UpdateFlow::s_server;

// --- The check. -----------------------------------------------------------------------------------------

struct CheckCase
{
    const char* host;
    bool offer;
};

class UpdateCheckFlow : public UpdateFlow, public testing::WithParamInterface<CheckCase>
{
protected:
    // A complete setup in which only the host varies; with newer.example it leads to an offer.
    // Tests that expect none change a single field of it.
    UpdateCheck::Setup setup(const std::string& host) const
    {
        UpdateCheck::Setup result;
        result.versionFileAddress = "http://" + host + "/thuisversie_eng.txt";
        result.temporaryFile = m_dir / "currver.tmp";
        result.programFolder = m_dir.path();
        result.publisherKey = s_key->publicKeyBase64();
        result.title = title;
        // The version files of the suite are chosen around this number, so changing it means
        // changing them too.
        result.ownVersion = "3.0.0.4";
        result.transferOptions = options();
        return result;
    }
};

TEST_P(UpdateCheckFlow, OffersANewerVersionOnly)
{
    std::vector<UpdateOffer> offers;
    UpdateCheck check(setup(GetParam().host), [&](const UpdateOffer& offer) { offers.push_back(offer); });
    check.start();
    // Waits for the end of the check, not for an offer; otherwise each case without an offer would
    // last the full 15 seconds.
    ASSERT_TRUE(runUntil([&] { return !check.running(); }));
    const std::string request = std::string("GET http://") + GetParam().host + "/thuisversie_eng.txt";
    // Shows that the version file was really requested, so a missing offer comes from the answer
    // and not from a check that never began.
    EXPECT_GE(s_server->count(request), 1u);
    // Must be an ASSERT: offers[0] below would be read from an empty vector if the expected offer
    // were missing.
    ASSERT_EQ(offers.size(), GetParam().offer ? 1u : 0u);
    if (GetParam().offer) {
        EXPECT_EQ(offers[0].installerAddress, "http://www.example/good/setup.sh");
    }
}

// missing.example has no page on the server, so it covers a version file that cannot be fetched.
INSTANTIATE_TEST_SUITE_P(VersionFiles, UpdateCheckFlow,
                         testing::Values(CheckCase{"newer.example", true},
                                         CheckCase{"partwise.example", true},
                                         CheckCase{"equal.example", false}, CheckCase{"older.example", false},
                                         CheckCase{"nokey.example", false}, CheckCase{"words.example", false},
                                         CheckCase{"missing.example", false}));

TEST_F(UpdateCheckFlow, NothingIsFetchedWhereNoUpdateCouldBeInstalled)
{
    const auto noOffer = [](const UpdateOffer&) { ADD_FAILURE() << "an offer was made"; };
    UpdateCheck::Setup readOnly = setup("newer.example");
    readOnly.folderWritable = [](const fs::path&) { return false; };
    UpdateCheck::Setup noKey = setup("newer.example");
    noKey.publisherKey = "";
    UpdateCheck::Setup noSite = setup("newer.example");
    noSite.versionFileAddress = "";
    // The server is shared by the suite and may have counted requests of earlier tests, so only
    // the difference matters.
    const std::size_t before = s_server->count("GET http://newer.example/*");
    for (UpdateCheck::Setup* s : {&readOnly, &noKey, &noSite}) {
        UpdateCheck check(*s, noOffer);
        check.start();
        // The check must give up inside start() itself, before the main loop turns.
        EXPECT_FALSE(check.running());
    }
    // A transfer started by mistake would need the main loop to proceed; these turns give it the
    // chance to show up in the count.
    for (int i = 0; i < 50; ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
    EXPECT_EQ(s_server->count("GET http://newer.example/*"), before);
}

// The probe of the program folder, as the user who runs the browser. Root may write anywhere, so as root
// the probe runs in a child that has become the unprivileged user "nobody".
TEST(ProgramFolder, WritableOnlyWhereTheUserMayWrite)
{
    TempDir dir;
    // The child that becomes nobody has to pass through this folder to reach the two inside it, so
    // others need read and search rights.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(dir / "open");
    // Set separately because the umask can take rights away when a directory is created.
    fs::permissions(dir / "open", fs::perms::all);
    fs::create_directory(dir / "closed");
    // Nobody has the write right here, not even the owner, so an ordinary user can test the
    // refusal without a child.
    fs::permissions(dir / "closed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    EXPECT_TRUE(UpdateCheck::programFolderWritable(dir / "open"));
    EXPECT_FALSE(UpdateCheck::programFolderWritable(dir / "missing"));
    EXPECT_FALSE(UpdateCheck::programFolderWritable({}));
    if (geteuid() != 0) {
        EXPECT_FALSE(UpdateCheck::programFolderWritable(dir / "closed"));
        return;
    }
    EXPECT_TRUE(UpdateCheck::programFolderWritable(dir / "closed")); // root may
    const fs::path open = dir / "open";
    const fs::path closed = dir / "closed";
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child must leave through _exit() on each path. Returning would let it run the remaining
    // tests and remove the temporary folder its parent still uses.
    if (child == 0) {
        // The group comes first: once the user is no longer root, the process may not change its
        // group any more.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
            _exit(10);
        }
        // Packs both answers into the exit status: 1 for open plus 2 for closed. The expected 1 +
        // 0 gives 1, while 3 would mean that closed is writable too; 10 above means the change of
        // user failed.
        _exit((UpdateCheck::programFolderWritable(open) ? 1 : 0) +
              (UpdateCheck::programFolderWritable(closed) ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "1: only the open folder is writable for nobody";
}

// --- "Download and install". ------------------------------------------------------------------------------

struct FakeDialog final : UpdateInstall::Dialog
{
    void tell(const std::string& text) override { messages.push_back(text); }
    void emptyPassword() override { ++emptied; }
    void passwordRefused() override { ++refused; }
    void closeDialog() override { ++closed; }

    std::vector<std::string> messages;
    int emptied = 0;
    int refused = 0;
    int closed = 0;
};

// Counts the calls instead of acting on them; above all exitProgram() must not end the process
// running the tests.
struct FakeServices final : UpdateInstall::Services
{
    void showProgress() override { ++shown; }
    void progressStarted(std::int64_t) override {}
    // Keeps only the latest count, enough to show that progress was reported.
    void progressReceived(std::int64_t bytes, std::int64_t) override { received = bytes; }
    void closeProgress() override { ++closedProgress; }
    void exitProgram() override { ++exits; }

    int shown = 0;
    int closedProgress = 0;
    std::int64_t received = 0;
    int exits = 0;
};

// What the user gets to see, and with it the group of checks that applies. wrongPassword and
// silent leave the dialog open; the other three close it.
enum class Outcome
{
    started,
    refused,       // "The download failed...", no file left
    wrongPassword, // the password message, nothing fetched
    silent,        // nothing at all
    unableToRun    // verified, could not start; the program still ends
};

struct InstallCase
{
    // Becomes part of the test's name in GoogleTest, so it must be unique and made of letters and
    // digits.
    const char* name;
    const char* address;
    ParentPassword::Check password;
    Outcome outcome;
};

class DownloadAndInstall : public UpdateFlow, public testing::WithParamInterface<InstallCase>
{};

TEST_P(DownloadAndInstall, OnlyAVerifiedInstallerIsStarted)
{
    const InstallCase& c = GetParam();
    const fs::path downloads = m_dir / "downloads";
    FakeDialog dialog;
    FakeServices services;
    UpdateInstall install(downloads, PublisherKey::fromBase64(s_key->publicKeyBase64()), options(), services);
    const std::size_t requestsBefore = s_server->requests().size();
    // Returns only when the transfers are over and the dialog has its answer, so the checks below
    // need no main loop.
    install.downloadAndInstall(c.password, c.address, dialog);

    // Only a started installer is waited for, since it runs as a process of its own and writes the
    // record later. The script moves the finished file into place, so a record that exists is
    // complete. A missing one reads as an empty string.
    const std::string record = [&] {
        if (c.outcome == Outcome::started) {
            runUntil([&] { return fs::exists(*s_root / "record"); });
        }
        return readBytes(*s_root / "record");
    }();
    // The last part of the address is the file's name in the download folder: ".../good/setup.sh"
    // gives "setup.sh".
    const std::string name = fs::path(c.address).filename().string();
    switch (c.outcome) {
    case Outcome::started:
        EXPECT_EQ(dialog.messages, std::vector<std::string>{});
        // The record's last line holds the session and process ids, which differ on each run, so
        // only the options before it are compared.
        EXPECT_EQ(record.substr(0, record.find("session")), "/SP-\n/SILENT\n/NOICONS\n");
        EXPECT_EQ(services.exits, 1);
        // The download has to be executable to be started, and only its owner gets rights.
        EXPECT_EQ(fs::status(downloads / name).permissions(), fs::perms::owner_all);
        EXPECT_FALSE(fs::exists(downloads / (name + ".sig")));
        EXPECT_EQ(services.shown, 1);
        EXPECT_EQ(services.closedProgress, 1);
        EXPECT_GT(services.received, 0);
        break;
    case Outcome::refused:
        EXPECT_EQ(dialog.messages, std::vector<std::string>{UpdateInstall::failedMessage});
        EXPECT_EQ(services.exits, 0);
        // Neither the installer nor its signature may remain, whichever of the two was at fault.
        EXPECT_FALSE(fs::exists(downloads / name));
        EXPECT_FALSE(fs::exists(downloads / (name + ".sig")));
        break;
    case Outcome::wrongPassword:
        EXPECT_EQ(dialog.messages, std::vector<std::string>{UpdateInstall::wrongPasswordMessage});
        EXPECT_EQ(dialog.refused, 1);
        break;
    case Outcome::silent:
        EXPECT_EQ(dialog.messages, std::vector<std::string>{});
        break;
    case Outcome::unableToRun:
        EXPECT_EQ(dialog.messages, std::vector<std::string>{"Unable to run " + (downloads / name).string()});
        // A failed start doesn't keep the program open: the message is shown and the exit still
        // requested.
        EXPECT_EQ(services.exits, 1);
        break;
    }
    if (c.outcome == Outcome::wrongPassword || c.outcome == Outcome::silent) {
        // Nothing was fetched, the dialog stays open.
        EXPECT_EQ(s_server->requests().size(), requestsBefore);
        EXPECT_EQ(dialog.closed, 0);
        EXPECT_EQ(dialog.emptied, 0);
        EXPECT_EQ(services.exits, 0);
    } else {
        // Holds for a refused installer too: the dialog closes once, and the password is emptied,
        // whether or not the download succeeded.
        EXPECT_EQ(dialog.closed, 1);
        EXPECT_EQ(dialog.emptied, 1);
    }
    if (c.outcome != Outcome::started) {
        EXPECT_EQ(record, "") << "the installer ran";
    }
}

using Check = ParentPassword::Check;
// The password is right in all but two cases, so there the address alone decides. In
// BackslashName, %5C is an encoded backslash, so the name decodes to "..\setup.sh".
INSTANTIATE_TEST_SUITE_P(
    Installers, DownloadAndInstall,
    testing::Values(
        InstallCase{"Good", "http://www.example/good/setup.sh", Check::right, Outcome::started},
        InstallCase{"BadSignature", "http://www.example/badsig/setup.sh", Check::right, Outcome::refused},
        InstallCase{"MissingSignature", "http://www.example/nosig/setup.sh", Check::right, Outcome::refused},
        InstallCase{"Tampered", "http://www.example/tampered/setup.sh", Check::right, Outcome::refused},
        InstallCase{"Missing", "http://www.example/missing/setup.sh", Check::right, Outcome::refused},
        InstallCase{"BackslashName", "http://www.example/good/..%5Csetup.sh", Check::right, Outcome::refused},
        InstallCase{"WrongPassword", "http://www.example/good/setup.sh", Check::wrong,
                    Outcome::wrongPassword},
        InstallCase{"NoPasswordFile", "http://www.example/good/setup.sh", Check::unreadable, Outcome::silent},
        InstallCase{"NotAProgram", "http://www.example/unrunnable/data.bin", Check::right,
                    Outcome::unableToRun}),
    [](const testing::TestParamInfo<InstallCase>& each) { return each.param.name; });

TEST_F(UpdateFlow, WithoutAPublisherKeyNothingIsFetched)
{
    FakeDialog dialog;
    FakeServices services;
    // Password and address are those of the Good case, so the missing key is the only reason for
    // the failure message.
    UpdateInstall install(m_dir / "downloads", std::nullopt, options(), services);
    const std::size_t before = s_server->requests().size();
    install.downloadAndInstall(ParentPassword::Check::right, "http://www.example/good/setup.sh", dialog);
    EXPECT_EQ(dialog.messages, std::vector<std::string>{UpdateInstall::failedMessage});
    EXPECT_EQ(s_server->requests().size(), before);
    EXPECT_EQ(services.exits, 0);
}

} // namespace
} // namespace zoobrix::test
