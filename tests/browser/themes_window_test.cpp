// The theme area of the real main window and the two theme dialogs over it, with a temporary data folder:
// the parent's clicks make, open, delete, save and add themes in the themes folder.
#include "browser/navigationbarspart.h"
#include "themes/favouritespart.h"
#include "themes/taktiefthemaform.h"
#include "themes/talgemeenthemaform.h"
#include "themes/themeareapart.h"
#include "windowfixture.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

// The fixture seeds two themes and the state in beforeCreation, then SetUp builds both dialogs
// over the finished window. The dialogs speak through two callbacks instead of message boxes, so a
// test plans its replies in answers and reads what was said in shownTexts.
class ThemesWindowTest : public WindowTest
{
protected:
    void beforeCreation(AppContext& context) override
    {
        context.state.activeTheme = "Dieren";
        context.profile.gebruikfav = {"Dieren", "Vogels"};
        std::filesystem::create_directories(themes());
        // The tags keep the two themes apart: after Vogels is opened the blacklist must hold
        // bad-v.example, while Dieren gives bad-d.example.
        putTheme("Dieren", "d");
        putTheme("Vogels", "v");
    }

    void SetUp() override
    {
        // The base set-up comes first because window() and state() are used below to build the
        // dialogs.
        WindowTest::SetUp();
        // A failed ASSERT in the base only returns from the base function, so without this check
        // the dialogs would be built over a window that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        const auto tell = [this](Gtk::Window&, const std::string& text) { shownTexts.push_back(text); };
        // Each question takes one reply from the front of answers. With none left it gets No, so a
        // question the test did not plan for cannot delete or overwrite anything.
        const auto ask = [this](Gtk::Window&, const std::string& text) {
            shownTexts.push_back(text);
            const bool answer = !answers.empty() && answers.front();
            if (!answers.empty()) {
                answers.pop_front();
            }
            return answer;
        };
        // The same folder that putTheme writes to, so the dialogs work on the seeded files and the
        // tests can check the results on disk.
        const ThemeStorage storage(themes(), m_root / "common" / "zoobrix2" / "downloads");
        m_editor = Taktiefthemaform::create(state(), storage, window().favourites(), tell, ask);
        m_manager = Talgemeenthemaform::create(state(), storage, window().favourites(), tell, ask);
        // The theme area is handed references only; the fixture keeps ownership of both dialogs.
        window().themeArea().attachDialogs(*m_manager, *m_editor);
    }

    // The dialogs go before the window because they were created with the window's favourites and
    // the state.
    void TearDown() override
    {
        m_manager.reset();
        m_editor.reset();
        WindowTest::TearDown();
    }

    std::filesystem::path themes() const { return m_root / "common" / "zoobrix2" / "themas"; }

    // Writes the four files of a theme. The tag "v" gives "v.example" in the .zvu file and
    // "bad-v.example" in the .zou file, each line ending in CR LF; the .llt and .zpu files stay
    // empty.
    void putTheme(const std::string& name, const std::string& tag) const
    {
        writeBytes(themes() / (name + ".llt"), "");
        writeBytes(themes() / (name + ".zvu"), tag + ".example\r\n");
        writeBytes(themes() / (name + ".zou"), "bad-" + tag + ".example\r\n");
        writeBytes(themes() / (name + ".zpu"), "");
    }

    std::string bytes(const std::string& file) const { return readBytes(themes() / file); }

    // Clicks a button of a dialog as the parent does and waits until its click is over.
    static void press(Gtk::Button& button)
    {
        // A failed ASSERT here leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_TRUE(button.is_sensitive());
        bool clicked = false;
        // GTK emits "clicked" a little after activate() has returned, so the flag is needed to
        // know when it came. The false connects in the normal phase instead of gtkmm's default
        // "after" phase.
        auto connection = button.signal_clicked().connect([&] { clicked = true; }, false);
        ASSERT_TRUE(button.activate());
        const bool done = runUntil([&] { return clicked; }, 5s);
        // The handler holds a reference to the local flag, so it is disconnected before the ASSERT
        // below can return from the function.
        connection.disconnect();
        ASSERT_TRUE(done);
    }

    std::unique_ptr<Taktiefthemaform> m_editor;
    std::unique_ptr<Talgemeenthemaform> m_manager;
    std::vector<std::string> shownTexts;
    std::deque<bool> answers;
};

TEST_F(ThemesWindowTest, TheThemeAreaOpensOnTheNavigationPageAndCloseReturnsToTheNavigationTab)
{
    window().showThemeArea();
    auto& top = window().control<Gtk::Stack>("PageControl2");
    EXPECT_EQ(top.get_visible_child_name(), "thematab");
    EXPECT_EQ(window().themeArea().shownPage(), ThemeAreaPart::Page::navigate);
    EXPECT_EQ(text("thematitel"), "Theme: Dieren");
    // Sizes change only when the main loop lays the window out, so the height is polled, not read
    // once. The width on the next line is read after that wait for the same reason.
    EXPECT_TRUE(runUntil([&] { return window().control("Panel9").get_height() == 177; }, 5s));
    EXPECT_EQ(boxOf(window().control("themakolom"), window().control("thematab")).width, 177);

    click("themaknop");
    EXPECT_EQ(window().themeArea().shownPage(), ThemeAreaPart::Page::editThemes);
    click("navigeerknop");
    EXPECT_EQ(window().themeArea().shownPage(), ThemeAreaPart::Page::navigate);

    click("themasluitknop");
    EXPECT_EQ(top.get_visible_child_name(), "navigatietab");
    EXPECT_TRUE(runUntil([&] { return window().control("Panel9").get_height() == 111; }, 5s));
}

