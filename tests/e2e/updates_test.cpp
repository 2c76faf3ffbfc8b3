// The update check and its offer, end to end on the real program: the parents' menu opens, five seconds
// later the version file lists a newer version, and the parent's password in the offer fetches a signed
// installer, starts it and ends the program.

#include "glimmerwicktest.h"
#include "kidssite.h"
#include "updates/signingkey.h"

#include <thread>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

// The password "Mama zegt Ja" (PBKDF2-HMAC-SHA256, 1000 iterations).
constexpr const char* passwordLine =
    "$pbkdf2-sha256$i=1000$AAECAwQFBgcICQoLDA0ODw$ywzuffoGEqS9Fte3CYBnqqgB7YrJ3sLTcAgYE476qLw";
constexpr const char* versionFileRequest = "GET http://www.zoobrix.invalid/thuisversie_eng.txt";

class UpdatesEndToEnd : public GlimmerwickTest
{
protected:
    SiteMap site() const override
    {
        SiteMap pages = KidsSite::pages();
        const std::filesystem::path files = rootFolder() / "files";
        const std::string installer = recordingInstaller(record().string());
        writeBytes(files / "setup.sh", installer);
        writeBytes(files / "setup.sh.sig", m_key.sign(installer));
        SitePage versions;
        versions.type = "text/plain";
        versions.body = "[CurrentVersions]\r\nZoobrix - De Glimmerwick=3.1\r\n[DownloadURL]\r\n"
                        "Zoobrix - De Glimmerwick=http://www.zoobrix.invalid/updates/setup.sh\r\n";
        pages["http://www.zoobrix.invalid/thuisversie_eng.txt"] = versions;
        for (const char* name : {"setup.sh", "setup.sh.sig"}) {
            SitePage file;
            file.type = "application/octet-stream";
            file.headers.push_back({bodyFileHeader, (files / name).string()});
            pages[std::string("http://www.zoobrix.invalid/updates/") + name] = file;
        }
        return pages;
    }

    void writeMoreData() override
    {
        writeBytes(dataFolder() / "temp0201.zwr", std::string(passwordLine) + "\r\n");
        // The program folder's configuration, with the test's publisher key (a link to the build's file is
        // replaced, not written through).
        const std::filesystem::path ini = programFolder() / "zoobrix.ini";
        std::filesystem::remove(ini);
        writeBytes(ini, "[Hosts]\r\nproductSiteHost=www.zoobrix.invalid\r\n[Updates]\r\nexpectedPublisher=" +
                            m_key.publicKeyBase64() + "\r\n");
    }

    std::filesystem::path record() const { return rootFolder() / "installer-ran"; }

    SigningKey m_key;
};

TEST_F(UpdatesEndToEnd, OpeningTheParentsMenuLeadsToTheOfferAndTheInstallerEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({}, {}));
    ASSERT_TRUE(waitForOutput("the parents' menu bar:"));
    // The child alone never makes the program ask.
    EXPECT_FALSE(waitFor(versionFileRequest, 1, 6s));

    ASSERT_TRUE(clickParentsButton());
    ASSERT_TRUE(focusWindow("^Unlock menu\\?$"));
    ASSERT_TRUE(typeText("Mama zegt Ja") && pressKey("Return"));
    ASSERT_TRUE(waitForOutput("the parents' menu bar is shown"));
    ASSERT_TRUE(waitFor(versionFileRequest, 1, 15s));
    ASSERT_TRUE(waitForOutput("the update offer is shown: version: 3.1"));

    // A wrong password first: the message, and nothing fetched.
    ASSERT_TRUE(focusWindow("^Download new update\\?$"));
    ASSERT_TRUE(typeText("mama") && pressKey("Return"));
    ASSERT_TRUE(waitForOutput("Download new update?: \"Downloading of updates is password protected"));
    ASSERT_TRUE(focusWindow("^Zoobrix$"));
    ASSERT_TRUE(pressKey("Return"));
    EXPECT_EQ(count("GET http://www.zoobrix.invalid/updates/*"), 0u);

    ASSERT_TRUE(focusWindow("^Download new update\\?$"));
    ASSERT_TRUE(typeText("Mama zegt Ja") && pressKey("Return"));
    const std::optional<int> status = waitForEnd(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(count("GET http://www.zoobrix.invalid/updates/setup.sh"), 1u);
    EXPECT_EQ(count("GET http://www.zoobrix.invalid/updates/setup.sh.sig"), 1u);
    // The installer ran on its own, with the switches, after the program had asked to end.
    for (int i = 0; i < 100 && !std::filesystem::exists(record()); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(readBytes(record()).starts_with("/SP-\n/SILENT\n/NOICONS\n")) << readBytes(record());
    // One check in the run.
    EXPECT_EQ(count(versionFileRequest), 1u);
}

} // namespace
} // namespace zoobrix::test
