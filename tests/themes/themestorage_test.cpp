/*
 * Checks ThemeStorage through the files it reads and leaves behind. A theme is a .llt list with
 * one link ID per line, and each ID leads to a .zld data file and a .bmp picture in the same
 * folder. The tests follow that path when reading, then go the other way: a new ID from the clock
 * m_now, the link data, the appended line, and lines removed or swapped. The fixture names are
 * aliases of StorageTest that only group the tests, so they share its helpers and starting time.
 */
#include "storagefixture.h"

#include <fstream>

namespace zoobrix {
namespace {

using test::readBytes;
using test::StorageTest;
using test::writeBytes;

using FavouritesTest = StorageTest;

// listExists is what tells a missing list from an empty one, since favourites is empty in both
// cases.
TEST_F(FavouritesTest, MissingListMeansNoList)
{
    const LinkList list = m_storage.readLinkList("Dieren");
    EXPECT_FALSE(list.listExists);
    EXPECT_TRUE(list.favourites.empty());
    EXPECT_FALSE(m_storage.readLinkAt("Dieren", 0));
}

TEST_F(FavouritesTest, EmptyListIsAThemeWithoutFavourites)
{
    writeBytes(theme("Dieren.llt"), "");
    const LinkList list = m_storage.readLinkList("Dieren");
    EXPECT_TRUE(list.listExists);
    EXPECT_TRUE(list.favourites.empty());
    EXPECT_TRUE(m_storage.themeExists("Dieren"));
}

TEST_F(FavouritesTest, ReadsLinksInListOrderWithAllFields)
{
    // The last argument holds further lines for the data file. The second link gets none, so both
    // its sizes read as -1.
    putLink("20070619222217", "http://www.kids.example/",
            "Hint=Dieren\r\nBeschrijving=oud\r\nhoogte=300\r\n"
            "breedte=400\r\n");
    putLink("20070619222218", "http://www.zoo.example/");
    // One link stands on two lines and must be returned twice; reading does not merge duplicates.
    writeBytes(theme("Dieren.llt"), "20070619222218\r\n20070619222217\r\n20070619222218\r\n");

    const LinkList list = m_storage.readLinkList("Dieren");
    ASSERT_TRUE(list.listExists);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"20070619222218", "20070619222217", "20070619222218"}));
    // The values follow the order of the record's fields: 300 is hoogte and 400 is breedte, with
    // Beschrijving after them. The picture file name is made from the ID.
    const LinkRecord expected{"http://www.kids.example/", "Dieren",        300, 400, "oud",
                              "20070619222217.bmp",       "20070619222217"};
    EXPECT_EQ(list.favourites[1].record, expected);
    EXPECT_EQ(list.favourites[1].picture, picture());
    EXPECT_EQ(list.favourites[0].record.hoogte, -1);
    EXPECT_EQ(list.favourites[0].record.breedte, -1);
}

TEST_F(FavouritesTest, UnreadableLinksAreLeftOutAndTheirLinesStay)
{
    // Only "a" and "z" have both files in order. Of the four between them, noData lacks its .zld,
    // noPicture its .bmp, badPicture has a .bmp that is no bitmap, and unknown has neither file.
    putLink("a", "http://a.example/");
    putLink("noPicture", "http://b.example/");
    std::filesystem::remove(theme("noPicture.bmp"));
    putLink("badPicture", "http://c.example/");
    writeBytes(theme("badPicture.bmp"), "not a bitmap");
    writeBytes(theme("noData.bmp"), encodeBmp(picture()));
    putLink("z", "http://z.example/");
    const std::string listBytes = "a\r\nnoData\r\nnoPicture\r\nbadPicture\r\nunknown\r\nz\r\n";
    writeBytes(theme("Dieren.llt"), listBytes);

    const LinkList list = m_storage.readLinkList("Dieren");
    EXPECT_EQ(ids(list), (std::vector<std::string>{"a", "z"}));
    EXPECT_EQ(readBytes(theme("Dieren.llt")), listBytes);
    // Each favourite knows the line it came from: the second favourite is the list's sixth line.
    ASSERT_EQ(list.favourites.size(), 2u);
    EXPECT_EQ(list.favourites[0].line, 0u);
    EXPECT_EQ(list.favourites[1].line, 5u);

    EXPECT_TRUE(m_storage.readLinkAt("Dieren", 0));
    for (std::size_t position = 1; position < 5; ++position) {
        EXPECT_FALSE(m_storage.readLinkAt("Dieren", position)) << position;
    }
    const std::optional<Favourite> last = m_storage.readLinkAt("Dieren", 5);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->record.URL, "http://z.example/");
    EXPECT_EQ(last->line, 5u);
    EXPECT_FALSE(m_storage.readLinkAt("Dieren", 6));
}

