// The favourites column on the real main window: its places, paging, the hint window and the theme menu,
// and a favourite opened by the real web engine from a test web server on 127.0.0.1.

#include "servedwindowfixture.h"
#include "themes/bitmap.h"
#include "themes/favouritespart.h"
#include "themes/thintform.h"

#include <cstdlib>
#include <gdk/gdk.h>
#include <gtest/gtest.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* favouriteAddress = "http://kids.example/favourite";

SiteMap siteMap()
{
    SitePage page;
    page.body = "<html><body><h1>A favourite</h1></body></html>";
    return {{favouriteAddress, page}};
}

class FavouritesTest : public ServedWindowTest
{
protected:
    SiteMap site() const override { return siteMap(); }

    void TearDown() override
    {
        if (m_window) {
            favourites().setHintWindow(nullptr);
        }
        m_hint.reset();
        ServedWindowTest::TearDown();
    }

    void beforeCreation(AppContext& context) override
    {
        context.state.activeTheme = "Dieren";
        context.profile.gebruikfav = {"Dieren", "Muziek en liedjes voor de kleinsten"};
        std::filesystem::create_directories(themes());
    }

    std::filesystem::path themes() const { return m_root / "common" / "zoobrix2" / "themas"; }

    // A link with its data and a picture of one colour.
    void putLink(const std::string& id, const std::string& url, const std::string& extra = "")
    {
        writeBytes(themes() / (id + ".zld"), "[LinkProp]\r\nURL=" + url + "\r\n" + extra);
        writeBytes(themes() / (id + ".bmp"), encodeBmp(Bitmap(70, 70, 0xFF3366CCu)));
    }

    FavouritesPart& favourites() { return window().favourites(); }

    // The hint window, made as the program makes it after the main window.
    Thintform& hintWindow()
    {
        if (!m_hint) {
            m_hint = Thintform::create();
            favourites().setHintWindow(m_hint.get());
        }
        return *m_hint;
    }

    std::unique_ptr<Thintform> m_hint;
};

// A click on a favourite: the click sound, the engine asks the server for the favourite's address, the
// page is shown with its address, and the frame has the favourite's size.
TEST_F(FavouritesTest, AClickOpensTheFavouriteAtItsSizeWithTheClickSound)
{
    putLink("20070619222217", favouriteAddress, "hoogte=300\r\nbreedte=400\r\n");
    writeBytes(themes() / "Dieren.llt", "20070619222217\r\n");
    favourites().fillPanel("Dieren", true);
    ASSERT_TRUE(favourites().picture(1).is_sensitive());

    const int pages = m_pagesFinished;
    favourites().placeClicked(1);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "klik.wav");
    EXPECT_TRUE(favourites().square(1).has_css_class("selected"));
    // The engine asks the server (the main loop runs while it does).
    const std::string request = std::string("GET ") + favouriteAddress;
    ASSERT_TRUE(runUntil([&] { return m_server->count(request) == 1; }, 20s));
    ASSERT_TRUE(waitForPages(pages + 1));
    EXPECT_EQ(window().currentAddress(), favouriteAddress);
    EXPECT_EQ(entryText("Edit1"), favouriteAddress);
    EXPECT_EQ(window().statusIndicator().state(), StatusState::ready);
    auto& page = window().control("BrowserPage");
    auto& frame = window().control("JvSizeablePanel1");
    EXPECT_TRUE(
        runUntil([&] { return boxOf(frame, page).width == 400 && boxOf(frame, page).height == 300; }, 5s))
        << boxOf(frame, page).width << " x " << boxOf(frame, page).height;
    EXPECT_TRUE(context().blockedList.empty());
}

