// The whole program made in process: its windows, the table of commands behind both parents' menus, the
// help, the one-level-up button of the review and the browser frame's click for the favourite editor.

#include "browser/browserframepart.h"
#include "browser/helpopening.h"
#include "core/commandnames.h"
#include "profiles/tgebruikersform.h"
#include "profiles/tstartscherm.h"
#include "programfixture.h"
#include "quickmenu/tpopper.h"
#include "supervision/parentsmenu.h"
#include "supervision/parentsmenupart.h"
#include "supervision/ttijdklokform.h"
#include "themes/favouriteeditorpart.h"
#include "themes/taktiefthemaform.h"
#include "themes/talgemeenthemaform.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <tuple>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// Compared whole with the recorded message, so the name in it must be the active user that SetUp
// sets.
constexpr const char* homepageMade = "Homepage for anna created";

// Adds to the whole-program fixture a signed-in user, a table telling how each command shows its
// effect, and a way back to the starting screen. The tests click an entry, ask the table whether
// its effect can be seen, then undo it.
class ProgramWindowTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // An ASSERT that fails while the program is being made only leaves the function it stands
        // in, not this one. Without this check the lines below could reach through a program that
        // was never made.
        if (HasFatalFailure()) {
            return;
        }
        state().activeUser = "anna";
        // told() wants exactly one message, so anything recorded while the program started has to
        // go first.
        messages.clear();
    }

    // Takes back what an entry did, so that the next entry starts from the same screen.
    void undoEffects()
    {
        // These are the windows that the checks in effects() look at. A command there that opens
        // another window needs that window in this list, or it stays open and the next entry that
        // shows it fails its check before the click.
        for (Gtk::Window* dialog : std::initializer_list<Gtk::Window*>{
                 &program().userManager(), &program().clockDialog(), &program().themeManager(),
                 &program().activeThemeEditor(), &program().parentsMenu().setPasswordDialog()}) {
            dialog->set_visible(false);
        }
        // Closes the theme area again, which hiding the dialogs does not do.
        window().showNavigationTab();
        messages.clear();
        runFor(20ms);
    }

    bool showing(Gtk::Window& dialog) { return dialog.get_visible(); }
    // Equal only when the text is the single message since the last clear: no message, a second
    // one or the same one twice all give false.
    bool told(const char* text) { return messages == Texts{text}; }

    // What each command is seen to do; the menus' entries are checked against these.
    std::map<std::string, std::function<bool()>> effects()
    {
        // Keyed by command, not by menu entry, so entries of both menus that share a command share
        // one check. The functions read the windows when called, which lets the test ask the same
        // one before and after a click.
        return {
            {command::themes, [this] { return window().themeAreaOpen(); }},
            {command::users, [this] { return showing(program().userManager()); }},
            {command::clocks,
             [this] { return showing(program().clockDialog()) && program().clockDialog().get_modal(); }},
            {command::help, [this] { return told(HelpOpening::notInstalledMessage); }},
            {command::createHomepage, [this] { return told(homepageMade); }},
            // No password yet: the set-password dialog.
            {command::lockMenu, [this] { return showing(program().parentsMenu().setPasswordDialog()); }},
            {command::exit, [this] { return state().exitRequested && !window().get_visible(); }},
            {command::openUser,
             [this] {
                 // The user manager being open is not enough here, since another command opens it
                 // as well; the page tells the two apart.
                 return showing(program().userManager()) &&
                        program().userManager().selectedPage() == Tgebruikersform::Page::openUser;
             }},
            {command::openTheme,
             [this] {
                 // The theme manager window must also stand on its page for selecting a theme.
                 return showing(program().themeManager()) &&
                        program().themeManager().selectedPage() == Talgemeenthemaform::Page::selectTheme;
             }},
            {command::userManager, [this] { return showing(program().userManager()); }},
            {command::themeManager, [this] { return showing(program().activeThemeEditor()); }},
        };
    }
};

