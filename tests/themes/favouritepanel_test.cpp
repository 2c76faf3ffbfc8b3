// The favourites column without widgets: what each place shows, paging, hover and opening a favourite.

#include "core/programstate.h"
#include "panelfakes.h"
#include "storagefixture.h"
#include "themes/favouritepanel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

class PanelTest : public StorageTest
{
protected:
    // A theme "Dieren" of count favourites "l1" ... with the addresses http://l1.example/ ...
    void putTheme(int count, const std::string& theme = "Dieren")
    {
        std::string list;
        for (int i = 1; i <= count; ++i) {
            const std::string id = "l" + std::to_string(i);
            putLink(id, "http://" + id + ".example/", "Hint=hint " + id + "\r\n");
            list += id + "\r\n";
        }
        writeBytes(theme + ".llt", list);
    }
    void writeBytes(const std::string& file, const std::string& bytes) const
    {
        test::writeBytes(theme(file), bytes);
    }

    ProgramState m_state;
    RecordingHost m_host;
    RecordingView m_view;
    FavouritePanel m_panel{m_storage, m_state, m_host, m_view};
};

// --- Paging ------------------------------------------------------------------------------------------

// One row of the paging table: an area height, a number of favourites, then presses of the arrows ('D'
// down, 'U' up) with the offset of every place after each press.
struct PagingRow
{
    const char* name;
    int areaHeight;
    int favourites;
    const char* presses;
    std::vector<int> offsets;
};

void PrintTo(const PagingRow& row, std::ostream* os)
{
    *os << row.name;
}

class PagingTest : public PanelTest, public ::testing::WithParamInterface<PagingRow>
{};

TEST_P(PagingTest, ArrowsMoveEveryPlaceByWholePages)
{
    const PagingRow& row = GetParam();
    putTheme(row.favourites);
    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    ASSERT_EQ(m_panel.favouriteCount(), row.favourites);
    std::vector<int> offsets;
    for (const char* press = row.presses; *press != '\0'; ++press) {
        if (*press == 'D') {
            m_panel.downArrowPressed(row.areaHeight);
        } else {
            m_panel.upArrowPressed(row.areaHeight);
        }
        offsets.push_back(m_panel.scrollOffset());
    }
    EXPECT_EQ(offsets, row.offsets);
    // Every press plays the click sound, whether or not the column moves.
    EXPECT_EQ(m_host.log, std::vector<std::string>(std::string(row.presses).size(), "sound klik.wav"));
    // All places keep their pitch: the first picture's top tells how far the column moved.
    EXPECT_EQ(m_panel.pictureTop(1), 5 + m_panel.scrollOffset());
    EXPECT_EQ(m_panel.squareTop(7) - m_panel.squareTop(6), 80);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PagingTest,
    ::testing::Values(
        // 390 pixels hold four places: a page is 320 pixels. Place 5's square lies at 320, inside.
        PagingRow{"fiveFavouritesFitNoPageDown", 390, 5, "DU", {0, 0}},
        // Place 6 at 400 lies below: one page down; up finds top + h = -315 + 390 = 75 and snaps home.
        PagingRow{"sixFavouritesPageDownAndSnapHome", 390, 6, "DDU", {-320, -320, 0}},
        // Twenty favourites: down to the last page (place 20 at 1520 - 1280 = 240) and up again, the last
        // step up snapping home.
        PagingRow{"firstToLastPageAndBack",
                  390,
                  20,
                  "DDDDDUUUUU",
                  {-320, -640, -960, -1280, -1280, -960, -640, -320, 0, 0}},
        // No favourites: down never moves; up only snaps home (and is home already).
        PagingRow{"noFavourites", 390, 0, "DU", {0, 0}},
        // Below 80 pixels a page is 0 pixels: nothing moves.
        PagingRow{"areaBelowOnePlace", 79, 6, "DDU", {0, 0, 0}},
        // Exactly one place high: a page is 80 pixels.
        // Exactly one place high: a page is 80 pixels; place 3 then lies at 80, no longer below the area.
        PagingRow{"areaOfOnePlace", 80, 3, "DDDU", {-80, -80, -80, 0}}));

