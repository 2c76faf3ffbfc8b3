// The favourite editor against real theme files in a temporary data folder: storing a new favourite,
// saving an edited one, removing and moving favourites, also when a line of the favourites list could not
// be read and was left out of the column.
#include "core/programstate.h"
#include "panelfakes.h"
#include "storagefixture.h"
#include "themes/favouriteeditor.h"
#include "themes/favouritepanel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace zoobrix::test {
namespace {

// The whitelist in memory, with every call written down.
class RecordingLists final : public UrlListAccess
{
public:
    // Lists other than the whitelist look empty.
    std::size_t size(List list) const override { return list == List::whitelist ? whitelist.size() : 0; }
    std::string entry(List, std::size_t index) const override { return whitelist.at(index); }
    // Appends without looking for duplicates and returns the new entry's index, as a plain list
    // would.
    std::size_t add(List, const std::string& entry) override
    {
        log.push_back("add " + entry);
        whitelist.push_back(entry);
        return whitelist.size() - 1;
    }
    // Replacing and removing are logged but leave the whitelist as it is; the tests expect neither
    // in the log.
    void replaceAt(List, std::size_t, const std::string&) override { log.push_back("replace"); }
    void removeAt(List, std::size_t) override { log.push_back("remove"); }
    void tidyWhitelist() override { log.push_back("tidy"); }
    // Reports success each time, so the tests here cover no failed save.
    bool saveUrlLists() override
    {
        log.push_back("save");
        return true;
    }
    void reloadUrlLists() override { log.push_back("reload"); }

    std::vector<std::string> whitelist;
    // Changing calls in the order they came; size() and entry() leave no trace. Tests compare the
    // whole vector, so an extra or misplaced call fails as well.
    std::vector<std::string> log;
};

class FavouriteEditorTest : public StorageTest
{
protected:
    FavouriteEditorTest()
    {
        // The refill callback below takes the theme from here, so it must name the same theme as
        // the first fill.
        m_state.activeTheme = "Dieren";
        putLink("a", "http://a.example/");
        putLink("b", "http://b.example/");
        putLink("c", "http://c.example/");
        // "kapot" has no link data: the column leaves it out, the list keeps it.
        writeBytes(theme("Dieren.llt"), "a\r\nkapot\r\nb\r\nc\r\n");
        m_panel.fillPanel("Dieren", true);
    }

    // Writes each filled place as id@line, for example "b@2". Places count from 1, lines of the
    // list file from 0.
    std::vector<std::string> column() const
    {
        std::vector<std::string> ids;
        for (int place = 1; place <= m_panel.favouriteCount(); ++place) {
            ids.push_back(m_panel.place(place).record.ID + "@" + std::to_string(m_panel.place(place).line));
        }
        return ids;
    }

