/*
 * Checks how a user record is read from a profile file and written back to one. Reading tests put
 * exact bytes into a temporary users folder, call readProfile() and compare the whole record with
 * readDefaults() plus the few fields the bytes should change. Writing tests compare the file byte
 * for byte, or read it back. The active theme travels beside the record as a separate argument
 * that reading may change. Files hold Windows-1252 while records and theme names hold UTF-8, so
 * the expected texts differ between the two sides.
 */
#include "profiles/profilefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zoobrix {

// Readable failure output: the record as the lines a profile file would hold.
void PrintTo(const UserProfile& record, std::ostream* os)
{
    for (const ProfileKey& key : profileKeys()) {
        *os << "\n  " << key.key << "=";
        // The type tells which of the member pointers belongs to the key, so only that one may be
        // followed.
        switch (key.type) {
        case ProfileValueType::Switch:
            *os << (record.*key.switchField ? "1" : "0");
            break;
        case ProfileValueType::Text:
            *os << record.*key.textField;
            break;
        case ProfileValueType::ThemeList:
            *os << encodeAllowedThemes(record.*key.listField);
            break;
        }
    }
}

namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// In UTF-8, as the records hold names. The last one is not plain ASCII, so it matches a name from
// a file only after the conversion from Windows-1252.
const std::vector<std::string> availableThemes{"Animals", "Games", "\xC3\x89l\xC3\xA9phant"}; // Éléphant

// What an existing profile file without any of the keys reads as.
UserProfile readDefaults()
{
    // Begins as a fresh record, so the fields not named below have the same value in both. The
    // named ones are where a file that lacks the key differs from a record that was never read.
    UserProfile p;
    p.Kindonvriendelijk = p.Kindvriendelijk = p.Nieteruit = p.Geendialoog = p.Blokmenu = true;
    p.Blokdoc = p.Blokpdf = p.Blokxls = p.Bloktxt = p.Blokppt = true;
    p.ToonHint = true;
    // A missing key reads as an empty text, not as the minutes a fresh record starts with.
    p.MinTijdKlok.clear();
    p.MinWisselKlok.clear();
    return p;
}

// A record whose fields all differ from the initial values and from the read defaults.
UserProfile edited()
{
    UserProfile p;
    p.Restart = p.Toonavi = p.Hideprint = true;
    p.MinTijdKlok = "12";
    p.MinWisselKlok = "7";
    p.StartURL = "http://example.org/";
    // Not empty on purpose: a failed read has to clear this list, and that would not show on a
    // list that was empty already.
    p.gebruikfav = {"Games"};
    return p;
}

// Each test gets its own temporary folder with the users folder inside it. The fixture does not
// make that users folder, so a test that goes straight to writeProfile() creates it first, since
// writing does not create missing folders.
class ProfileFileTest : public ::testing::Test
{
protected:
    std::filesystem::path users() const { return m_dir / "gebruikers"; }
    void writeProfileBytes(std::string_view name, std::string_view bytes) const
    {
        writeBytes(users() / name, bytes);
    }
    // Reads user "Anna" whose file holds bytes, starting from the initial record.
    UserProfile readAnna(std::string_view bytes, std::string& activeTheme) const
    {
        writeProfileBytes("Anna.usr", bytes);
        // A fresh record, so values that differ from the read defaults are seen to be overwritten
        // when their keys are missing from the file.
        UserProfile record;
        // ASSERT_TRUE cannot be used in a function that returns a value, so after a failed read
        // the record is still returned and compared.
        EXPECT_TRUE(readProfile(users(), "Anna", record, availableThemes, activeTheme));
        return record;
    }
    UserProfile readAnna(std::string_view bytes) const
    {
        // An available theme that is active already. What reading makes of it is dropped, so tests
        // about the active theme call the other overload.
        std::string activeTheme = "Animals";
        return readAnna(bytes, activeTheme);
    }