TEST_F(PanelTest, ScrollDownPastAPlaceBelowTheAreaAndResetScroll)
{
    putTheme(6);
    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    m_panel.scrollDownPast(5, 390); // square top 320: visible
    EXPECT_EQ(m_panel.scrollOffset(), 0);
    m_panel.scrollDownPast(6, 390); // square top 400: below
    EXPECT_EQ(m_panel.scrollOffset(), -320);
    EXPECT_TRUE(m_host.log.empty()) << "no sound without an arrow";
    m_panel.resetScroll();
    EXPECT_EQ(m_panel.scrollOffset(), 0);
    EXPECT_EQ(m_view.scrolls, 2);
}

// --- Filling -----------------------------------------------------------------------------------------

// A list with unreadable lines (no link data, a damaged picture, a line that is no file name): the
// favourites after them close up, each place remembers the line it came from, and the rest are empty.
TEST_F(PanelTest, UnreadableLinesAreSkippedAndEachPlaceKnowsItsLine)
{
    putLink("a", "http://a.example/", "hoogte=300\r\nbreedte=400\r\n");
    putLink("damaged", "http://damaged.example/");
    writeBytes("damaged.bmp", "BM this is no picture");
    putLink("b", "http://b.example/");
    writeBytes("Dieren.llt", "a\r\nnoData\r\ndamaged\r\n../escape\r\nb\r\n");

    EXPECT_TRUE(m_panel.fillPanel("Dieren", true));
    EXPECT_EQ(m_panel.favouriteCount(), 2);
    EXPECT_EQ(m_panel.place(1).record.URL, "http://a.example/");
    EXPECT_EQ(m_panel.place(1).record.hoogte, 300);
    EXPECT_EQ(m_panel.place(1).line, 0u);
    EXPECT_EQ(m_panel.place(2).record.URL, "http://b.example/");
    EXPECT_EQ(m_panel.place(2).line, 4u);
    for (int number : {1, 2}) {
        EXPECT_TRUE(m_panel.place(number).enabled);
        EXPECT_TRUE(m_panel.place(number).squareShown);
        EXPECT_EQ(m_panel.place(number).picture, picture());
    }
    for (int number : {3, 200}) {
        EXPECT_FALSE(m_panel.place(number).enabled);
        EXPECT_FALSE(m_panel.place(number).squareShown);
        EXPECT_TRUE(m_panel.place(number).picture.isEmpty());
        EXPECT_EQ(m_panel.place(number).record.URL, "");
    }
}

TEST_F(PanelTest, AFillKeepsColoursSelectionAndScrollUnlessTheThemeChanged)
{
    putTheme(8);
    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    m_panel.openFavourite(7);
    m_panel.downArrowPressed(390);
    ASSERT_EQ(m_panel.scrollOffset(), -320);

    // Fewer favourites now: place 7 is empty, yet stays the selected place with its yellow square.
    writeBytes("Dieren.llt", "l1\r\nl2\r\n");
    ASSERT_TRUE(m_panel.fillPanel("Dieren", false));
    EXPECT_EQ(m_panel.favouriteCount(), 2);
    EXPECT_EQ(m_panel.scrollOffset(), -320);
    EXPECT_EQ(m_panel.selectedFavourite(), 7);
    EXPECT_EQ(m_panel.place(7).colour, SquareColour::selected);
    EXPECT_FALSE(m_panel.place(7).squareShown);
    EXPECT_EQ(m_panel.place(7).record.hoogte, -1);

    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    EXPECT_EQ(m_panel.scrollOffset(), 0);
}

TEST_F(PanelTest, AThemeWithoutAListEmptiesEveryPlace)
{
    putTheme(3);
    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    EXPECT_FALSE(m_panel.fillPanel("Missing", true));
    EXPECT_EQ(m_panel.favouriteCount(), 0);
    EXPECT_FALSE(m_panel.place(1).enabled);
    EXPECT_TRUE(m_panel.place(1).picture.isEmpty());
}

TEST_F(PanelTest, MoreFavouritesThanPlacesShowTheFirst200)
{
    putTheme(205);
    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    EXPECT_EQ(m_panel.favouriteCount(), 200);
    EXPECT_EQ(m_panel.place(200).record.URL, "http://l200.example/");
}

