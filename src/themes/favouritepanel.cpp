/*
 * Keeps the state of the favourites column and tells the View what to redraw and the main window
 * what to open. Favourites come from the storage through fillPanel or reloadSlot into setPlace,
 * which stores them in m_places and has the place shown. Filled places run without a gap from 1 to
 * m_favouriteCount; filling and removing keep it so, and paging relies on it. The selection is a
 * place number, kept apart from the square colours, so each method that moves it also recolours
 * the squares. Paging changes only m_offset, from which all positions are computed.
 */
#include "themes/favouritepanel.h"

#include "core/mainwindowhost.h"
#include "core/programstate.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zoobrix {
namespace {

// Whether a text holds anything besides blanks (and other control characters) at its ends.
bool blankOnly(std::string_view text)
{
    // Compared as unsigned, because bytes of accented letters can be negative as plain char and
    // would then count as blanks: 0xC3 would be -61. An empty text gives true.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) <= static_cast<unsigned char>(' ');
    });
}

// With a page of 1000 and a frame of 900, a stored 600 gives 600 and a stored -1 gives 1000. With
// a page of 800 and the same frame, a stored 600 gives 800.
int sideFor(std::int32_t stored, int page, int frame)
{
    if (stored < 0) {
        return page;
    }
    return page < frame ? page : stored;
}

} // namespace

FavouritePanel::FavouritePanel(ThemeStorage storage, ProgramState& state, MainWindowHost& host, View& view)
    : m_storage(std::move(storage)), m_state(state), m_host(host), m_view(view)
{
    // Every place starts empty: no picture, not clickable, no address, its square hidden and green.
    for (int number = 1; number <= placeCount; ++number) {
        // The places are already empty by default, so this sets the record's fields without
        // calling the View.
        emptyPlace(number);
    }
}

const FavouritePlace& FavouritePanel::place(int number) const
{
    if (number < 1 || number > placeCount) {
        throw std::out_of_range("no favourite place " + std::to_string(number));
    }
    return m_places[static_cast<std::size_t>(number - 1)];
}

FavouritePlace& FavouritePanel::placeAt(int number)
{
    // Shares the range check of place(). Dropping const is allowed, as the places themselves are
    // not const and this method is not either.
    return const_cast<FavouritePlace&>(std::as_const(*this).place(number));
}

void FavouritePanel::setPlace(int number, const Favourite& favourite)
{
    FavouritePlace& p = placeAt(number);
    p.record = favourite.record;
    p.picture = favourite.picture;
    p.line = favourite.line;
    p.enabled = true;
    p.squareShown = true;
    // Raised before the View is told, so it can see that the picture is a new one. The square
    // keeps its colour.
    ++p.pictureVersion;
    m_view.showPlace(number);
}

void FavouritePanel::emptyPlace(int number)
{
    FavouritePlace& p = placeAt(number);
    // Must be read before the fields are cleared. It spares the View a redraw of each place that
    // was empty already. The line number is not cleared, so it means nothing while enabled is
    // false.
    const bool wasEmpty = !p.enabled && !p.squareShown && p.picture.isEmpty();
    p.picture = Bitmap();
    p.enabled = false;
    p.record.URL.clear();
    p.record.Hint.clear();
    p.record.Beschrijving.clear();
    p.record.pictureFile.clear();
    // A negative size means the whole page in frameSizeFor.
    p.record.hoogte = -1;
    p.record.breedte = -1;
    p.squareShown = false;
    if (!wasEmpty) {
        ++p.pictureVersion;
        m_view.showPlace(number);
    }
}

void FavouritePanel::setColour(int number, SquareColour colour)
{
    placeAt(number).colour = colour;
    m_view.showPlace(number);
}

// --- Filling -----------------------------------------------------------------------------------------