    // Members are built in the order they are declared: the panel refers to the state, host and
    // view, and the editor to the panel and the lists, so these have to come first.
    ProgramState m_state;
    RecordingHost m_host;
    RecordingView m_view;
    RecordingLists m_lists;
    FavouritePanel m_panel{m_storage, m_state, m_host, m_view};
    int m_refills = 0;
    // The refill callback passes false, as the theme stays the same, and so keeps scroll and
    // selection. It counts its calls for the tests.
    FavouriteEditor m_editor{FavouriteEditor::Services{m_state, m_storage, m_lists, m_panel,
                                                       [this] {
                                                           ++m_refills;
                                                           m_panel.fillPanel(m_state.activeTheme, false);
                                                       },
                                                       [] { return 400; }}};
};

TEST_F(FavouriteEditorTest, TheColumnLeavesTheUnreadableLineOut)
{
    EXPECT_EQ(column(), (std::vector<std::string>{"a@0", "b@2", "c@3"}));
}

TEST_F(FavouriteEditorTest, AddChecksTheWhitelistEntryThenStoresTheFavourite)
{
    // Page width and height, then frame width and height. Here the frame is as large as the page,
    // which is stored as -1 for both sides.
    const BrowserArea full{1000, 600, 1000, 600};
    // The last field is the whitelist entry; three blanks must count as empty.
    FavouriteEditor::NewFavourite favourite{Bitmap(70, 70, 0xFF112233u), "https://zoo.example/dieren/",
                                            "De dierentuin", "   "};
    // An empty entry takes the browser's address, with a message; nothing is stored.
    auto check = m_editor.addFavourite(favourite, "https://zoo.example/dieren/", full);
    EXPECT_FALSE(check.passed);
    EXPECT_EQ(check.fieldText, "https://zoo.example/dieren/");
    EXPECT_EQ(check.message, FavouriteEditor::incompleteMessage);

    // Without "http://" the entry is corrected, with a message, and stored only at the next "Add".
    favourite.whitelistEntry = "zoo.example";
    // The browser's address is not needed once the entry holds text, so an empty one will do.
    check = m_editor.addFavourite(favourite, "", full);
    EXPECT_FALSE(check.passed);
    EXPECT_EQ(check.fieldText, "http://zoo.example");
    EXPECT_EQ(check.message, FavouriteEditor::changedMessage);
    // Neither the theme's list nor the whitelist may change while the check has not passed.
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nkapot\r\nb\r\nc\r\n");
    EXPECT_TRUE(m_lists.log.empty());

    // "https://" passes unchanged.
    favourite.whitelistEntry = "https://zoo.example/";
    check = m_editor.addFavourite(favourite, "", full);
    EXPECT_TRUE(check.passed);
    // No value here means the text in the field can stay as it is.
    EXPECT_FALSE(check.fieldText);
    // The new id becomes the last line of the list, and the same id names the .zld and .bmp files
    // checked below.
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nkapot\r\nb\r\nc\r\n20070619222217\r\n");
    EXPECT_EQ(readBytes(theme("20070619222217.zld")),
              "[LinkProp]\r\nURL=https://zoo.example/dieren/\r\nID=20070619222217\r\nHint=De dierentuin\r\n"
              "Beschrijving=\r\nhoogte=-1\r\nbreedte=-1\r\n");
    EXPECT_EQ(readBmpFile(theme("20070619222217.bmp")), Bitmap(70, 70, 0xFF112233u));
    // Tidying has to come before saving, or the saved list would miss its effect.
    EXPECT_EQ(m_lists.log, (std::vector<std::string>{"add https://zoo.example/", "tidy", "save"}));
    // The new favourite is shown at the end of the column, not selected.
    EXPECT_EQ(m_refills, 1);
    // The new line is the fifth, index 4, although it shows in place 4.
    EXPECT_EQ(column().back(), "20070619222217@4");
    EXPECT_EQ(m_panel.selectedFavourite(), 0);
}

TEST_F(FavouriteEditorTest, AFrameSmallerThanThePageIsStoredWithTheFavourite)
{
    const FavouriteEditor::NewFavourite favourite{Bitmap(70, 70), "http://x.example/", "",
                                                  "http://x.example/"};
    ASSERT_TRUE(m_editor.addFavourite(favourite, "", BrowserArea{1000, 600, 800, 600}).passed);
    // The frame is 800 wide on a page of 1000, so the width is stored; the height of 600 matches
    // the page and stays -1.
    EXPECT_EQ(readBytes(theme("20070619222217.zld")),
              "[LinkProp]\r\nURL=http://x.example/\r\nID=20070619222217\r\nHint=\r\nBeschrijving=\r\n"
              "hoogte=-1\r\nbreedte=800\r\n");
}

TEST_F(FavouriteEditorTest, ContinueWantsHttpAnywhereOrHttpsAtTheBeginning)
{
    EXPECT_TRUE(FavouriteEditor::continueAddress("www.x.example/?to=http://y.example", "").passed);
    EXPECT_TRUE(FavouriteEditor::continueAddress("https://y.example", "").passed);
    const auto check = FavouriteEditor::continueAddress("HTTP://y.example", "");
    EXPECT_FALSE(check.passed);
    EXPECT_EQ(check.fieldText, "http://HTTP://y.example");
    EXPECT_EQ(check.message, FavouriteEditor::changedMessage);
}

TEST_F(FavouriteEditorTest, SaveCorrectsTheAddressSilentlyThenUpdatesTheSelectedFavourite)
{
    m_panel.selectFavourite(2); // b, on line 2
    // Here the height is the smaller side: 450 of 600 is stored as hoogte, the width as -1.
    const BrowserArea area{1000, 600, 1000, 450};
    auto check = m_editor.saveFavourite("Http://b2.example/", "hint", area);
    EXPECT_FALSE(check.passed);
    EXPECT_EQ(check.fieldText, "http://Http://b2.example/");
    // Unlike adding, saving puts the corrected address in the field without a message.
    EXPECT_TRUE(check.message.empty());
    EXPECT_TRUE(m_lists.log.empty());
    // For a blank address no corrected text is offered.
    EXPECT_FALSE(m_editor.saveFavourite("  ", "hint", area).fieldText);

    check = m_editor.saveFavourite("https://b2.example/", "Nieuwe hint", area);
    EXPECT_TRUE(check.passed);
    EXPECT_EQ(readBytes(theme("b.zld")),
              "[LinkProp]\r\nURL=https://b2.example/\r\nID=b\r\nHint=Nieuwe hint\r\n"
              "Beschrijving=\r\nhoogte=450\r\nbreedte=-1\r\n");
    // The neighbour's file must keep the short form the fixture wrote, without hint or sizes.
    EXPECT_EQ(readBytes(theme("a.zld")), "[LinkProp]\r\nURL=http://a.example/\r\nID=a\r\n");
    // Saving a favourite ends with a reload of the lists, which adding does not do.
    EXPECT_EQ(m_lists.log, (std::vector<std::string>{"add https://b2.example/", "tidy", "save", "reload"}));
    EXPECT_EQ(m_panel.place(2).record.URL, "https://b2.example/");
}

TEST_F(FavouriteEditorTest, RemoveTakesOutTheLineOfTheSelectedPlace)
{
    m_panel.selectFavourite(2);                    // b, on line 2 (line 1 is the unreadable one)
    EXPECT_FALSE(m_editor.removeFavourite(false)); // the edit page shows no picture
    ASSERT_TRUE(m_editor.removeFavourite(true));
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nkapot\r\nc\r\n");
    EXPECT_EQ(column(), (std::vector<std::string>{"a@0", "c@2"}));
    EXPECT_FALSE(m_panel.place(3).enabled);
    // With -1 no favourite is selected, so c, which moved into place 2, is not removed by a second
    // press.
    EXPECT_EQ(m_panel.selectedFavourite(), -1);
    EXPECT_EQ(m_panel.place(2).colour, SquareColour::normal);
    // The link's files stay.
    EXPECT_TRUE(std::filesystem::exists(theme("b.zld")));

    // Nothing is selected now: nothing more is removed.
    EXPECT_FALSE(m_editor.removeFavourite(true));
    // The column matches the file: a new fill shows the same.
    m_panel.fillPanel("Dieren", false);
    EXPECT_EQ(column(), (std::vector<std::string>{"a@0", "c@2"}));
}

TEST_F(FavouriteEditorTest, RemovingTheLastFavouriteEmptiesItsPlace)
{
    m_panel.selectFavourite(3);
    ASSERT_TRUE(m_editor.removeFavourite(true));
    // The unreadable line survives, as removal touches just the selected line.
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nkapot\r\nb\r\n");
    EXPECT_EQ(m_panel.favouriteCount(), 2);
    EXPECT_FALSE(m_panel.place(3).enabled);
    EXPECT_EQ(m_panel.selectedFavourite(), -1);
}

TEST_F(FavouriteEditorTest, UpAndDownSwapTheLinesOfThePlacesAcrossAnUnreadableLine)
{
    m_panel.selectFavourite(1); // a, line 0
    ASSERT_TRUE(m_editor.moveFavouriteDown());
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "b\r\nkapot\r\na\r\nc\r\n");
    EXPECT_EQ(column(), (std::vector<std::string>{"b@0", "a@2", "c@3"}));
    // The selection and its colour follow a to its new place, so that moving up right afterwards
    // undoes the step.
    EXPECT_EQ(m_panel.selectedFavourite(), 2);
    EXPECT_EQ(m_panel.place(2).colour, SquareColour::selected);
    EXPECT_EQ(m_panel.place(1).colour, SquareColour::normal);

    ASSERT_TRUE(m_editor.moveFavouriteUp());
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nkapot\r\nb\r\nc\r\n");
    EXPECT_EQ(column(), (std::vector<std::string>{"a@0", "b@2", "c@3"}));
    EXPECT_EQ(m_panel.selectedFavourite(), 1);
}

TEST_F(FavouriteEditorTest, UpOnTheFirstAndDownOnTheLastChangeNoOrder)
{
    m_panel.selectFavourite(1);
    EXPECT_FALSE(m_editor.moveFavouriteUp());
    m_panel.selectFavourite(3);
    EXPECT_FALSE(m_editor.moveFavouriteDown());
    // Without a selection there is nothing to move, so this must return false too.
    m_panel.setSelectedFavourite(-1);
    EXPECT_FALSE(m_editor.moveFavouriteDown());
    EXPECT_EQ(readBytes(theme("Dieren.llt")), "a\r\nkapot\r\nb\r\nc\r\n");
    EXPECT_EQ(column(), (std::vector<std::string>{"a@0", "b@2", "c@3"}));
}

} // namespace
} // namespace zoobrix::test
