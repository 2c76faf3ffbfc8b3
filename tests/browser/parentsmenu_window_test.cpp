// The parents' menu on the real main window: the menu bar, the three password dialogs with their
// messages and their flip and apply, and the display settings of a profile.

#include "browser/displaypart.h"
#include "browser/profilehost.h"
#include "profiles/profileapplication.h"
#include "profiles/tgebruikersform.h"
#include "programfixture.h"
#include "supervision/clockspart.h"
#include "supervision/desktopguard.h"
#include "supervision/menubarlayout.h"
#include "supervision/parentsmenu.h"
#include "supervision/parentsmenupart.h"
#include "supervision/passwordhash.h"
#include "supervision/ttijdklokform.h"
#include "themes/themeareapart.h"

#include <ostream>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;
using Entry = ParentsMenuPart::Entry;
using Texts = std::vector<std::string>;

// The main window with the parents' menu as the program wires it, its messages and questions recorded.
class ParentsMenuTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A fatal assertion in the base's set-up only returns from that function, so without this
        // check the lines below would ask a program for its parts that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        m_clockDialog = &program().clockDialog();
        m_host = &program().profileHost();
        m_profiles = &program().profiles();
        // The tests reach the menu through this pointer, so the same test code works on the
        // program's menu and on one from makeMenu().
        m_menu = &program().parentsMenu();
    }

    void TearDown() override
    {
        // The callbacks of the own menu use the window and the recorded messages through this
        // fixture, so the menu has to go before the base tears down. For a test that never called
        // makeMenu() this does nothing.
        m_ownMenu.reset();
        ProgramTest::TearDown();
    }

    // A parents' menu of the test's own over the window's bar, with its password file in another folder.
    void makeMenu(const std::filesystem::path& passwordFolder)
    {
        // The two last callbacks stand in for message and question boxes: texts are recorded and
        // nothing waits for a user.
        m_ownMenu = std::make_unique<ParentsMenu>(
            window().parentsMenu(),
            ParentsMenu::Services{state(), ParentPassword(passwordFolder, testIterations), *m_profiles,
                                  *m_host, *context().timers, window(), window(),
                                  [this] { window().showNavigationTab(); },
                                  [this](Gtk::Window&, const std::string& text) { messages.push_back(text); },
                                  [this](Gtk::Window&, const std::string& question) {
                                      // The reply is read when the question comes, so a test sets
                                      // answer before the action that asks.
                                      questions.push_back(question);
                                      return answer;
                                  }});
        // From here on m_menu and the dialogs taken from it belong to the new menu, so a test
        // calls makeMenu() before it fetches a dialog.
        m_menu = m_ownMenu.get();
    }

    // Each call makes a new object on the data folder, so a check made through it depends on what
    // was written to the file and not on what the menu remembers.
    ParentPassword password() const { return ParentPassword(dataFolder(), testIterations); }
    void writePassword(const std::string& text)
    {
        const ParentPassword file = password();
        ASSERT_TRUE(file.storeParentPassword(file.hashParentPassword(text)));
    }
    bool bar() { return window().parentsMenu().showing(); }

    // Types into the fields of a dialog, top to bottom, and presses OK; waits until OK's work is done.
    void submit(PasswordDialog& dialog, std::initializer_list<std::pair<const char*, std::string>> fields)
    {
        // A field that is not named keeps its text. The dialogs leave their fields filled after a
        // refusal, so the tests name each field of the dialog on every attempt.
        for (const auto& [id, text] : fields) {
            dialog.control<Gtk::Entry>(id).set_text(text);
        }
        // The three password dialogs use the same id for their OK button, which lets this one
        // helper serve them.
        auto& ok = dialog.control<Gtk::Button>("okknop");
        ASSERT_TRUE(ok.is_sensitive());
        // The button's click comes at the end of its activation; then OK's work runs off the thread.
        bool clicked = false;
        // With false the handler is connected as an ordinary one, ahead of those connected to run
        // after. The handlers run within one emission, so once runUntil() sees the flag, the
        // dialog's own handler has had its turn too.
        auto connection = ok.signal_clicked().connect([&] { clicked = true; }, false);
        ASSERT_TRUE(ok.activate());
        const bool done = runUntil([&] { return clicked; }, 5s);
        // The handler refers to the local flag. It is disconnected before the assertion, because a
        // failing ASSERT returns at once and would leave a connection to a variable that is gone.
        connection.disconnect();
        ASSERT_TRUE(done);
        // Waiting for this alone would not do: before the click is handled the dialog is not busy
        // yet, and the wait would end before OK's work had begun. The limit is longer than for the
        // click because the password work takes its time.
        ASSERT_TRUE(runUntil([&] { return !dialog.busy(); }, 20s));
        EXPECT_TRUE(ok.is_sensitive());
    }
    std::string field(PasswordDialog& dialog, const char* id)
    {
        return dialog.control<Gtk::Entry>(id).get_text();
    }

    // These four point into objects owned elsewhere and are set in SetUp(); the fixture never
    // deletes them.
    Ttijdklokform* m_clockDialog = nullptr;
    ProfileHost* m_host = nullptr;
    ProfileApplication* m_profiles = nullptr;
    ParentsMenu* m_menu = nullptr;
    // Empty unless a test calls makeMenu(); m_menu then points to this object.
    std::unique_ptr<ParentsMenu> m_ownMenu;
};

