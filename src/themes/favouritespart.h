#pragma once

#include "themes/favouritearea.h"
#include "themes/favouritepanel.h"
#include "themes/thememanager.h"
#include "themes/thememenu.h"

#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/builder.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/picture.h>
#include <memory>
#include <sigc++/sigc++.h>
#include <string>
#include <vector>

namespace zoobrix {

class MainWindowHost;
class Thintform;
struct ProgramState;

// The favourites column of the main window (Panel2): the 200 favourite places in the favourites area
// (Panel6) with the up and down arrows (ImgBtn8, ImgBtn9), the hint window beside the favourite under the
// mouse, and the theme selector of the navigation bar (the theme picture Image2 with the theme label
// Label3, the open and close arrows Image14 and Image15 and the theme menu popuppanel with ListBox2).
// The decisions are FavouritePanel's and ThemeMenu's; this part shows them and passes the events on.
class FavouritesPart final : public ThemeManager::Window, private FavouritePanel::View
{
public:
    struct Services
    {
        ProgramState& state;
        ThemeStorage storage;
        const bool& showHints;                         // the profile's "ToonHint"
        const std::vector<std::string>& allowedThemes; // the profile's "gebruikfav"
        std::function<void()> reloadUrlLists;          // the active theme's URL lists are loaded again
    };

    FavouritesPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host, Services services);
    ~FavouritesPart() override;
    FavouritesPart(const FavouritesPart&) = delete;
    FavouritesPart& operator=(const FavouritesPart&) = delete;

    // The hint window, made after the main window; nullptr: no hints are shown.
    void setHintWindow(Thintform* hint);

    // --- Operations for the other parts ------------------------------------------------------------
    void fillPanel(const std::string& theme, bool resetScroll) override;
    void reloadSlot(std::size_t position);
    void selectFavourite(int slot) override;
    void setSelectedFavourite(int slot) override { m_panel.setSelectedFavourite(slot); }
    // The active theme's URL lists are loaded again.
    void reloadUrlLists() override
    {
        if (m_services.reloadUrlLists) {
            m_services.reloadUrlLists();
        }
    }
    void scrollUp();
    void scrollDownPast(int slot);
    void resetScroll();
    void refreshThemeMenu() override;
    // A profile was loaded: the theme menu holds its allowed themes.
    void useThemeList(const std::vector<std::string>& allowedThemes);
    // The profile's allowed themes were applied: the theme menu holds them, closed
    // (ThemeMenu::applyThemeList).
    void applyThemeList(const std::vector<std::string>& allowedThemes);
    // The user manager is open: the theme menu closes and both its arrows hide.
    void hideThemeSelector();
    // The theme label shows text ("None selected" when no theme is active).
    void showThemeLabel(const std::string& text);

    // --- The handlers (public so that tests act as the user does) -----------------------------------
    void placeClicked(int place);
    void placeEntered(int place);
    void placeLeft(int place);
    void imgBtn8Pressed(); // up
    void imgBtn9Pressed(); // down
    void image2Click();    // the theme picture and the theme label
    void image14Click();   // open arrow
    void image15Click();   // close arrow
    void listBox2Click(const std::string& name);

    const FavouritePanel& panel() const { return m_panel; }
    FavouritePanel& panel() { return m_panel; }
    const ThemeMenu& themeMenu() const { return m_menu; }
    // The widgets of a place, 1 to 200: its square and its picture.
    Gtk::Widget& square(int place);
    Gtk::Picture& picture(int place);
    FavouriteArea& area() { return m_area; }
    // The height of the favourites area, by which the column pages.
    int areaHeight() const;

    // The address boxes are to show an address (a favourite was clicked).
    sigc::signal<void(const std::string&)>& signalShowAddress() { return m_showAddress; }
    // The title of the parents' theme area is to name the active theme again.
    sigc::signal<void()>& signalThemeTitle() { return m_themeTitle; }
    // The favourite editor is to show a place (clicked: by the child in the column).
    sigc::signal<void(int, bool)>& signalShowInEditor() { return m_showInEditor; }

private:
    struct PlaceWidgets
    {
        PlaceWidgets();
        ~PlaceWidgets();
        PlaceWidgets(const PlaceWidgets&) = delete;
        PlaceWidgets& operator=(const PlaceWidgets&) = delete;

        Gtk::Box square;
        Gtk::Picture picture;
        unsigned pictureVersion = 0;
    };

    void createSlots();
    void connectSelector(const Glib::RefPtr<Gtk::Builder>& builder);
    void showThemeMenu();
    void fitThemeLabel();
    void placeMenu();
    void themeChosen();

    // FavouritePanel::View
    void showPlace(int place) override;
    void showScroll() override;
    void showInEditor(int place, bool clicked) override;
    void showAddress(const std::string& address) override;

    Services m_services;
    Gtk::Box& m_panel6;
    Gtk::Widget& m_root;       // the window's overlay, in which the theme menu opens
    Gtk::Widget& m_image2;     // the theme picture
    Gtk::Label& m_label3;      // the theme label
    Gtk::Widget& m_image14;    // open arrow
    Gtk::Widget& m_image15;    // close arrow
    Gtk::Widget& m_popuppanel; // the theme menu
    Gtk::ListBox& m_listBox2;
    std::vector<std::unique_ptr<PlaceWidgets>> m_places; // before the area, which goes first
    FavouriteArea m_area;
    FavouritePanel m_panel;
    ThemeMenu m_menu;
    unsigned m_menuNamesShown = 0;
    Thintform* m_hint = nullptr;
    sigc::signal<void(const std::string&)> m_showAddress;
    sigc::signal<void()> m_themeTitle;
    sigc::signal<void(int, bool)> m_showInEditor;
};

} // namespace zoobrix