TEST_F(FavouritesTest, LinkFilesAndListAreFoundWhateverTheirLetterCase)
{
    // The theme name, the two link files, the section and the keys each differ in case from what
    // is asked for. There is no ID key: the ID and the picture name come from the list line "abc",
    // not from the spelling on disk.
    writeBytes(theme("ABC.ZLD"), "[linkprop]\r\nurl=http://abc.example/\r\nHOOGTE=12\r\n");
    writeBytes(theme("Abc.Bmp"), encodeBmp(picture()));
    writeBytes(theme("dieren.llt"), "abc\r\n");

    const LinkList list = m_storage.readLinkList("DIEREN");
    ASSERT_EQ(list.favourites.size(), 1u);
    EXPECT_EQ(list.favourites[0].record.ID, "abc");
    EXPECT_EQ(list.favourites[0].record.pictureFile, "abc.bmp");
    EXPECT_EQ(list.favourites[0].record.URL, "http://abc.example/");
    EXPECT_EQ(list.favourites[0].record.hoogte, 12);
}

// Sizes that are missing or not a number read as -1.
struct SizeCase
{
    // Lines added to the link's data file as they stand, so a case can also leave the key out or
    // open another section.
    std::string text;
    std::int32_t value;
};

class LinkSizeTest : public StorageTest, public testing::WithParamInterface<SizeCase>
{};

TEST_P(LinkSizeTest, ReadsSizeOrMinusOne)
{
    putLink("x", "http://x.example/", GetParam().text);
    writeBytes(theme("T.llt"), "x\r\n");
    const std::optional<Favourite> link = m_storage.readLinkAt("T", 0);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->record.hoogte, GetParam().value);
    EXPECT_EQ(link->record.breedte, -1);
}

// The whole value must be a number that fits 32 bits: "12px" and "1.5" are not cut to 12 and 1,
// and 99999999999, above 2147483647, gives -1 instead of wrapping. Spaces around it are dropped. A
// hoogte under [Ander] does not count, as only the link's own section is read.
INSTANTIATE_TEST_SUITE_P(Values, LinkSizeTest,
                         testing::Values(SizeCase{"hoogte=480\r\n", 480}, SizeCase{"hoogte=  480  \r\n", 480},
                                         SizeCase{"hoogte=-1\r\n", -1}, SizeCase{"hoogte=0\r\n", 0},
                                         SizeCase{"hoogte=\r\n", -1}, SizeCase{"hoogte=abc\r\n", -1},
                                         SizeCase{"hoogte=12px\r\n", -1}, SizeCase{"hoogte=1.5\r\n", -1},
                                         SizeCase{"hoogte=99999999999\r\n", -1}, SizeCase{"", -1},
                                         SizeCase{"[Ander]\r\nhoogte=5\r\n", -1}));

TEST_F(FavouritesTest, OverlongValueIsCutAt2047Characters)
{
    // Both values are far over the limit, the URL a full MiB, so each must come back as its first
    // 2047 characters and not as an error or an empty text.
    putLink("x", std::string(1024 * 1024, 'u'), "Hint=" + std::string(5000, 'h') + "\r\n");
    writeBytes(theme("T.llt"), "x\r\n");
    const std::optional<Favourite> link = m_storage.readLinkAt("T", 0);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->record.URL, std::string(2047, 'u'));
    EXPECT_EQ(link->record.Hint, std::string(2047, 'h'));
}

TEST_F(FavouritesTest, HostileIdLinesAreSkippedNotFollowed)
{
    // Link files outside the themes folder that a followed path would reach.
    writeBytes(m_data / "outside.zld", "[LinkProp]\r\nURL=http://evil.example/\r\n");
    writeBytes(m_data / "outside.bmp", encodeBmp(picture()));
    putLink("good", "http://good.example/");
    // Seven lines: a relative path, an absolute path, "..", ".", an empty line, a path with a
    // backslash, and "good". The empty line takes a position too, which puts the six bad ones at 0
    // to 5 and "good" at 6.
    writeBytes(theme("T.llt"), "../outside\r\n" + (m_data / "outside").string() +
                                   "\r\n..\r\n.\r\n\r\n..\\outside\r\ngood\r\n");

    EXPECT_EQ(ids(m_storage.readLinkList("T")), std::vector<std::string>{"good"});
    for (std::size_t position = 0; position < 6; ++position) {
        EXPECT_FALSE(m_storage.readLinkAt("T", position)) << position;
    }
}

