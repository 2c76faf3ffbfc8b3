// The parents' password: its hashed line, and the password file that holds it.

#include "supervision/parentpassword.h"
#include "supervision/passwordhash.h"
#include "support/tempdir.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace zoobrix::test {
namespace {

// A small count keeps the tests quick; the program's own count is checked on its own.
constexpr int testIterations = 1000;

std::string lineFor(const std::string& password)
{
    return PasswordHash::makeLine(password, testIterations);
}

TEST(PasswordHash, LineNamesTheMethodTheCountAndASaltDrawnAfreshEachTime)
{
    const std::string first = PasswordHash::makeLine("Geheim", 600000);
    const std::string second = PasswordHash::makeLine("Geheim", 600000);
    const std::string prefix = "$pbkdf2-sha256$i=600000$";
    ASSERT_EQ(first.substr(0, prefix.size()), prefix);
    // 16 bytes of salt and 32 of hash, in base64 without padding: 22 and 43 characters.
    const std::string rest = first.substr(prefix.size());
    ASSERT_EQ(rest.size(), 22u + 1u + 43u) << first;
    EXPECT_EQ(rest[22], '$');
    EXPECT_EQ(rest.find('='), std::string::npos);
    EXPECT_NE(first, second) << "the same salt twice";
    EXPECT_NE(first.substr(prefix.size(), 22), second.substr(prefix.size(), 22));
    EXPECT_TRUE(PasswordHash::isHashedForm(first));
    EXPECT_EQ(PasswordHash::matches(first, "Geheim"), PasswordHash::Match::right);
    EXPECT_EQ(PasswordHash::matches(second, "Geheim"), PasswordHash::Match::right);
}

TEST(PasswordHash, TheProgramHashesWithAtLeast600000Iterations)
{
    EXPECT_GE(PasswordHash::defaultIterations, 600000);
    EXPECT_GE(PasswordHash::saltBytes, 16u);
}

TEST(PasswordHash, AKnownSaltGivesTheKnownHash)
{
    // PBKDF2-HMAC-SHA256("password", "saltsaltsaltsalt", 1 iteration), worked out independently with
    // Python's hashlib.pbkdf2_hmac.
    const std::string salt = "saltsaltsaltsalt";
    const std::string line = PasswordHash::makeLine(
        "password", 1, std::span(reinterpret_cast<const unsigned char*>(salt.data()), salt.size()));
    EXPECT_EQ(line, "$pbkdf2-sha256$i=1$c2FsdHNhbHRzYWx0c2FsdA$sT1ml+mc1tF0XaCX7gPkvlATQedv6RYaeI3j1M0L4hk");
}

struct MatchRow
{
    const char* name;
    std::string stored; // the password set
    std::string typed;
    bool right;
};

void PrintTo(const MatchRow& row, std::ostream* os)
{
    *os << row.name;
}

class PasswordMatch : public ::testing::TestWithParam<MatchRow>
{};

// The same rules for a hashed line and for a plain-text line of an earlier version.
TEST_P(PasswordMatch, ExactTextOnly)
{
    const MatchRow& row = GetParam();
    const auto expected = row.right ? PasswordHash::Match::right : PasswordHash::Match::wrong;
    EXPECT_EQ(PasswordHash::matches(lineFor(row.stored), row.typed), expected) << "hashed";
    EXPECT_EQ(PasswordHash::matches(row.stored, row.typed), expected) << "plain text";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PasswordMatch,
    ::testing::Values(
        MatchRow{"same", "Geheim", "Geheim", true}, MatchRow{"letter case", "Geheim", "geheim", false},
        MatchRow{"all capitals", "Geheim", "GEHEIM", false},
        MatchRow{"inner blanks count", "mijn geheim", "mijn geheim", true},
        MatchRow{"a blank less", "mijn geheim", "mijngeheim", false},
        MatchRow{"a trailing blank", "Geheim ", "Geheim", false}, MatchRow{"only blanks", "   ", "   ", true},
        MatchRow{"longer", "Geheim", "Geheim1", false}, MatchRow{"shorter", "Geheim", "Gehei", false},
        MatchRow{"empty typed", "Geheim", "", false},
        MatchRow{"accents", "g\xC3\xA9h\xC3\xA9im", "g\xC3\xA9h\xC3\xA9im", true},
        MatchRow{"accent missing", "g\xC3\xA9h\xC3\xA9im", "geheim", false},
        MatchRow{"long", std::string(500, 'x'), std::string(500, 'x'), true}),
    [](const ::testing::TestParamInfo<MatchRow>& param) {
        std::string name = param.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

struct FormRow
{
    const char* line;
    bool hashedForm;
    PasswordHash::Match typedGeheim; // what "Geheim" gets against the line
};

class LineForm : public ::testing::TestWithParam<FormRow>
{};

TEST_P(LineForm, OnlyAPlainLineIsComparedAsText)
{
    const FormRow& row = GetParam();
    EXPECT_EQ(PasswordHash::isHashedForm(row.line), row.hashedForm) << row.line;
    EXPECT_EQ(PasswordHash::matches(row.line, "Geheim"), row.typedGeheim) << row.line;
    // A line of another method is never taken for the password it spells.
    if (row.hashedForm) {
        EXPECT_NE(PasswordHash::matches(row.line, row.line), PasswordHash::Match::right) << row.line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineForm,
    ::testing::Values(
        FormRow{"Geheim", false, PasswordHash::Match::right},
        FormRow{"$Geheim", false, PasswordHash::Match::wrong},   // no second "$": a plain password
        FormRow{"$$", false, PasswordHash::Match::wrong},        // no method name
        FormRow{"$Geheim$x", false, PasswordHash::Match::wrong}, // capitals: not a method name
        FormRow{"$argon2id$v=19$m=65536,t=3,p=4$c2FsdA$aGFzaA", true, PasswordHash::Match::unknownMethod},
        FormRow{"$pbkdf2-sha512$i=1000$c2FsdA$aGFzaA", true, PasswordHash::Match::unknownMethod},
        FormRow{"$pbkdf2-sha256$", true, PasswordHash::Match::malformed},
        FormRow{"$pbkdf2-sha256$i=0$c2FsdHNhbHRzYWx0c2FsdA$c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ", true,
                PasswordHash::Match::malformed},
        // A count far beyond any the program writes would hold the check for minutes: damaged.
        FormRow{
            "$pbkdf2-sha256$i=2000000000$c2FsdHNhbHRzYWx0c2FsdA$c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ",
            true, PasswordHash::Match::malformed},
        FormRow{"$pbkdf2-sha256$i=1000$short$c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ", true,
                PasswordHash::Match::malformed},
        FormRow{"$pbkdf2-sha256$i=1000$c2FsdHNhbHRzYWx0c2FsdA$not*base64", true,
                PasswordHash::Match::malformed},
        FormRow{"$pbkdf2-sha256$i=1000$c2FsdHNhbHRzYWx0c2FsdA$c2FsdA$extra", true,
                PasswordHash::Match::malformed}));

// --- The password file ---------------------------------------------------------------------------------

class PasswordFileTest : public ::testing::Test
{
protected:
    std::filesystem::path file() const { return m_data / ParentPassword::fileName; }
    ParentPassword password() const { return ParentPassword(m_data.path(), testIterations); }
    bool store(const std::string& newPassword) const
    {
        const ParentPassword file = password();
        return file.storeParentPassword(file.hashParentPassword(newPassword));
    }

    TempDir m_data;
};

TEST_F(PasswordFileTest, NoFileMeansNoPasswordYet)
{
    EXPECT_FALSE(password().exists());
    EXPECT_EQ(password().checkParentPassword(""), ParentPassword::Check::unreadable);
}

TEST_F(PasswordFileTest, SetCheckAndChange)
{
    ASSERT_TRUE(store("Mijn Geheim"));
    EXPECT_TRUE(password().exists());
    EXPECT_EQ(password().checkParentPassword("Mijn Geheim"), ParentPassword::Check::right);
    EXPECT_EQ(password().checkParentPassword("mijn geheim"), ParentPassword::Check::wrong);

    // One line ended by CR LF, in the hashed form: the password itself is nowhere in the file.
    const std::string bytes = readBytes(file());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(bytes.find("\r\n"), bytes.size() - 2);
    EXPECT_TRUE(PasswordHash::isHashedForm(bytes.substr(0, bytes.size() - 2)));
    EXPECT_EQ(bytes.find("Geheim"), std::string::npos);

    ASSERT_TRUE(store("Nieuw"));
    EXPECT_EQ(password().checkParentPassword("Nieuw"), ParentPassword::Check::right);
    EXPECT_EQ(password().checkParentPassword("Mijn Geheim"), ParentPassword::Check::wrong);
}

TEST_F(PasswordFileTest, TheFileIsTheOwnersOnlyEvenWhenTheOldOneWasNot)
{
    writeBytes(file(), "Oud\r\n");
    ::chmod(file().c_str(), 0644);
    ASSERT_TRUE(store("Nieuw"));
    struct stat info
    {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Nothing is left beside it.
    EXPECT_EQ(folderContents(m_data.path()).size(), 1u);
}

TEST_F(PasswordFileTest, ALegacyPlainTextFileIsAcceptedAndRewrittenHashedAtTheNextSet)
{
    // An earlier version's file: the password on its first line, in Windows-1252; more lines are ignored.
    writeBytes(file(), "G\xE9heim w8\r\nanother line\r\n");
    EXPECT_EQ(password().checkParentPassword("G\xC3\xA9heim w8"), ParentPassword::Check::right);
    EXPECT_EQ(password().checkParentPassword("G\xC3\xA9heim W8"), ParentPassword::Check::wrong);
    EXPECT_EQ(password().checkParentPassword("another line"), ParentPassword::Check::wrong);

    ASSERT_TRUE(store("G\xC3\xA9heim w8"));
    const std::string bytes = readBytes(file());
    EXPECT_TRUE(PasswordHash::isHashedForm(bytes)) << bytes;
    EXPECT_EQ(bytes.find("heim"), std::string::npos);
    EXPECT_EQ(password().checkParentPassword("G\xC3\xA9heim w8"), ParentPassword::Check::right);
}

TEST_F(PasswordFileTest, AFileOfAnotherMethodIsRefused)
{
    const std::string foreign = "$scrypt$ln=16,r=8,p=1$c2FsdA$aGFzaA";
    writeBytes(file(), foreign + "\r\n");
    EXPECT_TRUE(password().exists());
    EXPECT_EQ(password().checkParentPassword(foreign), ParentPassword::Check::wrong);
    EXPECT_EQ(password().checkParentPassword(""), ParentPassword::Check::wrong);
}

TEST_F(PasswordFileTest, AHashedLineOfAnotherCountIsReadByItsOwnCount)
{
    // A file written with another work factor (an older or a newer setting) still checks.
    writeBytes(file(), PasswordHash::makeLine("Geheim", 3) + "\r\n");
    EXPECT_EQ(password().checkParentPassword("Geheim"), ParentPassword::Check::right);
}

TEST_F(PasswordFileTest, AFileWithoutALineCannotBeRead)
{
    writeBytes(file(), "");
    EXPECT_TRUE(password().exists());
    EXPECT_EQ(password().checkParentPassword(""), ParentPassword::Check::unreadable);
}

TEST_F(PasswordFileTest, AFailedWriteLeavesTheOldFileAndSaysSo)
{
    ASSERT_TRUE(store("Oud"));
    const std::string before = readBytes(file());
    // A data folder that is not there: the new file cannot be made.
    const ParentPassword elsewhere(m_data / "missing" / "folder", testIterations);
    EXPECT_FALSE(elsewhere.storeParentPassword(elsewhere.hashParentPassword("Nieuw")));
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_FALSE(elsewhere.exists());

    // Without a data folder no password file can be made.
    const ParentPassword none(std::filesystem::path(), testIterations);
    EXPECT_FALSE(none.exists());
    EXPECT_FALSE(none.storeParentPassword(none.hashParentPassword("Nieuw")));
}

} // namespace
} // namespace zoobrix::test