// --- The menu bar -----------------------------------------------------------------------------------------

TEST_F(ParentsMenuTest, TheBarsEntriesAreLaidOutByTheirLabelsWidths)
{
    auto& part = window().parentsMenu();
    EXPECT_FALSE(bar());
    part.show(true);
    Gtk::Widget& panel = window().control("Panel33");
    // A widget has no size until the window has laid it out, so the positions below can be
    // measured only after this wait.
    ASSERT_TRUE(runUntil([&] { return panel.get_width() > 0; }, 5s));

    // The order matters: the index in this list is cast to Entry below, so a text must stand at
    // the position of its enumerator.
    const Texts expected = {"Theme's",         "Users",     "Clocks",      "Help",
                            "Create homepage", "Lock menu", "Exit Zoobrix"};
    EXPECT_EQ(boxOf(panel, window()).y, 0);
    EXPECT_EQ(boxOf(panel, window()).height, MenuBarLayout::barHeight);
    // Runs along the bar as the place where the next icon must start. With an icon at 100 and a
    // label 50 wide, the label starts at 121 and ends at 171, and the next icon starts at 100 + 50
    // + 36 = 186.
    int iconLeft = MenuBarLayout::firstIconLeft;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto entry = static_cast<Entry>(i);
        Gtk::Label& label = part.label(entry);
        EXPECT_EQ(std::string(label.get_text()), expected[i]);
        const Box icon = boxOf(part.icon(entry), panel);
        const Box text = boxOf(label, panel);
        EXPECT_EQ(icon.x, iconLeft) << expected[i];
        EXPECT_EQ(icon.y, 4) << expected[i];
        EXPECT_EQ(icon.width, 16);
        EXPECT_EQ(icon.height, 16);
        // The icon is 16 wide, so 21 leaves a gap of 5 before the text.
        EXPECT_EQ(text.x, iconLeft + 21) << expected[i];
        EXPECT_EQ(text.y, 6) << expected[i];
        // The whole label fits in the bar.
        EXPECT_LE(text.y + text.height, MenuBarLayout::barHeight) << expected[i];
        EXPECT_GT(text.width, 0);
        // The label's measured width goes into the next position, so the test holds for whatever
        // font the system uses. The step is 21 to the text, its width, and 15 of space after it.
        iconLeft += text.width + 36;
    }
    // The close picture at the right end, with its Dutch hint.
    const Box close = boxOf(part.closePicture(), panel);
    EXPECT_GT(close.x, iconLeft - 36);
    // The picture's right edge must lie in the last 12 pixels of the panel: in a panel 800 wide,
    // from 788 to 800.
    EXPECT_LE(close.x + close.width, panel.get_width());
    EXPECT_GE(close.x + close.width, panel.get_width() - 12);
    EXPECT_EQ(std::string(part.closePicture().get_tooltip_text()), "Sluit menu");
}

