#pragma once

#include "themes/themestorage.h"

#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

struct ProgramState;

// What the parent does with themes in the two theme dialogs: make, open, delete, save under another name
// and add one theme to another. Every change goes through ThemeStorage; every change of the active theme
// ends with showActiveTheme. Messages and questions reach the parent through Questions, the main window
// through Window; no GTK.
class ThemeManager
{
public:
    static constexpr std::string_view noNameMessage = "     You did not enter a name     ";
    static constexpr std::string_view invalidNameMessage = "You did not enter a valid name. Try again!.";

    // Modal messages and Yes/No questions.
    class Questions
    {
    public:
        virtual ~Questions() = default;
        virtual void message(const std::string& text) = 0;
        // True for Yes.
        virtual bool confirm(const std::string& text) = 0;
    };

    // The favourites column and the theme selector of the main window, and the active theme's URL lists.
    class Window
    {
    public:
        virtual ~Window() = default;
        virtual void fillPanel(const std::string& theme, bool resetScroll) = 0;
        virtual void reloadUrlLists() = 0;
        virtual void refreshThemeMenu() = 0;
        virtual void selectFavourite(int slot) = 0;
        // The selected place becomes slot without any square changing colour.
        virtual void setSelectedFavourite(int slot) = 0;
    };

    // What a dialog does with its name field after Create or Save.
    enum class NameField
    {
        keep,       // leave the text as it is
        clearFocus, // empty it and put the keyboard focus in it
        clear       // empty it (the name was used)
    };

    ThemeManager(ProgramState& state, ThemeStorage storage, Questions& questions, Window& window);

    static std::string overwriteQuestion(std::string_view name);
    static std::string removeQuestion(std::string_view name);

    // The names the theme lists of the dialogs show: every theme name that holds more than blanks, in
    // the folder's order, the active theme included.
    std::vector<std::string> themeList() const;
    const std::string& activeTheme() const;

    // The sequence every change of the active theme ends with: the column shows the active theme from the
    // top, its URL lists are loaded, the theme menu is refreshed and, with selectFirst, the first favourite
    // is selected and opened.
    void showActiveTheme(bool selectFirst);

    // "Create": a new, empty theme named exactly as typed (blanks at its ends included) becomes active.
    NameField createTheme(const std::string& name);
    // "Open": the named theme becomes active. False (nothing done) when no name is given.
    bool openTheme(const std::string& name);
    // "Delete" in the theme manager: the named theme is deleted after the parent agreed; the first theme
    // of the folder becomes active. True when it was deleted.
    bool deleteTheme(const std::string& name);
    // "Delete" in the active-theme editor: the active theme is deleted after the parent agreed. True when
    // it was deleted (the editor then closes).
    bool deleteActiveTheme();
    // "Save": the active theme's lists are copied to a theme of that name; the active theme stays. When
    // saved is set, it tells whether the copy was made.
    NameField saveThemeAs(const std::string& name, bool* saved = nullptr);
    // "Add": the lists of the named theme are appended to the active theme's. False when no name is given.
    bool addTheme(const std::string& name);

private:
    void afterDelete();

    ProgramState& m_state;
    ThemeStorage m_storage;
    Questions& m_questions;
    Window& m_window;
};

} // namespace zoobrix