// Filling shows the favourites in their places, leaves out a damaged one, and paging only moves the places
// that were made once.
TEST_F(FavouritesTest, TheColumnFillsPastADamagedPictureAndPagesTheSamePlaces)
{
    std::string list;
    for (int i = 1; i <= 10; ++i) {
        const std::string id = "l" + std::to_string(i);
        putLink(id, "http://l" + std::to_string(i) + ".example/");
        list += id + "\r\n";
    }
    writeBytes(themes() / "l3.bmp", "BM damaged");
    writeBytes(themes() / "Dieren.llt", list);
    auto& area = favourites().area();
    std::vector<Gtk::Widget*> children;
    for (Gtk::Widget* child = area.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        children.push_back(child);
    }
    ASSERT_EQ(children.size(), 200u); // the places; the hint window is not made in this test

    favourites().fillPanel("Dieren", true);
    EXPECT_EQ(favourites().panel().favouriteCount(), 9);
    EXPECT_EQ(favourites().panel().place(3).record.URL, "http://l4.example/");
    EXPECT_EQ(favourites().panel().place(3).line, 3u);
    for (int place = 1; place <= 9; ++place) {
        EXPECT_TRUE(favourites().square(place).get_visible()) << place;
        auto paintable = favourites().picture(place).get_paintable();
        ASSERT_TRUE(paintable) << place;
        EXPECT_EQ(paintable->get_intrinsic_width(), 70);
        EXPECT_EQ(paintable->get_intrinsic_height(), 70);
    }
    EXPECT_FALSE(favourites().square(10).get_visible());
    EXPECT_FALSE(favourites().picture(10).is_sensitive());

    ASSERT_TRUE(runUntil([&] { return favourites().areaHeight() > 0; }, 5s));
    const int areaHeight = favourites().areaHeight();
    ASSERT_LT(areaHeight, 9 * 80) << "the screen is too high for this test";
    const int page = areaHeight / 80 * 80;
    favourites().imgBtn9Pressed();
    EXPECT_EQ(sounds.back(), "klik.wav");
    EXPECT_TRUE(runUntil([&] { return boxOf(favourites().square(1), area).y == -page; }, 5s))
        << boxOf(favourites().square(1), area).y;
    EXPECT_EQ(boxOf(favourites().square(1), area).x, 2);
    EXPECT_EQ(boxOf(favourites().picture(2), area).y - boxOf(favourites().square(1), area).y, 80 + 5);
    favourites().imgBtn8Pressed();
    EXPECT_TRUE(runUntil([&] { return boxOf(favourites().square(1), area).y == 0; }, 5s));

    favourites().fillPanel("Dieren", true);
    std::vector<Gtk::Widget*> after;
    for (Gtk::Widget* child = area.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        after.push_back(child);
    }
    EXPECT_EQ(after, children);
}

struct HintCase
{
    bool toonHint;
};

class HintWindowTest : public FavouritesTest, public ::testing::WithParamInterface<HintCase>
{};

TEST_P(HintWindowTest, TheHintShowsBesideTheFavouriteOnlyWhileToonHintIsOn)
{
    const bool on = GetParam().toonHint;
    putLink("a", "http://a.example/", "Hint=Dieren in de dierentuin\r\n");
    putLink("b", "http://b.example/", "Hint=Vissen\r\n");
    writeBytes(themes() / "Dieren.llt", "a\r\nb\r\n");
    favourites().fillPanel("Dieren", true);
    context().profile.ToonHint = on;
    Thintform& hint = hintWindow();

    favourites().placeEntered(2);
    EXPECT_TRUE(favourites().square(2).has_css_class("hover"));
    EXPECT_EQ(hint.showing(), on);
    if (on) {
        EXPECT_EQ(hint.text(), "Vissen");
        // The window starts just right of the square, centred on its height, and is as wide as the text
        // plus 20 pixels.
        ASSERT_TRUE(
            runUntil([&] { return hint.window().get_mapped() && hint.window().get_width() > 0; }, 5s));
        auto* surface = hint.window().get_native()->get_surface()->gobj();
        ASSERT_TRUE(GDK_IS_POPUP(surface));
        const Box area = boxOf(favourites().area(), window());
        EXPECT_EQ(gdk_popup_get_position_x(GDK_POPUP(surface)), area.x + 2 + 80);
        EXPECT_EQ(gdk_popup_get_position_y(GDK_POPUP(surface)), area.y + 80 + 40 - 12);
        EXPECT_EQ(hint.window().get_height(), Thintform::height);
        int ignored = 0;
        int textWidth = 0;
        auto layout = hint.window().create_pango_layout("Vissen");
        layout->get_pixel_size(textWidth, ignored);
        EXPECT_NEAR(hint.window().get_width(), textWidth + 20, 1);
    }

    favourites().placeLeft(2);
    EXPECT_FALSE(favourites().square(2).has_css_class("hover"));
    EXPECT_FALSE(hint.showing());

    // With "ToonHint" off the leave event leaves the hint window alone.
    hint.showAt("shown elsewhere", 82, 28);
    favourites().placeEntered(1);
    favourites().placeLeft(1);
    EXPECT_EQ(hint.showing(), !on);
}