TEST_F(FavouritesTest, ReadingStopsAtTheLimit)
{
    putLink("a", "http://a.example/");
    std::string list;
    for (int i = 0; i < 1000; ++i) {
        list += "a\r\n";
    }
    writeBytes(theme("T.llt"), list);
    // Without a second argument the 1000 lines are read in full. A limit of 0 means no favourites,
    // not an unlimited number.
    EXPECT_EQ(m_storage.readLinkList("T").favourites.size(), 1000u);
    EXPECT_EQ(m_storage.readLinkList("T", 200).favourites.size(), 200u);
    EXPECT_TRUE(m_storage.readLinkList("T", 0).favourites.empty());
}

TEST_F(FavouritesTest, HundredMegabyteListIsReadInOnePass)
{
    putLink("20070619222217", "http://first.example/");
    putLink("20070619222218", "http://last.example/");
    {
        // The inner block closes the stream at its end, so the file is written out before the list
        // is read.
        std::ofstream out(theme("Groot.llt"), std::ios::binary);
        out << "20070619222217\r\n";
        const std::string block = "19990101000000\r\n../../etc/passwd\r\nGEEN\r\n";
        std::string chunk;
        for (int i = 0; i < 20000; ++i) {
            chunk += block;
        }
        // The block is 40 bytes and the chunk 800,000, so 132 rounds are needed to pass 100 MiB,
        // about 7.9 million lines of which none leads to a link.
        for (std::size_t written = 0; written < 100u * 1024u * 1024u; written += chunk.size()) {
            out << chunk;
        }
        // The last line has no line end and must be read all the same.
        out << "20070619222218";
    }
    const LinkList list = m_storage.readLinkList("Groot");
    EXPECT_EQ(ids(list), (std::vector<std::string>{"20070619222217", "20070619222218"}));
}

using LinkIdTest = StorageTest;

