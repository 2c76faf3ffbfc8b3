/*
 * Runs tables of cases through the functions of MediaRules and MediaName, which decide from plain
 * values what becomes of a media address. Between them the tables cover reading the headers into a
 * probe, choosing players and an outcome from address, probe and profile, and turning the address
 * into a file name and then a title. Each table pairs a case struct with a PrintTo that labels its
 * rows in googletest's output and a parameterised test that runs once per row. Rows share only
 * constants, so they can be added or reordered freely. The last test stands apart: it looks up
 * real files in a temporary folder.
 */
#include "media/medianame.h"
#include "media/mediarules.h"
#include "profiles/userprofile.h"
#include "support/tempdir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using Action = MediaRules::Action;
using Player = MediaRules::Action::Player;

// ---- which player an address goes to ----

struct PlanCase
{
    const char* name;
    // Applied to a freshly built UserProfile, so a row turns on only what it names. The rows that
    // expect a refusal rely on the switches being off by default.
    std::function<void(UserProfile&)> switches;
    std::string address;
    MediaProbe probe;
    // Compared as a whole vector, so both the number and the order of the actions count. It is
    // empty for a refused address as well as for one that is no media; the outcome tells those two
    // apart.
    std::vector<Action> actions;
    MediaOutcome outcome;
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing row would be shown as raw bytes instead of its name.
void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanTest : public ::testing::TestWithParam<PlanCase>
{};

TEST_P(PlanTest, ChoosesThePlayersAndTheOutcome)
{
    const PlanCase& c = GetParam();
    UserProfile profile;
    c.switches(profile);
    const MediaRules::Plan plan = MediaRules::plan(c.address, c.probe, profile);
    EXPECT_EQ(plan.actions, c.actions);
    EXPECT_EQ(plan.outcome, c.outcome);
}

const auto noSwitches = [](UserProfile&) {};
// Used by rows that expect no action, to show that the address or the type turned them away and
// not a switch left off.
const auto allSwitches = [](UserProfile& p) {
    p.Toonwmv = p.Toonmov = p.Toonasf = p.Toonmpeg = p.Toonmpg = p.Toonavi = true;
    p.ToonWindowsMedia = p.ToonQuickTime = true;
};
// The same video type serves the .wmv, .mov and even the .html rows: for a large answer it is the
// extension in the address that decides, not the type.
const MediaProbe large{"video/x-msvideo", false};

// The extension stays empty because it belongs to the files handed to the system's player. The
// member pointer names the switch that allowed the action.
Action page(MediaKind kind, bool UserProfile::*profileSwitch)
{
    return {Player::page, kind, {}, profileSwitch};
}

// The kind is avi for every such action, the QuickTime ones included; the extension is what tells
// one handover from another.
Action system(const char* extension, bool UserProfile::*profileSwitch)
{
    return {Player::system, MediaKind::avi, extension, profileSwitch};
}

INSTANTIATE_TEST_SUITE_P(
    Media, PlanTest,
    ::testing::Values(PlanCase{"a large .wmv with its switch on plays on the page",
                               [](UserProfile& p) { p.Toonwmv = true; },
                               "http://kids.example/Clip.WMV",
                               large,
                               {page(MediaKind::wmv, &UserProfile::Toonwmv)},
                               MediaOutcome::handled},
                      PlanCase{"a large .wmv with its switch off is refused",
                               noSwitches,
                               "http://kids.example/clip.wmv",
                               large,
                               {},
                               MediaOutcome::refused},
                      PlanCase{"each on-page kind by its own switch",
                               [](UserProfile& p) { p.Toonmpeg = true; },
                               "http://kids.example/clip.mpeg",
                               large,
                               {page(MediaKind::mpeg, &UserProfile::Toonmpeg)},
                               MediaOutcome::handled},
                      PlanCase{".mov plays on the page",
                               [](UserProfile& p) { p.Toonmov = true; },
                               "http://kids.example/a.mov",
                               large,
                               {page(MediaKind::mov, &UserProfile::Toonmov)},
                               MediaOutcome::handled},
                      PlanCase{"a failed probe counts as large",
                               [](UserProfile& p) { p.Toonavi = true; },
                               "ftp://files.example/clip.avi",
                               MediaProbe{},
                               {page(MediaKind::avi, &UserProfile::Toonavi)},
                               MediaOutcome::handled},
                      PlanCase{"a large page that is no film is no media",
                               allSwitches,
                               "http://kids.example/index.html",
                               large,
                               {},
                               MediaOutcome::none},
                      PlanCase{"a small .wmv (no length) is a descriptor, not a film",
                               [](UserProfile& p) { p.Toonwmv = true; },
                               "http://kids.example/clip.wmv",
                               MediaProbe{"video/x-ms-wmv", true},
                               {},
                               MediaOutcome::none},
                      PlanCase{"a small Windows Media descriptor goes to the system's player",
                               [](UserProfile& p) { p.ToonWindowsMedia = true; },
                               "http://kids.example/list.asx",
                               MediaProbe{"video/x-ms-asf", true},
                               {system("asx", &UserProfile::ToonWindowsMedia)},
                               MediaOutcome::handled},
                      PlanCase{"each Windows Media type is saved under its extension",
                               [](UserProfile& p) { p.ToonWindowsMedia = true; },
                               "http://kids.example/x",
                               MediaProbe{"video/x-ms-wvx", true},
                               {system("wvx", &UserProfile::ToonWindowsMedia)},
                               MediaOutcome::handled},
                      PlanCase{"a Windows Media redirector is saved as wmx",
                               [](UserProfile& p) { p.ToonWindowsMedia = true; },
                               "http://kids.example/x",
                               MediaProbe{"video/x-ms-wmx", true},
                               {system("wmx", &UserProfile::ToonWindowsMedia)},
                               MediaOutcome::handled},
                      PlanCase{"a type is compared exactly, letter case included",
                               allSwitches,
                               "http://kids.example/x",
                               MediaProbe{"video/X-MS-ASF", true},
                               {},
                               MediaOutcome::none},
                      PlanCase{"a type with parameters is another type",
                               allSwitches,
                               "http://kids.example/x",
                               MediaProbe{"video/x-ms-asf; charset=binary", true},
                               {},
                               MediaOutcome::none},
                      PlanCase{"a small descriptor with its switch off is no media, never refused",
                               noSwitches,
                               "http://kids.example/list.asx",
                               MediaProbe{"video/x-ms-asf", true},
                               {},
                               MediaOutcome::none},
                      PlanCase{"a QuickTime link by its address",
                               [](UserProfile& p) { p.ToonQuickTime = true; },
                               "http://kids.example/film.QTL",
                               MediaProbe{"text/plain", true},
                               {system("qtl", &UserProfile::ToonQuickTime)},
                               MediaOutcome::handled},
                      PlanCase{"a QuickTime link of the QuickTime type is handed over twice",
                               [](UserProfile& p) { p.ToonQuickTime = true; },
                               "http://kids.example/film.qtl",
                               MediaProbe{"video/quicktime", true},
                               {system("qtl", &UserProfile::ToonQuickTime),
                                system("qt", &UserProfile::ToonQuickTime)},
                               MediaOutcome::handled},
                      PlanCase{"a large QuickTime film is no descriptor",
                               [](UserProfile& p) { p.ToonQuickTime = true; },
                               "http://kids.example/film.qt",
                               MediaProbe{"video/quicktime", false},
                               {},
                               MediaOutcome::none}));

// ---- the probe's answer from the headers ----

struct ProbeCase
{
    const char* name;
    // When false, the type and length of the row must be ignored: the last row passes a type and a
    // length of 10, yet expects no type and a large answer.
    bool responded;
    std::string type;
    // Nothing means that the header is absent, which is kept apart from a header whose text is no
    // number, although both count as small.
    std::optional<std::string> length;
    MediaProbe probe;
};

void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProbeTest : public ::testing::TestWithParam<ProbeCase>
{};

TEST_P(ProbeTest, ReadsTheHeaders)
{
    const ProbeCase& c = GetParam();
    const MediaProbe probe = MediaRules::probeFromHeaders(c.responded, c.type, c.length);
    // The fields are compared one by one, so a failure shows whether the type or the size was read
    // wrongly.
    EXPECT_EQ(probe.contentType, c.probe.contentType);
    EXPECT_EQ(probe.small, c.probe.small);
}

// The limit is 200 bytes inclusive: 200 is small, 201 is large. The row of nines does not fit a
// 64-bit integer and must still come out large, while the long run of zeros before 150 must come
// out small, so the number of digits alone cannot decide. A missing or unreadable length counts as
// small, but no answer at all counts as large; that lets a film whose probe failed still be chosen
// by its extension, as the ftp row of the plan table expects.
INSTANTIATE_TEST_SUITE_P(
    Media, ProbeTest,
    ::testing::Values(
        ProbeCase{"small", true, "video/x-ms-asf", "150", {"video/x-ms-asf", true}},
        ProbeCase{"200 bytes is still small", true, "video/x-ms-asf", "200", {"video/x-ms-asf", true}},
        ProbeCase{"201 bytes is large", true, "video/x-msvideo", "201", {"video/x-msvideo", false}},
        ProbeCase{"large", true, "video/mpeg", "52428800", {"video/mpeg", false}},
        ProbeCase{"a length past any number is large",
                  true,
                  "video/mpeg",
                  "99999999999999999999999999",
                  {"video/mpeg", false}},
        ProbeCase{"leading zeros", true, "video/mpeg", "000000000000000000000150", {"video/mpeg", true}},
        ProbeCase{"no length is small", true, "video/x-ms-wmv", std::nullopt, {"video/x-ms-wmv", true}},
        ProbeCase{
            "a length that is no number is small", true, "video/x-ms-wmv", "abc", {"video/x-ms-wmv", true}},
        ProbeCase{"no type", true, "", "5000", {"", false}},
        ProbeCase{"no answer: large without a type", false, "video/x-ms-asf", "10", {"", false}}));

// ---- the file name of a film ----

struct NameCase
{
    std::string address;
    std::optional<std::string> name; // nothing: refused
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.address;
}

class FileNameTest : public ::testing::TestWithParam<NameCase>
{};

TEST_P(FileNameTest, DecodesAndRefusesNamesOutsideTheFolder)
{
    // Compares optionals, so a refused address matches only an expected nothing and would not pass
    // as an empty name.
    EXPECT_EQ(MediaName::fileNameFor(GetParam().address), GetParam().name);
}

// The rows fix the order of the steps. A plain space ends the name before decoding, so "cut
// here.avi" gives "cut", while an encoded "%20" survives inside "my clip.avi" and is trimmed only
// at the ends. Folders are dropped again after decoding, so "..%2f..%2f..%2fetc%2fpasswd" leaves
// just "passwd". Decoding happens once: "100%25.avi" becomes "100%.avi" and its "%.a" is not read
// again. A "%" with nothing after it stays as it is. What ends up empty, as "." or "..", or with a
// control byte such as 0x0a or 0x7f is refused.
INSTANTIATE_TEST_SUITE_P(
    Media, FileNameTest,
    ::testing::Values(
        NameCase{"http://kids.example/films/My%20Clip.AVI", "my clip.avi"},
        NameCase{"http://kids.example/films/Mixed%2dCase%2DName.Wmv", "mixed-case-name.wmv"},
        NameCase{"http://kids.example/a/b/c/deep.mpg", "deep.mpg"},
        NameCase{"ftp://files.example/pub/Films/Dier.MOV", "dier.mov"},
        NameCase{"http://kids.example/films/%20%20padded.avi%20", "padded.avi"},
        NameCase{"http://kids.example/films/cut here.avi", "cut"},
        NameCase{"http://kids.example/films/%zzodd.avi", std::nullopt}, // "%zz" decodes to a NUL byte
        // A "%" before characters that are not hexadecimal counts them as 0: "%.a" is the byte 0x0a.
        NameCase{"http://kids.example/films/50%.avi", std::nullopt},
        NameCase{"http://kids.example/films/100%25.avi", "100%.avi"},
        NameCase{"http://kids.example/films/50%", "50%"},
        NameCase{"http://kids.example/films/%2e%2e", std::nullopt},
        NameCase{"http://kids.example/films/.", std::nullopt},
        NameCase{"http://kids.example/films/..", std::nullopt},
        NameCase{"http://kids.example/films/", std::nullopt},
        NameCase{"http://kids.example/films/%20", std::nullopt},
        NameCase{"http://kids.example/films/..%2f..%2f..%2fetc%2fpasswd", "passwd"},
        NameCase{"http://kids.example/films/a%0ab.avi", std::nullopt},
        NameCase{"http://kids.example/films/a%7fb.avi", std::nullopt},
        // No "/" from the ninth character on: the whole address, which holds "/", is refused.
        NameCase{"http://x.avi", std::nullopt}, NameCase{"clip.avi", "clip.avi"}));

// ---- the title ----

struct TitleCase
{
    // Raw bytes that need not be valid UTF-8, since an escape in an address can decode to any
    // byte.
    std::string fileName;
    std::string title;
};

void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.fileName;
}