// Every entry of the parents' menu bar and of the quick menu has a command behind it, and activating it
// is seen: a window shown, a message, the theme area, the program's end.
TEST_F(ProgramWindowTest, EveryMenuEntryDoesWhatItNames)
{
    // One menu entry to try: the text that names it in a failure, the command it should run and
    // the click itself.
    struct Row
    {
        std::string entry;
        std::string command;
        std::function<void()> click;
    };
    std::vector<Row> rows;
    using ParentsEntry = ParentsMenuPart::Entry;
    // Runs over the part's own entry count, so an entry added to the parents' bar is tried without
    // a change here; its command then needs a line in effects().
    for (std::size_t i = 0; i < ParentsMenuPart::entryCount; ++i) {
        // The index is captured by value because the click runs long after this loop has ended.
        rows.push_back({std::string("parents' bar: ") + ParentsMenuPart::labelTexts.at(i),
                        ParentsMenuPart::commandNames.at(i),
                        [this, i] { window().parentsMenu().entryClicked(static_cast<ParentsEntry>(i)); }});
    }
    using QuickEntry = Tpopper::Entry;
    // Written out by hand, unlike the parents' bar: a new quick menu entry has to be added here to
    // be tried.
    const std::vector<std::tuple<const char*, QuickEntry, const char*>> quickEntries = {
        {"User", QuickEntry::user, command::openUser},
        {"Theme", QuickEntry::theme, command::openTheme},
        {"Clocks", QuickEntry::clocks, command::clocks},
        {"Help", QuickEntry::help, command::help},
        {"User manager", QuickEntry::userManager, command::userManager},
        {"Theme manager", QuickEntry::themeManager, command::themeManager},
    };
    for (const auto& [label, entry, name] : quickEntries) {
        // The init capture gives the lambda its own copy of the entry; the structured binding is
        // gone by the time the click runs.
        rows.push_back({std::string("quick menu: ") + label, name,
                        [this, entry = entry] { window().quickMenu().entryClicked(entry); }});
    }
    // The homepage has its own click method in the quick menu instead of a value passed to
    // entryClicked.
    rows.push_back({"quick menu: Homepage", command::createHomepage,
                    [this] { window().quickMenu().homepageClicked(); }});
    // Exit ends the program: last.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const Row& row) { return row.command != command::exit; });

    const auto expected = effects();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        ASSERT_TRUE(program().commands().has_action(row.command)) << row.command;
        const auto effect = expected.find(row.command);
        // Stops the test before the iterator is used, as an entry whose command has no check would
        // otherwise dereference the end of the map.
        ASSERT_NE(effect, expected.end()) << "no effect known for " << row.command;
        // An effect already visible would make the check after the click pass without the click
        // doing anything, so leftovers of the row before are caught here.
        EXPECT_FALSE(effect->second()) << "seen before the click";
        row.click();
        // Lets the main loop handle what the click set going before the effect is looked at.
        runFor(20ms);
        EXPECT_TRUE(effect->second()) << row.command << " did nothing to be seen";
        undoEffects();
    }
}

