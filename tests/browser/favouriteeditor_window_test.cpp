// The favourite editor and the URL list pages on the real main window, with the real web engine showing a
// page of a test web server on 127.0.0.1 and a temporary data folder: a parent takes a picture of the page,
// cuts a selection and finds the new favourite in the column; edits it; and edits the lists.
#include "filter/blacklistsnapshot.h"
#include "servedwindowfixture.h"
#include "themes/favouriteeditorpart.h"
#include "themes/favouritespart.h"
#include "themes/taktiefthemaform.h"
#include "themes/talgemeenthemaform.h"
#include "themes/themeareapart.h"

#include <future>
#include <gtest/gtest.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* pageAddress = "http://kids.example/";

// A page with a red block in its top left corner on white.
SiteMap siteMap()
{
    SitePage page;
    page.body = "<html><body style='margin:0;background:#fff'>"
                "<div style='width:300px;height:200px;background:#f00'></div></body></html>";
    return {{pageAddress, page}};
}

class FavouriteEditorWindowTest : public ServedWindowTest
{
protected:
    SiteMap site() const override { return siteMap(); }

    void beforeCreation(AppContext& context) override
    {
        context.state.activeTheme = "Dieren";
        std::filesystem::create_directories(themes());
        writeBytes(themes() / "Dieren.llt", "");
        writeBytes(themes() / "Dieren.zvu", "http://a.example\r\n");
        writeBytes(themes() / "Dieren.zou", "http://bad.example\r\n");
        writeBytes(themes() / "Dieren.zpu", "");
    }

    void SetUp() override
    {
        ServedWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::filesystem::copy_file(std::filesystem::path(ZOOBRIX_DATA_DIR) / "fotocamera.wav",
                                   m_programFolder / "fotocamera.wav");
        editor().setTell([this](const std::string& text) { messages.push_back(text); });
        context().subresourceFilter.reloadUrlLists();
    }

    std::filesystem::path themes() const { return m_root / "common" / "zoobrix2" / "themas"; }
    FavouriteEditorPart& editor() { return window().favouriteEditor(); }
    ThemeAreaPart& area() { return window().themeArea(); }

    template <class T = Gtk::Button> T& part(const char* id) { return editor().control<T>(id); }

    // Clicks a button as the parent does and waits until its click is over.
    static void press(Gtk::Button& button)
    {
        ASSERT_TRUE(button.is_sensitive());
        bool clicked = false;
        auto connection = button.signal_clicked().connect([&] { clicked = true; }, false);
        ASSERT_TRUE(button.activate());
        const bool done = runUntil([&] { return clicked; }, 5s);
        connection.disconnect();
        ASSERT_TRUE(done);
    }

    std::vector<std::string> messages;
};