class TitleTest : public ::testing::TestWithParam<TitleCase>
{};

// The limit of 26 applies to the characters kept from the name; the three dots of a shortened
// title come on top, making 29.
TEST_P(TitleTest, ShowsAtMost26Characters)
{
    EXPECT_EQ(MediaName::titleFor(GetParam().fileName), GetParam().title);
}

// With 22 letters and ".avi" the name has exactly 26 characters and stays whole. One letter more
// makes 27, so the first 26, ending in ".av", are kept and the dots added. In the accented row ten
// two-byte letters and "a" to "p" make up the 26 characters, which are 36 bytes; counting bytes
// would have stopped at "f". In the last row the single byte 0xe9 becomes the two-byte UTF-8 form
// of the same letter.
INSTANTIATE_TEST_SUITE_P(
    Media, TitleTest,
    ::testing::Values(TitleCase{"clip.avi", "clip.avi"},
                      TitleCase{"abcdefghijklmnopqrstuv.avi", "abcdefghijklmnopqrstuv.avi"},     // 26
                      TitleCase{"abcdefghijklmnopqrstuvw.avi", "abcdefghijklmnopqrstuvw.av..."}, // 27
                      TitleCase{"", ""},
                      // Characters, not bytes: an accented name is cut between letters.
                      TitleCase{
                          "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                          "abcdefghijklmnopq.avi",
                          "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                          "abcdefghijklmnop..."},
                      // A name that is no UTF-8 (a Latin-1 escape) is shown as Windows-1252.
                      TitleCase{"caf\xe9.avi", "caf\xc3\xa9.avi"}));

// ---- the cache ----

TEST(MediaCacheTest, FindsAFileRegardlessOfLetterCase)
{
    test::TempDir folder;
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the lookups below.
    std::ofstream(folder / "Clip.AVI") << "film";
    std::filesystem::create_directory(folder / "clip.mpg"); // a folder is no cached film
    // The answer carries the name as it is on disk, not as it was asked for: on a file system that
    // minds letter case, "clip.avi" would not open "Clip.AVI". The names asked for are in lower
    // case, the form fileNameFor gives them.
    EXPECT_EQ(MediaName::cachedFile(folder.path(), "clip.avi"), folder / "Clip.AVI");
    EXPECT_EQ(MediaName::cachedFile(folder.path(), "clip.mpg"), std::nullopt);
    EXPECT_EQ(MediaName::cachedFile(folder.path(), "other.avi"), std::nullopt);
    // A folder that does not exist is an ordinary miss, not an error that throws.
    EXPECT_EQ(MediaName::cachedFile(folder / "missing", "clip.avi"), std::nullopt);
}

} // namespace
} // namespace zoobrix