// The steps share one window, and Exit comes last because it closes that window.
TEST_F(ParentsMenuTest, TheEntriesDoWhatTheyName)
{
    writePassword("Geheim");
    state().activeUser = "anna";
    auto& part = window().parentsMenu();

    part.entryClicked(Entry::themes);
    EXPECT_TRUE(window().themeAreaOpen());

    part.entryClicked(Entry::lockMenu);
    EXPECT_TRUE(m_menu->lockDialog().get_visible());
    EXPECT_TRUE(m_menu->lockDialog().get_modal());
    // The dialog is modal, so it is closed again before the next entry is tried.
    m_menu->lockDialog().closeClicked();

    part.entryClicked(Entry::createHomepage);
    // The whole list is compared, which also proves that the entries clicked before this one gave
    // no message.
    EXPECT_EQ(messages, Texts{"Homepage for anna created"});
    EXPECT_EQ(context().profile.StartURL, "file://" + m_startPage.string());

    // Users opens the user manager, modal; Help says that the help is not installed here.
    part.entryClicked(Entry::users);
    EXPECT_TRUE(program().userManager().get_visible());
    EXPECT_TRUE(program().userManager().get_modal());
    // Drops the homepage message, since the next comparison is again with the whole list.
    messages.clear();
    part.entryClicked(Entry::help);
    EXPECT_EQ(messages, Texts{"The help is not installed on this computer."});

    // Exit ends the program although the profile refuses every other way.
    context().profile.Nieteruit = true;
    // An ordinary close must be refused while Nieteruit is set. The short run gives a wrongly
    // accepted close the time to take effect, and if the window were gone the Exit check below
    // would prove nothing.
    window().close();
    runFor(50ms);
    ASSERT_TRUE(window().get_visible());
    part.entryClicked(Entry::exit);
    runFor(50ms);
    EXPECT_FALSE(window().get_visible());
    EXPECT_TRUE(state().exitRequested);
    // Transfers end: the media player is told.
    EXPECT_GT(m_media->abandons, 0);
}

// Goes through the close twice, first with No and then with Yes as the answer. The menu starts
// unlocked, which is why the button opens the bar at once although a password is stored.
TEST_F(ParentsMenuTest, ClosingTheBarUnlockedAsksAndLocksTheDesktopDownAgain)
{
    writePassword("Geheim");
    context().profile.Nieteruit = true;
    state().menuLocked = false;
    window().showThemeArea();
    m_menu->parentsButtonPressed();
    EXPECT_TRUE(bar());
    // The watcher rests while the bar is open, even with Nieteruit set, and must be running again
    // after the close.
    EXPECT_FALSE(window().desktopGuard().watcherRunning());

    answer = false;
    window().parentsMenu().closeClicked();
    // The bar and the theme area close even though the answer was No; the answer decides only
    // about the lock.
    EXPECT_FALSE(bar());
    EXPECT_FALSE(window().themeAreaOpen());
    EXPECT_EQ(questions, Texts{"Attention: The parents menu is not locked!\rDo you want to lock it now?"});
    EXPECT_TRUE(window().desktopGuard().watcherRunning());
    // No leaves the menu unlocked, which the next press relies on to open the bar without a
    // dialog.
    EXPECT_FALSE(state().menuLocked);

    // The next press opens the bar without a password; Yes at the close opens the lock dialog.
    m_menu->parentsButtonPressed();
    EXPECT_TRUE(bar());
    EXPECT_FALSE(m_menu->lockDialog().get_visible());
    answer = true;
    window().parentsMenu().closeClicked();
    // Yes only brings up the dialog. The lock itself changes when a password is accepted there.
    EXPECT_TRUE(m_menu->lockDialog().get_visible());
}

// --- The dialogs
// --------------------------------------------------------------------------------------------

