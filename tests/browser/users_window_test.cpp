// The user manager and the new-user wizard on the virtual display, against a temporary data folder: the
// parent's clicks, what the windows show, and what they leave on disk. The main window is stood in for by
// parts that write down what they are asked (applying profiles is tested on its own).

#include "common/textfile.h"
#include "gtkenvironment.h"
#include "profiles/tgebruikersform.h"
#include "profiles/tstartscherm.h"
#include "profiles/userfakes.h"

#include <gtest/gtest.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;
using Page = Tgebruikersform::Page;
using WizardPage = Tstartscherm::Page;

// Stands in for the parents' menu. Calls that would open a dialog or ask something are noted in
// steps, so an empty list proves that the wizard asked for nothing.
class NotedMenu final : public NewUserWizardRules::ParentsMenu
{
public:
    bool passwordExists() const override { return true; }
    void showSetPasswordDialog() override { steps.push_back("set password"); }
    void showLockDialog() override { steps.push_back("lock dialog"); }
    bool ask(const std::string& question) override
    {
        steps.push_back(question);
        // Every question is declined, so no test goes further into the menu by accident.
        return false;
    }
    std::vector<std::string> steps;
};

// The fixture builds both real windows over a plain parent window and a UsersWorld of folders,
// state and profile. Messages and questions from the windows end up in shown, in the order they
// came, and questions take their replies from answers.
class UsersWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Templates exist for these three ages only, and each has its own start address, so a test
        // can tell from a profile which template it was made from.
        for (int age : {2, 4, 15}) {
            writeBytes(w.folders.programFolder / (std::to_string(age) + ".usr"),
                       "[Beveiliging]\r\nKindvriendelijk=1\r\n[Favorieten]\r\nStartURL=http://age" +
                           std::to_string(age) + ".example/\r\n");
        }
        // Tests choose icons by their .ico names, but the files copied here are the PNG twins,
        // which are also what the launchers name.
        for (const std::string& icon : UserManagerRules::iconFiles()) {
            std::filesystem::copy_file(std::filesystem::path(ZOOBRIX_DATA_DIR) / pngTwin(icon).filename(),
                                       w.folders.programFolder / pngTwin(icon).filename());
        }
        m_parent = std::make_unique<Gtk::Window>();
        m_parent->set_default_size(300, 200);
        m_parent->present();
        // The desktop folder lies under the temporary root, so the shortcuts made by the tests
        // never reach the real desktop.
        const DesktopLauncher::Target launcher{"/opt/zoobrix/Glimmerwick", w.folders.programFolder,
                                               w.root / "Desktop"};
        const auto tell = [this](Gtk::Window&, const std::string& text) { shown.push_back(text); };
        m_manager = Tgebruikersform::create(
            Tgebruikersform::Services{w.state, w.profile, w.folders, w.profiles, launcher,
                                      [this] { w.parts.calls.push_back("menu lock"); }, tell,
                                      [this](Gtk::Window&, const std::string& question) {
                                          shown.push_back(question);
                                          // The empty check comes first because front() on an
                                          // empty deque is undefined; an unplanned question
                                          // therefore gets No.
                                          const bool answer = !answers.empty() && answers.front();
                                          if (!answers.empty()) {
                                              answers.pop_front();
                                          }
                                          return answer;
                                      },
                                      [this] { m_wizard->showFromUserManager(*m_manager); },
                                      [this] { return m_wizard->get_visible(); }});
        // The manager's callbacks reach the wizard through this and look m_wizard up when they are
        // called, so creating the wizard second is fine as long as nothing opens it before this
        // line.
        m_wizard = Tstartscherm::create(
            NewUserWizardRules::Services{w.state, w.profile, w.folders, w.profiles, menu, launcher}, tell);
    }

    void TearDown() override
    {
        // The windows go in the reverse order of their creation, the parent last. The short run of
        // the main loop afterwards lets GTK finish pending work before the next test starts.
        m_wizard.reset();
        m_manager.reset();
        m_parent.reset();
        runFor(20ms);
    }

    // Shows the manager and waits until it has a width, since a window has no size until the main
    // loop has laid it out.
    void openManager()
    {
        m_manager->showOver(*m_parent);
        ASSERT_TRUE(runUntil([this] { return m_manager->get_visible() && m_manager->get_width() > 0; }, 5s));
    }

    // Clicks a button as the parent does (it must be sensitive) and waits until its click is over.
    template <class Window> void click(Window& window, const char* id)
    {
        // The word template is required here because the type of window is itself a template
        // parameter; without it the compiler would read the < as "less than".
        auto& button = window.template control<Gtk::Button>(id);
        ASSERT_TRUE(button.is_sensitive()) << id;
        bool clicked = false;
        auto connection = button.signal_clicked().connect([&] { clicked = true; }, false);
        ASSERT_TRUE(button.activate()) << id;
        ASSERT_TRUE(runUntil([&] { return clicked; }, 5s)) << id;
        connection.disconnect();
        // Gives work that the click left queued in the main loop a turn before the test looks at
        // the result.
        runFor(10ms);
    }
    void clickManager(const char* id) { click(*m_manager, id); }
    void clickWizard(const char* id) { click(*m_wizard, id); }
    Gtk::CheckButton& check(const char* id) { return m_manager->control<Gtk::CheckButton>(id); }
    std::string label(const char* id) { return m_manager->control<Gtk::Label>(id).get_text(); }

    // The windows work on w itself, as the tests show by reading their edits back from w.profile.
    // It is declared before them, and members are destroyed in reverse order, so it outlives them.
    UsersWorld w;
    NotedMenu menu;
    std::vector<std::string> shown;
    std::deque<bool> answers;
    std::unique_ptr<Gtk::Window> m_parent;
    std::unique_ptr<Tgebruikersform> m_manager;
    std::unique_ptr<Tstartscherm> m_wizard;
};