// reloadSlot reads a line again into the place that shows it, which is not place line + 1 once a line
// before it could not be read.
TEST_F(PanelTest, ReloadSlotReadsTheLineIntoThePlaceThatShowsIt)
{
    putLink("a", "http://a.example/");
    putLink("b", "http://b.example/");
    writeBytes("Dieren.llt", "a\r\nnoData\r\nb\r\n");
    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    m_state.activeTheme = "Dieren";
    putLink("b", "http://b.example/changed");

    m_panel.reloadSlot(2);
    EXPECT_EQ(m_panel.place(2).record.URL, "http://b.example/changed");
    EXPECT_EQ(m_panel.place(2).line, 2u);
    EXPECT_EQ(m_panel.place(3).record.URL, "");

    // The unreadable line shows in no place: nothing changes.
    m_panel.reloadSlot(1);
    EXPECT_EQ(m_panel.place(1).record.URL, "http://a.example/");
    EXPECT_EQ(m_panel.place(2).record.URL, "http://b.example/changed");
    // A line that cannot be read any more leaves its place as it was.
    std::filesystem::remove(theme("b.zld"));
    m_panel.reloadSlot(2);
    EXPECT_EQ(m_panel.place(2).record.URL, "http://b.example/changed");
}

// --- Opening and selecting ---------------------------------------------------------------------------

TEST_F(PanelTest, AClickPlaysTheSoundSelectsOpensAndSizesTheFrame)
{
    putLink("a", "http://a.example/");
    putLink("b", "http://b.example/", "hoogte=300\r\nbreedte=400\r\n");
    writeBytes("Dieren.llt", "a\r\nb\r\n");
    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    m_panel.openFavourite(1);
    m_host.log.clear();
    m_view.log.clear();

    m_panel.openFavourite(2);
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"sound klik.wav", "abandonTransfers", "startUserClick",
                                                    "navigate http://b.example/", "frame 400x300"}));
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"editor 2 clicked", "address http://b.example/"}));
    EXPECT_EQ(m_panel.selectedFavourite(), 2);
    EXPECT_EQ(m_panel.place(1).colour, SquareColour::normal);
    EXPECT_EQ(m_panel.place(2).colour, SquareColour::selected);

    // The selected favourite again: its site opens again and its square stays yellow.
    m_panel.openFavourite(2);
    EXPECT_EQ(m_host.log.back(), "frame 400x300");
    EXPECT_EQ(m_panel.place(2).colour, SquareColour::selected);
}

struct FrameRow
{
    int hoogte;
    int breedte;
    BrowserArea area;
    FrameRequest expected;
};

class FrameSizeTest : public ::testing::TestWithParam<FrameRow>
{};