TEST_F(FavouriteEditorWindowTest, APictureOfTheServedPageBecomesANewFavouriteInTheColumn)
{
    window().showThemeArea();
    window().navigateTo(pageAddress);
    ASSERT_TRUE(waitForPages(2));
    ASSERT_TRUE(shown("favorietknop"));
    click("favorietknop");
    EXPECT_EQ(area().shownPage(), ThemeAreaPart::Page::addStep1);

    // The camera: its sound, then the picture of the browser page on the selection page.
    press(part("Image24"));
    ASSERT_TRUE(runUntil([&] { return !editor().capturing(); }, 20s));
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "fotocamera.wav"), sounds.end());
    ASSERT_TRUE(window().centrePageShowing(CentrePage::SelectPage));
    const BrowserArea browserArea = window().browserArea();
    const Bitmap& screen = editor().captured();
    ASSERT_EQ(screen.width(), browserArea.pageWidth);
    ASSERT_EQ(screen.height(), browserArea.pageHeight);
    EXPECT_EQ(screen.pixel(150, 100), 0xFFFF0000u); // the red block
    EXPECT_EQ(screen.pixel(500, 400), 0xFFFFFFFFu); // the page around it

    // The frame follows the mouse, drawn into the picture; the click cuts the square around the point.
    editor().frameMoved(300, 200);
    EXPECT_EQ(screen.pixel(300 - 55, 200 - 55), 0xFF00FFFFu); // red under the outline, inverted
    editor().cutSelection(300, 200);
    EXPECT_TRUE(window().centrePageShowing(CentrePage::BrowserPage));
    EXPECT_EQ(area().shownPage(), ThemeAreaPart::Page::addStep3);
    const Bitmap cut = editor().cutPicture();
    ASSERT_EQ(cut.width(), 70);
    // Its top left quarter is red (lightened at the edge), its bottom right quarter white (darkened at the
    // edge).
    EXPECT_EQ(cut.pixel(20, 20), 0xFFFF0000u);
    EXPECT_EQ(cut.pixel(50, 50), 0xFFFFFFFFu);
    EXPECT_EQ(part<Gtk::Entry>("URLedit").get_text(), pageAddress);
    EXPECT_EQ(part<Gtk::Entry>("kindvriendelijkedit").get_text(), pageAddress);

    // Steps 3 to 5.
    press(part("verder3"));
    EXPECT_EQ(area().shownPage(), ThemeAreaPart::Page::addStep4);
    part<Gtk::Entry>("HintEdit").set_text("Rood");
    press(part("verder4"));
    EXPECT_EQ(area().shownPage(), ThemeAreaPart::Page::addStep5);
    part<Gtk::Entry>("kindvriendelijkedit").set_text("kids.example");
    press(part("toevoegen5"));
    EXPECT_EQ(messages, std::vector<std::string>{"     The URL has been changed!      "});
    EXPECT_EQ(part<Gtk::Entry>("kindvriendelijkedit").get_text(), "http://kids.example");
    press(part("toevoegen5"));
    EXPECT_EQ(area().shownPage(), ThemeAreaPart::Page::navigate);

    // The new favourite at the end of the column, with the picture cut, and its entry on the whitelist.
    const FavouritePanel& column = window().favourites().panel();
    ASSERT_EQ(column.favouriteCount(), 1);
    EXPECT_EQ(column.place(1).record.URL, pageAddress);
    EXPECT_EQ(column.place(1).record.Hint, "Rood");
    EXPECT_EQ(column.place(1).picture, cut);
    EXPECT_EQ(readBytes(themes() / "Dieren.llt"), column.place(1).record.ID + "\r\n");
    EXPECT_EQ(readBytes(themes() / "Dieren.zvu"), "http://a.example\r\nhttp://kids.example\r\n");
    EXPECT_FALSE(context().rules.blockedByWhitelist("http://kids.example/other"));

    // The edit page: a click on the favourite fills it; a change shows "Save", which stores the address.
    click("linkknop");
    EXPECT_EQ(area().shownPage(), ThemeAreaPart::Page::editLink);
    window().favourites().placeClicked(1);
    EXPECT_EQ(part<Gtk::Entry>("bewerkedit").get_text(), pageAddress);
    EXPECT_FALSE(part("Klaarbutton").get_visible());
    EXPECT_FALSE(part<Gtk::Label>("leeglabel").get_visible());
    part<Gtk::Entry>("bewerkedit").set_text("https://kids.example/zoo");
    ASSERT_TRUE(part("Klaarbutton").get_visible());
    press(part("Klaarbutton"));
    EXPECT_FALSE(part("Klaarbutton").get_visible());
    EXPECT_EQ(window().favourites().panel().place(1).record.URL, "https://kids.example/zoo");

    // "Remove" empties the edit page and the column.
    press(part("verwijderknop"));
    EXPECT_EQ(window().favourites().panel().favouriteCount(), 0);
    EXPECT_EQ(readBytes(themes() / "Dieren.llt"), "");
    EXPECT_TRUE(part<Gtk::Label>("leeglabel").get_visible());
    EXPECT_EQ(part<Gtk::Entry>("bewerkedit").get_text(), "");
}

TEST_F(FavouriteEditorWindowTest, WithoutAnActiveThemeTheCameraOpensTheThemeManager)
{
    const auto tell = [](Gtk::Window&, const std::string&) {};
    const auto ask = [](Gtk::Window&, const std::string&) { return false; };
    const ThemeStorage storage(themes(), m_root / "common" / "zoobrix2" / "downloads");
    auto activeEditor = Taktiefthemaform::create(state(), storage, window().favourites(), tell, ask);
    auto manager = Talgemeenthemaform::create(state(), storage, window().favourites(), tell, ask);
    area().attachDialogs(*manager, *activeEditor);
    state().activeTheme = "  ";
    window().showThemeArea();
    click("favorietknop");
    press(part("Image24"));
    EXPECT_TRUE(manager->get_visible());
    EXPECT_EQ(manager->selectedPage(), Talgemeenthemaform::Page::selectTheme);
    EXPECT_FALSE(window().centrePageShowing(CentrePage::SelectPage));
    manager->close();
}

