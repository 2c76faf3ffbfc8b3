/*
 * Runs ThemePackage against real folders and zip files in a temporary folder. PackageTest lays out
 * a small data folder; its tests export a theme, unpack a package or copy a theme out of the
 * downloads folder, and compare names and bytes with what was there before. The hostile cases take
 * packages built by RawZip, or an exported one that was spoiled, and compare digests of the whole
 * temporary folder from before and after unpacking. The name tests need no folder and check which
 * theme name comes out of a path or address.
 */
#include "platform/ziparchive.h"
#include "support/rawzip.h"
#include "support/tempdir.h"
#include "themes/bitmap.h"
#include "themes/themepackage.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <zip.h>

namespace zoobrix::test {
namespace {

namespace fs = std::filesystem;

// A data folder with a themes folder holding the theme "Dieren" (two links, one of them without a
// picture, and its three URL lists), an empty downloads folder and a folder beside them that no package
// may reach.
class PackageTest : public testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so a test may delete or overwrite these
    // files without disturbing another.
    PackageTest()
    {
        fs::create_directories(themes());
        fs::create_directories(downloads());
        fs::create_directories(m_data / "elsewhere");
        writeBytes(themes() / "20070619222217.zld",
                   "[LinkProp]\r\nURL=http://a.example/\r\nID=20070619222217\r\n");
        writeBytes(themes() / "20070619222217.bmp", encodeBmp(Bitmap(70, 70, 0xFF336699u)));
        writeBytes(themes() / "20070619222218.zld", "[LinkProp]\r\nURL=http://b.example/\r\n");
        writeBytes(themes() / "20070619222219.bmp", encodeBmp(Bitmap(4, 4, 0xFF00FF00u)));
        writeBytes(themes() / "20070619222219.zld", "[LinkProp]\r\nURL=http://c.example/\r\n");
        // Four lines name three links, and the order is not that of the numbers, so an export that
        // sorted its links or packed 20070619222217 twice would show.
        writeBytes(themes() / "Dieren.llt",
                   "20070619222219\r\n20070619222217\r\n20070619222218\r\n20070619222217\r\n");
        writeBytes(themes() / "Dieren.zvu", "http://kids.example\r\n");
        writeBytes(themes() / "Dieren.zou", "http://bad.example\r\n");
        // An empty file still belongs to the theme: the export must give it an entry and the
        // import must create it.
        writeBytes(themes() / "Dieren.zpu", "");
        writeBytes(themes() / "Vogels.llt", "20070619222217\r\n");
    }

    fs::path themes() const { return m_data / "themas"; }
    fs::path downloads() const { return m_data / "downloads"; }
    ThemePackage package() const { return ThemePackage(themes(), downloads()); }

    // Reads the names in archive order. EXPECT_TRUE does not leave the function, so the loop tests
    // reader again; a file that cannot be opened gives a failure and an empty list.
    std::vector<std::string> entryNames(const fs::path& file) const
    {
        std::vector<std::string> names;
        auto reader = ZipReader::open(file);
        EXPECT_TRUE(reader);
        for (std::uint64_t i = 0; reader && i < reader->entryCount(); ++i) {
            names.push_back(reader->entry(i)->name);
        }
        return names;
    }

    // Must stay above m_data, whose initialiser uses it: members are initialised in the order of
    // their declaration.
    TempDir m_root;
    fs::path m_data = m_root.path() / "zoobrix2";
};

TEST_F(PackageTest, ExportHoldsTheFilesInListOrderUnderBareNamesDeflatedAtTheHighestLevel)
{
    const fs::path file = m_root / "Dieren.zpk";
    ASSERT_TRUE(package().exportTheme("Dieren", file));
    // The link named twice is packed once; the link without a picture brings its data alone.
    EXPECT_EQ(entryNames(file),
              (std::vector<std::string>{"20070619222219.bmp", "20070619222219.zld", "20070619222217.bmp",
                                        "20070619222217.zld", "20070619222218.zld", "Dieren.llt",
                                        "Dieren.zou", "Dieren.zvu", "Dieren.zpu"}));
    // Opened with libzip itself, because the compression method of each entry is wanted here and
    // not just its name.
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat), 0);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
    }
    zip_discard(archive);
}