TEST_F(UsersWindowTest, TheSideBarChoosesEveryPageWithItsActiveUserLine)
{
    w.state.activeUser = "Anna";
    openManager();
    EXPECT_EQ(m_manager->get_title(), "Users");
    EXPECT_EQ(m_manager->selectedPage(), Page::openUser);
    // While it is open the main window's theme selector is hidden.
    EXPECT_EQ(w.parts.calls.back(), "theme selector hidden");
    const std::vector<std::pair<const char*, Page>> entries = {
        {"zijbeveiliging", Page::security},   {"zijthema", Page::themes},        {"zijextra", Page::extra},
        {"zijsnelkoppeling", Page::shortcut}, {"zijopslaanals", Page::saveAs},   {"zijnieuw", Page::newUser},
        {"zijopen", Page::openUser},          {"zijverwijder", Page::deleteUser}};
    for (const auto& [entry, page] : entries) {
        clickManager(entry);
        EXPECT_EQ(m_manager->selectedPage(), page) << entry;
        // Only the pages numbered 0 to 4 have an active-user line, and the label's id is built
        // from the number: page 4 has "actief4". Reordering the Page values would therefore break
        // this link.
        if (static_cast<int>(page) <= 4) {
            const std::string id = "actief" + std::to_string(static_cast<int>(page));
            EXPECT_EQ(label(id.c_str()), "Active user: Anna");
        }
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(UsersWindowTest, ASwitchClickEditsTheRecordAndOpeningAgainReadsTheFile)
{
    // The file says 0, so the switch must start off. The same text is compared again after the
    // refused save, to show that the file was not touched.
    writeBytes(w.userFile("Anna"), "[Beveiliging]\r\nToonavi=0\r\n");
    w.state.activeUser = "Anna";
    openManager();
    EXPECT_FALSE(m_manager->profileChanged());
    EXPECT_FALSE(check("CBjs").get_active());
    // set_active runs the switch's handlers before it returns, so the record can be checked on the
    // next line without waiting for the main loop.
    check("CBjs").set_active(true);
    EXPECT_TRUE(w.profile.Toonavi);
    EXPECT_TRUE(m_manager->profileChanged());
    m_manager->control<Gtk::Entry>("startURL").set_text("http://new.example/");
    EXPECT_EQ(w.profile.StartURL, "http://new.example/");

    // Closing, answering No: nothing is written, the edit stays in effect until the window opens again.
    answers = {false};
    clickManager("zijsluit");
    EXPECT_FALSE(m_manager->get_visible());
    EXPECT_EQ(shown, std::vector<std::string>{"Do you want to save the changes?"});
    EXPECT_TRUE(w.profile.Toonavi);
    EXPECT_EQ(readBytes(w.userFile("Anna")), "[Beveiliging]\r\nToonavi=0\r\n");
    // Opening reads the user's file again, which is what throws away the edit that was not saved:
    // Toonavi goes back to the file's 0 and the window counts as unchanged.
    openManager();
    EXPECT_FALSE(w.profile.Toonavi);
    EXPECT_FALSE(check("CBjs").get_active());
    EXPECT_FALSE(m_manager->profileChanged());
}

// Closing passes several checks in turn: the clock, the switch clock, then the question about
// changes. The test clears them one at a time, and each failed check keeps the window open.
TEST_F(UsersWindowTest, CloseIsRefusedOnTheExtraPageWhileAClockHasNoMinutes)
{
    openManager();
    check("CBTIJD").set_active(true);
    // A single space counts as no time entered, just like the empty field used for the switch
    // clock below.
    m_manager->control<Gtk::Entry>("tijdedit").set_text(" ");
    answers = {false};
    clickManager("zijsluit");
    EXPECT_TRUE(m_manager->get_visible());
    EXPECT_EQ(m_manager->selectedPage(), Page::extra);
    // Only the clock's message appears. It is not a question, so the reply prepared above stays
    // unused and the save question is not reached.
    EXPECT_EQ(shown, std::vector<std::string>{"You activated the clock, but did not enter a time span"});

    // The first clock must be valid now, otherwise its message would come again before the switch
    // clock is looked at.
    m_manager->control<Gtk::Entry>("tijdedit").set_text("20");
    check("CBWISSEL").set_active(true);
    m_manager->control<Gtk::Entry>("wisseledit").set_text("");
    clickManager("zijsluit");
    // The space at the end belongs to the expected text.
    EXPECT_EQ(shown.back(), "You activated the switch clock, but did not enter a time span ");
    EXPECT_TRUE(m_manager->get_visible());

    // Changes and no active user, answered Yes: the new-user page, and the window stays.
    m_manager->control<Gtk::Entry>("wisseledit").set_text("5");
    // Assigning replaces the unused reply from the first attempt; adding to the queue would have
    // let the old No answer this question.
    answers = {true};
    clickManager("zijsluit");
    EXPECT_EQ(shown.back(), "Do you want to save the changes?");
    EXPECT_EQ(m_manager->selectedPage(), Page::newUser);
    EXPECT_TRUE(m_manager->get_visible());

    // No: it closes, applies the profile with the menu lock last, and next opens on the open-user page.
    answers = {false};
    clickManager("zijsluit");
    EXPECT_FALSE(m_manager->get_visible());
    ASSERT_FALSE(w.parts.calls.empty());
    EXPECT_EQ(w.parts.calls.back(), "menu lock");
    EXPECT_EQ(m_manager->selectedPage(), Page::openUser);
}

TEST_F(UsersWindowTest, SaveAsAndNewShowWhatTheyWrote)
{
    // The star is not part of the theme's name: the allowed list at the end of this test shows
    // plain "Dieren".
    writeBytes(w.userFile("Anna"), "[Favorieten]\r\ngebruikfav=Dieren*\r\n");
    w.state.activeUser = "Anna";
    openManager();
    clickManager("zijopslaanals");
    auto& saveButton = m_manager->control<Gtk::Button>("opslaanalsknop");
    EXPECT_FALSE(saveButton.is_sensitive());
    m_manager->control<Gtk::Entry>("opslaanalsedit").set_text("Kopie");
    EXPECT_TRUE(saveButton.is_sensitive());
    clickManager("opslaanalsknop");
    EXPECT_TRUE(m_manager->control("opslaanalspanel").get_visible());
    EXPECT_EQ(m_manager->saveAsList().names(), std::vector<std::string>{"Kopie"});
    EXPECT_EQ(m_manager->control<Gtk::Entry>("opslaanalsedit").get_text(), "");
    EXPECT_EQ(w.state.activeUser, "Anna");
    // The copy takes over the allowed themes of the record in use, star included, while Anna stays
    // the active user.
    EXPECT_NE(readBytes(w.userFile("Kopie")).find("gebruikfav=Dieren*"), std::string::npos);

    // A name that cannot be a file name: the message, and the field is emptied.
    m_manager->control<Gtk::Entry>("opslaanalsedit").set_text("a/b");
    clickManager("opslaanalsknop");
    // An exact list, so it also shows that saving Kopie before this gave no message.
    EXPECT_EQ(shown, std::vector<std::string>{"You did not enter a valid name. Try again!."});
    EXPECT_EQ(m_manager->control<Gtk::Entry>("opslaanalsedit").get_text(), "");

    clickManager("zijnieuw");
    // The switch is on from the start, which is why Jan becomes the active user below without a
    // further click.
    EXPECT_TRUE(check("CBactiveer").get_active());
    EXPECT_FALSE(m_manager->control("nieuwpanel").get_visible());
    m_manager->control<Gtk::Entry>("nieuwedit").set_text("Jan");
    clickManager("maakknop");
    EXPECT_EQ(w.state.activeUser, "Jan");
    // A new user's file starts with no themes chosen, unlike Kopie, which was copied from the
    // record.
    EXPECT_NE(readBytes(w.userFile("Jan")).find("gebruikfav=None selected"), std::string::npos);
    // The Themes page still shows the record's allowed themes.
    EXPECT_EQ(m_manager->allowedList().names(), std::vector<std::string>{"Dieren"});
}

TEST_F(UsersWindowTest, SaveWithoutAUserShowsTheSaveAsPage)
{
    // No user is active here, so there is no file to save to and the click has to lead to the page
    // that asks for a name.
    openManager();
    clickManager("zijopslaan");
    EXPECT_EQ(m_manager->selectedPage(), Page::saveAs);
    EXPECT_EQ(label("actief4"), "No user name was entered");
}

TEST_F(UsersWindowTest, OpenPageListsUsersAndTheStartSwitchWritesTheStartFile)
{
    writeBytes(w.userFile("Anna"), "[Beveiliging]\r\nKindvriendelijk=0\r\n");
    writeBytes(w.userFile("Piet"), "");
    // A user file whose name is only spaces must not turn up in the list.
    writeBytes(w.userFile("   "), "");
    // The first line names the user to start with. The second line is there to show that changing
    // the start user leaves the rest of the file alone.
    writeBytes(w.folders.dataFolder / "start.zst", "Piet\r\nJan\r\n");
    openManager();
    auto names = m_manager->openList().names();
    // Sorted first, because the order in which the list shows the users is not what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Piet"}));
    EXPECT_EQ(label("openstatus"), "No user selected");
    EXPECT_FALSE(m_manager->control<Gtk::Button>("openknop").is_sensitive());

    ASSERT_TRUE(m_manager->openList().select("Piet"));
    EXPECT_EQ(label("openstatus"), "Selected user: Piet");
    EXPECT_TRUE(check("CBstart").get_active());
    // Selecting Anna moves the switch to off by code, as Piet is the start user. That must not
    // count as a click by the parent: no message may appear and the start file must stay as it is.
    ASSERT_TRUE(m_manager->openList().select("Anna"));
    EXPECT_FALSE(check("CBstart").get_active());
    EXPECT_TRUE(shown.empty());
    check("CBstart").set_active(true);
    EXPECT_EQ(shown, std::vector<std::string>{"The next time the Zoobrix will start with Anna"});
    // Only the first line is replaced, so Piet makes way for Anna and Jan stays.
    EXPECT_EQ(readTextLines(w.folders.dataFolder / "start.zst"), (std::vector<std::string>{"Anna", "Jan"}));

    clickManager("openknop");
    EXPECT_EQ(w.state.activeUser, "Anna");
    // Anna's file sets Kindvriendelijk to 0, so this switch being off shows that her profile was
    // loaded into the window.
    EXPECT_FALSE(check("CBZVU").get_active());
}

TEST_F(UsersWindowTest, DeletingTheActiveUserEmptiesTheListEntryAndTheUser)
{
    writeBytes(w.userFile("Anna"), "");
    w.state.activeUser = "Anna";
    // Set beforehand so that the last check can see the active theme being cleared together with
    // the user.
    w.state.activeTheme = "Dieren";
    openManager();
    clickManager("zijverwijder");
    EXPECT_FALSE(m_manager->control<Gtk::Button>("verwijderknop").is_sensitive());
    ASSERT_TRUE(m_manager->deleteList().select("Anna"));
    EXPECT_EQ(label("verwijderstatus"), "Selected user: Anna");
    answers = {true};
    clickManager("verwijderknop");
    EXPECT_EQ(shown, std::vector<std::string>{"Do you want to remove user Anna?"});
    EXPECT_FALSE(std::filesystem::exists(w.userFile("Anna")));
    EXPECT_TRUE(m_manager->deleteList().names().empty());
    EXPECT_EQ(label("verwijderstatus"), "No user selected");
    EXPECT_EQ(w.state.activeUser, "");
    EXPECT_EQ(w.state.activeTheme, "");
}

TEST_F(UsersWindowTest, TheThemesPageMovesThemesBetweenItsLists)
{
    w.state.activeUser = "Anna";
    openManager();
    clickManager("zijthema");
    EXPECT_EQ(m_manager->availableList().names().size(), 2U);
    clickManager("naarrechts"); // nothing selected: nothing added, but a change
    EXPECT_TRUE(w.profile.gebruikfav.empty());
    EXPECT_TRUE(m_manager->profileChanged());
    // Vogels is added before Dieren on purpose: the allowed list must keep the order of adding and
    // not sort the names.
    ASSERT_TRUE(m_manager->availableList().select("Vogels"));
    clickManager("naarrechts");
    ASSERT_TRUE(m_manager->availableList().select("Dieren"));
    clickManager("naarrechts");
    EXPECT_EQ(w.profile.gebruikfav, (std::vector<std::string>{"Vogels", "Dieren"}));
    ASSERT_TRUE(m_manager->allowedList().select("Dieren"));
    // Moves the selected theme up one place, from Vogels, Dieren to Dieren, Vogels. The selection
    // moves with it, so the next clicks still act on Dieren.
    clickManager("omhoog");
    EXPECT_EQ(m_manager->allowedList().names(), (std::vector<std::string>{"Dieren", "Vogels"}));
    EXPECT_EQ(m_manager->allowedList().selected(), "Dieren");
    // Dieren is already at the top, so a second click must leave the order unchanged.
    clickManager("omhoog");
    EXPECT_EQ(w.profile.gebruikfav, (std::vector<std::string>{"Dieren", "Vogels"}));
    // Dieren is still selected from the moves above, so it is the one taken off and Vogels
    // remains.
    clickManager("naarlinks");
    EXPECT_EQ(w.profile.gebruikfav, std::vector<std::string>{"Vogels"});
}

TEST_F(UsersWindowTest, TheShortcutPageMakesALauncherWithTheChosenIcon)
{
    // The space in the name matters: it has to be encoded in the launcher's command but is kept in
    // the launcher's file name.
    w.state.activeUser = "Anna Maria";
    openManager();
    clickManager("zijsnelkoppeling");
    EXPECT_EQ(m_manager->chosenIcon(), "Zrood2.ico");
    clickManager("icoon5");
    EXPECT_EQ(m_manager->chosenIcon(), "Zgroen2.ico");
    clickManager("maaksnelkoppeling");
    EXPECT_EQ(shown, std::vector<std::string>{"Shortcut for Anna Maria created"});
    const std::string launcher = readBytes(w.root / "Desktop" / "Anna Maria.desktop");
    // The space is written as #&#$#. In a desktop entry a dollar sign inside a quoted argument
    // needs two backslashes before it, and each of those is doubled once more in this C++ literal.
    EXPECT_NE(launcher.find("Anna#&#\\\\$#Maria"), std::string::npos);
    // The parent chooses Zgroen2.ico, but the launcher must name the PNG twin.
    EXPECT_NE(launcher.find("Zgroen2.png"), std::string::npos);
}

TEST_F(UsersWindowTest, TheWizardMakesAUserFromTheTemplateOfItsAge)
{
    openManager();
    clickManager("zijwizard");
    ASSERT_TRUE(runUntil([this] { return m_wizard->get_visible(); }, 5s));
    EXPECT_EQ(m_wizard->get_title(), "Wizard add user");
    EXPECT_EQ(m_wizard->selectedPage(), WizardPage::name);
    EXPECT_FALSE(m_wizard->control<Gtk::Button>("naamverder").is_sensitive());

    // A name that cannot be a file name.
    m_wizard->control<Gtk::Entry>("naamedit").set_text("a/b");
    clickWizard("naamverder");
    EXPECT_EQ(shown, std::vector<std::string>{"You did not enter a valid name. Try again!."});
    EXPECT_EQ(m_wizard->selectedPage(), WizardPage::name);
    EXPECT_EQ(m_wizard->control<Gtk::Entry>("naamedit").get_text(), "");

    m_wizard->control<Gtk::Entry>("naamedit").set_text("Anna Maria");
    clickWizard("naamverder");
    // An accepted name leaves a file of that name with the ending .tst in the downloads folder.
    EXPECT_TRUE(std::filesystem::exists(w.folders.downloadsFolder / "Anna Maria.tst"));
    EXPECT_EQ(m_wizard->selectedPage(), WizardPage::age);
    EXPECT_EQ(m_wizard->control<Gtk::Label>("leeftijdkop").get_text(), "Enter the age of Anna Maria");
    auto& age = m_wizard->control<Gtk::SpinButton>("leeftijdedit");
    EXPECT_EQ(age.get_value_as_int(), 4);
    // There is no template for 16. The highest one, 15.usr, must be used, which the comparison of
    // the files below confirms.
    age.set_text("16");
    clickWizard("leeftijdverder");
    EXPECT_EQ(m_wizard->control<Gtk::Label>("snelkoppelingkop").get_text(),
              "Create a shortcut for Anna Maria");
    EXPECT_FALSE(m_wizard->control("icoonpanel").get_visible());
    m_wizard->control<Gtk::CheckButton>("CBsnelkoppeling").set_active(true);
    EXPECT_TRUE(m_wizard->control("icoonpanel").get_visible());
    clickWizard("wicoon0");
    EXPECT_EQ(m_wizard->chosenIcon(), "Zblauw2.ico");
    clickWizard("snelkoppelingverder");
    EXPECT_EQ(readBytes(w.userFile("Anna Maria")), readBytes(w.folders.programFolder / "15.usr"));
    EXPECT_NE(readBytes(w.root / "Desktop" / "Anna Maria.desktop").find("Zblauw2.png"), std::string::npos);
    EXPECT_EQ(m_wizard->control<Gtk::Label>("nogeenkop").get_text(),
              "The new user has Anna Maria been added.");

    // Another user, of age 2.
    clickWizard("nogeenknop");
    EXPECT_EQ(m_wizard->selectedPage(), WizardPage::name);
    // Starting over puts the age back to 4 and the shortcut switch to off, so nothing of Anna
    // Maria's choices carries over to the next user.
    EXPECT_EQ(age.get_value_as_int(), 4);
    EXPECT_FALSE(m_wizard->control<Gtk::CheckButton>("CBsnelkoppeling").get_active());
    m_wizard->control<Gtk::Entry>("naamedit").set_text("Jan");
    clickWizard("naamverder");
    age.set_text("2");
    clickWizard("leeftijdverder");
    clickWizard("snelkoppelingverder");
    EXPECT_EQ(readBytes(w.userFile("Jan")), readBytes(w.folders.programFolder / "2.usr"));
    clickWizard("nogeenverder");

    EXPECT_EQ(m_wizard->selectedPage(), WizardPage::defaultUser);
    EXPECT_FALSE(m_wizard->control("standaardregel2").get_visible());
    auto& users = m_wizard->control<Gtk::ComboBoxText>("standaardlijst");
    users.set_active_text("Anna Maria");
    EXPECT_TRUE(m_wizard->control("standaardregel2").get_visible());
    EXPECT_EQ(m_wizard->control<Gtk::Label>("standaardregel2").get_text(), "the user Anna Maria.");
    clickWizard("standaardverder");
    // There was no start file before, so the chosen name is its only line.
    EXPECT_EQ(readTextLines(w.folders.dataFolder / "start.zst"), std::vector<std::string>{"Anna Maria"});
    EXPECT_EQ(m_wizard->selectedPage(), WizardPage::finish);
    clickWizard("klaarknop");
    EXPECT_FALSE(m_wizard->get_visible());
    EXPECT_EQ(w.state.activeUser, "Anna Maria");
    // Finishing loads the profile of the default user and not of Jan, who was added last: the
    // address comes from the template for 15, not from the one for 2.
    EXPECT_EQ(w.profile.StartURL, "http://age15.example/");
    // The profile says nothing of the menu lock: locked by default, so nothing is asked.
    EXPECT_TRUE(w.state.menuLocked);
    EXPECT_TRUE(menu.steps.empty());
}

TEST_F(UsersWindowTest, AnEmptyDefaultUserWritesNoStartFileAndMakesNoUserActive)
{
    // An active user is set so that the last check shows the wizard clearing it.
    w.state.activeUser = "Anna";
    m_wizard->showFromUserManager(*m_parent);
    // Goes straight to the page under test; the earlier pages would add a user, which is not
    // needed here.
    m_wizard->selectPage(WizardPage::defaultUser);
    m_wizard->control<Gtk::ComboBoxText>("standaardlijst").get_entry()->set_text("");
    clickWizard("standaardverder");
    EXPECT_FALSE(std::filesystem::exists(w.folders.dataFolder / "start.zst"));
    clickWizard("klaarknop");
    EXPECT_EQ(w.state.activeUser, "");
}

TEST_F(UsersWindowTest, TheFirstRunShowsTheWelcomePageModallyUntilClosed)
{
    w.state.firstRun = true;
    bool closed = false;
    // showModalOver does not return until the wizard is closed, so the checks are scheduled
    // beforehand and run from the main loop while it is waiting.
    Glib::signal_timeout().connect_once(
        [&] {
            EXPECT_TRUE(m_wizard->get_visible());
            EXPECT_TRUE(m_wizard->get_modal());
            EXPECT_EQ(m_wizard->selectedPage(), WizardPage::welcome);
            EXPECT_EQ(m_wizard->control<Gtk::Label>("welkomkop").get_text(),
                      "Welcome at the Kids Browser - The Zoobrix");
            // Emits the signal directly, so the handlers have run when the call returns and the
            // page can be checked at once, without running the main loop again inside this
            // callback.
            g_signal_emit_by_name(m_wizard->control<Gtk::Button>("startknop").gobj(), "clicked");
            EXPECT_EQ(m_wizard->selectedPage(), WizardPage::name);
            // Set before the closing click, and checked after showModalOver returns to prove that
            // the callback got this far.
            closed = true;
            g_signal_emit_by_name(m_wizard->control<Gtk::Button>("sluitlink").gobj(), "clicked");
        },
        300);
    m_wizard->showModalOver(*m_parent);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(m_wizard->get_visible());
}

} // namespace
} // namespace zoobrix::test