    TempDir m_dir;
};

// ---- switches ------------------------------------------------------------------------------------------

struct SwitchCase
{
    const char* file;
    bool UserProfile::*field;
    bool expected;
};

// Each row is a whole file with one key in it and the value expected for one switch.
class SwitchReading : public ProfileFileTest, public ::testing::WithParamInterface<SwitchCase>
{};

// The whole record is compared, so a row also fails when its key changes a different field or when
// one of the missing keys does not get its default.
TEST_P(SwitchReading, ReadsWholeNumbersAndFallsBackToTheReadDefault)
{
    const SwitchCase& c = GetParam();
    UserProfile expected = readDefaults();
    expected.*c.field = c.expected;
    EXPECT_EQ(readAnna(c.file), expected) << c.file;
}

// The fallback is the default of the key and not simply off: a number that is too large gives off
// for Restart but on for Blokdoc. Decimal values stop at the signed 32-bit limits, so 2147483647
// is on and 2147483648 is not accepted. Hexadecimal may use all 32 bits: 0xFFFFFFFF is on, while
// 0x100000000 needs a 33rd bit and falls back.
INSTANTIATE_TEST_SUITE_P(
    Values, SwitchReading,
    ::testing::Values(
        // Not zero is on, zero is off.
        SwitchCase{"[Beveiliging]\r\nRestart=2\r\n", &UserProfile::Restart, true},
        SwitchCase{"[Beveiliging]\r\nRestart=-1\r\n", &UserProfile::Restart, true},
        SwitchCase{"[Beveiliging]\r\nRestart=  1  \r\n", &UserProfile::Restart, true},
        SwitchCase{"[Beveiliging]\r\nBlokdoc=0\r\n", &UserProfile::Blokdoc, false},
        SwitchCase{"[Beveiliging]\r\nKindvriendelijk=-0\r\n", &UserProfile::Kindvriendelijk, false},
        SwitchCase{"[Extra]\r\nToonHint=+0\r\n", &UserProfile::ToonHint, false},
        SwitchCase{"[Beveiliging]\r\nBlokpdf=00000000000000000000\r\n", &UserProfile::Blokpdf, false},
        SwitchCase{"[Extra]\r\nHideprint=1\r\n", &UserProfile::Hideprint, true},
        // Hexadecimal, either case of the x and of the digits.
        SwitchCase{"[Beveiliging]\r\nToonavi=0x1\r\n", &UserProfile::Toonavi, true},
        SwitchCase{"[Beveiliging]\r\nToonavi=0X1f\r\n", &UserProfile::Toonavi, true},
        SwitchCase{"[Beveiliging]\r\nKindvriendelijk=0x0\r\n", &UserProfile::Kindvriendelijk, false},
        SwitchCase{"[Beveiliging]\r\nRestart=0xFFFFFFFF\r\n", &UserProfile::Restart, true},
        // Range limits of a 32-bit whole number; beyond them the read default.
        SwitchCase{"[Beveiliging]\r\nRestart=2147483647\r\n", &UserProfile::Restart, true},
        SwitchCase{"[Beveiliging]\r\nRestart=-2147483648\r\n", &UserProfile::Restart, true},
        SwitchCase{"[Beveiliging]\r\nRestart=2147483648\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=-2147483649\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=0x100000000\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nBlokdoc=99999999999999999999999\r\n", &UserProfile::Blokdoc, true},
        // Not a whole number: the read default, whichever it is.
        SwitchCase{"[Beveiliging]\r\nKindvriendelijk=true\r\n", &UserProfile::Kindvriendelijk, true},
        SwitchCase{"[Beveiliging]\r\nBlokdoc=yes\r\n", &UserProfile::Blokdoc, true},
        SwitchCase{"[Beveiliging]\r\nToonmpg=\r\n", &UserProfile::Toonmpg, false},
        SwitchCase{"[Beveiliging]\r\nRestart=true\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=1.0\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=1e3\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=1 2\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=0x\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=0xg\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=0x-1\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=--1\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=+\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nRestart=$1\r\n", &UserProfile::Restart, false},
        SwitchCase{"[Beveiliging]\r\nToonHint=no\r\n", &UserProfile::ToonHint, true},
        // Section and key names ignore letter case; a key in another section is not the key.
        SwitchCase{"[beveiliging]\r\nRESTART=1\r\n", &UserProfile::Restart, true},
        SwitchCase{"[Extra]\r\nRestart=1\r\n", &UserProfile::Restart, false}));