TEST_P(FrameSizeTest, SidesFollowTheStoredSizeThePageOrThePresentFrame)
{
    LinkRecord record;
    record.hoogte = GetParam().hoogte;
    record.breedte = GetParam().breedte;
    EXPECT_EQ(FavouritePanel::frameSizeFor(record, GetParam().area), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameSizeTest,
    ::testing::Values(
        // Negative: the whole page.
        FrameRow{-1, -1, {1000, 600, 300, 200}, {1000, 600}},
        // A stored size is applied while the frame does not exceed the page, larger than the page too.
        FrameRow{200, 300, {1000, 600, 1000, 600}, {300, 200}},
        FrameRow{900, 1500, {1000, 600, 400, 300}, {1500, 900}},
        // A page smaller than the frame is now gives the page's size, per side.
        FrameRow{200, 300, {1000, 500, 1000, 600}, {300, 500}},
        FrameRow{200, 300, {800, 600, 1000, 600}, {800, 200}},
        FrameRow{0, -1, {1000, 600, 1000, 600}, {1000, 0}}));

TEST_F(PanelTest, SelectingWithoutAClickOpensSilentlyAndHoldsOnlyWhenTheBrowserTakesIt)
{
    putTheme(3);
    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    m_panel.selectFavourite(1);
    EXPECT_EQ(m_host.log, std::vector<std::string>{"navigate http://l1.example/"});
    EXPECT_EQ(m_view.log, std::vector<std::string>{"editor 1 selected"});
    EXPECT_EQ(m_panel.selectedFavourite(), 1);
    EXPECT_FALSE(m_state.recentClick);

    // A browser that refuses the address ends the selection after the colours changed.
    m_host.refuseNavigation = true;
    EXPECT_THROW(m_panel.selectFavourite(3), std::runtime_error);
    EXPECT_EQ(m_panel.selectedFavourite(), 1);
    EXPECT_EQ(m_panel.place(1).colour, SquareColour::normal);
    EXPECT_EQ(m_panel.place(3).colour, SquareColour::selected);
    EXPECT_THROW(m_panel.selectFavourite(201), std::out_of_range);
}

// --- Hover -------------------------------------------------------------------------------------------

struct HintRow
{
    const char* hint;
    bool showHints;
    bool shown;
};

class HintTest : public PanelTest, public ::testing::WithParamInterface<HintRow>
{};

TEST_P(HintTest, TheHintShowsBesideTheSquareWhenAllowedAndNotBlank)
{
    const HintRow& row = GetParam();
    putLink("a", "http://a.example/");
    putLink("b", "http://b.example/", std::string("Hint=") + row.hint + "\r\n");
    writeBytes("Dieren.llt", "a\r\nb\r\n");
    ASSERT_TRUE(m_panel.fillPanel("Dieren", true));
    m_panel.openFavourite(2);

    const std::optional<HintPlacement> hint = m_panel.mouseEnter(2, row.showHints);
    EXPECT_EQ(m_panel.place(2).colour, SquareColour::hover);
    if (row.shown) {
        // Right of the square (left 2, 80 wide), centred on its height for a window 24 pixels high.
        EXPECT_EQ(hint, (HintPlacement{row.hint, 82, 80 + 40 - 12}));
    } else {
        EXPECT_FALSE(hint);
    }
    EXPECT_EQ(m_panel.mouseLeave(2, row.showHints), row.showHints);
    EXPECT_EQ(m_panel.place(2).colour, SquareColour::selected);
    m_panel.mouseEnter(1, row.showHints);
    m_panel.mouseLeave(1, row.showHints);
    EXPECT_EQ(m_panel.place(1).colour, SquareColour::normal);
}

INSTANTIATE_TEST_SUITE_P(Table, HintTest,
                         ::testing::Values(HintRow{"Fish in the sea", true, true},
                                           // Control characters, which the link data keeps, are blanks too.
                                           HintRow{"\v\v", true, false}, HintRow{"", true, false},
                                           HintRow{"Fish in the sea", false, false}));

// --- The picture as the control shows it -------------------------------------------------------------

struct PictureRow
{
    int width;
    int height;
    int left; // where the picture's top left pixel lands in the 70 x 70 control (negative: cut off)
    int top;
};

class ShownPictureTest : public ::testing::TestWithParam<PictureRow>
{};

TEST_P(ShownPictureTest, CentredUnscaledAndOpaque)
{
    const PictureRow& row = GetParam();
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < row.height; ++y) {
        for (int x = 0; x < row.width; ++x) {
            pixels.push_back(static_cast<std::uint32_t>(y * 1000 + x)); // alpha 0, as a BMP may hold it
        }
    }
    const Bitmap shown = FavouritePanel::shownPicture(Bitmap(row.width, row.height, pixels));
    ASSERT_EQ(shown.width(), 70);
    ASSERT_EQ(shown.height(), 70);
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 70; ++x) {
            const int px = x - row.left;
            const int py = y - row.top;
            const bool inside = px >= 0 && py >= 0 && px < row.width && py < row.height;
            const std::uint32_t expected =
                inside ? (static_cast<std::uint32_t>(py * 1000 + px) | 0xFF000000u) : 0u;
            ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShownPictureTest,
                         ::testing::Values(PictureRow{70, 70, 0, 0}, PictureRow{10, 20, 30, 25},
                                           PictureRow{100, 90, -15, -10}, PictureRow{71, 1, 0, 34},
                                           PictureRow{1, 1, 34, 34}));

TEST(ShownPicture, NoPictureShowsNothing)
{
    EXPECT_TRUE(FavouritePanel::shownPicture(Bitmap()).isEmpty());
}

} // namespace
} // namespace zoobrix::test