TEST_F(ThemesWindowTest, TheEditThemesEntriesOpenTheDialogsOnTheirPages)
{
    window().showThemeArea();
    click("themaknop");

    click("algemeenbewerk");
    EXPECT_TRUE(m_manager->get_visible());
    EXPECT_TRUE(m_manager->get_modal());
    EXPECT_EQ(m_manager->get_transient_for(), &window());
    EXPECT_EQ(m_manager->selectedPage(), Talgemeenthemaform::Page::selectTheme);
    EXPECT_EQ(m_manager->openList().names(), (std::vector<std::string>{"Dieren", "Vogels"}));
    m_manager->close();

    click("algemeenimport");
    EXPECT_EQ(m_manager->selectedPage(), Talgemeenthemaform::Page::import);
    // Nothing was imported in this test, so there is no theme to activate and the call must report
    // false.
    EXPECT_FALSE(m_manager->activateImported());
    m_manager->close();

    click("actiefbewerk");
    EXPECT_TRUE(m_editor->get_visible());
    EXPECT_EQ(m_editor->selectedPage(), Taktiefthemaform::Page::saveAs);
    EXPECT_EQ(m_editor->control<Gtk::Label>("actief1").get_text(), "Active theme: Dieren");
    // "URL Manager" and "Export" are offered; the editor's URL-list group waits for the lists.
    EXPECT_TRUE(shown("actiefurlbeheer"));
    EXPECT_TRUE(shown("actiefexport"));
    EXPECT_FALSE(m_editor->control("urlgroep").get_visible());
    m_editor->close();
}

// One long run in which each step starts from the state left by the one before: Dieren is active
// at first, then Bloemen, then Vogels, until Vogels is deleted.
TEST_F(ThemesWindowTest, TheThemeManagerCreatesOpensAndDeletesThemes)
{
    m_manager->showOver(window(), Talgemeenthemaform::Page::newTheme);
    auto& name = m_manager->control<Gtk::Entry>("nieuwthemaedit");

    // A taken name, answered No: nothing changes and the field keeps its text.
    name.set_text("vogels");
    // "vogels" clashes with the seeded "Vogels", so the check for a taken name ignores case, while
    // the question repeats the spelling that was typed.
    answers = {false};
    press(m_manager->control<Gtk::Button>("maakknop"));
    EXPECT_EQ(shownTexts, std::vector<std::string>{"Theme vogels already exists. Overwrite?"});
    EXPECT_EQ(name.get_text(), "vogels");
    EXPECT_EQ(state().activeTheme, "Dieren");

    // A name that cannot be a file: the message, the field emptied.
    name.set_text("a/b");
    press(m_manager->control<Gtk::Button>("maakknop"));
    EXPECT_EQ(shownTexts.back(), "You did not enter a valid name. Try again!.");
    EXPECT_EQ(name.get_text(), "");

    name.set_text("Bloemen");
    press(m_manager->control<Gtk::Button>("maakknop"));
    EXPECT_EQ(state().activeTheme, "Bloemen");
    EXPECT_EQ(bytes("Bloemen.llt"), "");
    EXPECT_EQ(bytes("Bloemen.zvu"), "");
    EXPECT_EQ(text("thematitel"), "Theme: Bloemen");
    EXPECT_TRUE(m_manager->get_visible()); // the dialog stays open

    // Open: nothing without a selection; the status line names the clicked theme.
    press(m_manager->control<Gtk::Button>("openknop"));
    auto& openStatus = m_manager->control<Gtk::Label>("openstatus");
    EXPECT_EQ(openStatus.get_text(), "No theme selected");
    // The button stays sensitive without a selection, which press() insists on; the click itself
    // must then do nothing.
    press(m_manager->control<Gtk::Button>("openenknop"));
    EXPECT_EQ(state().activeTheme, "Bloemen");
    ASSERT_TRUE(m_manager->openList().select("Vogels"));
    EXPECT_EQ(openStatus.get_text(), "Selected thema: Vogels");
    press(m_manager->control<Gtk::Button>("openenknop"));
    EXPECT_EQ(state().activeTheme, "Vogels");
    // Opening a theme also loads its lists: this is the line putTheme wrote to Vogels.zou.
    EXPECT_EQ(context().lists.blacklist(), std::vector<std::string>{"bad-v.example"});

    // Delete, answered Yes: the files go, the name leaves the list, the first theme becomes active.
    press(m_manager->control<Gtk::Button>("verwijderknop"));
    ASSERT_TRUE(m_manager->deleteList().select("Vogels"));
    // Emptied so that the exact comparison below sees the delete question alone.
    shownTexts.clear();
    answers = {true};
    press(m_manager->control<Gtk::Button>("verwijderenknop"));
    EXPECT_EQ(shownTexts, std::vector<std::string>{"Do you want to remove theme Vogels?"});
    EXPECT_FALSE(std::filesystem::exists(themes() / "Vogels.llt"));
    EXPECT_FALSE(std::filesystem::exists(themes() / "Vogels.zvu"));
    EXPECT_EQ(m_manager->control<Gtk::Label>("verwijderstatus").get_text(), "No theme selected");
    const auto left = m_manager->deleteList().names();
    EXPECT_EQ(std::count(left.begin(), left.end(), "Vogels"), 0);
    // Compared with the front of the list and not with a fixed name, so the test does not depend
    // on how Bloemen and Dieren are ordered.
    EXPECT_EQ(state().activeTheme, m_manager->manager().themeList().front());
}