// ---- whole files ---------------------------------------------------------------------------------------

TEST_F(ProfileFileTest, FileWithOnlyFavorietenGivesReadDefaultsNotInitialValues)
{
    UserProfile expected = readDefaults();
    expected.StartURL = "http://example.org/";
    EXPECT_EQ(readAnna("[Favorieten]\r\nStartURL=http://example.org/\r\n"), expected);
    EXPECT_EQ(expected.MinTijdKlok, "");
    // Guards the test itself: if the initial minutes were empty too, the comparison above could
    // not tell a read default from an untouched field.
    EXPECT_NE(UserProfile{}.MinTijdKlok, expected.MinTijdKlok);
}

// The byte E9 becomes the two bytes C3 A9, and 80, the euro sign in Windows-1252, becomes E2 82
// AC. Spaces around a value are dropped, so " 45 " reads as "45". The minutes are kept as text
// without a check, which is why "abc" comes through.
TEST_F(ProfileFileTest, ReadsTextsAsWindows1252)
{
    const UserProfile record = readAnna("[Extra]\r\nMinTijdKlok= 45 \r\nMinWisselKlok=abc\r\n"
                                        "[Favorieten]\r\nStartURL=http://caf\xE9.example/\x80\r\n");
    EXPECT_EQ(record.MinTijdKlok, "45");
    EXPECT_EQ(record.MinWisselKlok, "abc");
    EXPECT_EQ(record.StartURL, "http://caf\xC3\xA9.example/\xE2\x82\xAC");
}

// ---- allowed themes ------------------------------------------------------------------------------------

struct ThemesCase
{
    const char* value; // Windows-1252
    std::vector<std::string> allowed;
    // The active theme before and after the read. The two are equal where the theme is still
    // allowed or where no allowed theme is left to choose.
    const char* activeBefore;
    const char* activeAfter;
};

class AllowedThemesReading : public ProfileFileTest, public ::testing::WithParamInterface<ThemesCase>
{};

// The active theme goes in by reference and is replaced only when the list read is not empty and
// does not hold it.
TEST_P(AllowedThemesReading, KeepsExactNamesOfAvailableThemesAndChoosesTheActiveTheme)
{
    const ThemesCase& c = GetParam();
    std::string activeTheme = c.activeBefore;
    const UserProfile record =
        readAnna(std::string("[Favorieten]\r\ngebruikfav=") + c.value + "\r\n", activeTheme);
    EXPECT_EQ(record.gebruikfav, c.allowed) << c.value;
    EXPECT_EQ(activeTheme, c.activeAfter) << c.value;
}

