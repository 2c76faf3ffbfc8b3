#pragma once

#include "core/mainwindowhost.h"
#include "themes/bitmap.h"
#include "themes/themestorage.h"
#include "themes/urllistaccess.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

class FavouritePanel;
struct ProgramState;

// The favourite editor's decisions, without widgets: the checks of the wizard's "Continue >" and "Add",
// storing a new favourite, saving an edited one, and removing and moving the selected favourite of the
// column. A place of the column stands for the favourites-list line it was read from, so lines that could
// not be read and were left out of the column never make the editor change the wrong favourite.
class FavouriteEditor
{
public:
    static constexpr std::string_view incompleteMessage = "     You did not complete all fields!     ";
    static constexpr std::string_view changedMessage = "     The URL has been changed!      ";
    static constexpr std::string_view notStoredMessage = "     The favourite could not be saved!     ";
    static constexpr const char* cameraSound = "fotocamera.wav";

    struct Services
    {
        ProgramState& state;
        ThemeStorage storage;
        UrlListAccess& lists;
        FavouritePanel& panel;
        std::function<void()> refillColumn; // the column shows the active theme again (scroll kept)
        std::function<int()> areaHeight;    // the height of the favourites area, by which the column pages
    };

    // What a button's check made of its field.
    struct Check
    {
        bool passed = false;
        std::optional<std::string> fieldText; // the field's new text, when it is to change
        std::string_view message;             // a message for the parent; empty: none
    };

    // A favourite about to be stored: the cut picture and the wizard's fields.
    struct NewFavourite
    {
        Bitmap picture;
        std::string address;        // step 3
        std::string hint;           // step 4
        std::string whitelistEntry; // step 5
    };

    explicit FavouriteEditor(Services services);

    // The size stored with a favourite: per side the browser frame's size, or -1 when it fills the page.
    static std::int32_t storedHeight(const BrowserArea& area);
    static std::int32_t storedWidth(const BrowserArea& area);

    // Step 3 "Continue >": an empty field takes the browser's address (with a message); an address that
    // names no web address gets "http://" in front (with a message); otherwise step 4 follows.
    static Check continueAddress(std::string_view field, std::string_view browserAddress);
    // Step 5 "Add": the same checks on the whitelist entry; when it passes, the favourite is stored at the
    // end of the active theme with the browser area's size, its entry goes on the whitelist, the whitelist
    // is tidied and saved and the column shows the new favourite. A favourite whose files could not be
    // written does not pass, with a message.
    Check addFavourite(const NewFavourite& favourite, std::string_view browserAddress,
                       const BrowserArea& area);
    // "Save" on the edit page: nothing for an empty address; an address that does not begin with a web
    // scheme gets "http://" in front and nothing else happens; otherwise the address goes on the whitelist
    // (tidied, saved) and the selected favourite takes the address, the hint and the browser area's size.
    Check saveFavourite(std::string_view address, std::string_view hint, const BrowserArea& area);
    // "Remove": the selected favourite's line leaves the favourites list and the column closes up. False
    // when no favourite is selected, the edit page shows no picture or the list could not be changed.
    bool removeFavourite(bool editorShowsPicture);
    // "Up" and "Down": the selected favourite changes lines with the one shown above (below) it, and the
    // selection follows it. False when there is none to change with or the list could not be changed.
    bool moveFavouriteUp();
    bool moveFavouriteDown();

private:
    bool swapWith(int other);

    Services m_services;
};

} // namespace zoobrix
