/*
 * Provides a profile application that runs without a window, clocks or desktop, for tests that
 * check what it asks of them. One object plays the four parts and notes selected requests in a
 * single list, so a test can compare the order across parts. The world around it owns a temporary
 * data folder, the program state and the active record, and hands them to the application together
 * with that object. Messages to the user go to a list of their own.
 */
#pragma once

#include "core/folders.h"
#include "core/programstate.h"
#include "profiles/profileapplication.h"
#include "profiles/userprofile.h"
#include "support/tempdir.h"

#include <deque>
#include <string>
#include <vector>

namespace zoobrix::test {

// The main window, the clocks and the desktop as applying a profile sees them: every request is written
// down in order (the display settings as one entry).
class NotedParts final : public ProfileApplication::MainWindow,
                         public ProfileApplication::Themes,
                         public ProfileApplication::Clocks,
                         public ProfileApplication::Desktop
{
public:
    void showControl(ProfileApplication::Control control, bool) override
    {
        // Only the print button adds an entry, so a run over many controls shows up once and its
        // place among the other requests can still be compared.
        if (control == ProfileApplication::Control::printButton) {
            calls.push_back("display settings");
        }
    }
    void showUserLabel(const std::string& text) override { calls.push_back("user label " + text); }
    void setSilent(bool) override {}
    void showNavigationTab() override {}
    std::string currentAddress() const override { return {}; }
    void setLockEntryText(const std::string&) override {}
    void useThemeList(const std::vector<std::string>&) override {}
    void applyThemeList(const std::vector<std::string>&) override { calls.push_back("theme list"); }
    void showThemeLabel(const std::string& text) override { calls.push_back("theme label " + text); }
    void hideThemeSelector() override { calls.push_back("theme selector hidden"); }
    void fillPanel(const std::string&, bool) override {}
    void reloadUrlLists() override {}
    void startTimeClock(const std::string&) override {}
    void stopTimeClock() override {}
    void applySwitchClock(bool) override {}
    void lockDown() override { calls.push_back("lockdown"); }
    void liftLockdown() override { calls.push_back("lockdown lifted"); }
    void startWindowWatcher() override {}
    void stopWindowWatcher() override {}
    void setWatchdog(bool on) override { calls.push_back(on ? "watchdog on" : "watchdog off"); }

    // Entries add up over the life of the object; a test that applies a profile twice clears the
    // list in between.
    std::vector<std::string> calls;
};

// A data folder with the themes Dieren and Vogels, the active record and the application of profiles.
class UsersWorld
{
public:
    // The members are initialised before this body runs, so profiles is constructed while folders
    // is still in its default state. The folders must be assigned before anything is created in
    // them.
    UsersWorld()
    {
        folders = Folders::forDataFolder(root / "zoobrix2", root / "program");
        static_cast<void>(folders.createMissing());
        std::filesystem::create_directories(folders.programFolder);
        for (const char* theme : {"Dieren", "Vogels"}) {
            // An empty file is enough here, as the tests work with the theme's name and not with
            // its contents.
            writeBytes(folders.themesFolder / (std::string(theme) + ".llt"), "");
        }
    }

    // Uses the name exactly as given, blanks and letter case included, and does not create the
    // file.
    std::filesystem::path userFile(const std::string& name) const
    {
        return folders.usersFolder / (name + ".usr");
    }

    // Declared first and therefore destroyed last, after the members that work with paths inside
    // it.
    TempDir root;
    Folders folders;
    ProgramState state;
    UserProfile profile;
    NotedParts parts;
    std::vector<std::string> messages;
    // Stands last because its initialiser uses the members above it. The message callback captures
    // this, so a world must stay where it was constructed and not be copied or moved.
    ProfileApplication profiles{
        state, profile, folders,
        ProfileApplication::Parts{parts, parts, parts, parts,
                                  [this](const std::string& text) { messages.push_back(text); }}};
};

} // namespace zoobrix::test