// A name counts only when a star closes it, so "Animals*Unknown*Games" keeps Animals alone:
// Unknown is not available and Games has no star. Names are compared exactly, with letter case and
// spaces, so "animals*" and " Games * Animals*" allow nothing. Duplicates stay, while the empty
// piece between two stars is dropped. An active "animals" does not match Animals and gives way to
// Games, the first allowed theme.
INSTANTIATE_TEST_SUITE_P(
    Values, AllowedThemesReading,
    ::testing::Values(ThemesCase{"Animals*Unknown*Games", {"Animals"}, "Zoo", "Animals"},
                      ThemesCase{"animals*", {}, "Zoo", "Zoo"}, ThemesCase{"None selected", {}, "Zoo", "Zoo"},
                      ThemesCase{"Animals", {}, "Zoo", "Zoo"}, ThemesCase{"", {}, "Zoo", "Zoo"},
                      ThemesCase{"*", {}, "Zoo", "Zoo"},
                      ThemesCase{"Games*Animals*", {"Games", "Animals"}, "Zoo", "Games"},
                      ThemesCase{"Games*Animals*", {"Games", "Animals"}, "Animals", "Animals"},
                      ThemesCase{"Games*Animals*", {"Games", "Animals"}, "animals", "Games"},
                      ThemesCase{"Animals**Animals*", {"Animals", "Animals"}, "", "Animals"},
                      ThemesCase{" Games * Animals*", {}, "Zoo", "Zoo"},
                      ThemesCase{
                          "\xC9l\xE9phant*", {"\xC3\x89l\xC3\xA9phant"}, "Zoo", "\xC3\x89l\xC3\xA9phant"}));

// ---- files that are not read ---------------------------------------------------------------------------

TEST_F(ProfileFileTest, NoFileEmptiesOnlyTheAllowedList)
{
    const std::string anyProfile = "[Beveiliging]\r\nRestart=0\r\n[Favorieten]\r\ngebruikfav=Animals*\r\n";
    writeProfileBytes(".usr", anyProfile);         // would be the file of the empty name
    writeProfileBytes("sub/x.usr", anyProfile);    // a path, not a name
    writeBytes(m_dir / "outside.usr", anyProfile); // outside the users folder
    // The files written above make the refusals visible: ".usr", "sub/x.usr" and "outside.usr" do
    // exist, so reading them by way of the name would succeed. The backslash is refused like the
    // slash.
    for (const char* name : {"Nobody", "", "sub/x", "../outside", "..", ".", "a\\b"}) {
        // Made anew for each name, so one round cannot hide what the next one changes.
        UserProfile record = edited();
        std::string activeTheme = "Zoo";
        EXPECT_FALSE(readProfile(users(), name, record, availableThemes, activeTheme)) << name;
        UserProfile expected = edited();
        expected.gebruikfav.clear();
        EXPECT_EQ(record, expected) << name;
        EXPECT_EQ(activeTheme, "Zoo") << name;
    }
}

TEST_F(ProfileFileTest, NoUsersFolderReadsNothing)
{
    // Without a data folder the users folder is an empty path; the current folder is no stand-in.
    writeBytes(m_dir / "Anna.usr", "[Beveiliging]\r\nRestart=0\r\n[Favorieten]\r\ngebruikfav=Animals*\r\n");
    // Makes the folder holding Anna.usr the current one. A path built from the empty folder and
    // the name would then find that file, and the read below would wrongly succeed.
    const test::WorkingFolder inDir(m_dir.path());
    UserProfile record = edited();
    std::string activeTheme = "Zoo";
    EXPECT_FALSE(readProfile({}, "Anna", record, availableThemes, activeTheme));
    UserProfile expected = edited();
    expected.gebruikfav.clear();
    EXPECT_EQ(record, expected);
    EXPECT_EQ(activeTheme, "Zoo");
}

// The file is Bob.usr and the user asked for is BOB. Blokdoc is not in the file and is on
// afterwards, so the defaults were applied to this record as well.
TEST_F(ProfileFileTest, UserNameIgnoresLetterCase)
{
    writeProfileBytes("Bob.usr", "[Beveiliging]\r\nRestart=1\r\n");
    UserProfile record;
    std::string activeTheme;
    ASSERT_TRUE(readProfile(users(), "BOB", record, availableThemes, activeTheme));
    EXPECT_TRUE(record.Restart);
    EXPECT_TRUE(record.Blokdoc);
}

// ---- damaged files -------------------------------------------------------------------------------------