INSTANTIATE_TEST_SUITE_P(ToonHint, HintWindowTest, ::testing::Values(HintCase{true}, HintCase{false}));

// The theme menu lists the allowed themes; a name in it makes that theme active: the column shows its
// favourites, its URL lists are loaded and the menu closes. A long name fits the theme picture.
TEST_F(FavouritesTest, ThemeMenuSwitchesTheColumnToAnotherTheme)
{
    const std::string other = "Muziek en liedjes voor de kleinsten";
    putLink("a", "http://a.example/");
    putLink("b", "http://b.example/");
    writeBytes(themes() / "Dieren.llt", "a\r\nb\r\n");
    writeBytes(themes() / (other + ".llt"), "b\r\n");
    writeBytes(themes() / (other + ".zou"), "bad.example\r\n");
    writeBytes(themes() / "Verboden.llt", "a\r\n"); // not allowed for this user
    favourites().fillPanel("Dieren", true);
    favourites().refreshThemeMenu();

    auto& list = window().control<Gtk::ListBox>("ListBox2");
    int rows = 0;
    while (list.get_row_at_index(rows) != nullptr) {
        ++rows;
    }
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(shown("Image14"));
    EXPECT_FALSE(shown("popuppanel"));

    favourites().image2Click();
    EXPECT_EQ(sounds.back(), "klik.wav");
    EXPECT_TRUE(shown("popuppanel"));
    EXPECT_TRUE(shown("Image15"));
    EXPECT_FALSE(shown("Image14"));
    // Below the theme picture (29 pixels high) and 70 pixels left of it.
    auto& overlay = window().control("TForm1overlay");
    const Box picture = boxOf(window().control("Image2"), overlay);
    EXPECT_TRUE(runUntil(
        [&] {
            const Box menu = boxOf(window().control("popuppanel"), overlay);
            return menu.y == picture.y + 29 && menu.x == picture.x - 70;
        },
        5s));

    favourites().listBox2Click(other);
    EXPECT_EQ(state().activeTheme, other);
    EXPECT_FALSE(shown("popuppanel"));
    EXPECT_TRUE(shown("Image14"));
    EXPECT_EQ(favourites().panel().favouriteCount(), 1);
    EXPECT_EQ(favourites().panel().place(1).record.URL, "http://b.example/");
    EXPECT_EQ(context().lists.blacklist(), std::vector<std::string>{"bad.example"});
    EXPECT_EQ(text("Label3"), other);
    EXPECT_EQ(text("thematitel"), "Theme: " + other);

    // The long name is neither cut nor allowed to widen the theme picture.
    auto& label = window().control<Gtk::Label>("Label3");
    runFor(100ms);
    auto& bar = window().control("Image2");
    EXPECT_EQ(boxOf(bar, overlay).width, 140);
    EXPECT_FALSE(label.get_layout()->is_ellipsized());
    EXPECT_EQ(label.get_layout()->get_text().raw(), other);
    // The whole text lies inside the label, and the label inside the theme picture.
    int textWidth = 0;
    int textHeight = 0;
    label.get_layout()->get_pixel_size(textWidth, textHeight);
    EXPECT_LE(textWidth, label.get_width());
    EXPECT_LE(textHeight, label.get_height());
    const Box inBar = boxOf(label, bar);
    EXPECT_GE(inBar.x, 0);
    EXPECT_GE(inBar.y, 0);
    EXPECT_LE(inBar.x + inBar.width, bar.get_width());
    EXPECT_LE(inBar.y + inBar.height, bar.get_height());
}

} // namespace
} // namespace zoobrix::test