bool FavouritePanel::fillPanel(std::string_view theme, bool resetScroll)
{
    if (resetScroll) {
        this->resetScroll();
    }
    // More favourites than places are not shown: reading stops at the last place.
    const LinkList list = m_storage.readLinkList(theme, placeCount);
    int filled = 0;
    if (list.listExists) {
        for (const Favourite& favourite : list.favourites) {
            // The limit given to readLinkList keeps this number in range; place() would throw
            // beyond 200. Three favourites fill places 1 to 3, and the loop below empties 4 to
            // 200.
            setPlace(++filled, favourite);
        }
    }
    for (int number = filled + 1; number <= placeCount; ++number) {
        emptyPlace(number);
    }
    m_favouriteCount = filled;
    return list.listExists;
}

void FavouritePanel::reloadSlot(std::size_t position)
{
    const auto shown = std::find_if(m_places.begin(), m_places.end(), [position](const FavouritePlace& p) {
        return p.enabled && p.line == position;
    });
    if (shown == m_places.end()) {
        return;
    }
    if (const std::optional<Favourite> favourite = m_storage.readLinkAt(m_state.activeTheme, position)) {
        setPlace(static_cast<int>(shown - m_places.begin()) + 1, *favourite);
    }
}

void FavouritePanel::removePlace(int number)
{
    if (number < 1 || number > m_favouriteCount) {
        return;
    }
    const std::size_t removedLine = place(number).line;
    // Colours belong to squares and do not move along with the favourites, so the square turns
    // normal before the next favourite arrives in it.
    setColour(number, SquareColour::normal);
    for (int at = number; at < m_favouriteCount; ++at) {
        const FavouritePlace& next = place(at + 1);
        Favourite moved{next.record, next.picture, next.line};
        if (moved.line > removedLine) {
            --moved.line;
        }
        setPlace(at, moved);
    }
    emptyPlace(m_favouriteCount);
    --m_favouriteCount;
    m_selectedFavourite = -1;
}

void FavouritePanel::moveSelection(int to)
{
    // The old square is recoloured first, so moving to the same place still ends in the selected
    // colour.
    if (isSelection(m_selectedFavourite)) {
        setColour(m_selectedFavourite, SquareColour::normal);
    }
    m_selectedFavourite = to;
    if (isSelection(to)) {
        setColour(to, SquareColour::selected);
    }
}

// --- Selecting and opening ---------------------------------------------------------------------------

void FavouritePanel::selectFavourite(int slot)
{
    // Read before anything changes: a number out of range throws here, with colours and selection
    // untouched.
    const std::string address = place(slot).record.URL;
    if (isSelection(m_selectedFavourite)) {
        setColour(m_selectedFavourite, SquareColour::normal);
    }
    setColour(slot, SquareColour::selected);
    m_view.showInEditor(slot, false);
    // A browser that refuses the address ends the selection here: the old number stays.
    m_host.navigateTo(address);
    m_selectedFavourite = slot;
}

void FavouritePanel::openFavourite(int number)
{
    // A copy, so the calls below work with one and the same record even if the place is refilled
    // meanwhile.
    const LinkRecord record = place(number).record;
    m_host.playSound(clickSound);
    m_host.abandonTransfers();
    if (isSelection(m_selectedFavourite)) {
        setColour(m_selectedFavourite, SquareColour::normal);
    }
    m_view.showInEditor(number, true);
    // Unlike in selectFavourite, the selection is set before navigating, so it holds even when the
    // browser refuses the address.
    m_selectedFavourite = number;
    setColour(number, SquareColour::selected);
    m_view.showAddress(record.URL);
    m_host.startUserClick();
    m_host.navigateTo(record.URL);
    const FrameRequest size = frameSizeFor(record, m_host.browserArea());
    m_host.setFrameSize(size.width, size.height);
}

// --- Hover -------------------------------------------------------------------------------------------