// The windows beside the main window are the application's and are watched by the window watcher; the
// commands are the main window's, under the prefix "zoobrix".
TEST_F(ProgramWindowTest, TheWindowsAreTheApplicationsAndTheCommandsTheMainWindows)
{
    const std::vector<Gtk::Window*> windows = m_application->get_windows();
    // Compares addresses, so it is this very window that must be registered, not one with the same
    // title.
    const auto registered = [&](Gtk::Window& window) {
        return std::find(windows.begin(), windows.end(), &window) != windows.end();
    };
    ParentsMenu& menu = program().parentsMenu();
    // The casts give the braced list one element type, which the range-based for needs to deduce
    // it.
    for (Gtk::Window* window :
         {static_cast<Gtk::Window*>(&program().mainWindow()), static_cast<Gtk::Window*>(&menu.lockDialog()),
          static_cast<Gtk::Window*>(&menu.setPasswordDialog()),
          static_cast<Gtk::Window*>(&menu.changePasswordDialog()),
          static_cast<Gtk::Window*>(&program().userManager()),
          static_cast<Gtk::Window*>(&program().wizard())}) {
        EXPECT_TRUE(registered(*window)) << window->get_title();
    }

    // A parents' button without a password asks for one; the menu's entry reaches the same dialog by name.
    ASSERT_NO_FATAL_FAILURE(click("Image1"));
    ASSERT_TRUE(menu.setPasswordDialog().get_visible());
    // Hidden again so that its being visible below can only come from the menu's action.
    menu.setPasswordDialog().set_visible(false);
    // Goes through the main window's action lookup by qualified name, not through a click method,
    // and is true only if the action was found.
    EXPECT_TRUE(window().activate_action(command::qualified(command::lockMenu)));
    EXPECT_TRUE(menu.setPasswordDialog().get_visible());
    EXPECT_TRUE(menu.setPasswordDialog().get_modal());
}

// --- The help -------------------------------------------------------------------------------------------

struct HelpCase
{
    const char* name;
    bool installed;
    bool desktopBrowser;
    // What the fake's open() returns; it matters only when the desktop browser is present and
    // asked.
    bool browserStarts;
    bool openedOutside; // the desktop's browser was asked
    bool openedInside;  // the main browser shows the help
    bool toldMissing;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const HelpCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelpTest : public ProgramWindowTest, public ::testing::WithParamInterface<HelpCase>
{};

TEST_P(HelpTest, OpensWhereItCanAndSaysSoWhenItIsMissing)
{
    const HelpCase& c = GetParam();
    const std::filesystem::path page = m_programFolder / "help" / "index.html";
    if (c.installed) {
        writeBytes(page, "<html><body><h1>Help</h1></body></html>");
    }
    // The program owns the fake; the fixture's pointer still reaches it, so its answers can be set
    // after the program has started.
    m_desktopBrowser->present = c.desktopBrowser;
    m_desktopBrowser->starts = c.browserStarts;
    // Only suitable sites: the gate lets the help's start page through all the same.
    context().profile.Kindvriendelijk = true;
    // Counted before the click, so that a page finished earlier is not taken for the help page.
    const int pages = m_pagesFinished;

    window().parentsMenu().entryClicked(ParentsMenuPart::Entry::help);

    // Asked is not the same as opened: when the fake is present but does not start, it records the
    // page and returns false, so this holds and the help must also open inside.
    EXPECT_EQ(!m_desktopBrowser->opened.empty(), c.openedOutside);
    if (c.openedOutside) {
        EXPECT_EQ(m_desktopBrowser->opened, std::vector<std::filesystem::path>{page});
    }
    EXPECT_EQ(messages, c.toldMissing ? Texts{HelpOpening::notInstalledMessage} : Texts{});
    if (c.openedInside) {
        ASSERT_TRUE(waitForPages(pages + 1));
        EXPECT_EQ(window().currentAddress(), HelpOpening::addressOf(page));
        EXPECT_TRUE(context().blockedList.empty());
    } else {
        // There is no event to wait for when nothing should load, so a wrongly started page gets
        // some time to finish before the count is compared.
        runFor(300ms);
        EXPECT_EQ(m_pagesFinished, pages);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HelpTest,
    ::testing::Values(HelpCase{"in the desktop's browser", true, true, true, true, false, false},
                      HelpCase{"here without a desktop browser", true, false, true, false, true, false},
                      HelpCase{"here when the desktop's browser fails", true, true, false, true, true, false},
                      HelpCase{"not installed", false, true, true, false, false, true},
                      HelpCase{"not installed on a kiosk", false, false, true, false, false, true}),
    [](const ::testing::TestParamInfo<HelpCase>& param) {
        // GoogleTest allows only letters, digits and underscores here: "in the desktop's browser"
        // becomes "in_the_desktop_s_browser". The results must stay distinct from each other.
        std::string name = param.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); },
            '_');
        return name;
    });

