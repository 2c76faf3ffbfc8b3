#pragma once

#include "themes/bitmap.h"
#include "themes/linkrecord.h"
#include "themes/themestorage.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

class MainWindowHost;
struct BrowserArea;
struct ProgramState;

// The colour of a place's square: green (the column's own colour, so no border shows), light green
// under the mouse, yellow for the selected favourite.
enum class SquareColour
{
    normal,
    hover,
    selected
};

// One place of the favourites column: a square with the favourite's picture on it.
struct FavouritePlace
{
    LinkRecord record;
    Bitmap picture;           // as read; shown centred and unscaled (shownPicture)
    std::size_t line = 0;     // the line of the favourites list the favourite was read from
    bool enabled = false;     // the picture can be clicked; false while the place is empty
    bool squareShown = false; // false while the place is empty
    SquareColour colour = SquareColour::normal;
    unsigned pictureVersion = 0; // changes whenever the picture is replaced or removed
};

// Where the hint window goes for a favourite, in the favourites area's coordinates, and what it says.
struct HintPlacement
{
    std::string text;
    int left = 0;
    int top = 0;

    bool operator==(const HintPlacement&) const = default;
};

// The size a favourite gives the browser frame.
struct FrameRequest
{
    int width = 0;
    int height = 0;

    bool operator==(const FrameRequest&) const = default;
};

// The favourites column: the active theme's favourites in 200 places, one under the other at an
// 80-pixel pitch, which favourite is selected, the paging of the column and the hover and click of a
// picture. The places are made once and only ever refilled; paging moves them all by whole pages.
// Places are numbered 1 to 200 from the top.
//
// The panel has no widgets; it tells its View what to show and the main window what to do.
class FavouritePanel
{
public:
    static constexpr int placeCount = 200;
    static constexpr int pitch = 80;       // from one place to the next
    static constexpr int squareSize = 80;  // the square behind the picture
    static constexpr int pictureSize = 70; // the picture control
    static constexpr int columnWidth = 81; // the favourites column (Panel2)
    static constexpr int hintHalfHeight = 12;
    static constexpr const char* clickSound = "klik.wav";

    // What the panel shows on the screen.
    class View
    {
    public:
        virtual ~View() = default;
        // The picture, the state or the colour of a place changed.
        virtual void showPlace(int place) = 0;
        // Every place moved (scrollOffset changed).
        virtual void showScroll() = 0;
        // The favourite editor shows a place's picture, address and hint; clicked tells a click in the
        // column from a selection by the program.
        virtual void showInEditor(int place, bool clicked) = 0;
        // The address boxes of the navigation bars show an address.
        virtual void showAddress(const std::string& address) = 0;
    };

    FavouritePanel(ThemeStorage storage, ProgramState& state, MainWindowHost& host, View& view);

    FavouritePanel(const FavouritePanel&) = delete;
    FavouritePanel& operator=(const FavouritePanel&) = delete;

    // Place 1 to 200; throws std::out_of_range for any other number.
    const FavouritePlace& place(int number) const;
    // The number of favourites shown, 0 to 200.
    int favouriteCount() const { return m_favouriteCount; }
    // The selected place, 1 to 200; 0 before any and -1 after the selected favourite was removed.
    int selectedFavourite() const { return m_selectedFavourite; }
    // Makes slot the selected place without changing any square's colour (after a theme was deleted).
    void setSelectedFavourite(int slot) { m_selectedFavourite = slot; }

    // --- Geometry, in the favourites area's coordinates --------------------------------------------
    // How far every place is moved from its home position (0, or minus whole pages).
    int scrollOffset() const { return m_offset; }
    static int squareLeft() { return 2 + (columnWidth - squareSize) / 2; }
    static int pictureLeft() { return 5 + (columnWidth - 76) / 2; }
    int squareTop(int place) const { return pitch * (place - 1) + m_offset; }
    int pictureTop(int place) const { return squareTop(place) + 5; }
    // The page: as many whole places as the area's height holds, in pixels.
    static int pageHeight(int areaHeight) { return areaHeight / pitch * pitch; }

    // --- Filling -----------------------------------------------------------------------------------
    // Shows a theme's favourites in the places, from place 1 on; the places after them are emptied. With
    // resetScroll every place first goes home. A theme without a favourites list empties every place.
    // Returns whether the theme has a favourites list (the theme label then names the active theme).
    // Colours and the selected favourite are left as they are.
    bool fillPanel(std::string_view theme, bool resetScroll);
    // Reads the line at position of the active theme's favourites list again into the place that was
    // filled from it (place position + 1 when every line before it could be read). Nothing changes when
    // no place shows that line or the line cannot be read.
    void reloadSlot(std::size_t position);

    // The favourite of a place was taken out of the favourites list: its square turns green, each place
    // after it up to the last favourite takes the favourite of the next place (whose list line moved up by
    // one), the last favourite's place is emptied, one favourite fewer is shown and none is selected. Places
    // outside the favourites shown change nothing.
    void removePlace(int number);
    // The selection moves to another place: that square turns yellow, the old one green.
    void moveSelection(int to);

    // --- Selecting and opening ---------------------------------------------------------------------
    // Selects a place and opens its favourite without the effects of a click. The selection holds only
    // when the browser took the address.
    void selectFavourite(int slot);
    // A click on the picture of a place: the click sound, open transfers end, the place is selected, the
    // navigation is the child's own, the browser opens the favourite and the frame takes its size.
    void openFavourite(int place);

    // --- Hover -------------------------------------------------------------------------------------
    // The mouse enters the picture of a place: its square lights up. The hint to show, when showHints is
    // on and the favourite has a hint that is more than blanks.
    std::optional<HintPlacement> mouseEnter(int place, bool showHints);
    // The mouse leaves the picture: the square is yellow again if selected, else green. Returns whether
    // the hint window is to be hidden (only when showHints is on).
    bool mouseLeave(int place, bool showHints);

    // --- Paging, for an area of the given height ----------------------------------------------------
    // A page up; the last step up snaps to the home position and nothing goes past it.
    void scrollUp(int areaHeight);
    // A page down while the last favourite's square lies below the area's height.
    void pageDown(int areaHeight);
    // A page down while the square of slot lies below the area's height.
    void scrollDownPast(int slot, int areaHeight);
    // Every place to its home position.
    void resetScroll();
    // The arrow buttons: the click sound, then a page.
    void upArrowPressed(int areaHeight);
    void downArrowPressed(int areaHeight);

    // --- Rules -------------------------------------------------------------------------------------
    // A picture as the 70 × 70 picture control shows it: centred and not scaled (cut when larger), fully
    // opaque where the picture is and transparent around a smaller one. Empty for an empty picture.
    static Bitmap shownPicture(const Bitmap& picture);
    // The browser frame's size for a favourite: per side, the whole page when the stored size is
    // negative, the page's size when the page is smaller than the frame is now, else the stored size.
    static FrameRequest frameSizeFor(const LinkRecord& record, const BrowserArea& area);

private:
    FavouritePlace& placeAt(int number);
    void setPlace(int number, const Favourite& favourite);
    void emptyPlace(int number);
    void setColour(int number, SquareColour colour);
    void moveBy(int pixels);
    bool isSelection(int number) const { return number >= 1 && number <= placeCount; }

    ThemeStorage m_storage;
    ProgramState& m_state;
    MainWindowHost& m_host;
    View& m_view;
    std::array<FavouritePlace, placeCount> m_places;
    int m_favouriteCount = 0;
    int m_selectedFavourite = 0;
    int m_offset = 0;
};

} // namespace zoobrix
