/*
 * Runs the update check piece by piece: a version file's text becomes an offer, an installer
 * address becomes a file name, a signature is checked against the publisher's key, and the
 * installer is started. The parsing tests are tables or literals and touch no disk. The signature
 * and launcher tests write real files into a temporary directory, and the launcher tests also
 * start a real process. Each stage is tested alone, so no result of one test feeds another.
 */
#include "common/inifile.h"
#include "support/tempdir.h"
#include "updates/dottedversion.h"
#include "updates/installerlauncher.h"
#include "updates/installername.h"
#include "updates/programversion.h"
#include "updates/publisherkey.h"
#include "updates/signingkey.h"
#include "updates/versionfile.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace zoobrix::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* title = "Zoobrix - De Glimmerwick";

TEST(ProgramVersion, IsTheReleaseVersion)
{
    EXPECT_EQ(programVersion, "3.0.0.4");
}

struct VersionCase
{
    const char* offered; // the version file's version
    bool offer;          // an offer to a program of version 3.0.0.4
};

class VersionFileOffer : public testing::TestWithParam<VersionCase>
{};

TEST_P(VersionFileOffer, OffersOnlyANewerValidVersion)
{
    const VersionCase& c = GetParam();
    // The same title is the key in both sections and the address is always present, so a missing
    // offer can only come from the version.
    const IniFile file =
        IniFile::fromText(std::string("[CurrentVersions]\r\n") + title + "=" + c.offered +
                          "\r\n[DownloadURL]\r\n" + title + "=http://www.example/setup.sh\r\n");
    const std::optional<UpdateOffer> offer =
        VersionFile::offerFor(file, title, *DottedVersion::parse("3.0.0.4"));
    EXPECT_EQ(offer.has_value(), c.offer) << c.offered;
    if (offer) {
        // The offer keeps the version as the text that was in the file, not a normalized form.
        EXPECT_EQ(offer->version, c.offered);
        EXPECT_EQ(offer->installerAddress, "http://www.example/setup.sh");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionFileOffer,
    testing::Values(VersionCase{"3.0.0.4", false}, VersionCase{"3.0.0.5", true},
                    // Part by part: 3.0.1 is newer, although "301" < "3004".
                    VersionCase{"3.0.1", true}, VersionCase{"3.1", true}, VersionCase{"4", true},
                    VersionCase{"3.0.0.4.0", false}, VersionCase{"3.0.0.3", false},
                    VersionCase{"2.99.99.99", false}, VersionCase{"3.0.0.10", true},
                    // Not a version: the check ends without an offer.
                    VersionCase{"3.0.0.5a", false}, VersionCase{"3.0.0.5 beta", false},
                    VersionCase{"3..1", false}, VersionCase{"3.1.", false}, VersionCase{".3.1", false},
                    VersionCase{"", false}, VersionCase{"-4", false}, VersionCase{"+4", false},
                    VersionCase{"3.4294967296", false}, VersionCase{"4294967295", true}));

TEST(VersionFile, WithoutTheProgramsKeyOrAnInstallerThereIsNoOffer)
{
    const DottedVersion own = *DottedVersion::parse("3.0.0.4");
    // In order: a key that is only the beginning of the title, a wrong section name, no download
    // section, an empty address, and an empty file. The version 3.1 would otherwise be new enough,
    // so it is never the reason for the refusal.
    for (const char* text :
         {"[CurrentVersions]\r\nZoobrix=3.1\r\n[DownloadURL]\r\nZoobrix=http://www.example/setup.sh\r\n",
          "[Versions]\r\nZoobrix - De Glimmerwick=3.1\r\n",
          "[CurrentVersions]\r\nZoobrix - De Glimmerwick=3.1\r\n",
          "[CurrentVersions]\r\nZoobrix - De Glimmerwick=3.1\r\n[DownloadURL]\r\nZoobrix - De "
          "Glimmerwick=\r\n",
          ""}) {
        EXPECT_FALSE(VersionFile::offerFor(IniFile::fromText(text), title, own)) << text;
    }
    // Letter case of sections and keys does not matter (private-profile rules).
    EXPECT_TRUE(VersionFile::offerFor(
        IniFile::fromText("[currentversions]\r\nzoobrix - de glimmerwick = 3.1\r\n[DOWNLOADURL]\r\n"
                          "ZOOBRIX - DE GLIMMERWICK=http://www.example/setup.sh\r\n"),
        title, own));
}

TEST(VersionFile, AddressOnTheProductSite)
{
    EXPECT_EQ(VersionFile::address("www.zoobrix.invalid"), "http://www.zoobrix.invalid/thuisversie_eng.txt");
    // Without a host the result is empty, not an address with a hole in it.
    EXPECT_EQ(VersionFile::address(""), "");
}

struct NameCase
{
    const char* address;
    // nullopt means that the address gives no usable file name.
    std::optional<std::string> name;
};

class InstallerNames : public testing::TestWithParam<NameCase>
{};

TEST_P(InstallerNames, LastPartDecodedAndChecked)
{
    EXPECT_EQ(InstallerName::fromAddress(GetParam().address), GetParam().name) << GetParam().address;
}

// Decoding comes before the split at "/": "dir%2F..%2F..%2Fsetup.sh" becomes "dir/../../setup.sh",
// whose last part is "setup.sh". A query is not cut off. Refused are an empty last part, "..", and
// names with a backslash, a colon or a control character, encoded or not.
INSTANTIATE_TEST_SUITE_P(Addresses, InstallerNames,
                         testing::Values(NameCase{"http://www.example/files/setup-3.1.sh", "setup-3.1.sh"},
                                         NameCase{"http://www.example/Zoobrix%20Setup.sh",
                                                  "Zoobrix Setup.sh"},
                                         NameCase{"http://www.example/setup.sh?v=2", "setup.sh?v=2"},
                                         // A blank in the address ends the decoded text.
                                         NameCase{"http://www.example/set up.sh", "set"},
                                         // A character that is not hexadecimal counts as 0: "%4g" is "@".
                                         NameCase{"http://www.example/a%4g.sh", "a@.sh"},
                                         NameCase{"http://www.example/..%5Cprogram%5Csetup.sh", std::nullopt},
                                         // Decoded first: an encoded "/" counts like any other.
                                         NameCase{"http://www.example/dir%2F..%2F..%2Fsetup.sh", "setup.sh"},
                                         NameCase{"http://www.example/a%2f", std::nullopt},
                                         NameCase{"http://www.example/", std::nullopt},
                                         NameCase{"http://www.example/..", std::nullopt},
                                         NameCase{"http://www.example/%2E%2E", std::nullopt},
                                         NameCase{"http://www.example/c%3Asetup.sh", std::nullopt},
                                         NameCase{"http://www.example/setup%00.sh", std::nullopt},
                                         NameCase{"http://www.example/setup%0A.sh", std::nullopt}));

TEST(DottedVersion, ComparesNumberByNumber)
{
    // Dereferences the parse result unchecked, so pass valid versions only.
    const auto v = [](const char* text) { return *DottedVersion::parse(text); };
    EXPECT_LT(v("3.0.0.4"), v("3.0.1"));
    EXPECT_EQ(v("3.0.1"), v("3.0.1.0.0"));
    EXPECT_GT(v("3.10"), v("3.9"));
    EXPECT_EQ(v("007.1"), v("7.1"));
}

// Signatures: the publisher's key from the configuration, a test's own key pair.
class Signatures : public testing::Test
{
protected:
    void write(const char* name, const std::string& bytes) { writeBytes(m_dir / name, bytes); }
    // Reads both files afresh under fixed names; a test changes the case by rewriting or removing
    // a file between calls.
    bool signs(const PublisherKey& key) const
    {
        return key.signs(m_dir / "setup.sh", m_dir / "setup.sh.sig");
    }

    TempDir m_dir;
    // GoogleTest builds a new fixture for each test, so the directory and this key are not shared
    // between tests.
    SigningKey m_publisher;
    const std::string m_installer = "#!/bin/sh\necho installed\n";
};

TEST_F(Signatures, OnlyThePublishersSignatureOfTheseBytesIsAccepted)
{
    const std::optional<PublisherKey> key = PublisherKey::fromBase64(m_publisher.publicKeyBase64());
    ASSERT_TRUE(key);
    write("setup.sh", m_installer);
    write("setup.sh.sig", m_publisher.sign(m_installer));
    EXPECT_TRUE(signs(*key));

    // The installer changed by one byte.
    write("setup.sh", m_installer + " ");
    EXPECT_FALSE(signs(*key));
    // Puts the right bytes back, so that the next refusals are due to the signature alone.
    write("setup.sh", m_installer);

    // A signature changed by one bit, cut short, grown, or made with another key.
    std::string signature = m_publisher.sign(m_installer);
    // Flips the lowest bit of the eleventh byte; the length stays right.
    signature[10] = static_cast<char>(signature[10] ^ 1);
    write("setup.sh.sig", signature);
    EXPECT_FALSE(signs(*key));
    write("setup.sh.sig", m_publisher.sign(m_installer).substr(0, 63));
    EXPECT_FALSE(signs(*key));
    write("setup.sh.sig", m_publisher.sign(m_installer) + "\n");
    EXPECT_FALSE(signs(*key));
    write("setup.sh.sig", SigningKey().sign(m_installer));
    EXPECT_FALSE(signs(*key));

    // No signature, or no installer.
    fs::remove(m_dir / "setup.sh.sig");
    EXPECT_FALSE(signs(*key));
    // Restores the valid signature first, so that the missing installer is the only reason left to
    // refuse.
    write("setup.sh.sig", m_publisher.sign(m_installer));
    fs::remove(m_dir / "setup.sh");
    EXPECT_FALSE(signs(*key));

    // An empty installer is signed like any other.
    write("setup.sh", "");
    write("setup.sh.sig", m_publisher.sign(""));
    EXPECT_TRUE(signs(*key));
}

TEST_F(Signatures, KeyTextMustBeThirtyTwoBytesInBase64)
{
    const std::string good = m_publisher.publicKeyBase64();
    // 32 bytes are ten groups of three plus two bytes: 40 characters, then three and one "=". The
    // substr positions below depend on this length, hence the ASSERT.
    ASSERT_EQ(good.size(), 44u);
    EXPECT_TRUE(PublisherKey::fromBase64(good));
    // Besides wrong lengths there are texts of 44 characters that still fail: a leading blank,
    // "==" (31 bytes), no padding (33 bytes) and a "*" outside the alphabet.
    for (const std::string& bad :
         {std::string(), good.substr(0, 43), good + "A", " " + good.substr(1),
          good.substr(0, 42) + "==", good.substr(0, 43) + "A", good.substr(0, 40) + "*AA="}) {
        EXPECT_FALSE(PublisherKey::fromBase64(bad)) << bad;
    }
}

// Polls every 20 ms for up to ten seconds and returns an empty string if the file never appears.
// The steady clock keeps the deadline unaffected by changes of the system time.
std::string waitForFile(const fs::path& file)
{
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline;) {
        if (fs::exists(file)) {
            return readBytes(file);
        }
        std::this_thread::sleep_for(20ms);
    }
    return {};
}

