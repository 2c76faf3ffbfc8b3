/*
 * Exercises ThemeStorage against real files in a temporary folder: listing, creating, copying,
 * merging and deleting themes. A theme is up to four files that share a name and differ in
 * extension (.llt, .zvu, .zou, .zpu), and the .llt file decides whether the theme exists. Each
 * test writes raw bytes with writeBytes, calls the storage, then compares the bytes or the set of
 * files left on disk. Names are looked up without regard to letter case, while the checks
 * themselves use exact file names, so the tests need a file system that tells case apart.
 */
#include "storagefixture.h"

#include <algorithm>

namespace zoobrix {
namespace {

using test::readBytes;
using test::StorageTest;
using test::writeBytes;

using ThemeListTest = StorageTest;

// Takes its argument by value, so the caller's list keeps its order. Tests need this because
// directory iteration has no guaranteed order.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ThemeListTest, ListsFavouritesListsOfAnyCaseAsTheSpecialRuleNamesThem)
{
    // Just a lower-case ".llt" is cut off, and once: "Dieren.llt" gives "Dieren" and "a.llt.llt"
    // gives "a.llt", but "Muziek.LLT" keeps its ending as part of the name. The .zvu file, the
    // bare "llt" and the folder "map.llt" give no name.
    writeBytes(theme("Dieren.llt"), "");
    writeBytes(theme("Muziek.LLT"), "");
    writeBytes(theme("a.llt.llt"), "");
    writeBytes(theme(".verborgen.llt"), "");
    writeBytes(theme("Dieren.zvu"), "");
    writeBytes(theme("llt"), "");
    std::filesystem::create_directory(theme("map.llt"));

    EXPECT_EQ(sorted(m_storage.listThemes()),
              (std::vector<std::string>{".verborgen", "Dieren", "Muziek.LLT", "a.llt"}));
    EXPECT_TRUE(m_storage.themeExists("dieren"));
    EXPECT_TRUE(m_storage.themeExists("MUZIEK.llt"));
    // The theme is listed as "Muziek.LLT", so its name without the ending finds nothing.
    EXPECT_FALSE(m_storage.themeExists("Muziek"));
    EXPECT_FALSE(m_storage.themeExists("map"));
    // Which theme comes first depends on the directory order, so this checks just that the text
    // for "no theme" is not returned.
    EXPECT_NE(m_storage.firstThemeName(), "Geen thema aanwezig");
}

TEST_F(ThemeListTest, NoThemesOrNoFolder)
{
    EXPECT_TRUE(m_storage.listThemes().empty());
    EXPECT_EQ(m_storage.firstThemeName(), "Geen thema aanwezig");
    // Neither folder exists, and the queries must still answer as for an empty storage instead of
    // throwing.
    const ThemeStorage nowhere(m_root / "missing", m_root / "missing2");
    EXPECT_TRUE(nowhere.listThemes().empty());
    EXPECT_FALSE(nowhere.themeExists("Dieren"));
    EXPECT_EQ(nowhere.firstThemeName(), "Geen thema aanwezig");
}

using CreateTest = StorageTest;

TEST_F(CreateTest, WritesFourEmptyFilesAndEmptiesOldOnes)
{
    // An old list with content shows that creating empties a file and does not merely leave it in
    // place.
    writeBytes(theme("Dieren.zou"), "http://bad.example/\r\n");
    ASSERT_TRUE(m_storage.createTheme("Dieren"));
    for (const char* extension : {".llt", ".zou", ".zvu", ".zpu"}) {
        EXPECT_TRUE(std::filesystem::exists(theme(std::string("Dieren") + extension))) << extension;
        EXPECT_EQ(readBytes(theme(std::string("Dieren") + extension)), "") << extension;
    }
    EXPECT_EQ(m_storage.listThemes(), std::vector<std::string>{"Dieren"});
}

TEST_F(CreateTest, NameInOtherLettersUsesTheExistingFiles)
{
    // The two files differ in letter case from each other and from the name asked for, so each
    // kind has to be matched by itself.
    writeBytes(theme("dieren.llt"), "a\r\n");
    writeBytes(theme("DIEREN.zvu"), "http://kids.example/\r\n");
    ASSERT_TRUE(m_storage.themeExists("Dieren"));
    ASSERT_TRUE(m_storage.createTheme("Dieren"));
    EXPECT_EQ(m_storage.listThemes(), std::vector<std::string>{"dieren"});
    EXPECT_EQ(readBytes(theme("dieren.llt")), "");
    EXPECT_EQ(readBytes(theme("DIEREN.zvu")), "");
    // A second file beside "DIEREN.zvu" would give the theme two lists of the same kind. Kinds
    // without a file, such as .zou, get the name as typed.
    EXPECT_FALSE(std::filesystem::exists(theme("Dieren.zvu")));
    EXPECT_TRUE(std::filesystem::exists(theme("Dieren.zou")));
}

// Names that cannot be file names: every operation refuses them and writes nothing anywhere.
class InvalidNameTest : public StorageTest, public testing::WithParamInterface<std::string>
{};

TEST_P(InvalidNameTest, NothingIsWritten)
{
    writeBytes(theme("Dieren.llt"), "a\r\n");
    writeBytes(theme("Dieren.zvu"), "http://kids.example/\r\n");
    // Taken after the set-up, so any difference at the end comes from the refused calls.
    const std::set<std::string> before = allFiles();
    const std::string& name = GetParam();

    EXPECT_FALSE(m_storage.createTheme(name));
    EXPECT_FALSE(m_storage.copyTheme("Dieren", name));
    EXPECT_FALSE(m_storage.appendLink(name, picture(), "http://a/", "", -1, -1));
    EXPECT_FALSE(m_storage.writeLinkData(name, LinkRecord{}));
    EXPECT_FALSE(m_storage.updateLinkData(name, "http://a/", "", -1, -1));
    // Merging and deleting return nothing; the comparison of the file sets below is what checks
    // them.
    m_storage.mergeTheme(name, "Dieren");
    m_storage.deleteTheme(name);
    EXPECT_FALSE(m_storage.readLinkList(name).listExists);
    EXPECT_FALSE(m_storage.themeExists(name));

    EXPECT_EQ(allFiles(), before);
    // allFiles() walks the data folder alone. "../../x" seen from the themes folder lands one
    // level above that, in m_root, so it is looked for separately.
    EXPECT_FALSE(std::filesystem::exists(m_root / "x.llt"));
    EXPECT_FALSE(std::filesystem::exists(m_root / "x.zld"));
}

// The explicit length 3 keeps the zero byte inside the name; built from the literal alone, the
// string would end at "a". The 300 letters exceed the 255 that common file systems allow.
INSTANTIATE_TEST_SUITE_P(Names, InvalidNameTest,
                         testing::Values("", ".", "..", "../x", "../../x", "a/b", "/tmp/x", "..\\x",
                                         std::string("a\0b", 3), std::string(300, 'n')));

using CopyTest = StorageTest;

TEST_F(CopyTest, CopiesListsAsCrLfTextAndLeavesACheckFile)
{
    // Three kinds of line end: a bare LF with an unfinished last line, a bare CR, and CR LF. The
    // copy turns each into CR LF and ends the last line too, so "a\nb" becomes "a\r\nb\r\n".
    writeBytes(theme("Dieren.llt"), "a\nb");
    writeBytes(theme("Dieren.zvu"), "http://kids.example/\r");
    writeBytes(theme("Dieren.zou"), "http://bad.example/\r\n");
    putLink("a", "http://a/");

    ASSERT_TRUE(m_storage.copyTheme("dieren", "Kopie"));
    EXPECT_EQ(readBytes(theme("Kopie.llt")), "a\r\nb\r\n");
    EXPECT_EQ(readBytes(theme("Kopie.zvu")), "http://kids.example/\r\n");
    EXPECT_EQ(readBytes(theme("Kopie.zou")), "http://bad.example/\r\n");
    EXPECT_FALSE(std::filesystem::exists(theme("Kopie.zpu"))); // no source: skipped
    EXPECT_TRUE(std::filesystem::exists(downloads() / "Kopie.llt"));
    EXPECT_EQ(readBytes(downloads() / "Kopie.llt"), "");
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\nb"); // the source is left alone
    EXPECT_EQ(sorted(m_storage.listThemes()), (std::vector<std::string>{"Dieren", "Kopie"}));
}

TEST_F(CopyTest, TargetInOtherLettersIsOverwrittenInPlace)
{
    writeBytes(theme("Dieren.llt"), "a\r\n");
    writeBytes(theme("kopie.llt"), "oud\r\n");
    ASSERT_TRUE(m_storage.copyTheme("Dieren", "KOPIE"));
    EXPECT_EQ(readBytes(theme("kopie.llt")), "a\r\n");
    EXPECT_FALSE(std::filesystem::exists(theme("KOPIE.llt")));
}

TEST_F(CopyTest, FailsWhenTheCheckFileCannotBeWritten)
{
    writeBytes(theme("Dieren.llt"), "a\r\n");
    // remove() deletes a folder only when it is empty, which downloads still is here. The copy
    // must then fail before it writes to the themes folder.
    std::filesystem::remove(downloads());
    EXPECT_FALSE(m_storage.copyTheme("Dieren", "Kopie"));
    EXPECT_FALSE(std::filesystem::exists(theme("Kopie.llt")));
}

using MergeTest = StorageTest;

TEST_F(MergeTest, AppendsEachKindAndSkipsMissingOnes)
{
    writeBytes(theme("Dieren.llt"), "a\r\n");
    writeBytes(theme("Dieren.zvu"), "http://kids.example/\r\n");
    writeBytes(theme("Dieren.zpu"), "http://popup.example/\r\n");
    writeBytes(theme("Zoo.llt"), "a\r\nz\r\n");
    writeBytes(theme("Zoo.zvu"), "http://zoo.example/\r\n");
    writeBytes(theme("Zoo.zou"), "http://bad.example/\r\n");

    // The first name is the target and the second the source; both are typed in other letters than
    // the files.
    m_storage.mergeTheme("dieren", "ZOO");
    // Lines are appended without removing duplicates: "a" plus "a", "z" gives "a", "a", "z".
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\na\r\nz\r\n");
    EXPECT_EQ(readBytes(theme("Dieren.zvu")), "http://kids.example/\r\nhttp://zoo.example/\r\n");
    EXPECT_FALSE(std::filesystem::exists(theme("Dieren.zou")));             // no target: skipped
    EXPECT_EQ(readBytes(theme("Dieren.zpu")), "http://popup.example/\r\n"); // no source: unchanged
    EXPECT_EQ(readBytes(theme("Zoo.llt")), "a\r\nz\r\n");
}

TEST_F(MergeTest, ThemeAddedToItselfDoublesEveryList)
{
    writeBytes(theme("Dieren.llt"), "a\r\nb\r\n");
    // The bare LF shows that the lines already in the target are rewritten with CR LF as well, not
    // just the added ones.
    writeBytes(theme("Dieren.zvu"), "v\n");
    writeBytes(theme("Dieren.zou"), "o\r\n");
    writeBytes(theme("Dieren.zpu"), "");
    // Source and target are the same file, so its old content must be complete in memory before it
    // is overwritten.
    m_storage.mergeTheme("Dieren", "dieren");
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nb\r\na\r\nb\r\n");
    EXPECT_EQ(readBytes(theme("Dieren.zvu")), "v\r\nv\r\n");
    EXPECT_EQ(readBytes(theme("Dieren.zou")), "o\r\no\r\n");
    EXPECT_EQ(readBytes(theme("Dieren.zpu")), "");
}

using DeleteTest = StorageTest;

TEST_F(DeleteTest, RemovesTheFourListsAndLeavesLinkFiles)
{
    // The same link is listed by both Dieren and Zoo. Deleting its files along with Dieren would
    // break Zoo's list.
    putLink("20070619222217", "http://a/");
    writeBytes(theme("dieren.llt"), "20070619222217\r\n");
    writeBytes(theme("DIEREN.zou"), "");
    writeBytes(theme("Dieren.zvu"), "");
    writeBytes(theme("Zoo.llt"), "20070619222217\r\n");

    m_storage.deleteTheme("Dieren");
    // The walk reports folders as well as files, hence the entries "downloads" and "themas".
    EXPECT_EQ(allFiles(), (std::set<std::string>{"downloads", "themas", "themas/20070619222217.bmp",
                                                 "themas/20070619222217.zld", "themas/Zoo.llt"}));
    EXPECT_EQ(m_storage.readLinkList("Zoo").favourites.size(), 1u);
    EXPECT_EQ(m_storage.firstThemeName(), "Zoo");

    m_storage.deleteTheme("Dieren"); // nothing left to delete
    m_storage.deleteTheme("Zoo");
    EXPECT_EQ(m_storage.firstThemeName(), "Geen thema aanwezig");
}

} // namespace
} // namespace zoobrix