TEST_F(ThemesWindowTest, TheEditorSavesAddsAndDeletesTheActiveTheme)
{
    m_editor->showOver(window(), Taktiefthemaform::Page::saveAs);
    auto& name = m_editor->control<Gtk::Entry>("URLedit");
    auto& save = m_editor->control<Gtk::Button>("opslaanknop");
    EXPECT_FALSE(save.is_sensitive());
    // Spaces alone do not count as a name, so the button must stay disabled.
    name.set_text("   ");
    EXPECT_FALSE(save.is_sensitive());
    name.set_text("Kopie");
    ASSERT_TRUE(save.is_sensitive());
    EXPECT_FALSE(m_editor->control("opgeslagenkop").get_visible());
    press(save);
    EXPECT_EQ(bytes("Kopie.zvu"), bytes("Dieren.zvu"));
    EXPECT_EQ(bytes("Kopie.zou"), bytes("Dieren.zou"));
    EXPECT_EQ(name.get_text(), "");
    EXPECT_TRUE(m_editor->control("opgeslagenkop").get_visible());
    EXPECT_EQ(m_editor->control<Gtk::Label>("opgeslagenlijst").get_text(), "Kopie");
    // Saving under another name makes a copy and does not switch to it.
    EXPECT_EQ(state().activeTheme, "Dieren");

    // Add: disabled until a name is clicked; adding a theme appends its lists.
    press(m_editor->control<Gtk::Button>("toevoegknop"));
    auto& add = m_editor->control<Gtk::Button>("toevoegenknop");
    EXPECT_FALSE(add.is_sensitive());
    EXPECT_EQ(m_editor->control<Gtk::Label>("toevoegstatus").get_text(), "No theme selected!");
    ASSERT_TRUE(m_editor->addList().select("Vogels"));
    EXPECT_EQ(m_editor->control<Gtk::Label>("toevoegstatus").get_text(), "Vogels");
    press(add);
    // The added lines follow the existing ones: bad-d.example was there, bad-v.example comes from
    // Vogels.zou. Because Dieren is active, the blacklist in memory must change along with the
    // file.
    EXPECT_EQ(bytes("Dieren.zou"), "bad-d.example\r\nbad-v.example\r\n");
    EXPECT_EQ(context().lists.blacklist(), (std::vector<std::string>{"bad-d.example", "bad-v.example"}));

    // Delete, answered No then Yes: the dialog closes and the first theme is active.
    press(m_editor->control<Gtk::Button>("verwijderknop"));
    EXPECT_EQ(m_editor->control<Gtk::Label>("actief2").get_text(), "Active theme: Dieren");
    answers = {false};
    press(m_editor->control<Gtk::Button>("verwijderenknop"));
    EXPECT_TRUE(std::filesystem::exists(themes() / "Dieren.llt"));
    EXPECT_TRUE(m_editor->get_visible());
    answers = {true};
    press(m_editor->control<Gtk::Button>("verwijderenknop"));
    EXPECT_FALSE(std::filesystem::exists(themes() / "Dieren.llt"));
    EXPECT_FALSE(m_editor->get_visible());
    // Kopie and Vogels are still there, so another theme takes over; which one is left open here.
    EXPECT_NE(state().activeTheme, "Dieren");
}

TEST_F(ThemesWindowTest, DeletingEveryThemeLeavesNoThemeActive)
{
    m_editor->showOver(window(), Taktiefthemaform::Page::deleteTheme);
    answers = {true};
    press(m_editor->control<Gtk::Button>("verwijderenknop"));
    // A confirmed delete closes the editor, so it has to be shown again for the second of the two
    // seeded themes.
    m_editor->showOver(window(), Taktiefthemaform::Page::deleteTheme);
    answers = {true};
    press(m_editor->control<Gtk::Button>("verwijderenknop"));

    // With no theme left the state holds this fixed text, not an empty string, so code that tests
    // for "no theme" has to compare with it.
    EXPECT_EQ(state().activeTheme, "Geen thema aanwezig");
    EXPECT_TRUE(m_manager->manager().themeList().empty());
    EXPECT_EQ(window().favourites().panel().favouriteCount(), 0);
    EXPECT_TRUE(context().lists.blacklist().empty());
}

} // namespace
} // namespace zoobrix::test
