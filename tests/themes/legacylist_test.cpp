/*
 * Checks what reading a favourites list with old "name=address" lines does to the themes folder.
 * The table-driven test writes Oud.llt, reads it through the storage, then compares the rewritten
 * list, the new link data files and the set of files with the expected ones. Two more tests follow
 * a converted link to its picture and its character encoding. The conversion is a side effect of
 * readLinkList, so the file checks have to come after that call.
 */
#include "storagefixture.h"

namespace zoobrix {
namespace {

using test::readBytes;
using test::StorageTest;
using test::writeBytes;

// Builds the exact bytes expected in a new .zld file: an old line supplies just a name and an
// address, so the texts stay empty and both sizes are -1.
std::string linkData(const std::string& url, const std::string& id)
{
    return "[LinkProp]\r\nURL=" + url + "\r\nID=" + id +
           "\r\nHint=\r\nBeschrijving=\r\nhoogte=-1\r\nbreedte=-1\r\n";
}

// A favourites list as the earlier version kept it, and what reading it leaves in the themes folder.
struct LegacyCase
{
    const char* name;
    std::string list;              // the favourites list before reading
    std::string listAfter;         // the favourites list after reading
    std::vector<std::string> made; // link data files written, as "id" (URL checked below)
    // Runs parallel to made: the test reads urls[i] for made[i], so a row with fewer addresses
    // than ids would index past the end.
    std::vector<std::string> urls;
};

class LegacyListTest : public StorageTest, public testing::WithParamInterface<LegacyCase>
{};

TEST_P(LegacyListTest, IsConvertedOnFirstRead)
{
    const LegacyCase& c = GetParam();
    writeBytes(theme("Oud.llt"), c.list);
    // Taken after Oud.llt is written, so that a file added later can only come from the reading.
    const std::set<std::string> before = allFiles();

    EXPECT_TRUE(m_storage.readLinkList("Oud").listExists);
    EXPECT_EQ(readBytes(theme("Oud.llt")), c.listAfter);

    // Comparing whole sets catches an extra file as well as a missing one, which matters for the
    // row with "../../evil".
    std::set<std::string> expectedFiles = before;
    for (std::size_t i = 0; i < c.made.size(); ++i) {
        expectedFiles.insert("themas/" + c.made[i] + ".zld");
        EXPECT_EQ(readBytes(theme(c.made[i] + ".zld")), linkData(c.urls[i], c.made[i])) << c.made[i];
    }
    EXPECT_EQ(allFiles(), expectedFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LegacyListTest,
    testing::Values(
        LegacyCase{"twoLines",
                   "X.bmp=http://x.example/\r\nY.bmp=http://y.example/a=b\r\n",
                   "X\r\nY\r\n",
                   {"X", "Y"},
                   {"http://x.example/", "http://y.example/a=b"}},
        LegacyCase{"upperCaseMarkerKeepsBmp",
                   "X.BMP=http://x.example/\r\n",
                   "X.BMP\r\n",
                   {"X.BMP"},
                   {"http://x.example/"}},
        LegacyCase{"onlyFirstBmpRemoved", "a.bmp.bmp=http://a/\r\n", "a.bmp\r\n", {"a.bmp"}, {"http://a/"}},
        LegacyCase{"laterLinesWithoutBmp",
                   "X.bmp=http://x/\r\nplain=http://p/\r\n",
                   "X\r\nplain\r\n",
                   {"X", "plain"},
                   {"http://x/", "http://p/"}},
        LegacyCase{"onlyLaterLineIsLegacy",
                   "20070619222217\r\nX.bmp=http://x/\r\n",
                   "20070619222217\r\nX.bmp=http://x/\r\n",
                   {},
                   {}},
        LegacyCase{"idLinesAndEmptyLinesStay",
                   "X.bmp=http://x/\r\n20070619222217\r\n\r\n",
                   "X\r\n20070619222217\r\n\r\n",
                   {"X"},
                   {"http://x/"}},
        LegacyCase{
            "hostileNamesGetNoFile",
            "../../evil.bmp=http://e/\r\n/etc/passwd.bmp=http://p/\r\n.bmp=http://n/\r\n..=http://d/\r\n",
            "../../evil\r\n/etc/passwd\r\n\r\n..\r\n",
            {},
            {}}),
    [](const testing::TestParamInfo<LegacyCase>& param) { return param.param.name; });

TEST_F(StorageTest, ConvertedLegacyLinkUsesItsOldPicture)
{
    // The file is X.bmp but the list says x.bmp, so the match has to ignore letter case. Y has no
    // picture, hence one favourite instead of two.
    writeBytes(theme("X.bmp"), encodeBmp(picture()));
    writeBytes(theme("Oud.llt"), "x.bmp=http://x.example/\r\nY.bmp=http://y.example/\r\n");
    const LinkList list = m_storage.readLinkList("Oud");
    ASSERT_EQ(list.favourites.size(), 1u);
    EXPECT_EQ(list.favourites[0].record.ID, "x");
    EXPECT_EQ(list.favourites[0].record.URL, "http://x.example/");
    EXPECT_EQ(list.favourites[0].picture, picture());
    EXPECT_EQ(readBytes(theme("X.bmp")), encodeBmp(picture()));
    EXPECT_TRUE(std::filesystem::exists(theme("x.zld")));
}

TEST_F(StorageTest, LegacyCharactersBecomeWindows1252LinkData)
{
    // The byte E9 is kept inside the list and the link data, while the file name holds the same
    // letter as UTF-8, C3 A9.
    writeBytes(theme("Oud.llt"), "caf\xE9.bmp=http://x/\xE9\r\n");
    m_storage.readLinkList("Oud");
    EXPECT_EQ(readBytes(theme("Oud.llt")), "caf\xE9\r\n");
    EXPECT_EQ(readBytes(theme("caf\xC3\xA9.zld")), linkData("http://x/\xE9", "caf\xE9"));
}

} // namespace
} // namespace zoobrix