TEST_F(FavouriteEditorWindowTest, TheUrlListPagesEditTheListsTheFilterUses)
{
    const auto tell = [](Gtk::Window&, const std::string&) {};
    const auto ask = [](Gtk::Window&, const std::string&) { return false; };
    const ThemeStorage storage(themes(), m_root / "common" / "zoobrix2" / "downloads");
    auto activeEditor = Taktiefthemaform::create(state(), storage, window().favourites(), tell, ask);
    auto manager = Talgemeenthemaform::create(state(), storage, window().favourites(), tell, ask);
    area().attachDialogs(*manager, *activeEditor);
    std::vector<std::string> opened;
    activeEditor->attachUrlLists(context().listAccess,
                                 [&opened](const std::string& address) { opened.push_back(address); });
    EXPECT_TRUE(activeEditor->control("urlgroep").get_visible());

    // "URL Manager" opens the whitelist page, every button disabled.
    window().showThemeArea();
    click("themaknop");
    click("actiefurlbeheer");
    ASSERT_TRUE(activeEditor->get_visible());
    EXPECT_EQ(activeEditor->selectedPage(), Taktiefthemaform::Page::whitelist);
    EXPECT_EQ(activeEditor->control<Gtk::Label>("actief5").get_text(), "Active theme: Dieren");
    for (const char* id : {"witshow", "witdelete", "witchange", "witadd"}) {
        EXPECT_FALSE(activeEditor->control(id).get_sensitive()) << id;
    }
    UrlListPane& whitelist = *activeEditor->urlPane(UrlListAccess::List::whitelist);
    EXPECT_EQ(whitelist.model().get_n_items(), 1u);

    // A click on the entry: "Delete" and "Show in browser".
    whitelist.entryClicked(0);
    EXPECT_EQ(activeEditor->control<Gtk::Entry>("ALEdit1").get_text(), "http://a.example");
    EXPECT_TRUE(activeEditor->control("witdelete").get_sensitive());
    EXPECT_FALSE(activeEditor->control("witadd").get_sensitive());
    press(activeEditor->control<Gtk::Button>("witshow"));
    EXPECT_EQ(opened, std::vector<std::string>{"http://a.example"});

    // Typing enables "Add": the first press corrects, the second adds in sorted place and saves.
    activeEditor->control<Gtk::Entry>("ALEdit1").set_text("zoo.example/apen/");
    press(activeEditor->control<Gtk::Button>("witomhoog"));
    EXPECT_EQ(activeEditor->control<Gtk::Entry>("ALEdit1").get_text(), "zoo.example/");
    press(activeEditor->control<Gtk::Button>("witadd"));
    EXPECT_EQ(activeEditor->control<Gtk::Entry>("ALEdit1").get_text(), "http://zoo.example/");
    press(activeEditor->control<Gtk::Button>("witadd"));
    EXPECT_EQ(whitelist.model().get_n_items(), 2u);
    EXPECT_EQ(readBytes(themes() / "Dieren.zvu"), "http://a.example\r\nhttp://zoo.example/\r\n");

    // The blacklist page loads the files again; "Delete" takes the entry out and the filter lets it through.
    writeBytes(themes() / "Dieren.zou", "http://bad.example\r\nhttp://worse.example\r\n");
    press(activeEditor->control<Gtk::Button>("zwartknop"));
    EXPECT_EQ(activeEditor->selectedPage(), Taktiefthemaform::Page::blacklist);
    UrlListPane& blacklist = *activeEditor->urlPane(UrlListAccess::List::blacklist);
    ASSERT_EQ(blacklist.model().get_n_items(), 2u);
    blacklist.entryClicked(1);
    press(activeEditor->control<Gtk::Button>("zwartdelete"));
    EXPECT_EQ(readBytes(themes() / "Dieren.zou"), "http://bad.example\r\n");
    context().profile.Kindonvriendelijk = true;
    EXPECT_FALSE(context().rules.blockedByBlacklist("http://worse.example/"));
    EXPECT_TRUE(context().rules.blockedByBlacklist("http://bad.example/"));
    activeEditor->close();
}

// Lists being loaded are not waited for while the windows are made or the filter's state changes: the
// load is held on its own thread until the test lets it end (or, should anything wait for it, for ten
// seconds). Once they are in, the snapshot for the web processes and the pages follow them.
TEST_F(FavouriteEditorWindowTest, ListsBeingLoadedHoldNeitherTheUrlListPagesNorTheFilterState)
{
    context().lists.settle();
    writeBytes(themes() / "Dieren.zou", "http://bad.example\r\nhttp://late.example\r\n");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    context().lists.setOnBackgroundReady([released] { released.wait_for(10s); });
    context().subresourceFilter.reloadUrlLists();
    ASSERT_TRUE(context().lists.loading());

    const auto tell = [](Gtk::Window&, const std::string&) {};
    const auto ask = [](Gtk::Window&, const std::string&) { return false; };
    const ThemeStorage storage(themes(), m_root / "common" / "zoobrix2" / "downloads");
    auto activeEditor = Taktiefthemaform::create(state(), storage, window().favourites(), tell, ask);
    activeEditor->attachUrlLists(context().listAccess, [](const std::string&) {});
    context().profile.Kindonvriendelijk = true;
    context().subresourceFilter.update();
    EXPECT_TRUE(context().lists.loading()) << "the lists were waited for";

    release.set_value();
    context().lists.settle();
    EXPECT_FALSE(context().lists.loading());
    BlacklistSnapshot snapshot(context().subresourceFilter.snapshotFile());
    ASSERT_TRUE(snapshot.refresh());
    EXPECT_TRUE(snapshot.refusesSubresource("http://late.example/pic.png", pageAddress));
    activeEditor->showOver(window(), Taktiefthemaform::Page::blacklist);
    EXPECT_EQ(activeEditor->urlPane(UrlListAccess::List::blacklist)->model().get_n_items(), 2u);
    activeEditor->close();
}

} // namespace
} // namespace zoobrix::test