TEST_F(LinkIdTest, IsLocalTimeAsFourteenDigits)
{
    // The fixture's clock stands at 19 June 2007, 22:22:17. It is read on each call, so changing
    // m_now is enough to get another ID.
    EXPECT_EQ(m_storage.newLinkId(), "20070619222217");
    m_now = test::localTime(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(m_storage.newLinkId(), "20240102030405");
}

TEST_F(LinkIdTest, StepsPastIdsWhoseFilesExistInAnyCase)
{
    // An ID is taken when either its .zld or its .bmp exists, in any letter case. A .llt is no
    // link file, so 20070619222219 is still free.
    writeBytes(theme("20070619222217.ZLD"), "");
    writeBytes(theme("20070619222218.Bmp"), "");
    writeBytes(theme("20070619222219.llt"), "");
    EXPECT_EQ(m_storage.newLinkId(), "20070619222219");

    // The step is one second of time and not one added to the number: 23:59:59 on the last day of
    // the year goes to midnight of the next.
    m_now = test::localTime(2007, 12, 31, 23, 59, 59);
    writeBytes(theme("20071231235959.bmp"), "");
    EXPECT_EQ(m_storage.newLinkId(), "20080101000000");
}

using LinkDataTest = StorageTest;

TEST_F(LinkDataTest, WritesKeysInOrderAsWindows1252)
{
    LinkRecord record;
    record.URL = "http://www.kids.example/";
    record.Hint = "café €5";
    // The key is written but its value is left empty, whatever the record holds. The record's ID
    // is not set either; the one in the file comes from the first argument.
    record.Beschrijving = "dropped";
    record.hoogte = 300;
    record.breedte = -1;
    ASSERT_TRUE(m_storage.writeLinkData("20070619222217", record));
    // In Windows-1252 é is the byte E9 and € is 80. The literal is split before the 5, because a
    // hex escape would take that digit in as well.
    EXPECT_EQ(readBytes(theme("20070619222217.zld")), "[LinkProp]\r\n"
                                                      "URL=http://www.kids.example/\r\n"
                                                      "ID=20070619222217\r\n"
                                                      "Hint=caf\xE9 \x80"
                                                      "5\r\n"
                                                      "Beschrijving=\r\n"
                                                      "hoogte=300\r\n"
                                                      "breedte=-1\r\n");
}

TEST_F(LinkDataTest, OverwritesTheFileOfAnyCaseWhole)
{
    // The old file keeps its name on disk, or the folder would hold two data files for one link,
    // while the ID inside is spelled as in the call. Its [Oud] section goes, as writeLinkData
    // replaces the whole file.
    writeBytes(theme("LINK.zld"), "[Oud]\r\nx=1\r\n");
    ASSERT_TRUE(m_storage.writeLinkData("link", LinkRecord{}));
    EXPECT_FALSE(std::filesystem::exists(theme("link.zld")));
    EXPECT_EQ(readBytes(theme("LINK.zld")),
              "[LinkProp]\r\nURL=\r\nID=link\r\nHint=\r\nBeschrijving=\r\nhoogte=-1\r\nbreedte=-1\r\n");
}

TEST_F(LinkDataTest, UpdateKeepsIdAndOtherLines)
{
    writeBytes(theme("x.zld"), "[LinkProp]\r\nURL=http://old/\r\nID=x\r\nHint=oud\r\nBeschrijving=iets\r\n"
                               "hoogte=-1\r\nbreedte=-1\r\n[Extra]\r\ny=2\r\n");
    // Unlike writeLinkData this changes values inside the file: ID and [Extra] stay. Beschrijving
    // is emptied here too, and 200 and 640 go to hoogte and breedte in that order.
    ASSERT_TRUE(m_storage.updateLinkData("x", "http://new/", "nieuw", 200, 640));
    EXPECT_EQ(readBytes(theme("x.zld")),
              "[LinkProp]\r\nURL=http://new/\r\nID=x\r\nHint=nieuw\r\nBeschrijving=\r\n"
              "hoogte=200\r\nbreedte=640\r\n[Extra]\r\ny=2\r\n");
}

using AppendTest = StorageTest;

TEST_F(AppendTest, StoresPictureListLineAndLinkData)
{
    // Bare line feeds and no end after "b": the list is rewritten with CR LF throughout, so the
    // new ID gets a line of its own instead of being joined to "b".
    writeBytes(theme("Dieren.llt"), "a\nb");
    const std::optional<std::string> id =
        m_storage.appendLink("Dieren", picture(), "http://zoo.example/", "Zoo", 300, -1);
    ASSERT_EQ(id, "20070619222217");
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nb\r\n20070619222217\r\n");
    EXPECT_EQ(readBytes(theme("20070619222217.bmp")), encodeBmp(picture()));
    EXPECT_EQ(readBytes(theme("20070619222217.zld")),
              "[LinkProp]\r\nURL=http://zoo.example/\r\nID=20070619222217\r\nHint=Zoo\r\nBeschrijving=\r\n"
              "hoogte=300\r\nbreedte=-1\r\n");

    const std::optional<Favourite> read = m_storage.readLinkAt("Dieren", 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->record.URL, "http://zoo.example/");
    EXPECT_EQ(read->picture, picture());
}

TEST_F(AppendTest, CreatesAMissingListAndNeverReusesAnIdWithinASecond)
{
    // The clock stands still between the two calls. The files of the first link occupy
    // 20070619222217, so the second gets the next second, and "nieuw" finds the existing Nieuw.llt
    // instead of starting another list.
    const std::optional<std::string> first =
        m_storage.appendLink("Nieuw", picture(), "http://a/", "", -1, -1);
    const std::optional<std::string> second =
        m_storage.appendLink("nieuw", picture(), "http://b/", "", -1, -1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, "20070619222217");
    EXPECT_EQ(*second, "20070619222218");
    EXPECT_EQ(readBytes(theme("Nieuw.llt")), "20070619222217\r\n20070619222218\r\n");
    EXPECT_FALSE(std::filesystem::exists(theme("nieuw.llt")));
}

TEST_F(AppendTest, FailsWithoutTouchingTheListWhenThePictureCannotBeWritten)
{
    writeBytes(theme("Dieren.llt"), "a\r\n");
    // An empty Bitmap cannot be stored as a picture. Had the line been added regardless, the list
    // would name a link that readLinkList leaves out.
    EXPECT_FALSE(m_storage.appendLink("Dieren", Bitmap(), "http://a/", "", -1, -1));
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\n");
}

using ReorderTest = StorageTest;

// The column names the ID it read from each line: a list written since (the theme installer) is not
// changed by a remove or a move meant for the old one.
TEST_F(ReorderTest, ALineThatIsNoLongerTheExpectedIdIsLeftAlone)
{
    writeBytes(theme("Dieren.llt"), "a\r\nb\r\nc\r\n");
    EXPECT_FALSE(m_storage.removeLinkAt("Dieren", 1, "x"));
    EXPECT_FALSE(
        m_storage.swapLinkLines("Dieren", 0, 2, std::pair<std::string_view, std::string_view>("a", "x")));
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nb\r\nc\r\n");

    ASSERT_TRUE(
        m_storage.swapLinkLines("Dieren", 0, 2, std::pair<std::string_view, std::string_view>("a", "c")));
    ASSERT_TRUE(m_storage.removeLinkAt("Dieren", 1, "b"));
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "c\r\na\r\n");
}