TEST_F(PackageTest, ExportThenImportGivesTheSameBytes)
{
    const fs::path file = m_root / "Dieren.zpk";
    ASSERT_TRUE(package().exportTheme("Dieren", file));
    const fs::path other = m_root / "other" / "themas";
    fs::create_directories(other);
    const ThemePackage::UnpackResult result = ThemePackage::unpack(file, other);
    ASSERT_TRUE(result.ok) << result.error;
    std::map<std::string, std::string> expected = folderContents(themes());
    // Vogels.llt belongs to another theme and is not packed. The rest of the themes folder is what
    // Dieren consists of, so it must come back byte for byte.
    expected.erase("Vogels.llt");
    EXPECT_EQ(folderContents(other), expected);
    // Nothing is left beside the target.
    EXPECT_EQ(folderContents(m_root / "other").size(), expected.size() + 1);
}

TEST_F(PackageTest, ExportOfAThemeWithoutFavouritesListPacksItsUrlLists)
{
    // Leeg has a .zvu file and no .llt, .zou or .zpu, so the export has to pass over the files
    // that are missing instead of failing.
    writeBytes(themes() / "Leeg.zvu", "x\r\n");
    const fs::path file = m_root / "Leeg.zpk";
    ASSERT_TRUE(package().exportTheme("Leeg", file));
    EXPECT_EQ(entryNames(file), std::vector<std::string>{"Leeg.zvu"});
    // A theme with no files at all gives an archive without entries, not a missing file.
    ASSERT_TRUE(package().exportTheme("Niets", m_root / "Niets.zpk"));
    EXPECT_TRUE(entryNames(m_root / "Niets.zpk").empty());
}

TEST_F(PackageTest, ImportUnderANewNameCopiesTheListItsLinksAndUrlLists)
{
    const fs::path file = m_root / "Dieren.zpk";
    ASSERT_TRUE(package().exportTheme("Dieren", file));
    // With this file gone from the themes folder, finding it there at the end proves that the copy
    // brought it from the downloads folder.
    fs::remove(themes() / "20070619222218.zld");
    ASSERT_TRUE(ThemePackage::unpack(file, downloads()).ok);
    ASSERT_TRUE(package().copyFromDownloads("Dieren", "Beesten"));
    EXPECT_EQ(readBytes(themes() / "Beesten.llt"), readBytes(themes() / "Dieren.llt"));
    for (const char* extension : {".zvu", ".zou", ".zpu"}) {
        // Checked apart from the bytes because Dieren.zpu is empty: equal contents alone might not
        // tell an empty copy from a missing one.
        EXPECT_TRUE(fs::exists(themes() / (std::string("Beesten") + extension))) << extension;
        EXPECT_EQ(readBytes(themes() / (std::string("Beesten") + extension)),
                  readBytes(themes() / (std::string("Dieren") + extension)));
    }
    EXPECT_EQ(readBytes(themes() / "20070619222218.zld"), "[LinkProp]\r\nURL=http://b.example/\r\n");
    EXPECT_TRUE(readBmpFile(themes() / "20070619222219.bmp"));
    // A package without the named list copies nothing and says so.
    EXPECT_FALSE(package().copyFromDownloads("Onbekend", "Nieuw"));
    // The failed copy must not leave a list behind, since a list file is what makes the new theme
    // appear.
    EXPECT_FALSE(fs::exists(themes() / "Nieuw.llt"));
}

TEST_F(PackageTest, CopyingFollowsNoListLineOutOfTheFolders)
{
    // The themes and downloads folders lie side by side, so "../elsewhere/x" leads to the same
    // file from either one. The list itself is still copied and the call succeeds; only the links
    // on such lines are passed over.
    writeBytes(downloads() / "Boos.llt", "../elsewhere/x\r\n..\r\n/etc/passwd\r\n");
    writeBytes(downloads() / "x.zld", "[LinkProp]\r\n");
    writeBytes(m_data / "elsewhere" / "x.zld", "kept");
    EXPECT_TRUE(package().copyFromDownloads("Boos", "Boos"));
    EXPECT_EQ(readBytes(m_data / "elsewhere" / "x.zld"), "kept");
    // Both names are checked, the one read from and the one written to. "../Boos" would put the
    // list straight into the data folder, which is where the last check looks.
    EXPECT_FALSE(package().copyFromDownloads("../elsewhere/x", "y"));
    EXPECT_FALSE(package().copyFromDownloads("Boos", "../Boos"));
    EXPECT_FALSE(fs::exists(m_data / "Boos.llt"));
}

// One row for either name function: the text given to it and the theme name expected back.
struct NameCase
{
    const char* input;
    const char* name;
};

class PackageFileName : public testing::TestWithParam<NameCase>
{};

TEST_P(PackageFileName, IsTheFileNameWithoutItsFirstPackageExtension)
{
    EXPECT_EQ(ThemePackage::nameFromPackageFile(GetParam().input), GetParam().name);
}