TEST_F(ParentsMenuTest, SetPasswordDialogMessagesAndTheFirstPassword)
{
    // No password yet and the profile's menu locked: the button asks for a password, not modal.
    state().menuLocked = true;
    m_menu->parentsButtonPressed();
    Twachtwoord1& dialog = m_menu->setPasswordDialog();
    ASSERT_TRUE(dialog.get_visible());
    EXPECT_FALSE(dialog.get_modal());
    EXPECT_EQ(std::string(dialog.get_title()), "Create a password");
    EXPECT_EQ(std::string(dialog.control<Gtk::Label>("kop").get_text()), "Maak een\nPassword ");
    EXPECT_EQ(std::string(dialog.control<Gtk::Label>("uitleg").get_text()),
              "Create a password with which you can lock\nthe menu");
    EXPECT_EQ(dialog.control<Gtk::Entry>("nieuwedit").get_invisible_char(), U'*');
    // With visibility off the entry draws the invisible character set above in place of the typed
    // text.
    EXPECT_FALSE(dialog.control<Gtk::Entry>("nieuwedit").get_visibility());

    // Three refusals in turn: nothing filled in, only the first field filled in, and two passwords
    // that differ only in the case of one letter. The messages are collected and compared together
    // afterwards.
    ASSERT_NO_FATAL_FAILURE(submit(dialog, {{"nieuwedit", ""}, {"herhaaledit", ""}}));
    ASSERT_NO_FATAL_FAILURE(submit(dialog, {{"nieuwedit", "Geheim"}, {"herhaaledit", ""}}));
    ASSERT_NO_FATAL_FAILURE(submit(dialog, {{"nieuwedit", "Geheim"}, {"herhaaledit", "geheim"}}));
    EXPECT_EQ(messages, (Texts{"You did not complete all fields", "You did not complete all fields",
                               "You entered two different new passwords"}));
    // A refusal keeps what was typed, stores nothing and leaves the dialog open, so the parent can
    // correct the entry.
    EXPECT_EQ(field(dialog, "nieuwedit"), "Geheim");
    EXPECT_EQ(field(dialog, "herhaaledit"), "geheim");
    EXPECT_FALSE(password().exists());
    EXPECT_TRUE(dialog.get_visible());

    // A valid OK flips the lock: the menu opens, the password is stored hashed, the dialog closes.
    messages.clear();
    // The space inside the password must survive both storing and checking.
    ASSERT_NO_FATAL_FAILURE(submit(dialog, {{"nieuwedit", "Mijn geheim"}, {"herhaaledit", "Mijn geheim"}}));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(state().menuLocked);
    EXPECT_TRUE(bar());
    EXPECT_FALSE(dialog.get_visible());
    EXPECT_EQ(field(dialog, "nieuwedit"), "");
    // Checked through a new ParentPassword, so this reads back what the dialog stored.
    EXPECT_EQ(password().checkParentPassword("Mijn geheim"), ParentPassword::Check::right);
    EXPECT_TRUE(PasswordHash::isHashedForm(readBytes(password().file())));
    EXPECT_TRUE(state().updateCheckStarted);
}

// The counterpart of the previous test: a valid OK turns the lock over from whatever it was, here
// from open to locked, and the bar goes with it. One character is enough for a password.
TEST_F(ParentsMenuTest, SettingThePasswordWhileUnlockedLocksTheMenu)
{
    state().menuLocked = false;
    m_menu->parentsButtonPressed();
    ASSERT_NO_FATAL_FAILURE(submit(m_menu->setPasswordDialog(), {{"nieuwedit", "x"}, {"herhaaledit", "x"}}));
    EXPECT_TRUE(state().menuLocked);
    EXPECT_FALSE(bar());
}

TEST_F(ParentsMenuTest, APasswordThatCannotBeStoredSaysSoAndLeavesTheLock)
{
    // This test does not create the folder, so storing the password there must fail.
    makeMenu(m_root / "gone");
    state().menuLocked = true;
    m_menu->parentsButtonPressed();
    Twachtwoord1& dialog = m_menu->setPasswordDialog();
    ASSERT_NO_FATAL_FAILURE(submit(dialog, {{"nieuwedit", "Geheim"}, {"herhaaledit", "Geheim"}}));
    // The failure is reported and the lock is not turned over. Otherwise the menu would change
    // state on a password that was not kept.
    EXPECT_EQ(messages, Texts{MenuLock::notStoredMessage});
    EXPECT_TRUE(state().menuLocked);
    EXPECT_FALSE(bar());
    EXPECT_TRUE(dialog.get_visible());
}