TEST_F(ReorderTest, RemoveAndSwapRewriteTheListOnly)
{
    putLink("a", "http://a/");
    writeBytes(theme("Dieren.llt"), "a\nb\nc\nd\n");
    // swapLinks exchanges the given line with the one after it, so position 1 turns a, b, c, d
    // into a, c, b, d. The rewrite also changes the line ends to CR LF.
    ASSERT_TRUE(m_storage.swapLinks("dieren", 1));
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nc\r\nb\r\nd\r\n");
    ASSERT_TRUE(m_storage.removeLinkAt("DIEREN", 0));
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "c\r\nb\r\nd\r\n");
    // The link's own files stay after its line is removed, since another list may still name it.
    EXPECT_TRUE(std::filesystem::exists(theme("a.zld")));
    EXPECT_TRUE(std::filesystem::exists(theme("a.bmp")));

    EXPECT_FALSE(m_storage.swapLinks("Dieren", 2));
    EXPECT_FALSE(m_storage.removeLinkAt("Dieren", 3));
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "c\r\nb\r\nd\r\n");
    EXPECT_FALSE(m_storage.removeLinkAt("Geen", 0));
    EXPECT_FALSE(std::filesystem::exists(theme("Geen.llt")));
}

using NoFolderTest = StorageTest;

// Without a data folder the themes and downloads folders are empty paths; the current folder is no
// stand-in for either.
TEST_F(NoFolderTest, EmptyFolderPathsAreNeitherReadNorWritten)
{
    // An empty folder path joined to a file name gives a bare name, which the system looks up in
    // the current folder. The same themes are therefore put there, so that any such access would
    // find something to read or change.
    const std::filesystem::path work = m_root.path() / "work";
    for (const std::filesystem::path& folder : {work, themes()}) {
        writeBytes(folder / "Dieren.llt", "a\r\nb\r\n");
        writeBytes(folder / "Ander.llt", "c\r\n");
        for (const std::string id : {"a", "b", "c"}) {
            writeBytes(folder / (id + ".zld"), "[LinkProp]\r\nURL=http://" + id + "/\r\n");
            writeBytes(folder / (id + ".bmp"), encodeBmp(picture()));
        }
    }
    // Covers the work folder and the real themes folder together, for the comparison after the
    // last call.
    const auto before = test::folderContents(m_root.path());
    const test::WorkingFolder inWork(work);
    const ThemeStorage none({}, {}, [this] { return m_now; });
    const ThemeStorage noDownloads(themes(), {}, [this] { return m_now; });

    EXPECT_TRUE(none.listThemes().empty());
    EXPECT_FALSE(none.readLinkList("Dieren").listExists);
    EXPECT_FALSE(none.writeLinkData("d", LinkRecord{}));
    EXPECT_FALSE(none.updateLinkData("a", "http://x/", "", -1, -1));
    EXPECT_FALSE(none.appendLink("Dieren", picture(), "http://x/", "", -1, -1));
    EXPECT_FALSE(none.removeLinkAt("Dieren", 0));
    EXPECT_FALSE(none.swapLinks("Dieren", 0));
    EXPECT_FALSE(none.createTheme("Nieuw"));
    EXPECT_FALSE(none.copyTheme("Dieren", "Kopie"));
    // The themes folder is real here and only the downloads folder is empty, so a copy must fail
    // for want of its source.
    EXPECT_FALSE(noDownloads.copyTheme("Dieren", "Kopie"));
    // For these two calls only the comparison of the folders below tells whether anything was
    // changed.
    none.mergeTheme("Dieren", "Ander");
    none.deleteTheme("Dieren");
    EXPECT_EQ(test::folderContents(m_root.path()), before);
}

} // namespace
} // namespace zoobrix
