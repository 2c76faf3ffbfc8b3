/*
 * Carries out the edits of the favourites: adding, saving, removing and moving them. Input is
 * checked first, then the storage is changed, and the panel or column is brought up to date after
 * that. Places count from 1 and depend on the panel's current selection, while the storage works
 * with the line numbers and IDs that the panel's places hold.
 */
#include "themes/favouriteeditor.h"

#include "base/log.h"
#include "core/programstate.h"
#include "themes/favouritepanel.h"
#include "themes/webaddress.h"

#include <glib.h>
#include <utility>

namespace zoobrix {
namespace {

// The check both wizard steps make of an address field.
FavouriteEditor::Check checkWizardField(std::string_view field, std::string_view browserAddress)
{
    // A blank field gets the browser's address as its proposal, and a field that names no web
    // address gets its own text with http put before it. Neither passes; only a field that needs
    // no change does.
    if (webaddress::blank(field)) {
        return {false, std::string(browserAddress), FavouriteEditor::incompleteMessage};
    }
    if (!webaddress::namesWebAddress(field)) {
        return {false, webaddress::withHttp(field), FavouriteEditor::changedMessage};
    }
    return {true, std::nullopt, {}};
}

bool isPlace(int number, int count)
{
    return number >= 1 && number <= count;
}

} // namespace

FavouriteEditor::FavouriteEditor(Services services) : m_services(std::move(services)) {}

// A frame as high as the page is stored as -1 instead of a number: 600 of 600 gives -1, 400 of 600
// gives 400.
std::int32_t FavouriteEditor::storedHeight(const BrowserArea& area)
{
    return area.frameHeight == area.pageHeight ? -1 : area.frameHeight;
}

std::int32_t FavouriteEditor::storedWidth(const BrowserArea& area)
{
    return area.frameWidth == area.pageWidth ? -1 : area.frameWidth;
}

FavouriteEditor::Check FavouriteEditor::continueAddress(std::string_view field,
                                                        std::string_view browserAddress)
{
    return checkWizardField(field, browserAddress);
}

FavouriteEditor::Check FavouriteEditor::addFavourite(const NewFavourite& favourite,
                                                     std::string_view browserAddress, const BrowserArea& area)
{
    // The whitelist entry is what gets checked here; the favourite's address goes to the storage
    // as it was given.
    Check check = checkWizardField(favourite.whitelistEntry, browserAddress);
    if (!check.passed) {
        return check;
    }
    const std::optional<std::string> id =
        m_services.storage.appendLink(m_services.state.activeTheme, favourite.picture, favourite.address,
                                      favourite.hint, storedHeight(area), storedWidth(area));
    // The link is stored before the whitelist is touched, so a failure here leaves the whitelist
    // as it was. A failed whitelist save further down is only logged, and the result still counts
    // as passed.
    if (!id) {
        logWarning("the new favourite of theme %s could not be stored", m_services.state.activeTheme.c_str());
        return {false, std::nullopt, notStoredMessage};
    }
    m_services.lists.add(UrlListAccess::List::whitelist, favourite.whitelistEntry);
    m_services.lists.tidyWhitelist();
    if (!m_services.lists.saveUrlLists()) {
        logWarning("the whitelist with the new favourite could not be saved");
    }
    m_services.refillColumn();
    return check;
}

FavouriteEditor::Check FavouriteEditor::saveFavourite(std::string_view address, std::string_view hint,
                                                      const BrowserArea& area)
{
    if (webaddress::blank(address)) {
        return {};
    }
    // The address comes back with http before it and without a message, and nothing has been
    // stored yet.
    if (!webaddress::beginsWithWebScheme(address)) {
        return {false, webaddress::withHttp(address), {}};
    }
    m_services.lists.add(UrlListAccess::List::whitelist, std::string(address));
    m_services.lists.tidyWhitelist();
    if (!m_services.lists.saveUrlLists()) {
        logWarning("the whitelist with the edited address could not be saved");
    }
    const FavouritePanel& panel = m_services.panel;
    const int selected = panel.selectedFavourite();
    const std::string& theme = m_services.state.activeTheme;
    // The link data is written only if the theme exists and a filled place is selected. The
    // whitelist entry has been added by then in either case, and a failed write is logged without
    // changing the result.
    if (m_services.storage.themeExists(theme) && isPlace(selected, panel.favouriteCount())) {
        // This refers to the text inside the panel's record, so it is used up before the column is
        // refilled.
        const std::string& id = panel.place(selected).record.ID;
        if (!m_services.storage.updateLinkData(id, address, hint, storedHeight(area), storedWidth(area))) {
            logWarning("the link data of %s could not be written", id.c_str());
        }
    }
    m_services.refillColumn();
    m_services.lists.reloadUrlLists();
    return {true, std::nullopt, {}};
}

bool FavouriteEditor::removeFavourite(bool editorShowsPicture)
{
    FavouritePanel& panel = m_services.panel;
    const int selected = panel.selectedFavourite();
    if (!isPlace(selected, panel.favouriteCount()) || !editorShowsPicture) {
        return false;
    }
    // The line must still be the one the place was read from: the list may have been written since (by the
    // theme installer, for one).
    const FavouritePlace& place = panel.place(selected);
    if (!m_services.storage.removeLinkAt(m_services.state.activeTheme, place.line, place.record.ID)) {
        logWarning("the favourite of place %d could not be removed", selected);
        return false;
    }
    // The panel follows only after the storage has removed the line, so a refusal leaves both as
    // they were. The reference to the place is not used after this.
    panel.removePlace(selected);
    return true;
}

// Exchanges the selected favourite with that of another place; both must be filled, or nothing
// happens.
bool FavouriteEditor::swapWith(int other)
{
    FavouritePanel& panel = m_services.panel;
    const int selected = panel.selectedFavourite();
    if (!isPlace(selected, panel.favouriteCount()) || !isPlace(other, panel.favouriteCount())) {
        return false;
    }
    // The line numbers are read before the swap. They stay the same while their contents change
    // places, so both slots can be reloaded by them afterwards.
    const std::size_t selectedLine = panel.place(selected).line;
    const std::size_t otherLine = panel.place(other).line;
    if (!m_services.storage.swapLinkLines(
            m_services.state.activeTheme, selectedLine, otherLine,
            std::pair<std::string_view, std::string_view>(panel.place(selected).record.ID,
                                                          panel.place(other).record.ID))) {
        logWarning("places %d and %d could not change places", selected, other);
        return false;
    }
    panel.reloadSlot(selectedLine);
    panel.reloadSlot(otherLine);
    // The selection goes along with the favourite that was moved, so repeated moves carry the same
    // one further.
    panel.moveSelection(other);
    return true;
}

bool FavouriteEditor::moveFavouriteUp()
{
    FavouritePanel& panel = m_services.panel;
    // Place 1 has nothing above it and is not swapped. From place 3 the swap is with 2, and the
    // selection is read again below because it has become 2.
    const bool moved = panel.selectedFavourite() > 1 && swapWith(panel.selectedFavourite() - 1);
    const int selected = panel.selectedFavourite();
    // The favourite lies above the visible part of the column.
    if (isPlace(selected, FavouritePanel::placeCount) && panel.pictureTop(selected) < 5) {
        panel.scrollUp(m_services.areaHeight());
    }
    return moved;
}

bool FavouriteEditor::moveFavouriteDown()
{
    FavouritePanel& panel = m_services.panel;
    const int selected = panel.selectedFavourite();
    // The last filled place stays where it is: with 5 favourites, place 4 can still swap with 5,
    // but 5 cannot go on to 6.
    const bool moved = isPlace(selected, panel.favouriteCount()) && selected < panel.favouriteCount() &&
                       swapWith(selected + 1);
    // The selection is asked for anew, since a successful swap has moved it one place down. The
    // result tells only whether the favourite moved, not whether the column scrolled.
    if (isPlace(panel.selectedFavourite(), FavouritePanel::placeCount)) {
        panel.scrollDownPast(panel.selectedFavourite(), m_services.areaHeight());
    }
    return moved;
}

} // namespace zoobrix
