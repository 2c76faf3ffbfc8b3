#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zoobrix {

class MainWindowHost;
struct ProgramState;

// Where the theme menu opens and how high it is, in the coordinates of the reference point.
struct MenuPlacement
{
    int left = 0;
    int top = 0;
    int height = 0;

    bool operator==(const MenuPlacement&) const = default;
};

// The theme selector of the navigation bar: the theme label on the theme picture, the open and close
// arrows and the theme menu of the themes the user may use. The selector has no widgets; it keeps what
// they show, and the part that owns them shows it after every call.
class ThemeMenu
{
public:
    static constexpr const char* clickSound = "klik.wav";
    static constexpr int menuWidth = 185;
    static constexpr int maxMenuHeight = 300;
    static constexpr int menuFrame = 12;      // added to the names' height
    static constexpr int belowReference = 29; // the theme picture's height
    static constexpr int leftOfReference = 70;

    ThemeMenu(ProgramState& state, MainWindowHost& host);

    ThemeMenu(const ThemeMenu&) = delete;
    ThemeMenu& operator=(const ThemeMenu&) = delete;

    const std::vector<std::string>& names() const { return m_names; }
    // Changes whenever names() changes.
    unsigned namesVersion() const { return m_namesVersion; }
    const std::string& label() const { return m_label; }
    bool menuShown() const { return m_menuShown; }
    bool openArrowShown() const { return m_openArrow; }
    bool closeArrowShown() const { return m_closeArrow; }

    // The theme label shows a text.
    void setLabel(std::string text) { m_label = std::move(text); }

    // A user's profile was loaded: the menu becomes a copy of the allowed themes. With none or one the
    // open arrow is hidden and the menu closed.
    void useThemeList(const std::vector<std::string>& allowedThemes);
    // The profile's allowed themes are applied: the menu becomes a copy of them and is closed, the close
    // arrow hidden; with one name the open arrow shows when that name is not the active theme, with more
    // it shows. With no names the arrows and the menu stay as they are.
    void applyThemeList(const std::vector<std::string>& allowedThemes);

    // The user manager is open: the menu closes and both arrows hide until the allowed themes are applied
    // again.
    void hideSelector();

    // Refills the menu with the themes (in their order) that are among the allowed themes, letter case
    // ignored, and sets the label and the arrows. An empty active theme becomes the first name.
    void refresh(const std::vector<std::string>& themes, const std::vector<std::string>& allowedThemes);

    // A click on the theme picture or the theme label: opens or closes the menu when it has more than one
    // name.
    void pictureClicked();
    void openArrowClicked();
    void closeArrowClicked();
    // A click on a name of the menu. When the name differs from the label it becomes the active theme and
    // themeChanged runs (the column is filled, the URL lists are loaded and the menu refreshed); then the
    // menu closes.
    void nameClicked(const std::string& name, const std::function<void()>& themeChanged);

    // Where the menu opens: below and left of the reference point (the theme picture's own left and top
    // taken as a point inside it), as high as its names need, at most maxMenuHeight.
    MenuPlacement placement(int referenceX, int referenceY, int itemHeight) const;

private:
    void open();
    void close();

    ProgramState& m_state;
    MainWindowHost& m_host;
    std::vector<std::string> m_names;
    unsigned m_namesVersion = 0;
    std::string m_label;
    bool m_menuShown = false;
    bool m_openArrow = true;
    bool m_closeArrow = false;
};

} // namespace zoobrix