std::string binaryJunk()
{
    std::string junk;
    for (int round = 0; round < 64; ++round) {
        // Starts at 1 because a NUL ends the file for the reader; the cases add that byte
        // themselves where they want it. The junk comes to 64 times 255, or 16320 bytes, and
        // contains line ends, brackets and equals signs.
        for (int b = 1; b < 256; ++b)
            junk += static_cast<char>(b);
    }
    return junk;
}

struct DamagedCase
{
    const char* what;
    std::string bytes;
    // A plain function pointer, so the lambdas in the table may not capture anything.
    void (*expect)(UserProfile&); // applied to the read defaults
};

class DamagedFile : public ProfileFileTest, public ::testing::WithParamInterface<DamagedCase>
{};

// Starts from the read defaults and lets the case change only what is still readable, so damage
// that leaks into another key fails the comparison.
TEST_P(DamagedFile, ReadsWhatStandsAndDefaultsTheRest)
{
    const DamagedCase& c = GetParam();
    UserProfile expected = readDefaults();
    c.expect(expected);
    EXPECT_EQ(readAnna(c.bytes), expected) << c.what;
}

// Damage costs only the value or line it hits, and sections after it are still read, unless a NUL
// comes first: Toonavi=1 behind the NUL stays unread. A file cut off within a value gives the part
// that is there, so "MinTijdKlok=4" reads as "4". A cut right after the equals sign leaves an
// empty value, which for Blokdoc means its default, on. The NUL is added as a separate string
// because one inside a literal would end the text there.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(DamagedCase{"empty file", "", [](UserProfile&) {}},
                      DamagedCase{"megabyte value",
                                  "[Favorieten]\r\nStartURL=" + std::string(1 << 20, 'a') +
                                      "\r\n[Beveiliging]\r\nRestart=1\r\n",
                                  [](UserProfile& p) {
                                      // The value in the file is 1048576 characters long and is
                                      // cut to its first 2047. Restart, in the section after it,
                                      // is still read.
                                      p.StartURL = std::string(2047, 'a');
                                      p.Restart = true;
                                  }},
                      DamagedCase{"megabyte line without key",
                                  "[Beveiliging]\r\n" + std::string(1 << 20, 'x') + "\r\nToonavi=1\r\n",
                                  [](UserProfile& p) { p.Toonavi = true; }},
                      DamagedCase{"binary junk after a key, NUL ends the file",
                                  "[Beveiliging]\r\nRestart=1\r\n" + binaryJunk() + std::string(1, '\0') +
                                      "\r\n[Beveiliging]\r\nToonavi=1\r\n",
                                  [](UserProfile& p) { p.Restart = true; }},
                      DamagedCase{"binary junk only", std::string(1, '\0') + binaryJunk(),
                                  [](UserProfile&) {}},
                      DamagedCase{"truncated in a key", "[Beveiliging]\r\nRestart=1\r\nToona",
                                  [](UserProfile& p) { p.Restart = true; }},
                      DamagedCase{"truncated after =", "[Beveiliging]\r\nBlokdoc=", [](UserProfile&) {}},
                      DamagedCase{"truncated in a value", "[Extra]\r\nMinTijdKlok=4",
                                  [](UserProfile& p) { p.MinTijdKlok = "4"; }},
                      DamagedCase{"truncated in a header", "[Bevei", [](UserProfile&) {}}));

// ---- writing -------------------------------------------------------------------------------------------