TEST_F(ParentsMenuTest, LockDialogRefusesAnotherLetterCaseAndUnlocksWithTheRightPassword)
{
    writePassword("Geheim");
    state().menuLocked = true;
    m_menu->parentsButtonPressed();
    Tblokmenu& dialog = m_menu->lockDialog();
    ASSERT_TRUE(dialog.get_visible());
    EXPECT_FALSE(dialog.get_modal());
    EXPECT_EQ(std::string(dialog.get_title()), "Unlock menu?");
    EXPECT_EQ(std::string(dialog.control<Gtk::Button>("okknop").get_label()), "Ok");
    EXPECT_EQ(std::string(dialog.control<Gtk::Label>("kop").get_text()), "Enter your password");

    // OK is insensitive while the password is checked off the window's thread.
    dialog.control<Gtk::Entry>("wachtwoordedit").set_text("geheim");
    // Called directly and not through submit(), which would wait until the busy state is over. The
    // main loop does not turn before the two checks below, so they see the dialog in the middle of
    // its work.
    dialog.okClicked();
    EXPECT_TRUE(dialog.busy());
    EXPECT_FALSE(dialog.control<Gtk::Button>("okknop").is_sensitive());
    ASSERT_TRUE(runUntil([&] { return !dialog.busy(); }, 20s));
    // Six spaces stand on either side here, while the change-password dialog uses five; the
    // comparison is exact.
    EXPECT_EQ(messages, Texts{"      Wrong password!      "});
    EXPECT_EQ(field(dialog, "wachtwoordedit"), "geheim");
    EXPECT_TRUE(dialog.get_visible());
    EXPECT_TRUE(state().menuLocked);

    ASSERT_NO_FATAL_FAILURE(submit(dialog, {{"wachtwoordedit", "Geheim"}}));
    EXPECT_FALSE(state().menuLocked);
    EXPECT_TRUE(bar());
    EXPECT_FALSE(dialog.get_visible());
    // An accepted password is wiped from the field, whereas the refused one above stayed.
    EXPECT_EQ(field(dialog, "wachtwoordedit"), "");

    // Shown again while unlocked it offers to lock, and the right password locks and hides the bar.
    window().parentsMenu().entryClicked(Entry::lockMenu);
    // The title follows the lock at the moment of showing: "Unlock menu?" while locked, "Lock
    // menu?" while open. It is the same dialog object both times.
    EXPECT_EQ(std::string(dialog.get_title()), "Lock menu?");
    ASSERT_NO_FATAL_FAILURE(submit(dialog, {{"wachtwoordedit", "Geheim"}}));
    EXPECT_TRUE(state().menuLocked);
    EXPECT_FALSE(bar());
}

// The theme area is reached only through the menu bar, which only the right password shows.
TEST_F(ParentsMenuTest, TheThemeAreaOpensFromTheMenuBarOnlyAfterThePassword)
{
    writePassword("Geheim");
    state().menuLocked = true;
    m_menu->parentsButtonPressed();
    Tblokmenu& dialog = m_menu->lockDialog();
    ASSERT_TRUE(dialog.get_visible());
    EXPECT_FALSE(bar());

    ASSERT_NO_FATAL_FAILURE(submit(dialog, {{"wachtwoordedit", "geheim"}}));
    // The refused password must open neither the bar nor the theme area behind it.
    EXPECT_FALSE(bar());
    EXPECT_FALSE(window().themeAreaOpen());

    ASSERT_NO_FATAL_FAILURE(submit(dialog, {{"wachtwoordedit", "Geheim"}}));
    ASSERT_TRUE(bar());
    // Unlocking brings up the bar only; the theme area waits for its own entry.
    EXPECT_FALSE(window().themeAreaOpen());
    window().parentsMenu().entryClicked(Entry::themes);
    EXPECT_TRUE(window().themeAreaOpen());
    // Checks the page the theme area reports and, below, the page its stack really shows, since
    // the two could drift apart.
    EXPECT_EQ(window().themeArea().shownPage(), ThemeAreaPart::Page::navigate);
    EXPECT_EQ(window().control<Gtk::Stack>("PageControl2").get_visible_child_name(), "thematab");
}

// The right password is typed on purpose: if the result of a dropped check still came through, it
// would unlock the menu, so a menu that stays locked shows that the result was thrown away.
TEST_F(ParentsMenuTest, CloseOrShowingAgainDropsAPasswordStillBeingChecked)
{
    writePassword("Geheim");
    state().menuLocked = true;
    Tblokmenu& dialog = m_menu->lockDialog();
    // The first pass closes the dialog during the check and the second shows it again. Both use
    // the same dialog, so the second pass also shows that an abandoned check does not hinder a new
    // one.
    for (const bool showAgain : {false, true}) {
        m_menu->parentsButtonPressed();
        dialog.control<Gtk::Entry>("wachtwoordedit").set_text("Geheim");
        dialog.okClicked();
        ASSERT_TRUE(dialog.busy());
        if (showAgain) {
            m_menu->parentsButtonPressed();
            EXPECT_TRUE(dialog.get_visible());
            EXPECT_EQ(field(dialog, "wachtwoordedit"), "");
        } else {
            dialog.closeClicked();
            EXPECT_FALSE(dialog.get_visible());
        }
        // The dialog is free at once, without waiting for the dropped check to end.
        EXPECT_FALSE(dialog.busy());
        EXPECT_TRUE(dialog.control<Gtk::Button>("okknop").is_sensitive());
        // Gives the abandoned check time to finish and deliver its result, which must change
        // nothing.
        runFor(500ms);
        EXPECT_TRUE(state().menuLocked) << (showAgain ? "shown again" : "closed");
        EXPECT_FALSE(bar());
    }
}