std::optional<HintPlacement> FavouritePanel::mouseEnter(int number, bool showHints)
{
    // Hover also covers the selected colour; the selection number is unchanged, so mouseLeave can
    // restore it.
    setColour(number, SquareColour::hover);
    const FavouritePlace& p = place(number);
    if (!showHints || blankOnly(p.record.Hint)) {
        return std::nullopt;
    }
    // To the right of the square and centred on it: place 1 in the home position gives left 2 + 80
    // = 82 and top 0 + 40 - 12 = 28.
    return HintPlacement{p.record.Hint, squareLeft() + squareSize,
                         squareTop(number) + squareSize / 2 - hintHalfHeight};
}

bool FavouritePanel::mouseLeave(int number, bool showHints)
{
    setColour(number, number == m_selectedFavourite ? SquareColour::selected : SquareColour::normal);
    return showHints;
}

// --- Paging ------------------------------------------------------------------------------------------

void FavouritePanel::moveBy(int pixels)
{
    if (pixels == 0) {
        return;
    }
    m_offset += pixels;
    m_view.showScroll();
}

void FavouritePanel::scrollUp(int areaHeight)
{
    const int top = pictureTop(1);
    // At home the first picture's top is 5. With an area of 400 and an offset of -800 the top is
    // -795, so a page of 400 is added; at -400 the sum is exactly 5 and the column snaps home.
    if (top + areaHeight < 5) {
        moveBy(pageHeight(areaHeight));
    } else if (top < 5) {
        resetScroll();
    }
}

void FavouritePanel::pageDown(int areaHeight)
{
    // With 10 favourites and an area of 400 the last square is at 720, so one page moves it to 320
    // and the next call does nothing.
    if (m_favouriteCount >= 1 && squareTop(m_favouriteCount) > areaHeight) {
        moveBy(-pageHeight(areaHeight));
    }
}

void FavouritePanel::scrollDownPast(int slot, int areaHeight)
{
    // One page per call: with an area of 400, slot 20 starts at 1520 and needs three calls to
    // reach 320.
    if (squareTop(slot) > areaHeight) {
        moveBy(-pageHeight(areaHeight));
    }
}

void FavouritePanel::resetScroll()
{
    moveBy(-m_offset);
}

void FavouritePanel::upArrowPressed(int areaHeight)
{
    m_host.playSound(clickSound);
    scrollUp(areaHeight);
}

void FavouritePanel::downArrowPressed(int areaHeight)
{
    m_host.playSound(clickSound);
    pageDown(areaHeight);
}

// --- Rules -------------------------------------------------------------------------------------------

Bitmap FavouritePanel::shownPicture(const Bitmap& picture)
{
    if (picture.isEmpty()) {
        return {};
    }
    // The picture's top left corner within the control; negative when the picture is larger.
    const int left = (pictureSize - picture.width()) / 2;
    const int top = (pictureSize - picture.height()) / 2;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pictureSize) * pictureSize, 0u);
    // The bounds clip to both control and picture. A picture of 100 × 40 gives left -15 and top
    // 15: columns 0 to 69 show its columns 15 to 84, and rows 15 to 54 show all its rows.
    for (int y = std::max(0, top); y < std::min(pictureSize, top + picture.height()); ++y) {
        for (int x = std::max(0, left); x < std::min(pictureSize, left + picture.width()); ++x) {
            pixels[static_cast<std::size_t>(y) * pictureSize + static_cast<std::size_t>(x)] =
                picture.pixel(x - left, y - top) | 0xFF000000u;
        }
    }
    return Bitmap(pictureSize, pictureSize, std::move(pixels));
}

FrameRequest FavouritePanel::frameSizeFor(const LinkRecord& record, const BrowserArea& area)
{
    // Width comes first in FrameRequest, so breedte goes with the widths and hoogte with the
    // heights; both are plain numbers and a swap would compile.
    return {sideFor(record.breedte, area.pageWidth, area.frameWidth),
            sideFor(record.hoogte, area.pageHeight, area.frameHeight)};
}

} // namespace zoobrix