TEST_F(ProfileFileTest, NewFileHoldsTheThreeSectionsInKeyOrder)
{
    UserProfile record;
    // Ones and zeros are mixed, so that switches written under each other's keys show up in the
    // bytes below.
    record.Kindonvriendelijk = record.Nieteruit = record.Blokmenu = record.Restart = true;
    record.Blokpdf = record.Bloktxt = record.Toonmpg = record.Toonasf = record.Toonmov = true;
    record.Toonrealmedia = record.ToonQuickTime = true;
    record.Hidenavigatieknoppen = record.Hideuser = record.Toonsluit = record.Hideprint = true;
    record.StartWisselKlok = true;
    record.MinTijdKlok = "45";
    record.MinWisselKlok = "3";
    record.StartURL = "http://caf\xC3\xA9.example/\xE2\x82\xAC"; // é and €
    record.gebruikfav = {"Zoo"};                                 // the third argument is written instead

    const auto path = users() / "Anna.usr";
    // writeProfile() does not make the folder itself and would return false without this.
    std::filesystem::create_directories(users());
    ASSERT_TRUE(writeProfile(path, record, {"Animals", "Games"}));
    // The order of sections and keys is part of what is checked. The start page goes back to
    // Windows-1252, with C3 A9 written as E9 and E2 82 AC as 80. The last theme gets its closing
    // star too, since reading ignores a name without one.
    EXPECT_EQ(readBytes(path), "[Beveiliging]\r\n"
                               "Kindonvriendelijk=1\r\n"
                               "Kindvriendelijk=0\r\n"
                               "Nieteruit=1\r\n"
                               "Geendialoog=0\r\n"
                               "Blokmenu=1\r\n"
                               "Restart=1\r\n"
                               "Blokdoc=0\r\n"
                               "Blokpdf=1\r\n"
                               "Blokxls=0\r\n"
                               "Bloktxt=1\r\n"
                               "Blokppt=0\r\n"
                               "Toonmpg=1\r\n"
                               "Toonmpeg=0\r\n"
                               "Toonasf=1\r\n"
                               "Toonwmv=0\r\n"
                               "Toonmov=1\r\n"
                               "Toonavi=0\r\n"
                               "Toonrealmedia=1\r\n"
                               "ToonWindowsMedia=0\r\n"
                               "ToonQuickTime=1\r\n"
                               "[Extra]\r\n"
                               "Hidenavigatieknoppen=1\r\n"
                               "Hidethema=0\r\n"
                               "Hideuser=1\r\n"
                               "Hidenavbalk=0\r\n"
                               "Toonsluit=1\r\n"
                               "Hideadres=0\r\n"
                               "Hideprint=1\r\n"
                               "StartTijdKlok=0\r\n"
                               "StartWisselKlok=1\r\n"
                               "ToonHint=0\r\n"
                               "MinTijdKlok=45\r\n"
                               "MinWisselKlok=3\r\n"
                               "[Favorieten]\r\n"
                               "StartURL=http://caf\xE9.example/\x80\r\n"
                               "gebruikfav=Animals*Games*\r\n");
}