TEST(InstallerLauncher, StartsTheInstallerInASessionOfItsOwnWithTheSwitches)
{
    TempDir dir;
    const fs::path record = dir / "record";
    writeBytes(dir / "setup.sh", recordingInstaller(record.string()));
    // The launcher needs the execute permission; the next test shows the failure without it.
    fs::permissions(dir / "setup.sh", fs::perms::owner_all);
    std::string error;
    ASSERT_TRUE(InstallerLauncher::start(dir / "setup.sh", InstallerLauncher::installerArguments(), error))
        << error;
    // The installer runs as a process of its own, so its record has to be waited for.
    const std::string recorded = waitForFile(record);
    ASSERT_FALSE(recorded.empty()) << "the installer did not run";
    // Before the word "session" the record holds the arguments, one per line.
    EXPECT_EQ(recorded.substr(0, recorded.find("session")), "/SP-\n/SILENT\n/NOICONS\n");
    // The installer leads a session of its own.
    unsigned session = 0;
    // Starts out different from session, so the two cannot match by default.
    unsigned pid = 1;
    ASSERT_EQ(std::sscanf(recorded.c_str() + recorded.find("session"), "session %u pid %u", &session, &pid),
              2);
    // On POSIX systems a session's id is the process id of its leader.
    EXPECT_EQ(session, pid);
}

TEST(InstallerLauncher, AProgramThatCannotStartIsAFailure)
{
    TempDir dir;
    writeBytes(dir / "setup.sh", "#!/bin/sh\n");
    for (const fs::path& program : {dir / "missing.sh", dir / "setup.sh"}) { // not executable
        // Declared inside the loop, so that a message from the first program cannot satisfy the
        // check for the second.
        std::string error;
        EXPECT_FALSE(InstallerLauncher::start(program, {}, error)) << program;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace zoobrix::test