TEST_F(ParentsMenuTest, ChangePasswordDialogMessagesAndTheChange)
{
    // A file of an earlier version: the password in plain text.
    writeBytes(password().file(), "Oud geheim\r\n");
    state().menuLocked = true;
    m_menu->parentsButtonPressed();
    // The lock dialog's link closes it and opens the change-password dialog, modal.
    m_menu->lockDialog().changePasswordClicked();
    EXPECT_FALSE(m_menu->lockDialog().get_visible());
    TVeranderen& dialog = m_menu->changePasswordDialog();
    ASSERT_TRUE(dialog.get_visible());
    // Modal, unlike the lock dialog and the first-password dialog when the parents' button opens
    // them.
    EXPECT_TRUE(dialog.get_modal());
    EXPECT_EQ(std::string(dialog.get_title()), "Change password");
    EXPECT_EQ(std::string(dialog.control<Gtk::Label>("kop").get_text()), "Change\nyour password");

    // The new password is empty and differs from its repeat, yet only one message comes: an
    // incomplete form ends the checks before the passwords are compared.
    ASSERT_NO_FATAL_FAILURE(
        submit(dialog, {{"oudedit", "Oud geheim"}, {"nieuwedit", ""}, {"herhaaledit", "x"}}));
    EXPECT_EQ(messages, Texts{"You did not complete all fields"});

    // A wrong old password and two different new ones: both messages, one after the other.
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(
        submit(dialog, {{"oudedit", "oud geheim"}, {"nieuwedit", "a"}, {"herhaaledit", "b"}}));
    EXPECT_EQ(messages, (Texts{"     Wrong password!     ", "You entered two different new passwords"}));
    messages.clear();
    // The old password is accepted without the line end that the file holds after it, so only the
    // message about the new ones remains.
    ASSERT_NO_FATAL_FAILURE(
        submit(dialog, {{"oudedit", "Oud geheim"}, {"nieuwedit", "a"}, {"herhaaledit", "b"}}));
    EXPECT_EQ(messages, (Texts{"You entered two different new passwords"}));
    // The file is unchanged to the byte: a right old password alone does not turn the plain text
    // into the hashed form; only a completed change does.
    EXPECT_EQ(readBytes(password().file()), "Oud geheim\r\n");
    EXPECT_TRUE(dialog.get_visible());
    EXPECT_EQ(field(dialog, "oudedit"), "Oud geheim");

    // The right old password: the new one is stored hashed, and the lock flips.
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(
        submit(dialog, {{"oudedit", "Oud geheim"}, {"nieuwedit", "Nieuw"}, {"herhaaledit", "Nieuw"}}));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(state().menuLocked);
    EXPECT_TRUE(bar());
    EXPECT_FALSE(dialog.get_visible());
    EXPECT_TRUE(PasswordHash::isHashedForm(readBytes(password().file())));
    EXPECT_EQ(password().checkParentPassword("Nieuw"), ParentPassword::Check::right);
    // The old password must stop working once the new one is stored.
    EXPECT_EQ(password().checkParentPassword("Oud geheim"), ParentPassword::Check::wrong);
}

// --- The profile on the window
// ------------------------------------------------------------------------------