// --- The review's one level up --------------------------------------------------------------------------

TEST_F(ProgramWindowTest, OneLevelUpShowsBesideTheParentsAddressBoxAndOffersTheLists)
{
    window().showThemeArea();
    Gtk::Widget& levelUp = window().control("XiButton1");
    // The button needs a place and a size on the screen before it can be clicked.
    ASSERT_TRUE(runUntil([&] { return levelUp.get_mapped() && levelUp.get_width() > 0; }, 5s));
    EXPECT_FALSE(shown("Label41"));
    EXPECT_FALSE(shown("Label37"));

    // The clicks below take this address up step by step: first b.htm goes, then a/, and at the
    // root a further click changes nothing.
    setEntry("adresedit", "http://kids.example/a/b.htm");
    ASSERT_NO_FATAL_FAILURE(click("XiButton1"));
    EXPECT_EQ(entryText("adresedit"), "http://kids.example/a/");
    for (const char* offer : {"Label41", "Image41", "Label37", "Image37"}) {
        EXPECT_TRUE(shown(offer)) << offer;
    }
    ASSERT_NO_FATAL_FAILURE(click("XiButton1"));
    EXPECT_EQ(entryText("adresedit"), "http://kids.example/");
    ASSERT_NO_FATAL_FAILURE(click("XiButton1"));
    EXPECT_EQ(entryText("adresedit"), "http://kids.example/");

    // The navigation tab hides it with the rest of the theme area.
    window().showNavigationTab();
    ASSERT_TRUE(runUntil([&] { return !levelUp.get_mapped(); }, 5s));
}

// --- The browser frame's click ---------------------------------------------------------------------------

TEST_F(WindowTest, AClickOnTheBrowserFramesBorderBringsTheFavouriteEditorsSaveBack)
{
    FavouriteEditorPart& editor = window().favouriteEditor();
    auto& save = editor.control<Gtk::Button>("Klaarbutton");
    auto& address = editor.control<Gtk::Entry>("bewerkedit");
    window().setFrameSize(300, 200);
    // The new size is awaited, since the press positions below are worked out from the frame's
    // geometry.
    ASSERT_TRUE(runUntil([&] { return window().frameGeometry().frame().width == 300; }, 5s));
    const FrameRect frame = window().frameGeometry().frame();
    BrowserFramePart& part = window().browserFrame();

    struct Press
    {
        const char* where;
        double x;
        double y;
        std::string address;
        bool saveShown;
    };
    // The frame is 300 wide, so one pixel in from the left or up from the bottom lies on the
    // border, 50 in from the left and top lies inside, and 20 left of it lies outside. Only a
    // border press with an address in the box shows the button.
    const std::vector<Press> presses = {
        {"the border, with an address", frame.left + 1.0, frame.top + 50.0, "http://kids.example/", true},
        {"the bottom border", frame.left + 50.0, frame.top + frame.height - 1.0, "http://kids.example/",
         true},
        {"the border, without an address", frame.left + 1.0, frame.top + 50.0, "", false},
        {"inside the frame", frame.left + 50.0, frame.top + 50.0, "http://kids.example/", false},
        {"beside the frame", frame.left - 20.0, frame.top + 50.0, "http://kids.example/", false},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.where);
        address.set_text(press.address);
        save.set_visible(false); // as a click in the favourites column leaves it
        // The first argument is the number of presses: one, a single click.
        part.pagePressed(1, press.x, press.y);
        EXPECT_EQ(save.get_visible(), press.saveShown);
        // A single click never changes the frame.
        EXPECT_EQ(window().frameGeometry().frame().width, 300);
    }
}

} // namespace
} // namespace zoobrix::test