// Only the first ".zpk" is taken out, in any letter case, and what follows it stays:
// "Dieren.Zpk.zpk" loses ".Zpk" and becomes "Dieren.zpk". A name without the extension is kept as
// it is.
INSTANTIATE_TEST_SUITE_P(Names, PackageFileName,
                         testing::Values(NameCase{"/home/ouder/Dieren.zpk", "Dieren"},
                                         NameCase{"/home/ouder/Dieren.ZPK", "Dieren"},
                                         NameCase{"Dieren.Zpk.zpk", "Dieren.zpk"},
                                         NameCase{"/a/b/Los", "Los"},
                                         NameCase{"/a/Een thema.zpk", "Een thema"}));

class DownloadAddressName : public testing::TestWithParam<NameCase>
{};

TEST_P(DownloadAddressName, IsTheDecodedAddressAfterItsFirst32Characters)
{
    EXPECT_EQ(ThemePackage::nameFromDownloadAddress(GetParam().input), GetParam().name);
}

// "http://127.0.0.1:8080/pakketten/" is 32 characters long.
INSTANTIATE_TEST_SUITE_P(
    Addresses, DownloadAddressName,
    testing::Values(NameCase{"http://127.0.0.1:8080/pakketten/Dieren.zpk", "Dieren"},
                    NameCase{"http://127.0.0.1:8080/pakketten/Wilde%20dieren.zpk", "Wilde dieren"},
                    NameCase{"http://127.0.0.1:8080/pakketten/Wilde dieren.zpk", "Wilde"},
                    NameCase{"http://127.0.0.1:8080/pakketten/Dieren.ZPK?x=1", "Dieren"},
                    NameCase{"http://example.org/short/x.zpk", ""}, NameCase{"", ""},
                    NameCase{"http://127.0.0.1:8080/pakketten/%2e%2e%2fetc.zpk", "../etc"},
                    // A "%" at the end, or with one character after it, stays as it is: it made a NUL byte
                    // ("Dieren\0") or read a missing digit as 0 ("Dieren@").
                    NameCase{"http://127.0.0.1:8080/pakketten/Dieren%", "Dieren%"},
                    NameCase{"http://127.0.0.1:8080/pakketten/Dieren%4", "Dieren%4"}));

// Letters outside ASCII are accepted as UTF-8, such as the two bytes C3 A9, while FF FE is not
// valid UTF-8 and is refused. The name with a NUL is built with its length, or the string would
// end at "a".
TEST(ThemePackageName, UsableNamesAreFileNamesOfPrintableText)
{
    EXPECT_TRUE(ThemePackage::isUsableName("Wilde dieren"));
    EXPECT_TRUE(ThemePackage::isUsableName("Dieren\xc3\xa9"));
    for (const std::string& name :
         {std::string(""), std::string("../etc"), std::string(".."), std::string("a\\b"), std::string("a\tb"),
          std::string("a\0b", 3), std::string("\xff\xfe")}) {
        EXPECT_FALSE(ThemePackage::isUsableName(name)) << name;
    }
}

// Hostile packages: what each does to the target folder.
struct HostileCase
{
    // Also becomes the name of the test, so it must be unique and hold only letters, digits and
    // underscores.
    const char* title;
    // Called once the fixture has filled the folders, so a case can export the theme it finds
    // under root.
    std::function<std::string(const fs::path& root)> make; // the package's bytes
    bool refused;
    std::vector<std::string> added; // files that appear in the themes folder when it is not refused
};

// PackageTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class HostilePackage : public PackageTest, public testing::WithParamInterface<HostileCase>
{};

std::string zipOf(std::vector<RawZip::Entry> entries)
{
    RawZip zip;
    for (auto& entry : entries) {
        zip.add(std::move(entry));
    }
    return zip.bytes();
}

// Every file under folder with a digest of its bytes (packages are large to print).
std::map<std::string, std::size_t> digests(const fs::path& folder)
{
    // The hashes are compared only within one run of the program, which is as far as std::hash
    // promises equal results for equal input.
    std::map<std::string, std::size_t> result;
    for (const auto& [name, bytes] : folderContents(folder)) {
        result[name] = std::hash<std::string>{}(bytes);
    }
    return result;
}