struct DisplayRow
{
    // Used only to name the row in the test output; the setting itself is reached through field.
    const char* key;
    // A pointer to the member, so one test body can set whichever switch of the profile the row
    // names.
    bool UserProfile::*field;
    bool on;                         // the value the key is given
    std::vector<const char*> shown;  // controls shown with it
    std::vector<const char*> hidden; // controls hidden with it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DisplayRow. A failing row then reads "Hideprint on" instead of a dump of its bytes.
void PrintTo(const DisplayRow& row, std::ostream* os)
{
    *os << row.key << (row.on ? " on" : " off");
}

// Only the parameter interface is added, because ParentsMenuTest already brings the test base
// class; TestWithParam would bring a second one.
class DisplaySettingsTest : public ParentsMenuTest, public ::testing::WithParamInterface<DisplayRow>
{};

TEST_P(DisplaySettingsTest, EachKeyShowsOrHidesItsControl)
{
    const DisplayRow& row = GetParam();
    // Start from the opposite state, so that every control must change.
    for (const char* name : row.shown) {
        window().control(name).set_visible(false);
    }
    for (const char* name : row.hidden) {
        window().control(name).set_visible(true);
    }
    // The member access binds first, so this sets the profile's member that row.field points to.
    // The other settings stay as the fixture left them.
    context().profile.*row.field = row.on;
    m_profiles->applyDisplaySettings();
    for (const char* name : row.shown) {
        EXPECT_TRUE(shown(name)) << name;
    }
    for (const char* name : row.hidden) {
        EXPECT_FALSE(shown(name)) << name;
    }
}

// The sense differs by key: the Hide keys take controls away when on, while Toonsluit and
// StartWisselKlok show theirs. Hidenavbalk swaps, with minimenu appearing exactly when Panel9 and
// navigatiebalk go. Hideadres, Hidenavigatieknoppen, Hidethema and Hideuser are tried only in
// their on state.
INSTANTIATE_TEST_SUITE_P(
    Keys, DisplaySettingsTest,
    ::testing::Values(
        DisplayRow{"Hideprint", &UserProfile::Hideprint, true, {}, {"ImgBtn7"}},
        DisplayRow{"Hideprint", &UserProfile::Hideprint, false, {"ImgBtn7"}, {}},
        DisplayRow{"Toonsluit", &UserProfile::Toonsluit, true, {"Panel13"}, {}},
        DisplayRow{"Toonsluit", &UserProfile::Toonsluit, false, {}, {"Panel13"}},
        DisplayRow{"Hideadres", &UserProfile::Hideadres, true, {}, {"adrespanel"}},
        DisplayRow{"Hidenavbalk", &UserProfile::Hidenavbalk, true, {"minimenu"}, {"Panel9", "navigatiebalk"}},
        DisplayRow{
            "Hidenavbalk", &UserProfile::Hidenavbalk, false, {"Panel9", "navigatiebalk"}, {"minimenu"}},
        DisplayRow{
            "Hidenavigatieknoppen", &UserProfile::Hidenavigatieknoppen, true, {}, {"navigatieknoppen"}},
        DisplayRow{"Hidethema", &UserProfile::Hidethema, true, {}, {"categoriepanel"}},
        DisplayRow{"Hideuser", &UserProfile::Hideuser, true, {}, {"userpanel"}},
        DisplayRow{"StartWisselKlok", &UserProfile::StartWisselKlok, true, {"Panel15"}, {}},
        DisplayRow{"StartWisselKlok", &UserProfile::StartWisselKlok, false, {}, {"Panel15"}}));

TEST_F(ParentsMenuTest, StartUpActivationShowsTheUserAndKeepsTheBarHidden)
{
    writeBytes(
        context().folders.usersFolder / "anna.usr",
        "[Beveiliging]\r\nBlokmenu=0\r\nNieteruit=0\r\n[Extra]\r\nStartTijdKlok=1\r\nMinTijdKlok=5\r\n");
    // The name selects the file written above: anna gives anna.usr in the users folder.
    state().activeUser = "anna";
    m_profiles->activateAtStartUp();
    EXPECT_EQ(text("Label12"), "anna");
    EXPECT_EQ(text("Label3"), "None selected");
    // Blokmenu=0 leaves the menu unlocked, but unlocked does not mean shown: the bar still waits
    // for the parents' button.
    EXPECT_FALSE(state().menuLocked);
    EXPECT_FALSE(bar());
    EXPECT_EQ(std::string(window().parentsMenu().label(Entry::lockMenu).get_text()), "Lock menu");
    // StartTijdKlok=1 starts the clock during activation, and MinTijdKlok=5 appears as its
    // minutes.
    EXPECT_TRUE(context().timeClock.running());
    EXPECT_EQ(m_clockDialog->timeClockMinutes(), "5");
    m_menu->lock().startUpFinished();
    // The end of the start-up must not start the update check here; in the first-password test it
    // had started once the menu was opened.
    EXPECT_FALSE(state().updateCheckStarted);
}

} // namespace
} // namespace zoobrix::test
