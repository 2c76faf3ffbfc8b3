#pragma once

#include "platform/desktop/uiwidget.h"
#include "themes/favouriteeditor.h"
#include "themes/picturecut.h"

#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/builder.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/picture.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace zoobrix {

class BrowserView;
class FavouritesPart;
class MainWindowHost;
class ThemeAreaPart;
struct PageSnapshot;
struct ProgramState;

// The favourite editor on the main window: the wizard's pages and the edit page in the theme area, and the
// selection page of the centre, where the parent moves a frame over a picture of the browser page and
// clicks to cut a favourite's picture from it. The decisions are FavouriteEditor's and the pixel work is
// picturecut's; this part shows them and passes the events on.
class FavouriteEditorPart
{
public:
    using Tell = std::function<void(const std::string& text)>;

    struct Services
    {
        ProgramState& state;
        ThemeStorage storage;
        UrlListAccess& lists;
        Tell tell; // a message for the parent, modal over the main window
    };

    FavouriteEditorPart(const Glib::RefPtr<Gtk::Builder>& mainBuilder, MainWindowHost& host,
                        BrowserView& browser, FavouritesPart& favourites, ThemeAreaPart& area,
                        Services services);
    ~FavouriteEditorPart();
    FavouriteEditorPart(const FavouriteEditorPart&) = delete;
    FavouriteEditorPart& operator=(const FavouriteEditorPart&) = delete;

    void setTell(Tell tell) { m_services.tell = std::move(tell); }

    // --- The handlers (public so that tests act as the parent does) ---------------------------------
    void addToFavouritesClicked(); // the theme area's "Add to favorites"
    void editLinkClicked();        // the theme area's "Edit link"
    void takePicture();            // the camera
    void frameMoved(int x, int y); // the mouse over the selection page, in its picture's coordinates
    void cutSelection(int x, int y);
    void newSelectionClicked();
    void step3Continue();
    void step4Back();
    void step4Continue();
    void step5Back();
    void oneLevelUpClicked();
    void addFavourite();
    void saveFavourite();
    void removeFavourite();
    void moveFavouriteUp();
    void moveFavouriteDown();
    // A click on the browser frame brings "Save" back while the edit page holds an address.
    void browserFrameClicked();

    // The place shown on the edit page (clicked: by a click in the column).
    void showInEditor(int place, bool clicked);

    // What the selection page shows: the captured page with the frame drawn into it.
    const Bitmap& captured() const { return m_captured; }
    const SelectionFrame& frame() const { return m_frame; }
    // The picture cut last, shown by the three previews.
    const Bitmap& cutPicture() const { return m_cut; }
    // A capture is under way (the engine makes its picture).
    bool capturing() const { return m_capturing; }
    // For tests only: a control of the editor's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

private:
    void connect();
    void keepSnapshot(const PageSnapshot& snapshot);
    void showCaptured();
    void showCheck(const FavouriteEditor::Check& check, Gtk::Entry& field);
    void addressChanged();

    Glib::RefPtr<Gtk::Builder> m_builder;
    MainWindowHost& m_host;
    BrowserView& m_browser;
    FavouritesPart& m_favourites;
    ThemeAreaPart& m_area;
    Services m_services;
    FavouriteEditor m_editor;
    Gtk::Widget& m_browserPage; // the main window's BrowserPage, whose area is captured
    Gtk::Box& m_selectPage;     // SelectPage
    Gtk::Picture& m_zoekimage;
    Gtk::Entry& m_urlEdit;       // step 3
    Gtk::Entry& m_hintEdit;      // step 4
    Gtk::Entry& m_whitelistEdit; // step 5, kindvriendelijkedit
    Gtk::Picture& m_editPicture; // bewerkplaatje
    Gtk::Label& m_emptyCaption;  // "Empty"
    Gtk::Entry& m_editAddress;   // bewerkedit
    Gtk::Entry& m_editHint;      // Bewerkhint
    Gtk::Button& m_save;         // Klaarbutton
    Glib::RefPtr<Gtk::CssProvider> m_style;
    Bitmap m_captured;
    SelectionFrame m_frame;
    Bitmap m_cut;
    bool m_capturing = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zoobrix