TEST_P(HostilePackage, ChangesNothingOutsideTheTargetFolderAndNoExistingTheme)
{
    const fs::path file = m_root / "Boos.zpk";
    writeBytes(file, GetParam().make(m_root.path()));
    // Taken after the package is written, so the package file itself is among the files that must
    // stay unchanged.
    const auto before = digests(m_root.path());
    const ThemePackage::UnpackResult result = ThemePackage::unpack(file, themes());
    const auto after = digests(m_root.path());
    EXPECT_EQ(result.ok, !GetParam().refused) << result.error;
    // Every file that was there is unchanged, and the only new files are the expected ones in the themes
    // folder.
    std::map<std::string, std::size_t> expected = before;
    for (const std::string& name : GetParam().added) {
        const std::string path = "zoobrix2/themas/" + name;
        // try_emplace leaves a file that was there before with its old digest. For a new file the
        // digest is taken from the result, so its presence is checked and not its contents; if it
        // is missing, the key with 0 makes the maps differ.
        expected.try_emplace(path, after.contains(path) ? after.at(path) : 0);
    }
    EXPECT_EQ(after, expected);
}

// Must be defined above INSTANTIATE_TEST_SUITE_P, which reads it during static initialisation, and
// that runs from top to bottom within a source file.
const std::vector<HostileCase> hostileCases = {
    {"ParentFolderNames",
     [](const fs::path&) {
         // Only the last part of an entry's name counts: "../../elsewhere/evil2.llt" is written as
         // evil2.llt in the target. ".." and "./." leave no usable name and are passed over
         // without refusing the package.
         return zipOf({{"../evil.zld", "x"}, {"../../elsewhere/evil2.llt", "y"}, {"..", "z"}, {"./.", "z"}});
     },
     false,
     {"evil.zld", "evil2.llt"}},
    {"AbsoluteNames",
     [](const fs::path&) {
         return zipOf({{"/tmp/abs.zvu", "x"}});
     },
     false,
     {"abs.zvu"}},
    {"BackslashNames",
     [](const fs::path&) {
         // A backslash separates folders here too, even where the file system allows it in a name,
         // so "C:\temp\d.zpu" becomes d.zpu.
         return zipOf({{"..\\..\\elsewhere\\back.zou", "x"}, {"C:\\temp\\d.zpu", "d"}});
     },
     false,
     {"back.zou", "d.zpu"}},
    {"OnlyThemeFilesAndNoControlCharacters",
     [](const fs::path&) {
         // One entry of six is kept. The extension is matched in any letter case and written as it
         // was, and ".zld" is nothing but an extension, without a name before it.
         return zipOf({{"run.sh", "#!/bin/sh"},
                       {"notes.txt", "x"},
                       {"bad\x01name.zld", "x"},
                       {".zld", "x"},
                       {"folder/", ""},
                       {"ok.BMP", "b"}});
     },
     false,
     {"ok.BMP"}},
    {"SymbolicLinkEntry",
     [](const fs::path&) {
         RawZip::Entry link{"link.zld", "/etc/passwd"};
         // The file type bits, in octal: 0120000 marks a symbolic link and 0020000 a character
         // device. Both entries are passed over while the ordinary files beside them are still
         // unpacked.
         link.unixMode = 0120777;
         RawZip::Entry device{"dev.zld", ""};
         device.unixMode = 0020644;
         // Permission bits without a file type, as many tools write them: a file.
         RawZip::Entry bare{"bare.zld", "b"};
         bare.unixMode = 0644;
         return zipOf({link, device, {"real.zld", "r"}, bare});
     },
     false,
     {"real.zld", "bare.zld"}},
    {"DuplicateNamesTheLastWins",
     [](const fs::path&) {
         // The names differ only in case and count as one file. It gets the spelling of the first
         // entry; which bytes it holds is checked in a test of its own further down.
         return zipOf({{"dup.zld", "first"}, {"DUP.zld", "second"}});
     },
     false,
     {"dup.zld"}},
    {"ZipBomb",
     [](const fs::path&) {
         // 257 MiB of zeros that pack to a small file, unpacked under the default limits.
         // first.zld comes before it and must not appear either: a refused package leaves nothing
         // behind.
         RawZip::Entry bomb{"Dieren.llt", std::string(257u * 1024 * 1024, '\0')};
         bomb.deflate = true;
         return zipOf({{"first.zld", "x"}, bomb});
     },
     true,
     {}},
    {"Truncated",
     [](const fs::path& root) {
         const ThemePackage exporter(root / "zoobrix2" / "themas", root / "zoobrix2" / "downloads");
         EXPECT_TRUE(exporter.exportTheme("Dieren", root / "whole.zpk"));
         std::string bytes = readBytes(root / "whole.zpk");
         fs::remove(root / "whole.zpk");
         // A zip archive has its central directory at the end, so the first half has lost the
         // table of its entries.
         return bytes.substr(0, bytes.size() / 2);
     },
     true,
     {}},
    {"DamagedData",
     [](const fs::path& root) {
         const ThemePackage exporter(root / "zoobrix2" / "themas", root / "zoobrix2" / "downloads");
         EXPECT_TRUE(exporter.exportTheme("Dieren", root / "whole.zpk"));
         std::string bytes = readBytes(root / "whole.zpk");
         fs::remove(root / "whole.zpk");
         // Inverts 40 bytes near the start. The central directory at the end stays whole, so the
         // damage lies in the entries themselves.
         for (std::size_t i = 100; i < 140; ++i) {
             bytes[i] = static_cast<char>(~bytes[i]);
         }
         return bytes;
     },
     true,
     {}},
    {"NotAZipArchive", [](const fs::path&) { return std::string("Dit is geen pakket.\r\n"); }, true, {}},
    {"Empty", [](const fs::path&) { return std::string(); }, true, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostilePackage, testing::ValuesIn(hostileCases),
                         [](const testing::TestParamInfo<HostileCase>& param) { return param.param.title; });

TEST_F(PackageTest, TheLastOfTwoEntriesOfOneNameIsKept)
{
    writeBytes(m_root / "dup.zpk", zipOf({{"dup.zld", "first"}, {"DUP.zld", "second"}}));
    ASSERT_TRUE(ThemePackage::unpack(m_root / "dup.zpk", themes()).ok);
    EXPECT_EQ(readBytes(themes() / "dup.zld"), "second");
    // Needs a file system that tells letter cases apart; elsewhere DUP.zld would be found as
    // dup.zld.
    EXPECT_FALSE(fs::exists(themes() / "DUP.zld"));
}

TEST_F(PackageTest, AnExistingThemeIsReplacedByAWholePackage)
{
    // The fixture's Vogels.llt holds a link ID, so reading "new" afterwards shows that the old
    // file was replaced and not kept or added to.
    writeBytes(m_root / "Vogels.zpk", zipOf({{"Vogels.llt", "new\r\n"}}));
    ASSERT_TRUE(ThemePackage::unpack(m_root / "Vogels.zpk", themes()).ok);
    EXPECT_EQ(readBytes(themes() / "Vogels.llt"), "new\r\n");
}

// The limits are bytes for one entry and bytes for the whole package, counted unpacked: the
// entries are deflated and would otherwise fit easily. Four times 1000 is 4000, which is over 3500
// but may equal 4000, and 1000 may equal the entry limit but not pass 999.
TEST_F(PackageTest, ThePackageLimitCountsAllEntriesTogether)
{
    RawZip zip;
    for (int i = 0; i < 4; ++i) {
        RawZip::Entry entry{"part" + std::to_string(i) + ".zld", std::string(1000, 'a')};
        entry.deflate = true;
        zip.add(entry);
    }
    writeBytes(m_root / "big.zpk", zip.bytes());
    const auto before = digests(m_root.path());
    EXPECT_FALSE(ThemePackage::unpack(m_root / "big.zpk", themes(), {1000, 3500}).ok);
    // The first three entries, 3000 bytes, fit within the limit, yet none of them may remain after
    // the refusal.
    EXPECT_EQ(digests(m_root.path()), before);
    EXPECT_TRUE(ThemePackage::unpack(m_root / "big.zpk", themes(), {1000, 4000}).ok);
    EXPECT_FALSE(ThemePackage::unpack(m_root / "big.zpk", downloads(), {999, 4000}).ok);
}

TEST_F(PackageTest, TenThousandEntriesAreAllUnpacked)
{
    RawZip zip;
    // Each file holds its own number, so L9999.zld with "9999" shows that names and contents did
    // not get mixed up.
    for (int i = 0; i < 10000; ++i) {
        zip.add("L" + std::to_string(i) + ".zld", std::to_string(i));
    }
    writeBytes(m_root / "many.zpk", zip.bytes());
    const ThemePackage::UnpackResult result = ThemePackage::unpack(m_root / "many.zpk", downloads());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.written.size(), 10000u);
    EXPECT_EQ(readBytes(downloads() / "L9999.zld"), "9999");
    EXPECT_EQ(folderContents(downloads()).size(), 10000u);
}

TEST_F(PackageTest, AMissingTargetFolderOrPackageFails)
{
    ASSERT_TRUE(package().exportTheme("Dieren", m_root / "Dieren.zpk"));
    // unpack does not create its target folder. The last check passes a folder where the package
    // file should be.
    EXPECT_FALSE(ThemePackage::unpack(m_root / "Dieren.zpk", m_root / "nowhere").ok);
    EXPECT_FALSE(ThemePackage::unpack(m_root / "missing.zpk", themes()).ok);
    EXPECT_FALSE(ThemePackage::unpack(m_root.path(), themes()).ok);
}

} // namespace
} // namespace zoobrix::test