// Known keys are replaced on the line where they stand, and "Kindvriendelijk = 0" loses its spaces
// in doing so. Keys that were missing are added at the end of their section, in key order and
// ahead of the blank line that closes it. The section [favorieten] is recognised and keeps its own
// spelling, and the missing [Extra] comes at the end of the file. Comments and unknown keys stay
// as they were.
TEST_F(ProfileFileTest, ExistingFileKeepsItsOtherLinesAndReplacesValuesWhereTheyStand)
{
    const auto path = users() / "Anna.usr";
    writeBytes(path, "; profiel van Anna\r\n"
                     "[Beveiliging]\r\n"
                     "Restart=0\r\n"
                     "; eigen regel\r\n"
                     "Eigen=ja\r\n"
                     "Kindvriendelijk = 0\r\n"
                     "\r\n"
                     "[Andere]\r\n"
                     "Sleutel=waarde\r\n"
                     "[favorieten]\r\n"
                     "StartURL=oud\r\n"
                     "gebruikfav=Animals*\r\n");
    UserProfile record = readDefaults();
    record.Restart = true;
    record.StartURL = "nieuw";
    record.gebruikfav = {"Animals"};

    // The empty third argument decides, although the record allows Animals. It is written as "None
    // selected", which has no star and therefore reads back as an empty list.
    ASSERT_TRUE(writeProfile(path, record, {}));
    EXPECT_EQ(readBytes(path), "; profiel van Anna\r\n"
                               "[Beveiliging]\r\n"
                               "Restart=1\r\n"
                               "; eigen regel\r\n"
                               "Eigen=ja\r\n"
                               "Kindvriendelijk=1\r\n"
                               "Kindonvriendelijk=1\r\n"
                               "Nieteruit=1\r\n"
                               "Geendialoog=1\r\n"
                               "Blokmenu=1\r\n"
                               "Blokdoc=1\r\n"
                               "Blokpdf=1\r\n"
                               "Blokxls=1\r\n"
                               "Bloktxt=1\r\n"
                               "Blokppt=1\r\n"
                               "Toonmpg=0\r\n"
                               "Toonmpeg=0\r\n"
                               "Toonasf=0\r\n"
                               "Toonwmv=0\r\n"
                               "Toonmov=0\r\n"
                               "Toonavi=0\r\n"
                               "Toonrealmedia=0\r\n"
                               "ToonWindowsMedia=0\r\n"
                               "ToonQuickTime=0\r\n"
                               "\r\n"
                               "[Andere]\r\n"
                               "Sleutel=waarde\r\n"
                               "[favorieten]\r\n"
                               "StartURL=nieuw\r\n"
                               "gebruikfav=None selected\r\n"
                               "[Extra]\r\n"
                               "Hidenavigatieknoppen=0\r\n"
                               "Hidethema=0\r\n"
                               "Hideuser=0\r\n"
                               "Hidenavbalk=0\r\n"
                               "Toonsluit=0\r\n"
                               "Hideadres=0\r\n"
                               "Hideprint=0\r\n"
                               "StartTijdKlok=0\r\n"
                               "StartWisselKlok=0\r\n"
                               "ToonHint=1\r\n"
                               "MinTijdKlok=\r\n"
                               "MinWisselKlok=\r\n");
}

TEST_F(ProfileFileTest, WrittenProfileReadsBackUnchanged)
{
    UserProfile record;
    for (const ProfileKey& key : profileKeys()) {
        // Each switch gets the opposite of its read default. A switch that was left out or
        // misspelled in the file would come back as the default and fail the comparison.
        if (key.type == ProfileValueType::Switch)
            record.*key.switchField = !key.readDefault;
    }
    record.MinTijdKlok = "12";
    record.MinWisselKlok = "7";
    record.StartURL = "http://caf\xC3\xA9.example/\xE2\x82\xAC";
    // Both themes have to be in availableThemes, otherwise reading would drop them and the records
    // would differ.
    record.gebruikfav = {"Games", "\xC3\x89l\xC3\xA9phant"};

    std::filesystem::create_directories(users());
    ASSERT_TRUE(writeProfile(users() / "Anna.usr", record, record.gebruikfav));
    UserProfile readBack = readDefaults();
    // Animals is available but not in the list written, so the read has to move the active theme
    // to Games, the first one allowed.
    std::string activeTheme = "Animals";
    ASSERT_TRUE(readProfile(users(), "anna", readBack, availableThemes, activeTheme));
    EXPECT_EQ(readBack, record);
    EXPECT_EQ(activeTheme, "Games");
}

// A failed write leaves nothing behind: the missing folder is not created on the way, and a folder
// that has the name of the profile file stays a folder.
TEST_F(ProfileFileTest, WriteFailsWithoutTouchingWhatIsThere)
{
    EXPECT_FALSE(writeProfile(users() / "missing" / "Anna.usr", UserProfile{}, {}));
    EXPECT_FALSE(std::filesystem::exists(users() / "missing"));

    std::filesystem::create_directories(users() / "Dir.usr");
    EXPECT_FALSE(writeProfile(users() / "Dir.usr", UserProfile{}, {}));
    EXPECT_TRUE(std::filesystem::is_directory(users() / "Dir.usr"));
}

} // namespace
} // namespace zoobrix
